/*
 * Turns a cue type id into a new, default-constructed cue of the matching class. The plain cue and
 * the group are tested first, then one switch covers the action cues. Nothing here keeps the
 * object, so the caller owns it and has to expect null for an id that matches nothing.
 */
#include "cues/CueFactory.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CommentCue.h"
#include "cues/ControllerMapCue.h"
#include "cues/CueControlCue.h"
#include "cues/GainChangeCue.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "cues/MidiSendCue.h"
#include "cues/PluginSnapshotCue.h"
#include "cues/PluginStateCue.h"
#include "cues/TempoChangeCue.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"
#include "cues/CueGroup.h"

Cue* CueFactory::createCueOfType (int cueTypeId)
{
    if (cueTypeId == plainTypeId)
        return new Cue();

    // These two tests come before the switch, so an action cue given one of their ids would never
    // be reached, and the compiler would not report the clash.
    if (cueTypeId == groupTypeId)
        return new CueGroup();

    // The action cues.
    switch (cueTypeId)
    {
        // Within the switch the labels must differ: two cue classes with the same type id do not
        // compile here.
        case audioCueTypeId:
            return new AudioCue();
        case AudioStopCue::typeId:
            return new AudioStopCue();
        case AudioFadeCue::typeId:
            return new AudioFadeCue();
        case PluginSnapshotCue::typeId:
            return new PluginSnapshotCue();
        case TempoChangeCue::typeId:
            return new TempoChangeCue();
        case AudioRouteCue::typeId:
            return new AudioRouteCue();
        case GainChangeCue::typeId:
            return new GainChangeCue();
        case PluginStateCue::typeId:
            return new PluginStateCue();
        case MidiRouteCue::typeId:
            return new MidiRouteCue();
        case MidiMuteCue::typeId:
            return new MidiMuteCue();
        case CommentCue::typeId:
            return new CommentCue();
        case GlobalSnapshotCue::typeId:
            return new GlobalSnapshotCue();
        case MidiSendCue::typeId:
            return new MidiSendCue();
        case CueControlCue::typeId:
            return new CueControlCue();
        case WorkspaceCue::typeId:
            return new WorkspaceCue();
        case ViewSetCue::typeId:
            return new ViewSetCue();
        case ControllerMapCue::typeId:
            return new ControllerMapCue();
        default:
            break;
    }

    return nullptr;
}
