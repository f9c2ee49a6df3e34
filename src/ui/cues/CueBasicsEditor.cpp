/*
 * Shows a cue's basic properties and writes edits back to it. refreshFromCue copies cue to fields;
 * the listener callbacks copy fields to cue and, apart from the fade time, send the cue's change
 * message themselves. Name and number are stored as they are typed, the three times only on the
 * return callback, and the group mode on a click. Each path looks the cue up again and gives up
 * when it is gone or of the wrong kind.
 */
#include "ui/cues/CueBasicsEditor.h"

#include "cues/actions/CueAction.h"
#include "cues/list/CueGroup.h"
#include "ui/look/ComponentSetup.h"

namespace
{
void setUpCueField (juce::TextEditor& field, const juce::String& name, const juce::String& tooltip = {})
{
    field.setName (name);
    field.setComponentID (name);
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
    if (tooltip.isNotEmpty())
        field.setTooltip (tooltip);
}
} // namespace

CueBasicsEditor::CueBasicsEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    setUpCueField (nameField, "editName", "Name of the cue");
    addAndMakeVisible (nameField);
    ComponentSetup::setUpCaption (nameLabel, "nameLabel", "Name:");
    addAndMakeVisible (nameLabel);
    setUpCueField (numberField, "editCueNumber",
                "A cue number. This is also used for show control etc. Can be number or text");
    addAndMakeVisible (numberField);
    ComponentSetup::setUpCaption (numberLabel, "cueNrLabel", "Cue Number:");
    addAndMakeVisible (numberLabel);
    setUpCueField (preWaitField, "editPreWait");
    addAndMakeVisible (preWaitField);
    ComponentSetup::setUpCaption (preWaitLabel, "labelPreWait", "Pre Wait:");
    addAndMakeVisible (preWaitLabel);
    setUpCueField (postWaitField, "editPostWait");
    addAndMakeVisible (postWaitField);
    ComponentSetup::setUpCaption (postWaitLabel, "labelPostWait", "Post Wait:");
    addAndMakeVisible (postWaitLabel);
    setUpCueField (fadeTimeField, "editFadeTime");
    addAndMakeVisible (fadeTimeField);
    ComponentSetup::setUpCaption (fadeTimeLabel, "labelFadeTime", "Fade Time:");
    addAndMakeVisible (fadeTimeLabel);

    const auto setUpToggle = [this] (juce::ToggleButton& toggle, const juce::String& name, const juce::String& text,
                                     const juce::String& tooltip) {
        toggle.setName (name);
        toggle.setComponentID (name);
        toggle.setButtonText (text);
        toggle.setTooltip (tooltip);
        // One shared radio group makes the two toggles exclude each other, which buttonClicked
        // relies on when it reads only one of them.
        toggle.setRadioGroupId (1);
        addAndMakeVisible (toggle);
    };
    setUpToggle (stepInToggle, "groupModeStepIn", "Step in to group",
                 "Enter in to this group and fire next cue inside it (Like a sub list)");
    setUpToggle (fireAllToggle, "groupModeFireAll", "Fire all cues in the group",
                 "Fire all cues inside this group and continue to the next cue");
    ComponentSetup::setUpCaption (groupModeLabel, "labelGroupMode", "Group Mode:");
    addAndMakeVisible (groupModeLabel);

    // Has to exist before refreshFromCue and setSize below, since refreshFromCue and resized both
    // use the panel without a null check.
    triggerEditor = std::make_unique<CueMidiTriggerEditor> (dm, c);
    addAndMakeVisible (*triggerEditor);

    // The casts give all five pointers the same type, which the braced list needs for its element
    // type to be deduced; the time fields are of a class derived from juce::TextEditor.
    for (auto* field : { &numberField, &nameField, (juce::TextEditor*) &postWaitField,
                         (juce::TextEditor*) &preWaitField, (juce::TextEditor*) &fadeTimeField })
        field->addListener (this);
    stepInToggle.addListener (this);
    fireAllToggle.addListener (this);

    refreshFromCue();
    setSize (600, 400);
}

CueBasicsEditor::~CueBasicsEditor()
{
    // The trigger panel (and with it its call-out and any learn) goes first.
    triggerEditor.reset();
}

void CueBasicsEditor::refreshFromCue()
{
    auto* c = getCue();
    if (c == nullptr)
        return;

    // Filling the fields sends no text change for name and number, so a refresh is not taken for
    // typing and written back to the cue.
    numberField.setText (c->getCueNumber(), false);
    nameField.setText (c->getDisplayName(), false);
    preWaitField.setText (formatCueTime (c->getPreWait()), false);
    postWaitField.setText (formatCueTime (c->getPostWait()), false);
    // This one does notify, but textEditorTextChanged acts only on the name and number fields, so
    // the callback here stores nothing.
    fadeTimeField.setText (formatCueTime (c->getDuration()), true);
    fadeTimeField.setEnabled (c->hasEditableFadeTime());

    // The group mode controls and the trigger panel are hidden, not removed, for other cues, so
    // resized can place them in every case.
    const bool group = c->isGroup();
    groupModeLabel.setVisible (group);
    stepInToggle.setVisible (group);
    fireAllToggle.setVisible (group);
    triggerEditor->setVisible (group);

    if (auto* g = dynamic_cast<CueGroup*> (c))
    {
        const bool stepIn = g->isStepInMode();
        // Set without notification, as buttonClicked would otherwise store the mode again and
        // broadcast a change for a mere refresh.
        stepInToggle.setToggleState (stepIn, juce::dontSendNotification);
        fireAllToggle.setToggleState (! stepIn, juce::dontSendNotification);
    }
}

void CueBasicsEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* c = getCue();
    if (c == nullptr)
        return;

    // The time fields also report here but match neither branch, so a half-typed time does not
    // reach the cue through this callback.
    if (&editor == &nameField)
    {
        c->setCueName (nameField.getText());
        c->sendChangeMessage();
    }
    else if (&editor == &numberField)
    {
        c->setCueNumber (numberField.getText());
        c->sendChangeMessage();
    }
}

void CueBasicsEditor::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    auto* c = getCue();
    if (c == nullptr)
        return;

    if (&editor == &preWaitField)
    {
        c->setPreWait (TimecodeEditor::readMilliseconds (preWaitField));
        c->sendChangeMessage();
    }
    else if (&editor == &postWaitField)
    {
        c->setPostWait (TimecodeEditor::readMilliseconds (postWaitField));
        c->sendChangeMessage();
    }
    else if (&editor == &fadeTimeField)
    {
        // Only a CueAction takes a duration from this page; for other cues the cast gives null and
        // the typed time is not stored.
        if (auto* action = dynamic_cast<CueAction*> (c))
            action->setDuration (TimecodeEditor::readMilliseconds (fadeTimeField));
    }
}

void CueBasicsEditor::buttonClicked (juce::Button* button)
{
    if (button != &stepInToggle && button != &fireAllToggle)
        return;

    if (auto* g = dynamic_cast<CueGroup*> (getCue()))
    {
        // The state of the step-in toggle alone decides the mode: on means step in, off means fire
        // all, whichever of the two buttons reported the click.
        g->setStepInMode (stepInToggle.getToggleState());
        g->sendChangeMessage();
    }
}

void CueBasicsEditor::resized()
{
    nameField.setBounds (10, 80, 242, 24);
    nameLabel.setBounds (2, 56, 150, 24);
    numberField.setBounds (10, 25, 85, 24);
    numberLabel.setBounds (2, 1, 150, 24);
    preWaitField.setBounds (142, 133, 115, 24);
    preWaitLabel.setBounds (134, 109, 150, 24);
    postWaitField.setBounds (270, 133, 115, 24);
    postWaitLabel.setBounds (262, 109, 150, 24);
    fadeTimeField.setBounds (11, 133, 115, 24);
    fadeTimeLabel.setBounds (3, 109, 150, 24);
    stepInToggle.setBounds (132, 45, 150, 24);
    fireAllToggle.setBounds (132, 21, 184, 24);
    groupModeLabel.setBounds (131, 1, 150, 24);
    // The only control placed from the width, held against the right edge: at the initial width of
    // 600 it starts at x = 440.
    triggerEditor->setBounds (getWidth() - 160, 0, 160, 96);
}
