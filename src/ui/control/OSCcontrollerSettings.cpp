/*
 * Edits the name, peer address and ports of an OSC controller, or collects them for one that does
 * not exist yet. setController copies the controller's values into the fields; from then on the
 * fields are separate from it until OK writes them back and ends the modal state. Reconnect and
 * Save To File act on the controller itself and leave the fields unread. The controller is held
 * weakly and reached through getController, so the buttons and the status lines cope with one that
 * has been deleted in the meantime.
 */
#include "ui/control/OSCcontrollerSettings.h"
#include "control/osc/OSCcontroller.h"
#include "look/ColourPalette.h"

namespace
{
void setUpCaption (juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName (name);
    label.setComponentID (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

void setUpField (juce::TextEditor& editor, const juce::String& name, const juce::String& text)
{
    editor.setName (name);
    editor.setComponentID (name);
    editor.setMultiLine (false);
    editor.setText (text, juce::dontSendNotification);
}

void setUpButton (juce::TextButton& button, const juce::String& name, const juce::String& text,
                  const juce::String& tooltip)
{
    button.setName (name);
    button.setComponentID (name);
    button.setButtonText (text);
    button.setTooltip (tooltip);
}

/** One status line: the state, and why when it is not connected. */
void showStatus (juce::Label& label, juce::String text, bool connected, const juce::String& reason)
{
    // With the reason "port in use" a line ends in "Not Connected (port in use)". An empty reason
    // adds no brackets, and a connected line drops the reason.
    if (! connected && reason.isNotEmpty())
        text << " (" << reason << ")";

    label.setText (text, juce::dontSendNotification);
    // The tooltip repeats the whole line, so a long reason can be read even where the label cuts
    // it off.
    label.setTooltip (text);
    label.setColour (juce::Label::textColourId, connected ? colourActiveGreen : colourWhite);
}
} // namespace

OSCcontrollerSettings::OSCcontrollerSettings (DataModule* module, bool showSaveButton)
    : dataModule (module)
{
    setUpCaption (nameLabel, "new label", "Controller Name:");
    addAndMakeVisible (nameLabel);
    setUpField (nameEditor, "controllerName", "New OSC Controller");
    addAndMakeVisible (nameEditor);

    setUpCaption (addressLabel, "labeIp", "IP-Address of controller:");
    addAndMakeVisible (addressLabel);
    setUpField (addressEditor, "ipEdit", {});
    addAndMakeVisible (addressEditor);

    setUpCaption (inputPortLabel, "labelPort", "Input Port:");
    addAndMakeVisible (inputPortLabel);
    setUpField (inputPortEditor, "inputPortEdit", "8000");
    addAndMakeVisible (inputPortEditor);

    setUpCaption (outputPortLabel, "labelPort", "Output Port:");
    addAndMakeVisible (outputPortLabel);
    setUpField (outputPortEditor, "outputPortEdit", "8001");
    addAndMakeVisible (outputPortEditor);

    setUpButton (reconnectButton, "connectButton", "Reconnect", "Connect to the controller, and start listening");
    reconnectButton.addListener (this);
    addAndMakeVisible (reconnectButton);

    // Shown once a controller is attached: a new controller has no state.
    setUpCaption (receiveStatus, "labelInput", {});
    addChildComponent (receiveStatus);
    setUpCaption (sendStatus, "labelOutput", {});
    addChildComponent (sendStatus);

    setUpButton (saveButton, "saveButton", "Save To File",
                 "Save the hardware setup to a file so you can use it again in other projects");
    saveButton.addListener (this);
    // Added hidden first; the constructor argument alone decides whether it shows.
    addChildComponent (saveButton);
    saveButton.setVisible (showSaveButton);

    okButtons.setName ("okButtons");
    okButtons.setComponentID ("okButtons");
    // OK applies the fields before it closes; Cancel keeps the pair's own
    // behaviour.
    okButtons.okButton.removeListener (&okButtons);
    // From here on an OK click reaches this panel and no longer the button pair, so buttonClicked
    // has to end the modal state itself.
    okButtons.okButton.addListener (this);
    addAndMakeVisible (okButtons);

    setSize (400, 300);
}

OSCcontrollerSettings::~OSCcontrollerSettings()
{
    reconnectButton.removeListener (this);
    saveButton.removeListener (this);
    okButtons.okButton.removeListener (this);
}

// Passing null detaches the controller and hides the status lines but leaves the field texts as
// they are. Passing a controller overwrites whatever the user had typed, so call this before
// editing starts.
void OSCcontrollerSettings::setController (OSCcontroller* newController)
{
    controller = newController;

    if (newController != nullptr)
    {
        nameEditor.setText (newController->getName(), juce::dontSendNotification);
        addressEditor.setText (newController->getHostAddress(), juce::dontSendNotification);
        inputPortEditor.setText (juce::String (newController->getInputPort()), juce::dontSendNotification);
        outputPortEditor.setText (juce::String (newController->getOutputPort()), juce::dontSendNotification);
    }

    updateStatusLabels();
}

OSCcontroller* OSCcontrollerSettings::getController() const noexcept
{
    // The weak reference is to the base class, hence the cast. The result is null when nothing is
    // attached or the controller has been deleted, so callers must test it each time.
    return dynamic_cast<OSCcontroller*> (controller.get());
}

juce::String OSCcontrollerSettings::getControllerName() const
{
    return nameEditor.getText();
}

juce::String OSCcontrollerSettings::getHostAddress() const
{
    return addressEditor.getText();
}

int OSCcontrollerSettings::parsePort (const juce::String& text)
{
    const auto trimmed = text.trim();
    // The length limit comes before the conversion and keeps the value at 99999 or less, well
    // inside an int. The digit test rejects signs, decimal points and inner spaces; outer spaces
    // were trimmed, so " 8000 " reads as 8000.
    if (trimmed.isEmpty() || trimmed.length() > 5 || ! trimmed.containsOnly ("0123456789"))
        return 0;

    const int port = trimmed.getIntValue();
    // Five digits can still be too large: "70000" passes the text checks and becomes 0 here, as
    // does "0" itself. Leading zeros are accepted, so "00080" gives 80.
    return port >= 1 && port <= 65535 ? port : 0;
}

int OSCcontrollerSettings::getInputPort() const
{
    return parsePort (inputPortEditor.getText());
}

int OSCcontrollerSettings::getOutputPort() const
{
    return parsePort (outputPortEditor.getText());
}

void OSCcontrollerSettings::updateStatusLabels()
{
    auto* osc = getController();
    // Visibility is set before the early return, so a controller that has gone does not leave an
    // old status on screen.
    receiveStatus.setVisible (osc != nullptr);
    sendStatus.setVisible (osc != nullptr);

    if (osc == nullptr)
        return;

    const bool receiving = osc->isReceiverConnected();
    showStatus (receiveStatus,
                receiving ? "Controller > Velarion: Listening" : "Controller > Velarion: Not Connected",
                receiving, osc->getReceiverStatus());

    // Sending is judged apart from receiving, so one line can be green while the other is white
    // with its own reason.
    const bool sending = osc->isSenderConnected();
    showStatus (sendStatus,
                sending ? "Velarion > Controller : Connected" : "Velarion > Controller : Not Connected",
                sending, osc->getSenderStatus());
}

void OSCcontrollerSettings::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2d2a2a));
}

void OSCcontrollerSettings::resized()
{
    const int w = getWidth(), h = getHeight();
    nameLabel.setBounds (2, 6, w - 4, 24);
    nameEditor.setBounds (10, 30, w - 20, 24);
    addressLabel.setBounds (2, 61, w - 4, 24);
    addressEditor.setBounds (10, 87, w - 20, 24);
    inputPortLabel.setBounds (2, 117, 120, 24);
    // At width 400 both port fields are 110 wide: 10 to 120 and 135 to 245, which ends before the
    // fixed Reconnect button at 256. A wider panel would push the output field under that button.
    inputPortEditor.setBounds (10, 141, w - 290, 24);
    outputPortLabel.setBounds (128, 117, 120, 24);
    outputPortEditor.setBounds (135, 141, w - 290, 24);
    reconnectButton.setBounds (256, 141, 118, 24);
    receiveStatus.setBounds (8, 168, 368, 24);
    sendStatus.setBounds (8, 184, 368, 24);
    saveButton.setBounds (8, 224, 150, 24);
    okButtons.setBounds (w - 230, h - 47, 225, 38);
}

void OSCcontrollerSettings::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        // The fields are not applied first, so edits still waiting for OK are not passed to the
        // controller before it saves.
        if (auto* osc = getController())
            osc->saveWithFileChooser();
    }
    else if (button == &reconnectButton)
    {
        if (auto* osc = getController())
        {
            // Connects with the values the controller already holds, not with unconfirmed text in
            // the fields. The labels are set right afterwards because they do not follow the
            // controller by themselves.
            osc->connect();
            updateStatusLabels();
        }
    }
    else if (button == &okButtons.okButton)
    {
        // Without a controller nothing is applied; the dialog's caller reads the fields through
        // the getters after the result 1.
        if (auto* osc = getController())
        {
            osc->setName (getControllerName());
            osc->sendChangeMessage();
            // Each setter reconnects only when its value changed.
            osc->setHostAddress (getHostAddress());
            // Text that is not a valid port is written to the controller as 0 and replaces the
            // earlier port.
            osc->setInputPort (getInputPort());
            osc->setOutputPort (getOutputPort());
        }

        // The modal state belongs to the window around this panel, not to the panel. The result 1
        // is what NewControllerMenu takes as consent to create the controller.
        if (auto* top = getTopLevelComponent())
            top->exitModalState (1);
    }
}
