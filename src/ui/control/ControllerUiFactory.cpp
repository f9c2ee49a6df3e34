/*
 * Picks the user interface classes for a controller by testing its run-time type with
 * dynamic_cast, first for MIDI, then for OSC. Each successful call builds a new component and
 * hands its ownership to the caller, who has to allow for a null result.
 */
#include "ui/control/ControllerUiFactory.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontroller.h"
#include "ui/control/MidiControllerInputEditor.h"
#include "ui/control/MidiControllerSettings.h"
#include "ui/control/OSCcontrollerInputEditor.h"
#include "ui/control/OSCcontrollerSettings.h"

std::unique_ptr<ControllerInputEditor> ControllerUiFactory::createInputEditor (VrController& controller)
{
    if (dynamic_cast<MidiController*> (&controller) != nullptr)
        return std::make_unique<MidiControllerInputEditor>();

    if (dynamic_cast<OSCcontroller*> (&controller) != nullptr)
        return std::make_unique<OSCcontrollerInputEditor>();

    return {};
}

std::unique_ptr<juce::Component> ControllerUiFactory::createSettingsComponent (VrController& controller,
                                                                             DataModule& dataModule)
{
    if (auto* midi = dynamic_cast<MidiController*> (&controller))
    {
        // The pointer keeps its concrete type until the panel is filled, as setSettings cannot be
        // reached through juce::Component; the return then converts it to the base type.
        auto panel = std::make_unique<MidiControllerSettings> (&dataModule, true);
        panel->setSettings (midi->getName(), midi->getInputDeviceId(), midi->getOutputDeviceId(), midi);
        return panel;
    }

    if (auto* osc = dynamic_cast<OSCcontroller*> (&controller))
    {
        auto panel = std::make_unique<OSCcontrollerSettings> (&dataModule, true);
        panel->setController (osc);
        return panel;
    }

    return {};
}
