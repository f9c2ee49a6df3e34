/*
 * Maps a stored type id to a new, default-built cue through a fixed table: the plain cue and the
 * group are tested first, the action cues in a switch. The cue comes without settings;
 * CueGroup::loadFromTree asks for it by the id in a node, inserts it and then lets it read that
 * node. Copies do not pass through here, as createCopy names its class itself.
 */
#include "cues/list/CueFactory.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioFadeCue.h"
#include "cues/actions/AudioRouteCue.h"
#include "cues/audio/AudioStopCue.h"
#include "cues/actions/CommentCue.h"
#include "cues/actions/ControllerMapCue.h"
#include "cues/actions/CueControlCue.h"
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/actions/MidiMuteCue.h"
#include "cues/actions/MidiRouteCue.h"
#include "cues/actions/MidiSendCue.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "cues/actions/PluginStateCue.h"
#include "cues/actions/TempoChangeCue.h"
#include "cues/actions/ViewSetCue.h"
#include "cues/actions/WorkspaceCue.h"
#include "cues/list/CueGroup.h"

Cue* CueFactory::createCueOfType (int cueTypeId)
{
    if (cueTypeId == plainTypeId)
        return new Cue();

    if (cueTypeId == groupTypeId)
        return new CueGroup();

    // The action cues.
    switch (cueTypeId)
    {
        // The audio cue's id is the factory's own constant, which CueGroup::buildAudioCueTree also
        // compares with. Two classes with the same id would not compile, as a switch takes each
        // case value once.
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

    // An id without a class yields null; the group being loaded skips that node and goes on with
    // the others.
    return nullptr;
}
