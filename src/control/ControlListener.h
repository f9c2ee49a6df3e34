#pragma once

class VrControl;

/** Told by a control when it moves and when an output (feedback) value is
    set on it.  Implemented by control assignments and by the controller
    user interface. */
class ControlListener
{
public:
    virtual ~ControlListener() = default;

    /** The control moved; value has passed the control's own transform. */
    virtual void controlValueChanged (VrControl* control, float value) = 0;

    /** An output (feedback) value was set on the control. */
    virtual void controlOutputChanged (float value) = 0;
};
