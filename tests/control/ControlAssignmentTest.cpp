#include "ControlTestDoubles.h"
#include <gtest/gtest.h>

namespace
{
struct FeedbackCase
{
    const char* what;
    // assignment's transform, then the control's
    bool reverse, curve;
    float outMin, outMax, inMin, inMax;
    bool controlReverse;
    float controlInMin, controlInMax;
    float parameter, expected;
};

// reverse, curve, outMin, outMax, inMin, inMax, control reverse, control inMin, control inMax, parameter, expected
const FeedbackCase feedbackCases[] = {
    { "defaults show the parameter", false, false, 0, 1, 0, 1, false, 0, 1, 0.37f, 0.37f },
    { "output range, inside", false, false, 0.2f, 0.8f, 0, 1, false, 0, 1, 0.5f, 0.5f },
    { "output range, at the bottom", false, false, 0.2f, 0.8f, 0, 1, false, 0, 1, 0.2f, 0 },
    { "output range, above: clamped", false, false, 0.2f, 0.8f, 0, 1, false, 0, 1, 0.9f, 1 },
    { "reverse on the control only", false, false, 0, 1, 0, 1, true, 0, 1, 0.25f, 0.75f },
    { "curve undoes the square", false, true, 0, 1, 0, 1, false, 0, 1, 0.25f, 0.5f },
    { "curve keeps 0", false, true, 0, 1, 0, 1, false, 0, 1, 0, 0 },
    { "input ranges intersect", false, false, 0, 1, 0.1f, 0.9f, false, 0.3f, 1, 0.5f, 0.6f },
    { "inverted output range, top", false, false, 0.8f, 0.2f, 0, 1, false, 0, 1, 0.8f, 0 },
    { "inverted output range, bottom", false, false, 0.8f, 0.2f, 0, 1, false, 0, 1, 0.2f, 1 },
    { "zero-width output range", false, false, 0.5f, 0.5f, 0, 1, false, 0, 1, 0.7f, 0 },
    // a fader reversed over the lower half of a parameter: at the top of
    // that half it sits at its bottom (reversing the parameter value first
    // would send it to the top)
    { "reverse with a one-sided output range", true, false, 0, 0.5f, 0, 1, false, 0, 1, 0.5f, 0 },
    { "reverse with a one-sided output range, mid", true, false, 0, 0.5f, 0, 1, false, 0, 1, 0.125f, 0.75f },
    // the square root comes before the output range is undone
    { "curve with an output range", false, true, 0.2f, 0.6f, 0, 1, false, 0, 1, 0.16f, 0.5f },
};
} // namespace

TEST (ControlAssignment, FeedbackMapsTheParameterBackToTheControl)
{
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    TestController& controller = rig.controller;
    TestControllable target ("Processor1", &manager);

    for (const auto& c : feedbackCases)
    {
        VrControl control (&controller);
        control.getTransform().reverse = c.controlReverse;
        control.getTransform().minInpValue = c.controlInMin;
        control.getTransform().maxInpValue = c.controlInMax;

        ControlAssignment assignment (&control, &target, 1);
        auto& t = assignment.getTransform();
        t.reverse = c.reverse;
        t.expCurve = c.curve;
        t.minOpValue = c.outMin;
        t.maxOpValue = c.outMax;
        t.minInpValue = c.inMin;
        t.maxInpValue = c.inMax;

        OutputRecorder shown;
        control.addListener (&shown);
        assignment.parameterChanged (1, nullptr, c.parameter);
        EXPECT_NEAR (shown.lastOutput(), c.expected, 1.0e-6f) << c.what;
        control.removeListener (&shown);
    }
}

// What a control sets is what it is shown back: the feedback inverts the
// forward path for the transforms a user sets up on an assignment.
TEST (ControlAssignment, FeedbackInvertsTheForwardPath)
{
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    TestController& controller = rig.controller;
    TestControllable target ("Processor1", &manager);
    VrControl control (&controller);
    ControlAssignment assignment (&control, &target, 1);
    auto& t = assignment.getTransform();

    const std::function<void()> setups[] = {
        [&] {},
        [&] { t.reverse = true; },
        [&] { t.expCurve = true; },
        [&] { t.minOpValue = 0.8f; t.maxOpValue = 0.1f; },
        [&] { t.reverse = false; t.expCurve = false; t.minOpValue = 0.25f; t.maxOpValue = 0.75f; },
    };
    for (size_t s = 0; s < std::size (setups); ++s)
    {
        setups[s]();
        for (float input : { 0.0f, 0.2f, 0.5f, 0.9f, 1.0f })
        {
            const float parameter = t.applyTransform (control.getTransform().mapInput (input), 0.0f);
            EXPECT_NEAR (assignment.mapToControlOutput (parameter), input, 1.0e-5f)
                << "setup " << s << " input " << input;
        }
    }
}

TEST (ControlAssignment, GoneControlLeavesAnInertAssignment)
{
    ControlRig rig;
    TestControllerManager& manager = rig.manager;
    TestController& controller = rig.controller;
    TestControllable target ("Processor1", &manager);
    auto control = std::make_unique<VrControl> (&controller);
    ControlAssignment assignment (control.get(), &target, 1);
    ASSERT_EQ (target.getAssignments().size(), 1);

    control.reset();
    EXPECT_EQ (assignment.getControl(), nullptr);
    EXPECT_EQ (assignment.getTransform().getLink(), nullptr);
    assignment.parameterChanged (1, nullptr, 0.5f); // nothing to tell
    assignment.detach();
    EXPECT_TRUE (target.getAssignments().isEmpty());
    assignment.attach(); // stays detached without a control
    EXPECT_TRUE (target.getAssignments().isEmpty());
}
