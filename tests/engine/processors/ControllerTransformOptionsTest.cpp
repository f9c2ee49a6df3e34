/*
 * Checks how a controller value and a parameter's current value become the parameter's next value,
 * and how the settings behind that are saved and loaded. A table runs single calls of
 * applyTransform, each on fresh options, because relative mode remembers the last input inside the
 * object. Further tests keep one object over several calls to follow that memory, and link two
 * objects to see flags taken from the other while it exists. The last tests pass the settings
 * through a juce::ValueTree, whole, partial and damaged.
 */
#include "engine/processors/ControllerTransformOptions.h"
#include "engine/ids/ControllableIds.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
// Defined ahead of the table, which uses it in one of its rows.
const float nan = std::numeric_limits<float>::quiet_NaN();

// Rows are filled by position, so the order of the fields must match the column list above the
// table. Two swapped bools or floats would still compile and quietly test something else.
struct TransformCase
{
    const char* what;
    bool reverse, expCurve, toggle, relative;
    float minIn, maxIn, minOut, maxOut;
    // current is the parameter's value before the move. Only toggle and relative rows give it a
    // value other than zero.
    float input, current, expected;
};

// reverse, expCurve, toggle, relative, minIn, maxIn, minOut, maxOut, input, current, expected
const TransformCase transformCases[] = {
    { "defaults pass the input", false, false, false, false, 0, 1, 0, 1, 0.37f, 0, 0.37f },
    { "reverse", true, false, false, false, 0, 1, 0, 1, 0.37f, 0, 0.63f },
    { "squared curve", false, true, false, false, 0, 1, 0, 1, 0.37f, 0, 0.37f * 0.37f },
    { "below the input range gives the bottom", false, false, false, false, 0.2f, 1, 0, 1, 0.1f, 0, 0 },
    { "at the input floor gives the bottom", false, false, false, false, 0.2f, 1, 0, 1, 0.2f, 0, 0 },
    { "inside the input range is rescaled", false, false, false, false, 0.2f, 1, 0, 1, 0.6f, 0, 0.5f },
    { "above the input range gives the top", false, false, false, false, 0, 0.5f, 0, 1, 0.9f, 0, 1 },
    { "output range", false, false, false, false, 0, 1, 0.2f, 0.6f, 0.5f, 0, 0.4f },
    { "inverted output range, input 0", false, false, false, false, 0, 1, 0.8f, 0.2f, 0, 0, 0.8f },
    { "inverted output range, input 1", false, false, false, false, 0, 1, 0.8f, 0.2f, 1, 0, 0.2f },
    { "reverse comes before the clamp", true, false, false, false, 0.2f, 1, 0, 1, 0.9f, 0, 0 },
    { "the curve squares the scaled value", false, true, false, false, 0, 1, 0.2f, 0.6f, 0.5f, 0, 0.16f },
    { "zero-width input range, above", false, false, false, false, 0.5f, 0.5f, 0.1f, 0.9f, 0.7f, 0, 0.9f },
    { "zero-width input range, at", false, false, false, false, 0.5f, 0.5f, 0.1f, 0.9f, 0.5f, 0, 0.9f },
    { "zero-width input range, below", false, false, false, false, 0.5f, 0.5f, 0.1f, 0.9f, 0.3f, 0, 0.1f },
    { "inverted input range gives the top", false, false, false, false, 0.8f, 0.2f, 0, 1, 0.5f, 0, 1 },
    { "NaN input gives the bottom", false, false, false, false, 0, 1, 0.1f, 0.9f, nan, 0, 0.1f },
    { "toggle flips an off target", false, false, true, false, 0, 1, 0, 1, 1, 0, 1 },
    { "toggle flips an on target", false, false, true, false, 0, 1, 0, 1, 1, 0.7f, 0 },
    { "toggle keeps an on target", false, false, true, false, 0, 1, 0, 1, 0.5f, 0.7f, 1 },
    { "toggle keeps an off target", false, false, true, false, 0, 1, 0, 1, 0.5f, 0, 0 },
    { "toggle flips at the top of its output range", false, false, true, false, 0, 1, 0, 0.5f, 1, 0, 1 },
    { "toggle wins over relative", false, false, true, true, 0, 1, 0, 1, 1, 0, 1 },
    { "first relative move adds the whole value", false, false, false, true, 0, 1, 0, 1, 0.5f, 0.3f, 0.8f },
};
} // namespace

// The input is reversed, clamped and rescaled to the input range, mapped to the output range, then
// squared. Input 0.6 in 0.2 to 1 gives 0.4 / 0.8 = 0.5. Input 0.5 with output 0.2 to 0.6 gives
// 0.4, and the curve makes that 0.16; squaring before the mapping would give 0.3. Reversed 0.9 is
// 0.1, below a floor of 0.2, so it ends at the bottom.
TEST (ControllerTransformOptions, AppliesTheTransformRules)
{
    for (const auto& c : transformCases)
    {
        // A new object for each row, so no remembered input leaks from one relative row into
        // another. The first relative move counts from zero: 0.3 + 0.5 = 0.8.
        ControllerTransformOptions t;
        t.reverse = c.reverse;
        t.expCurve = c.expCurve;
        t.toggle = c.toggle;
        t.relative = c.relative;
        t.minInpValue = c.minIn;
        t.maxInpValue = c.maxIn;
        t.minOpValue = c.minOut;
        t.maxOpValue = c.maxOut;

        // A toggle result is a full 0 or 1, not a value from the output range. With a top of 0.5,
        // input 1 maps to 0.5, which counts as the top, and the off target becomes 1. A target at
        // 0.7 counts as on and is kept as 1.
        const float result = t.applyTransform (c.input, c.current);
        EXPECT_TRUE (std::isfinite (result)) << c.what;
        EXPECT_NEAR (result, c.expected, 1.0e-6f) << c.what;
    }
}

TEST (ControllerTransformOptions, ToggleTestFollowsTheButtonOrFlipsOnTheTopValue)
{
    // state is the switch before the move and value the number that arrives. The button rows
    // depend on minIn, the toggle rows on maxOut.
    struct Case
    {
        bool toggle;
        float minIn, maxOut;
        bool state;
        float value;
        bool expected;
    };
    const Case cases[] = {
        { false, 0, 1, false, 1, true },      // a press switches on
        { false, 0, 1, true, 0, false },      // a release switches off
        { false, 0.5f, 1, false, 0.5f, false }, // strictly above the input floor
        { false, 0.5f, 1, false, 0.51f, true },
        { true, 0, 1, false, 1, true },       // the top value flips
        { true, 0, 1, true, 1, false },
        { true, 0, 1, true, 0, true },        // anything else keeps the state
        { true, 0, 1, false, 0.99f, false },
        { true, 0, 0.5f, false, 0.5f, true }, // "top" is the output range's top
    };
    for (const auto& c : cases)
    {
        // Settings not named in a row keep their defaults. The last row would stay off with the
        // default top of 1, so it proves that maxOpValue is compared.
        ControllerTransformOptions t;
        t.toggle = c.toggle;
        t.minInpValue = c.minIn;
        t.maxOpValue = c.maxOut;
        EXPECT_EQ (t.toggleState (c.state, c.value), c.expected)
            << "toggle " << c.toggle << " state " << c.state << " value " << c.value;
    }
}

TEST (ControllerTransformOptions, RelativeAddsTheChangeSinceTheLastMove)
{
    // The same object serves all three calls, since each result depends on the input before it:
    // 0.3 + 0.5 = 0.8, then + 0.1 = 0.9, then - 0.2 = 0.7. The order of the calls matters.
    ControllerTransformOptions t;
    t.relative = true;

    float parameter = 0.3f;
    parameter = t.applyTransform (0.5f, parameter);
    EXPECT_NEAR (parameter, 0.8f, 1.0e-6f);
    parameter = t.applyTransform (0.6f, parameter);
    EXPECT_NEAR (parameter, 0.9f, 1.0e-6f);
    parameter = t.applyTransform (0.4f, parameter);
    EXPECT_NEAR (parameter, 0.7f, 1.0e-6f);
}

TEST (ControllerTransformOptions, LinkedTogglesAndRelativesCountWhileTheLinkLives)
{
    // Declared outside the inner block so that it outlives the options it links to. Its own toggle
    // and relative stay off, so any such behaviour comes through the link.
    ControllerTransformOptions assignment;
    {
        ControllerTransformOptions control;
        control.toggle = true;
        assignment.setLink (&control);

        EXPECT_TRUE (assignment.isToggleOn());
        // The same input of 1 gives opposite results because the flip starts from the current
        // value passed in.
        EXPECT_EQ (assignment.applyTransform (1.0f, 0.0f), 1.0f);
        EXPECT_EQ (assignment.applyTransform (1.0f, 1.0f), 0.0f);
        EXPECT_TRUE (assignment.toggleState (true, 0.2f)); // toggle keeps, no button follow

        // The link is read at each call, so changes made after setLink count. Toggle has to go off
        // first, as it wins over relative.
        control.toggle = false;
        control.relative = true;
        EXPECT_TRUE (assignment.isRelativeOn());
        // 0.5 + 0.25 = 0.75 holds only if the remembered input is still zero, so the toggle calls
        // with 1.0 above did not count as relative moves.
        EXPECT_NEAR (assignment.applyTransform (0.25f, 0.5f), 0.75f, 1.0e-6f);
    }

    // The control's options are gone: only the assignment's own flags count.
    EXPECT_EQ (assignment.getLink(), nullptr);
    EXPECT_FALSE (assignment.isToggleOn());
    EXPECT_FALSE (assignment.isRelativeOn());
    // The current value of 0.9 no longer plays a part; the input passes straight through.
    EXPECT_NEAR (assignment.applyTransform (0.4f, 0.9f), 0.4f, 1.0e-6f);
}

TEST (ControllerTransformOptions, TreeKeepsEveryPropertyInOrder)
{
    // Each number differs from its default and from the others, so a property that is lost or
    // swapped with another shows up after loading.
    ControllerTransformOptions t;
    t.reverse = true;
    t.toggle = true;
    t.relative = true;
    t.expCurve = true;
    t.maxOpValue = 0.75f;
    t.minOpValue = 0.125f;
    t.maxInpValue = 0.9f;
    t.minInpValue = 0.1f;
    t.selectMode = true;

    juce::ValueTree tree (ControllableIds::ControlTransform);
    t.saveToTree (tree);

    const char* order[] = { "Reverse", "Toggle", "Relative", "expCurve", "MaxOpValue",
                            "MinOpValue", "MaxInpValue", "MinInpValue", "selectMode" };
    // The count is checked before the loop, and ASSERT ends the test there if it is wrong, so the
    // loop never compares names that are not present.
    ASSERT_EQ (tree.getNumProperties(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]);
    // The stored types matter as well as the names: numbers are kept as doubles and flags as
    // bools, not as text.
    EXPECT_TRUE (tree["MaxOpValue"].isDouble());
    EXPECT_TRUE (tree["Reverse"].isBool());

    // Through the binary stream that project and controller files use.
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    // The false means the stream reads out's memory without copying it, so out must stay alive and
    // unchanged until loading is done.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);

    ControllerTransformOptions loaded;
    loaded.loadFromTree (juce::ValueTree::readFromStream (in));
    EXPECT_TRUE (loaded.reverse && loaded.toggle && loaded.relative && loaded.expCurve && loaded.selectMode);
    // Exact comparison works because a float widened to double and narrowed again comes back
    // unchanged, even 0.9f.
    EXPECT_EQ (loaded.maxOpValue, 0.75f);
    EXPECT_EQ (loaded.minOpValue, 0.125f);
    EXPECT_EQ (loaded.maxInpValue, 0.9f);
    EXPECT_EQ (loaded.minInpValue, 0.1f);
}

TEST (ControllerTransformOptions, LoadingKeepsMissingValuesButNotSelectMode)
{
    ControllerTransformOptions t;
    t.reverse = true;
    t.maxOpValue = 0.5f;
    t.selectMode = true;

    // Only Toggle is present. Reverse and the 0.5 output top keep their earlier values, while a
    // missing selectMode is read as false.
    juce::ValueTree partial (ControllableIds::ControlTransform);
    partial.setProperty (ControllableIds::Toggle, true, nullptr);
    t.loadFromTree (partial);
    EXPECT_TRUE (t.reverse);
    EXPECT_TRUE (t.toggle);
    EXPECT_EQ (t.maxOpValue, 0.5f);
    EXPECT_FALSE (t.selectMode);

    // Set again because the partial load has just cleared it; otherwise the next check could not
    // tell a kept value from a reset one.
    t.selectMode = true;
    t.loadFromTree (juce::ValueTree()); // an invalid tree changes nothing
    EXPECT_TRUE (t.selectMode);
}

// A damaged file must not turn a fader into a source of NaN or infinite
// parameter values.
TEST (ControllerTransformOptions, LoadingIgnoresValuesThatAreNotFiniteNumbers)
{
    ControllerTransformOptions t;
    juce::ValueTree tree (ControllableIds::ControlTransform);
    tree.setProperty (ControllableIds::MaxOpValue, std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.setProperty (ControllableIds::MinOpValue, "-inf", nullptr); // as read back from XML
    // Finite as a double but far above the largest float, about 3.4e38, so a check made only on
    // the double would let it through.
    tree.setProperty (ControllableIds::MaxInpValue, 1.0e300, nullptr); // too large for a float
    // A good value among the bad ones: each property is judged alone, and this one still loads.
    tree.setProperty (ControllableIds::MinInpValue, 0.25, nullptr);
    t.loadFromTree (tree);

    // The three rejected properties keep what the object held before, here the defaults 1, 0 and
    // 1.
    EXPECT_EQ (t.maxOpValue, 1.0f);
    EXPECT_EQ (t.minOpValue, 0.0f);
    EXPECT_EQ (t.maxInpValue, 1.0f);
    EXPECT_EQ (t.minInpValue, 0.25f);
    EXPECT_TRUE (std::isfinite (t.applyTransform (0.7f, 0.0f)));
}
