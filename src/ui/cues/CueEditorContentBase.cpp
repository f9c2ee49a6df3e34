/*
 * Registers a page with its cue, refreshes it on change messages and unregisters it at the end.
 */
#include "ui/cues/CueEditorContentBase.h"

CueEditorContentBase::CueEditorContentBase (Cue& c, DataModule& dm)
    : cue (&c), dataModule (dm)
{
    c.addChangeListener (this);
}

CueEditorContentBase::~CueEditorContentBase()
{
    // A cue deleted before its page reads as null, which leaves nothing to unregister.
    if (auto* c = cue.get())
        c->removeChangeListener (this);
}

void CueEditorContentBase::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromCue();
}

void CueEditorContentBase::textEditorFocusLost (juce::TextEditor& editor)
{
    textEditorReturnKeyPressed (editor);
}
