#pragma once

#include "ui/cues/CueEditorContentBase.h"

/** The "Comment" page of a comment cue: one line of text, written into the
    cue at every keystroke (it becomes the cue's name unless the cue has one
    of its own).  While the field has the keyboard focus a refresh leaves it
    alone, so the text is never reset under the caret.  Message thread
    only. */
class CommentCueEditor : public CueEditorContentBase
{
public:
    CommentCueEditor (Cue& cue, DataModule& dataModule);
    ~CommentCueEditor() override;

    void refreshFromCue() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void resized() override;

    juce::TextEditor& getCommentField() noexcept { return commentField; }

private:
    void writeComment();

    juce::TextEditor commentField;
    juce::Label caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommentCueEditor)
};
