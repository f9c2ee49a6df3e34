/*
 * Binds an input editor to one control at a time; each rebinding and each change message from that
 * control ends in the derived class's refreshFromControl().
 */
#include "ui/control/ControllerInputEditor.h"

ControllerInputEditor::ControllerInputEditor() = default;

ControllerInputEditor::~ControllerInputEditor()
{
    if (auto* c = control.get())
        c->removeChangeListener (this);
}

void ControllerInputEditor::setControl (VrControl* newControl)
{
    if (auto* old = control.get())
        old->removeChangeListener (this);

    control = newControl;

    if (newControl != nullptr)
        newControl->addChangeListener (this);

    // Runs for a null control too, so derived editors must cope with having none.
    refreshFromControl();
}

void ControllerInputEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromControl();
}
