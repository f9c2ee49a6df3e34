#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerInputEditor;
class DataModule;
class VrController;

/** Makes the editors that depend on a controller's kind: the input editor
    of its controls and its settings panel.  The model knows nothing of the
    user interface, so the choice by kind is made here.  Message thread
    only. */
class ControllerUiFactory
{
public:
    /** A MidiControllerInputEditor for a MIDI controller, an
        OSCcontrollerInputEditor for an OSC controller, null for any other
        kind.  Not yet bound to a control. */
    static std::unique_ptr<ControllerInputEditor> createInputEditor (VrController& controller);

    /** The controller's settings panel with "Save To File", filled from the
        controller and attached to it: a MidiControllerSettings or an
        OSCcontrollerSettings; null for any other kind. */
    static std::unique_ptr<juce::Component> createSettingsComponent (VrController& controller, DataModule& dataModule);

    ControllerUiFactory() = delete;
};
