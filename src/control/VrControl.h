#pragma once

#include "engine/processors/ControllerTransformOptions.h"
#include <juce_events/juce_events.h>

class ControlListener;
class ControllerManager;
class VrController;

/** One knob, fader, button or other element of a MIDI or OSC controller.

    The controller feeds it raw input values in 0..1; the control maps them
    through its own transform and tells its listeners (chiefly the control
    assignments of the active controller map).  In the other direction it
    receives output (feedback) values, which its controller also sends to
    the hardware.  Listeners are told from the last added to the
    first, and a listener may remove itself (or another) while it is told.
    All use is on the message thread. */
class VrControl : public juce::ChangeBroadcaster
{
public:
    /** Control styles as the controller sets them; any other value is a
        generic control. */
    enum Style
    {
        knob = 0,
        fader = 1,
        button = 2
    };

    /** owner must not be null: the control belongs to that controller. */
    explicit VrControl (VrController* owner);
    ~VrControl() override;

    /** Sets an output (feedback) value: every listener, last to first, gets
        controlOutputChanged; then the owning controller sends it out (a MIDI
        or OSC controller sends its own kind of control's values to the
        hardware and passes over any other control). */
    void setOutputValue (const float& value);

    /** Writes "Name", "id" (64-bit) and "ControlStyle", then a child
        "ControlTransform" with the transform, into the given tree (which the
        controller names "HardwareControl"). */
    virtual void saveToTree (juce::ValueTree& tree);

    /** Reads the control tree back: each property that is missing keeps the
        current value; a child "ControlTransform" is read by the transform. */
    virtual void loadFromTree (const juce::ValueTree& tree);

    /** The controller's entry point for a raw input value: maps it through
        the control's own transform, stores the result as the value, tells
        every listener (last to first) and, when the controller manager is in
        quick-assign mode, offers this control to it as the last moved one. */
    void setValueFromInput (float input);

    /** Appends a listener unless it is null or already there; sends a change
        message in every case. */
    void addListener (ControlListener* listener);

    /** Removes the first occurrence of the listener; sends a change message
        in every case. */
    void removeListener (ControlListener* listener);

    int getNumListeners() const noexcept { return listeners.size(); }

    ControllerTransformOptions& getTransform() noexcept { return transform; }
    VrController* getOwner() const noexcept { return owner; }

    /** The last value produced by setValueFromInput; 0 before the first
        input. */
    float getValue() const noexcept { return value; }

    int getControlStyle() const noexcept { return controlStyle; }
    /** A new style or name marks the project changed (markEdited). */
    void setControlStyle (int style);

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName);

    /** Marks the project changed through the controller manager: for
        editors that write into the control's transform or learned message
        in place.  Every setter that changes what the control stores calls
        it too. */
    void markEdited() const;

    /** While set, the controller takes the next suitable incoming message
        as this control's message. */
    bool isLearning() const noexcept { return learning; }
    void setLearning (bool shouldLearn) noexcept { learning = shouldLearn; }

    /** Drawn at creation; assignments and the controller manager find the
        control by it. */
    int getId() const noexcept { return id; }

    /** A new id for a control, a controller or a controller map: the
        millisecond counter plus a random 0..299999. */
    static int drawId();

private:
    ControllerManager* findControllerManager() const;

    ControllerTransformOptions transform;
    VrController* owner;
    float value = 0.0f;
    juce::Array<ControlListener*> listeners;
    int controlStyle = -1;
    juce::String name;
    bool learning = false;
    int id;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VrControl)
    JUCE_DECLARE_NON_COPYABLE (VrControl)
};
