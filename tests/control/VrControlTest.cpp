/*
 * Checks one control by itself: raw input passes through its transform and out to its listeners,
 * output values take a separate callback, and listeners can come and go while they are told. It
 * also covers the change messages a control broadcasts, its trip through a value tree, and what
 * holders see once it is deleted. Each test gets a fresh rig and a control that the fixture owns,
 * made directly rather than with createControl. Change messages arrive through the message loop,
 * so tests that count them run the loop between steps.
 */
#include "ControlTestDoubles.h"
#include "support/TestHelpers.h"
#include "engine/ids/ControllableIds.h"
#include <gtest/gtest.h>

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Records the order in which listeners hear a control, and can remove
// itself or another listener while it is told.
struct OrderedListener : ControlListener
{
    // The tag should be above zero, since its sign tells the two callbacks apart in the log.
    OrderedListener (std::vector<int>& log, int tag) : log (log), tag (tag) {}

    // Logs before it removes anyone, so a listener that removes itself still leaves its entry.
    void controlValueChanged (VrControl* control, float) override
    {
        log.push_back (tag);
        if (removeOnCall != nullptr)
            control->removeListener (removeOnCall);
    }
    void controlOutputChanged (float) override { log.push_back (-tag); }

    // Shared by the listeners of a test, so one vector shows their relative order; it must outlive
    // them.
    std::vector<int>& log;
    int tag;
    // Null removes nobody. It stays set after a call, so a test changes it before the next step if
    // needed.
    ControlListener* removeOnCall = nullptr;
};

struct ControlFixture : ::testing::Test
{
    // Declared first because the controller reference and the control are built from it; it is
    // also destroyed last.
    ControlRig rig;
    TestController& controller = rig.controller;
    VrControl control { &controller };
};
} // namespace

TEST_F (ControlFixture, InputPassesTheControlsOwnTransformOnly)
{
    OutputRecorder heard;
    control.addListener (&heard);
    EXPECT_EQ (control.getValue(), 0.0f); // before the first input

    control.getTransform().minOpValue = 0.2f;
    control.getTransform().maxOpValue = 0.6f;
    control.getTransform().toggle = true;   // toggle and relative act on targets,
    control.getTransform().relative = true; // not on the control's own value
    // 0.5 in the range 0.2 to 0.6 gives 0.2 + 0.5 * 0.4 = 0.4. The same input is given twice
    // because a toggle or relative step would show up as a different second value.
    control.setValueFromInput (0.5f);
    control.setValueFromInput (0.5f);

    // The second move is heard although the value did not change.
    ASSERT_EQ (heard.moves.size(), 2u);
    EXPECT_NEAR (heard.moves[0], 0.4f, 1.0e-6f);
    EXPECT_NEAR (heard.moves[1], 0.4f, 1.0e-6f);
    EXPECT_NEAR (control.getValue(), 0.4f, 1.0e-6f);
    // The recorder is a local and goes before the fixture's control, so it must leave the list
    // first.
    control.removeListener (&heard);
}

TEST_F (ControlFixture, ListenersAreToldLastToFirstAndMayLeaveDuringTheCall)
{
    std::vector<int> log;
    OrderedListener a (log, 1), b (log, 2), c (log, 3);
    control.addListener (&a);
    control.addListener (&b);
    control.addListener (&c);

    control.setOutputValue (0.5f);
    EXPECT_EQ (log, (std::vector<int> { -3, -2, -1 }));

    // c removes itself, then b removes a, which has not been told yet.
    log.clear();
    c.removeOnCall = &c;
    b.removeOnCall = &a;
    control.setValueFromInput (0.5f);
    // No 1 in the log: a was removed before the walk reached it. Only b is left.
    EXPECT_EQ (log, (std::vector<int> { 3, 2 }));
    EXPECT_EQ (control.getNumListeners(), 1);

    log.clear();
    b.removeOnCall = &b;
    control.setValueFromInput (0.5f); // the last listener leaves: the walk ends cleanly
    EXPECT_EQ (log, (std::vector<int> { 2 }));
    EXPECT_EQ (control.getNumListeners(), 0);
}

TEST_F (ControlFixture, AddingTwiceKeepsOneEntryButAnnouncesBoth)
{
    ChangeCounter changes;
    control.addChangeListener (&changes);
    OutputRecorder heard;

    control.addListener (&heard);
    // JUCE merges change messages that are still pending into one callback, so each step must be
    // delivered before the next or the counts would fall short.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 1; }));
    control.addListener (&heard);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 2; }));
    EXPECT_EQ (control.getNumListeners(), 1);

    control.setOutputValue (0.25f);
    EXPECT_EQ (heard.outputs, (std::vector<float> { 0.25f }));

    control.removeListener (&heard);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 3; }));
    control.removeListener (&heard); // absent: still announced
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 4; }));
    control.addListener (nullptr); // ignored, announced
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count == 5; }));
    EXPECT_EQ (control.getNumListeners(), 0);
    // The broadcaster keeps a plain pointer to the counter, which ends with this test.
    control.removeChangeListener (&changes);
}

TEST_F (ControlFixture, TreeRoundTripKeepsNameIdStyleAndTransform)
{
    control.setName ("Fader 3");
    control.setControlStyle (VrControl::fader);
    control.getTransform().reverse = true;
    control.getTransform().minOpValue = 0.3f;

    juce::ValueTree tree (juce::Identifier ("HardwareControl"));
    control.saveToTree (tree);
    // An exact count, so a property added to the saved form fails here; the index checks below
    // also fix the order.
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "Name");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "id");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "ControlStyle");
    EXPECT_TRUE (tree["id"].isInt64());
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "ControlTransform");

    VrControl loaded (&controller);
    loaded.loadFromTree (tree);
    EXPECT_EQ (loaded.getName(), "Fader 3");
    EXPECT_EQ (loaded.getId(), control.getId());
    EXPECT_EQ (loaded.getControlStyle(), (int) VrControl::fader);
    EXPECT_TRUE (loaded.getTransform().reverse);
    EXPECT_EQ (loaded.getTransform().minOpValue, 0.3f);

    // Missing properties and a missing transform child keep what is there.
    loaded.getTransform().toggle = true;
    // The toggle set above is in neither the saved tree nor this one, so a load that reset or
    // replaced the transform would lose it.
    juce::ValueTree nameOnly (juce::Identifier ("HardwareControl"));
    nameOnly.setProperty (ControllableIds::Name, "Renamed", nullptr);
    loaded.loadFromTree (nameOnly);
    EXPECT_EQ (loaded.getName(), "Renamed");
    EXPECT_EQ (loaded.getId(), control.getId());
    EXPECT_EQ (loaded.getControlStyle(), (int) VrControl::fader);
    EXPECT_TRUE (loaded.getTransform().toggle);
    EXPECT_EQ (loaded.getTransform().minOpValue, 0.3f);
}

TEST_F (ControlFixture, GoneControlReadsEmptyToItsHolders)
{
    // On the heap, so the test can delete it while both holders are still there.
    auto* doomed = new VrControl (&controller);
    juce::WeakReference<VrControl> held (doomed);
    ControllerTransformOptions assignmentTransform;
    // The link points at a transform that lives inside the control, so it has to clear itself when
    // the control goes.
    assignmentTransform.setLink (&doomed->getTransform());

    delete doomed;
    EXPECT_EQ (held.get(), nullptr);
    EXPECT_EQ (assignmentTransform.getLink(), nullptr);
}
