/*
 * Keeps a text field and a comment cue's text in step. Edits reach the cue through writeComment,
 * on a text change and again when the focus leaves; refreshFromCue brings the cue's text back into
 * the field.
 */
#include "ui/cues/CommentCueEditor.h"

#include "cues/actions/CommentCue.h"
#include "ui/cues/CueEditorControls.h"

CommentCueEditor::CommentCueEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    CueEditorControls::setUpField (commentField, "commentEditor");
    commentField.setReadOnly (false);
    commentField.setScrollbarsShown (true);
    commentField.setCaretVisible (true);
    commentField.setPopupMenuEnabled (true);
    commentField.addListener (this);
    addAndMakeVisible (commentField);
    CueEditorControls::setUpCaption (caption, "caption", "Comment:");
    addAndMakeVisible (caption);
    setSize (600, 400);
    refreshFromCue();
}

CommentCueEditor::~CommentCueEditor() = default;

void CommentCueEditor::refreshFromCue()
{
    // The focus test also counts child components of the editor. setText is told not to notify, so
    // a refresh does not come back through textEditorTextChanged as a write to the cue.
    if (auto* cue = dynamic_cast<CommentCue*> (getCue()); cue != nullptr && ! commentField.hasKeyboardFocus (true))
        commentField.setText (cue->getComment(), false);
}

void CommentCueEditor::writeComment()
{
    if (auto* cue = dynamic_cast<CommentCue*> (getCue()))
        cue->setComment (commentField.getText());
}

void CommentCueEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &commentField)
        writeComment();
}

void CommentCueEditor::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == &commentField)
        writeComment();
}

void CommentCueEditor::resized()
{
    caption.setBounds (2, 0, 150, 24);
    commentField.setBounds (5, 24, 267, 24);
}
