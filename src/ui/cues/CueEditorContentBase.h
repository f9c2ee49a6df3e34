#pragma once

#include "cues/list/Cue.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The base of every page of a cue editor.  It holds its cue weakly, listens
    to it and re-reads it (refreshFromCue) on each of its change messages, so
    every open editor of a cue follows edits made anywhere.  A text field
    that loses keyboard focus commits exactly as if return had been pressed.
    Once the cue is deleted getCue answers null and the page writes nothing.

    Laid out for 600 x 400 and stretched by its tab; message thread only. */
class CueEditorContentBase : public juce::Component,
                             public juce::ChangeListener,
                             public juce::TextEditor::Listener
{
public:
    CueEditorContentBase (Cue& cue, DataModule& dataModule);
    ~CueEditorContentBase() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    virtual void refreshFromCue() = 0;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}

    Cue* getCue() const { return cue.get(); }
    DataModule& getDataModule() const noexcept { return dataModule; }

private:
    juce::WeakReference<Cue> cue;
    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueEditorContentBase)
};
