#pragma once

class VrControl;

/** A control assignment as the controllable it targets sees it: the
    controllable keeps the attached ones in a list and tells each of them
    when one of its parameters changes, so that the bound control shows the
    new value.  The control layer's assignments implement it.  Message
    thread only. */
class ControllableAssignment
{
public:
    virtual ~ControllableAssignment() = default;

    /** The parameter the assignment drives. */
    virtual int getParameterId() const noexcept = 0;

    /** Feedback of a changed parameter; source is the control whose
        movement caused it (null when none did), which is left alone. */
    virtual void parameterChanged (int parameterId, VrControl* source, float value) = 0;
};
