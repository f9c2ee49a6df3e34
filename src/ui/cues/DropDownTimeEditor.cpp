/*
 * Shows one or two time fields over a weakly held cue and writes each edit straight into it. The
 * constructor fills the fields from the cue without notifying, and after that data flows only from
 * the fields to the cue. The mode picks the target: the duration in fade mode, the two waits
 * otherwise.
 */
#include "ui/cues/DropDownTimeEditor.h"
#include "cues/list/Cue.h"
#include "cues/actions/CueAction.h"

DropDownTimeEditor::DropDownTimeEditor (Cue* c, int editMode) : cue (c), mode (editMode)
{
    for (auto* label : { &editor1Label, &editor2Label })
    {
        label->setComponentID (label->getName());
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        addAndMakeVisible (*label);
    }

    addAndMakeVisible (editor1);
    addAndMakeVisible (editor2);
    editor1Label.setBounds (-4, 0, 150, 15);
    editor2Label.setBounds (224, 0, 150, 15);

    setSize (600, 400);
    editor1.addListener (this);
    editor2.addListener (this);

    if (auto* target = cue.get())
    {
        if (mode == fadeMode)
        {
            // Setting the text without a change message matters because the listeners are already
            // attached: otherwise opening the editor would write the cue's own times back to it.
            editor1.setText (formatCueTime (target->getDuration()), false);
            editor2.setVisible (false);
            editor2Label.setVisible (false);
            editor1Label.setText ("Fade Time", juce::dontSendNotification);
            // The earlier setSize() laid the page out while the second field was still visible, so
            // the first field has to be widened now.
            resized();
        }
        else
        {
            editor1.setText (formatCueTime (target->getPreWait()), false);
            editor2.setText (formatCueTime (target->getPostWait()), false);
        }

        editor1.selectAll();
    }
}

DropDownTimeEditor::~DropDownTimeEditor()
{
    editor1.removeListener (this);
    editor2.removeListener (this);
}

// At a width of 600 the first field is 289 wide and the second 288, starting at x = 312. With the
// second field hidden, the first is 582 wide.
void DropDownTimeEditor::resized()
{
    const auto w = (double) getWidth();
    const auto secondWidth = juce::roundToInt (0.4796 * w);

    if (editor2.isVisible())
        editor1.setBounds (0, 15, juce::roundToInt (0.4818 * w), 24);
    else
        editor1.setBounds (0, 15, juce::roundToInt (0.97 * w), 24);

    editor2.setBounds (getWidth() - secondWidth, 15, secondWidth, 24);
    editor2Label.setBounds (getWidth() - secondWidth - 4, 0, secondWidth, 15);
}

void DropDownTimeEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* target = cue.get();
    if (target == nullptr)
        return;

    const auto ms = TimecodeEditor::readMilliseconds (editor);

    if (&editor == &editor1)
    {
        if (mode == fadeMode)
        {
            // Fade mode is opened for action cues only.
            if (auto* action = dynamic_cast<CueAction*> (target))
                action->setDuration (ms);
            // Leaves here even when the cue is not an action, so fade mode can't fall through and
            // change the pre-wait.
            return;
        }

        target->setPreWait (ms);
        target->sendChangeMessage();
    }
    else if (&editor == &editor2)
    {
        target->setPostWait (ms);
        target->sendChangeMessage();
    }
}

void DropDownTimeEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (auto* parent = getParentComponent())
        parent->exitModalState (1);
}
