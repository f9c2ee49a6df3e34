#pragma once

#include <juce_events/juce_events.h>

/** The cue list manager's second broadcaster: it sends when a list is
    removed, when a cue is fired, when the armed list's next cue moves and
    when everything is cleared (the cue list views follow it). */
class CueListNotifier : public juce::ChangeBroadcaster
{
};
