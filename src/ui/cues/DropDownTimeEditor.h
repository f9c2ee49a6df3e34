#pragma once

#include "ui/cues/TimecodeEditor.h"
#include <juce_gui_basics/juce_gui_basics.h>

class Cue;

/** The small time editor that the wait and fade buttons of a cue row open
    in a call-out box, which owns it.

    Wait mode (0) edits the cue's pre-wait ("editor1") and post-wait
    ("editor2"); fade mode (1) edits only the fade time of an action cue in
    "editor1", which then takes almost the whole width.  It reads the cue
    once, when built, with the first field's text selected; every keystroke
    writes the field's time into the cue, which sends a change message, so
    the cue's row follows the typing.  Return in either field closes the
    call-out box; nothing is undone on closing.

    The cue is held weakly: once it is deleted typing changes nothing.
    Message thread only. */
class DropDownTimeEditor : public juce::Component,
                           public juce::TextEditor::Listener
{
public:
    enum Mode
    {
        waitMode = 0,
        fadeMode = 1
    };

    DropDownTimeEditor (Cue* cue, int mode);
    ~DropDownTimeEditor() override;

    void resized() override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    TimecodeEditor& getFirstEditor() noexcept { return editor1; }
    TimecodeEditor& getSecondEditor() noexcept { return editor2; }
    juce::Label& getFirstLabel() noexcept { return editor1Label; }
    juce::Label& getSecondLabel() noexcept { return editor2Label; }

private:
    juce::WeakReference<Cue> cue;
    int mode;
    TimecodeEditor editor1 { "editor1" }, editor2 { "editor2" };
    juce::Label editor1Label { "editor1Label", "Pre Wait Time" }, editor2Label { "editor2Label", "Post Wait Time" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropDownTimeEditor)
};
