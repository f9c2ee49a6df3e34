/*
 * Shows a cue list's settings and writes each edit straight back to the model. The constructor
 * fills the controls first and registers its listeners afterwards, so filling them does not count
 * as an edit. Name, number, trigger device and arming go to the list, while the Midi Show Control
 * switch and id go to the cue list manager and work without a list. The list is held weakly and
 * looked up again in each handler; a manager broadcast that finds it gone shuts the panel.
 */
#include "ui/cues/CueListPropertiesWindow.h"
#include "base/PromptService.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "library/DataModule.h"
#include "ui/look/ComponentSetup.h"

namespace
{
void setUpPropertyLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight)
{
    ComponentSetup::nameIt (label, name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

void setUpEditor (juce::TextEditor& editor, const juce::String& name)
{
    ComponentSetup::nameIt (editor, name);
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setReadOnly (false);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (true);
}

// Answers null while the module has no audio core, and callers must handle that: the menu then
// offers "Not Connected" alone and the label falls back to fixed texts.
MidiHandler* midiHandlerOfModule (DataModule& dataModule)
{
    auto* core = dataModule.getAudioCore();
    return core != nullptr ? &core->getMidiHandler() : nullptr;
}
} // namespace

CueListPropertiesWindow::CueListPropertiesWindow (CueList* list, DataModule& module)
    : cueList (list), dataModule (module), cueListManager (module.getCueListManager())
{
    setUpPropertyLabel (listNameLabel, "new label", "List Name:", 18.0f);
    setUpEditor (nameEditor, "nameEditor");
    setUpPropertyLabel (lblListNumber, "lblListNumber", "List Number:", 18.0f);
    setUpEditor (numberEditor, "numberEditor");
    numberEditor.setTooltip ("Cue list number is used by Midi Show Control");
    setUpPropertyLabel (midiDeviceLabel, "midiDeviceLabel", "Midi Input Device:", 18.0f);
    midiDeviceLabel.setTooltip (
        "The Midi Device used to trigger cues in this cue list. The same device is used for Midi Show Control");
    setUpPropertyLabel (labelDeivceDescription, "labelDeivceDescription", "Device used by Triggers and MIDI Show Control",
                11.0f);
    setUpPropertyLabel (lblDeviceName, "lblDeviceName", {}, 15.0f);
    lblDeviceName.setTooltip ("The Midi Device used to trigger cues in this cue list");
    lblDeviceName.setColour (juce::Label::backgroundColourId, juce::Colour (0x0dffffff));
    setUpPropertyLabel (mscSettingsLabel, "mscSettingsLabel", "Midi Show Control: (Global)", 18.0f);
    ComponentSetup::nameIt (mscEnableButton, "mscEnableButton");
    mscEnableButton.setButtonText ("Enable Midi Show Control");
    setUpPropertyLabel (MSCidLabel, "MSCidLabel", "Show Control ID:", 15.0f);
    ComponentSetup::nameIt (sliderMSCid, "sliderMSCid");
    sliderMSCid.setSliderStyle (juce::Slider::IncDecButtons);
    sliderMSCid.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 35, 25);
    sliderMSCid.setRange (0.0, 127.0, 1.0);
    ComponentSetup::nameIt (toggleMidiArm, "toggleMidiArm");
    toggleMidiArm.setButtonText ("Only Trigg On Midi When Armed");

    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (juce::Component* c : { (juce::Component*) &listNameLabel, (juce::Component*) &nameEditor,
                                (juce::Component*) &lblListNumber, (juce::Component*) &numberEditor,
                                (juce::Component*) &midiDeviceLabel, (juce::Component*) &labelDeivceDescription,
                                (juce::Component*) &lblDeviceName, (juce::Component*) &mscSettingsLabel,
                                (juce::Component*) &mscEnableButton, (juce::Component*) &MSCidLabel,
                                (juce::Component*) &sliderMSCid, (juce::Component*) &toggleMidiArm })
        addAndMakeVisible (c);

    // Filled from the model without notifications.
    if (list != nullptr)
    {
        nameEditor.setText (list->getDisplayName(), false);
        numberEditor.setText (list->getListNumber(), false);
        toggleMidiArm.setToggleState (list->isArmedMidi(), juce::dontSendNotification);
    }
    // This runs without a list too, and then looks up device id 0.
    refreshDeviceName();
    sliderMSCid.setValue (cueListManager.getMSCid(), juce::dontSendNotification);
    mscEnableButton.setToggleState (cueListManager.isMSCenabled(), juce::dontSendNotification);

    nameEditor.addListener (this);
    numberEditor.addListener (this);
    mscEnableButton.addListener (this);
    toggleMidiArm.addListener (this);
    sliderMSCid.addListener (this);
    // A label has no click callback here, so the panel listens to its mouse events; true includes
    // events from components nested in the label.
    lblDeviceName.addMouseListener (this, true);
    cueListManager.addChangeListener (this);

    setSize (250, 330);
}

CueListPropertiesWindow::~CueListPropertiesWindow()
{
    stopFollowingModel();
    lblDeviceName.removeMouseListener (this);
}

// Can be called more than once. The status bar calls it when the view goes, and the destructor
// calls it again; the flag keeps that second call from touching a manager that may no longer
// exist.
void CueListPropertiesWindow::stopFollowingModel()
{
    if (followingModel)
        cueListManager.removeChangeListener (this);
    followingModel = false;
}

CueList* CueListPropertiesWindow::getCueList() const
{
    return cueList.get();
}

// The first band spans y = 0 to 103 behind the name and number rows, which end at 73 + 24 = 97.
// The second spans 177 to 256 behind the Midi Show Control rows at 178 to 251. Moving rows in
// resized() means moving these numbers as well.
void CueListPropertiesWindow::paint (juce::Graphics& g)
{
    const juce::Colour band (0xc151565b);
    g.setColour (band);
    g.fillRect (0, 0, getWidth(), 103);
    g.fillRect (0, 177, getWidth(), 79);
}

void CueListPropertiesWindow::resized()
{
    const int w = getWidth();
    listNameLabel.setBounds (0, 2, w, 24);
    nameEditor.setBounds (5, 26, w - 10, 24);
    lblListNumber.setBounds (0, 50, w, 24);
    numberEditor.setBounds (5, 73, w / 2, 24);
    midiDeviceLabel.setBounds (0, 111, w, 24);
    labelDeivceDescription.setBounds (0, 130, w, 15);
    lblDeviceName.setBounds (0, 145, w, 25);
    mscSettingsLabel.setBounds (0, 178, w, 24);
    mscEnableButton.setBounds (0, 202, w - 2, 24);
    MSCidLabel.setBounds (2, 226, 120, 25);
    // Anchored to the right edge: at the width of 250 it runs from x = 148 to 245, which leaves a
    // 5 px margin.
    sliderMSCid.setBounds (w - 102, 226, 97, 24);
    toggleMidiArm.setBounds (0, 267, w - 2, 24);
}

// Edits after the list was deleted are dropped here, even if the panel has not closed yet.
void CueListPropertiesWindow::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* list = cueList.get();
    if (list == nullptr)
        return;

    if (&editor == &nameEditor)
    {
        // Window titles and list names follow while typing.
        list->setCueName (nameEditor.getText());
        // Change messages are delivered asynchronously and merged, so quick typing can lead to
        // fewer callbacks than keystrokes.
        list->sendChangeMessage();
        cueListManager.sendChangeMessage();
    }
    else if (&editor == &numberEditor)
    {
        // The number is passed on as text, without any check that it is numeric.
        list->setListNumber (numberEditor.getText());
    }
}

void CueListPropertiesWindow::buttonClicked (juce::Button* button)
{
    if (button == &mscEnableButton)
    {
        // The switch is global, so it takes the button's new state and needs no list.
        cueListManager.setMSCenabled (mscEnableButton.getToggleState());
    }
    else if (button == &toggleMidiArm)
    {
        if (auto* list = cueList.get())
        {
            // This flips the list's own flag instead of copying the button's state. If the flag
            // was changed elsewhere while the panel was open, the two can differ, as the button is
            // not read again.
            list->setArmedMidi (! list->isArmedMidi());
            list->sendChangeMessage();
        }
    }
}

void CueListPropertiesWindow::sliderValueChanged (juce::Slider* slider)
{
    // The slider delivers a double; its range of 0 to 127 in steps of 1 bounds the rounded id.
    if (slider == &sliderMSCid)
        cueListManager.setMSCid (juce::roundToInt (sliderMSCid.getValue()));
}

// Clicks on the panel's own background arrive here as well, so the source has to be tested before
// the menu opens.
void CueListPropertiesWindow::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == &lblDeviceName || lblDeviceName.isParentOf (event.eventComponent))
        chooseTriggerDevice();
}

// The menu result has three meanings: 0 is a dismissed menu and changes nothing, -1 is "Not
// Connected" and is stored as 0, and any other value is stored as the device id. Picking the
// device with id 5, for instance, stores 5.
void CueListPropertiesWindow::chooseTriggerDevice()
{
    if (cueList.get() == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (notConnectedId, "Not Connected");
    if (auto* handler = midiHandlerOfModule (dataModule))
    {
        // Disabled inputs are left out, so the list's present device may be missing from the menu
        // while its label still refers to it.
        auto& inputs = handler->getInputList();
        for (int i = 0; i < inputs.size(); ++i)
            if (auto* device = inputs.getDevice (i); device != nullptr && device->isEnabled())
                menu.addItem ((int) device->getDeviceId(), device->getLabel());
    }

    // Taken before the menu opens, because afterwards even reading a member would be invalid if
    // the panel had been deleted.
    juce::Component::SafePointer<CueListPropertiesWindow> self (this);
    const int result = PromptService::get().showMenu (menu);

    // The menu ran a modal loop: the panel or the list may be gone.
    if (self == nullptr || result == 0)
        return;
    // Looked up again after the menu instead of being kept from the check at the top, since the
    // list can be deleted while the menu is open.
    auto* list = cueList.get();
    if (list == nullptr)
        return;

    // Not connected: the list lets go of its device and has none.
    list->setMidiTriggerDevice (result == notConnectedId ? 0 : result);
    refreshDeviceName();
}

// Id 0 stands for no device and is also used when there is no list. With a MIDI handler the name
// comes from it; without one, 0 gives "No Device Selected", -1 "Not Connected" and any other id
// "Device Not Found".
void CueListPropertiesWindow::refreshDeviceName()
{
    auto* list = cueList.get();
    const int id = list != nullptr ? list->getMidiTriggerDevice() : 0;
    juce::String text;
    if (auto* handler = midiHandlerOfModule (dataModule))
        text = handler->getInputDeviceName (id);
    else
        text = id == 0 ? "No Device Selected" : id == notConnectedId ? "Not Connected" : "Device Not Found";
    lblDeviceName.setText (text, juce::dontSendNotification);
}

// Manager broadcasts also arrive for other reasons, such as the name edits made in this panel, and
// those return at once while the list exists.
void CueListPropertiesWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (cueList.get() != nullptr)
        return;

    // Disabling blocks further input while the box closes, as dismiss() finishes later. A panel
    // that sits outside a call-out box is just disabled.
    setEnabled (false);
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
