/*
 * Turns a click on one of three buttons into a new controller held by the ControllerManager. The
 * two dialog paths run the same steps: check the manager and the data module, show a settings
 * panel, stop unless the dialog returned 1, look the manager up again, then build, fill and hand
 * over the controller. The file path leaves the building to the manager and looks only at whether
 * a controller came back. The call-out closes as the last step of a successful path, so an early
 * return leaves the menu open for another try.
 */
#include "ui/control/NewControllerMenu.h"
#include "base/PromptService.h"
#include "control/ControllerManager.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontroller.h"
#include "library/DataModule.h"
#include "ui/control/MidiControllerSettings.h"
#include "ui/control/OSCcontrollerSettings.h"

NewControllerMenu::NewControllerMenu (ControllerManager* controllerManager, DataModule* module)
    : manager (controllerManager), dataModule (module)
{
    // The component ID is taken from the name the button got at its declaration, so the two cannot
    // drift apart.
    const auto setUp = [this] (juce::TextButton& button, const juce::String& text, const juce::String& tooltip) {
        button.setComponentID (button.getName());
        button.setButtonText (text);
        button.setTooltip (tooltip);
        button.addListener (this);
        addAndMakeVisible (button);
    };
    setUp (newMidiButton, TRANS ("New MIDI Controller"), TRANS ("Create a new MIDI Controller"));
    setUp (newOscButton, TRANS ("New OSC Controller"), TRANS ("Create a new OSC controller"));
    setUp (loadButton, TRANS ("Load From File"), TRANS ("Load a controller from file"));
    setSize (490, 45);
}

NewControllerMenu::~NewControllerMenu() = default;

void NewControllerMenu::newMidiController()
{
    if (manager == nullptr || dataModule == nullptr)
        return;

    // The panel lives on the stack, so its fields can still be read once the dialog has closed. No
    // controller is attached.
    MidiControllerSettings settings (dataModule, false);
    if (PromptService::get().showDialog (TRANS ("New Midi Controller"), settings) != 1)
        return;

    auto* m = manager.get(); // the dialog ran a modal loop
    if (m == nullptr)
        return;
    // The controller is filled before the manager gets it, so the manager receives it with its
    // name and devices set. After the move the local pointer is null.
    auto controller = std::make_unique<MidiController> (*dataModule);
    controller->setName (settings.getControllerName());
    controller->setInputDevice (settings.getInputDeviceId());
    controller->setOutputDevice (settings.getOutputDeviceId());
    m->addController (std::move (controller));
    closeCallOut();
}

void NewControllerMenu::newOscController()
{
    if (manager == nullptr || dataModule == nullptr)
        return;

    OSCcontrollerSettings settings (dataModule, false);
    if (PromptService::get().showDialog (TRANS ("New OSC Controller"), settings) != 1)
        return;

    // The weak reference is read a second time because the manager may have been deleted while the
    // dialog was open.
    auto* m = manager.get();
    if (m == nullptr)
        return;
    auto controller = std::make_unique<OSCcontroller> (*dataModule);
    controller->setName (settings.getControllerName());
    // A port field without a usable number arrives as 0 and does not stop the creation.
    controller->setHostAddress (settings.getHostAddress());
    controller->setInputPort (settings.getInputPort());
    controller->setOutputPort (settings.getOutputPort());
    m->addController (std::move (controller));
    closeCallOut();
}

void NewControllerMenu::loadFromFile()
{
    if (manager == nullptr)
        return;

    const auto file = PromptService::get().chooseFileToOpen (
        TRANS ("Load Controller From File"), juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.ctrl2");
    if (! file.has_value())
        return;

    // Reports a file that cannot be read ("Load Controller From File") and
    // then creates nothing.
    if (auto* m = manager.get())
        if (m->loadControllerFromFile (*file) != nullptr)
            closeCallOut();
}

void NewControllerMenu::closeCallOut()
{
    // The box deletes this menu later, once it has gone from the screen.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void NewControllerMenu::buttonClicked (juce::Button* button)
{
    if (button == &newMidiButton)
        newMidiController();
    else if (button == &newOscButton)
        newOscController();
    else if (button == &loadButton)
        loadFromFile();
}

void NewControllerMenu::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff686868));
}

void NewControllerMenu::resized()
{
    newMidiButton.setBounds (5, 7, 152, 32);
    newOscButton.setBounds (162, 8, 152, 32);
    // Placed from the right edge: at width 490 it spans 333 to 485.
    loadButton.setBounds (getWidth() - 157, 7, 152, 32);
}
