#pragma once

#include "cues/CueAction.h"

/** An action cue of a type whose own class is not part of this program
    yet.  It keeps its type id, its times, its trigger and everything else
    its stored tree held, and writes all of it back unchanged after the
    cue's own keys, so a project that holds such a cue loads and saves
    without loss.  Its action does nothing and finishes at once. */
class PreservedCue : public CueAction
{
public:
    explicit PreservedCue (int cueTypeId);
    ~PreservedCue() override;

    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;

private:
    juce::ValueTree stored;

    JUCE_DECLARE_NON_COPYABLE (PreservedCue)
};
