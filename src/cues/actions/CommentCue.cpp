/*
 * Derives the default name from the comment again whenever loading or setComment changes the text.
 */
#include "cues/actions/CommentCue.h"

namespace
{
const juce::Identifier commentKey ("Comment");
}

CommentCue::CommentCue() : CueAction (typeId)
{
    updateDefaultName();
}

Cue* CommentCue::createCopy() const
{
    return createCopyAs<CommentCue>();
}

void CommentCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (commentKey, comment, nullptr);
}

void CommentCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    comment = tree.getProperty (commentKey, juce::String()).toString();
    // The constructor named the cue while the comment was still empty, so the name has to be
    // renewed here.
    updateDefaultName();
}

void CommentCue::updateDefaultName()
{
    setDefaultName (comment.isNotEmpty() ? comment : juce::String ("Comment"));
}

void CommentCue::setComment (const juce::String& text)
{
    comment = text;
    // Renewed before the message, so listeners find the new name.
    updateDefaultName();
    sendChangeMessage();
}
