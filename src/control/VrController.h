#pragma once

#include <juce_events/juce_events.h>

class ControllerManager;

/** A MIDI or OSC control surface with its controls.

    Only what the controls need is here so far: the way to the controller
    manager (for quick assign).  Controls, presets, files and the device
    side of MIDI and OSC controllers come with the controllers themselves;
    the manager will then be reached through the data module. */
class VrController : public juce::ChangeBroadcaster
{
public:
    explicit VrController (ControllerManager* manager);
    ~VrController() override;

    /** The controller manager of the data module; null when there is none. */
    ControllerManager* getControllerManager() const;

private:
    juce::WeakReference<ControllerManager> manager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VrController)
    JUCE_DECLARE_NON_COPYABLE (VrController)
};
