#include "cues/CueFactory.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CommentCue.h"
#include "cues/GainChangeCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "cues/PluginSnapshotCue.h"
#include "cues/PluginStateCue.h"
#include "cues/TempoChangeCue.h"
#include "cues/CueGroup.h"
#include "cues/PreservedCue.h"

Cue* CueFactory::createCueOfType (int cueTypeId)
{
    if (cueTypeId == plainTypeId)
        return new Cue();

    if (cueTypeId == groupTypeId)
        return new CueGroup();

    // The action cues.  A type whose class is built gets its own line here
    // (e.g. "case 22: return new TempoChangeCue();"); until then the cue
    // keeps its stored settings so that a project loads and saves unchanged.
    if (cueTypeId >= firstActionTypeId && cueTypeId <= lastActionTypeId)
    {
        switch (cueTypeId)
        {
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
            default:
                return new PreservedCue (cueTypeId);
        }
    }

    return nullptr;
}
