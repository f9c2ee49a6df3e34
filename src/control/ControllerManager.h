#pragma once

#include <juce_events/juce_events.h>

class ControllerMap;
class VrControl;
class VrControllable;

/** Owns the controller maps, knows the active one, and runs the two
    interactive functions that controls and controllables reach: quick
    assign (move a control and touch a parameter, and the control is bound
    to it) and the "Touch'n Turn" target (the last touched parameter, which
    one dedicated control can then drive).

    Only what controls and controllables need is here so far.  The
    controllers, the project part, the parameter tree and the lookup of
    controllables through the data module (program actions, chains,
    plug-ins) come with the manager itself.  Message thread only. */
class ControllerManager : public juce::ChangeBroadcaster,
                          private juce::Timer
{
public:
    ControllerManager();
    ~ControllerManager() override;

    /** The maps, in order of creation or loading.  The user interface adds
        maps here directly and then sends the manager's change message. */
    juce::OwnedArray<ControllerMap>& getMaps() noexcept { return maps; }

    /** The active map; null when none is active. */
    ControllerMap* getActiveMap() const;

    /** Nothing for null.  Otherwise deactivates the current active map,
        activates the given one (its assignments attach and send feedback)
        and sends a change message; the active map again resends all its
        feedback. */
    void setActiveMap (ControllerMap* map);

    /** The controllable with that id, or null.  So far nothing is searched:
        the lookup comes with the data module. */
    virtual VrControllable* findControllableById (const juce::String& controllableId);

    //==========================================================================
    /** Makes this parameter the "Touch'n Turn" target and sends the value to
        the control that the active map binds to the "Touch'n Turn" program
        action. */
    void setTouchAndTurnTarget (VrControllable* controllable, int parameterId, float value);

    /** The "Touch'n Turn" target; null when none was touched or it is gone. */
    VrControllable* getTouchAndTurnTarget() const;
    int getTouchAndTurnParameterId() const noexcept { return touchTurnParameterId; }

    //==========================================================================
    bool isQuickAssignOn() const noexcept { return quickAssignOn; }

    /** Switches quick assign on (it ends by itself at the fifth 1000 ms tick
        after it was switched on or after the last assignment) or off. */
    void toggleQuickAssign();

    /** Recorded by a control that moved, and by a controllable whose
        parameter changed, while quick assign is on; each then runs
        quickAssign.  A parameter change made while a control's movement is
        being applied is not recorded as a touch. */
    void setLastMovedControl (VrControl* control);
    void setLastTouchedParameter (VrControllable* controllable, int parameterId);

    /** Set by a control while its listeners apply its movement; null when
        no movement is being applied. */
    void setMovingControl (VrControl* control) noexcept { movingControl = control; }

    /** The assignment step: binds the last moved control to the last
        touched parameter in the active map (removing the control's other
        bindings there), unless either is missing, the control was just
        assigned, or the parameter was just assigned. */
    void quickAssign();

private:
    void timerCallback() override;
    void resetQuickAssignState();

    int quickAssignTicks = 0;
    juce::OwnedArray<ControllerMap> maps;
    juce::WeakReference<ControllerMap> activeMap;
    bool quickAssignOn = false;
    juce::WeakReference<VrControllable> lastTouchedControllable, prevControllable;
    juce::WeakReference<VrControllable> touchTurnTarget;
    int touchTurnParameterId = 0;
    int lastTouchedParameterId = 0;
    int prevParameterId = 0;
    juce::WeakReference<VrControl> prevControl, lastMovedControl;
    VrControl* movingControl = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerManager)
    JUCE_DECLARE_NON_COPYABLE (ControllerManager)
};
