#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The value transform of a control or of a control assignment: input
    range, output range, reverse, squared curve, toggle and relative
    behaviour, and the select-mode flag.

    An assignment's options link to its control's options; the linked
    options' toggle and relative flags count as set for the linking ones.
    All use is on the message thread. */
class ControllerTransformOptions
{
public:
    ControllerTransformOptions() = default;
    ~ControllerTransformOptions();

    bool reverse = false;      // the input is taken as 1 - x
    bool toggle = false;       // an output equal to maxOpValue flips an on/off target
    bool relative = false;     // the change of the mapped value is added to the target's value
    bool expCurve = false;     // the mapped value is squared
    float maxOpValue = 1.0f;   // output range
    float minOpValue = 0.0f;
    float maxInpValue = 1.0f;  // accepted input range
    float minInpValue = 0.0f;
    bool selectMode = false;   // the target reacts only while it is the selected processor

    /** Reverse, clamp to the input range, scale to the output range and
        square when asked; toggle and relative play no part here.  An input
        range of zero width acts as a threshold: inputs at or above it give
        the top of the output range, inputs below it the bottom.  A NaN
        input counts as the bottom of the input range. */
    float mapInput (float input) const;

    /** The full transform that a controllable applies to a control movement
        for a parameter whose value is current.  With toggle on (own or
        linked) the result is 1 or 0 from toggleState; else with relative on
        it is current plus the change of the mapped value since the last
        call; else the mapped value.  The caller clamps the result to the
        parameter's range. */
    float applyTransform (float input, float current);

    /** The on/off decision for switch-like targets.  With toggle on (own or
        linked), a value equal to maxOpValue flips state and any other value
        keeps it; with toggle off the result is value > minInpValue. */
    bool toggleState (bool state, float value) const;

    /** Toggle and relative as they count for this transform: its own flag
        or the flag of the live linked options. */
    bool isToggleOn() const;
    bool isRelativeOn() const;

    /** Links these options to another transform (an assignment's to its
        control's); nullptr unlinks. */
    void setLink (ControllerTransformOptions* other);
    ControllerTransformOptions* getLink() const { return link.get(); }

    /** The mapped value that relative mode measures its next change from;
        0 for new options, never saved. */
    float getLastValue() const noexcept { return lastValue; }

    /** Writes the properties "Reverse", "Toggle", "Relative", "expCurve",
        "MaxOpValue", "MinOpValue", "MaxInpValue", "MinInpValue" and
        "selectMode", in that order, into the given tree. */
    void saveToTree (juce::ValueTree& tree) const;

    /** Reads the properties back.  An invalid tree changes nothing; a missing
        property keeps the current value, except "selectMode", which becomes
        false.  A range value that is not a finite number (a damaged file)
        is ignored and the current value kept. */
    void loadFromTree (const juce::ValueTree& tree);

private:
    float lastValue = 0.0f;
    juce::WeakReference<ControllerTransformOptions> link;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerTransformOptions)
    JUCE_DECLARE_NON_COPYABLE (ControllerTransformOptions)
};
