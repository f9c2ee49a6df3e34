#pragma once

#include "cues/actions/CueAction.h"

/** Carries a line of text in the cue list; firing it changes nothing. */
class CommentCue : public CueAction
{
public:
    static constexpr int typeId = 27;

    CommentCue();

    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    /** The comment is the default name; without one the cue is named
        "Comment", as its tool is, so that its row never stands blank. */
    void updateDefaultName() override;

    juce::String getComment() const { return comment; }
    /** Stores the comment, makes it the default name and sends a change
        message. */
    void setComment (const juce::String& text);

private:
    juce::String comment;
};
