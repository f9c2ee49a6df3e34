#pragma once

#include <juce_core/juce_core.h>

class Cue;

/** Told by a cue tree which cues are selected, top to bottom, without the
    cues that lie inside another selected cue.  Message thread only; the
    pointers are valid for the call. */
class CueSelectionListener
{
public:
    virtual ~CueSelectionListener() = default;

    virtual void cueSelectionChanged (const juce::Array<Cue*>& selectedCues) = 0;
};
