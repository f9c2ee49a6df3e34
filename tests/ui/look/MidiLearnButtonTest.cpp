/*
 * Checks how a learn button follows a MIDI learn: it reads "Listening.." and is toggled on while a
 * target waits, and gets its own text back when the learn ends. A target's startLearning ties
 * together a sender, a number and a button. The tests then feed the sender a block and run the
 * message loop until the target has recorded the message, or end the learn by stopping, restarting
 * or deleting the target.
 */
#include "support/TestHelpers.h"
#include "engine/midi/MidiLearnerObject.h"
#include "ui/look/MidiLearnButton.h"
#include <gtest/gtest.h>

namespace
{
struct NoteTarget : public MidiLearnerObject
{
    void midiLearned (const juce::MidiMessage& message, int) override { learnt.push_back (message); }
    // Refuses controller messages, so a test can offer one and see the learn go on waiting.
    bool acceptsMidiMessage (const juce::MidiMessage& message) override { return message.isNoteOnOrOff(); }

    std::vector<juce::MidiMessage> learnt;
};

struct CountingButtonListener : public juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }

    int clicks = 0;
};
} // namespace

// A learn button and a sender fed the way a processor feeds it.
struct MidiLearnButtonTest : public ::testing::Test
{
    MidiLearnerSender sender;
    MidiLearnButton button { "learnButton" };

    MidiLearnButtonTest() { button.setButtonText ("Learn"); }

    void offer (const juce::MidiMessage& message)
    {
        juce::MidiBuffer block;
        block.addEvent (message, 0);
        sender.processMidiBuffer (block);
    }

    bool learnsWithin (NoteTarget& target)
    {
        // Gives up after 2000 ms and returns false, so a learn that never completes fails the test
        // instead of hanging it.
        return TestHelpers::runMessageLoopUntil ([&] { return ! target.learnt.empty(); }, 2000);
    }
};

TEST_F (MidiLearnButtonTest, ReadsListeningWhileTheLearnWaitsAndItsTextAfter)
{
    CountingButtonListener listener;
    button.addListener (&listener);
    NoteTarget target;
    target.startLearning (&sender, 1, &button);
    EXPECT_EQ (button.getButtonText(), "Listening..");
    EXPECT_TRUE (button.getToggleState());

    // A message the target refuses leaves the learn and the button as they are.
    offer (juce::MidiMessage::controllerEvent (1, 7, 100));
    // Gives a wrongly accepted message time to arrive; without this wait the checks below could
    // pass too early.
    TestHelpers::runMessageLoopFor (40);
    EXPECT_TRUE (target.learnt.empty());
    EXPECT_EQ (button.getButtonText(), "Listening..");
    EXPECT_TRUE (button.getToggleState());

    offer (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
    ASSERT_TRUE (learnsWithin (target));
    EXPECT_EQ (button.getButtonText(), "Learn");
    EXPECT_FALSE (button.getToggleState());
    // The toggle state went on and off again, yet listeners must not take that for a user's click.
    EXPECT_EQ (listener.clicks, 0);
    button.removeListener (&listener);
}

TEST_F (MidiLearnButtonTest, StoppingReplacingOrDeletingTheTargetGivesTheTextBack)
{
    MidiLearnButton otherButton { "other" };
    otherButton.setButtonText ("Learn 2");

    // Each ending gets the owning pointer by reference, so that the last one can delete the target
    // itself.
    const std::function<void (std::unique_ptr<NoteTarget>&)> endings[] = {
        [] (auto& target) { target->stopLearning(); },
        [&] (auto& target) { target->startLearning (&sender, 2, &otherButton); },
        [] (auto& target) { target.reset(); },
    };

    for (size_t i = 0; i < std::size (endings); ++i)
    {
        SCOPED_TRACE (i);
        auto target = std::make_unique<NoteTarget>();
        target->startLearning (&sender, 1, &button);
        endings[i] (target);
        EXPECT_EQ (button.getButtonText(), "Learn");
        EXPECT_FALSE (button.getToggleState());
        // After the second ending the target still listens on otherButton, and deleting it must
        // give "Learn 2" back. After the third the pointer is already null and this does nothing.
        target.reset();
        EXPECT_EQ (otherButton.getButtonText(), "Learn 2");
        EXPECT_FALSE (otherButton.getToggleState());
    }
}

// Another target taking the sender over leaves the first one's button
// listening until that target stops.
TEST_F (MidiLearnButtonTest, AReplacedTargetKeepsItsButtonUntilStopped)
{
    MidiLearnButton otherButton { "other" };
    otherButton.setButtonText ("Learn 2");
    NoteTarget first, second;
    first.startLearning (&sender, 1, &button);
    second.startLearning (&sender, 2, &otherButton);

    offer (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100));
    ASSERT_TRUE (learnsWithin (second));
    EXPECT_TRUE (first.learnt.empty());
    EXPECT_EQ (button.getButtonText(), "Listening..");
    EXPECT_EQ (otherButton.getButtonText(), "Learn 2");

    first.stopLearning();
    EXPECT_EQ (button.getButtonText(), "Learn");
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (MidiLearnButtonTest, AButtonDeletedDuringTheLearnIsNeverTouched)
{
    NoteTarget target;
    {
        // Destroyed at the end of this block while the learn still waits, so both the learn and
        // the stop below run without their button.
        MidiLearnButton gone { "gone" };
        target.startLearning (&sender, 1, &gone);
    }
    offer (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (learnsWithin (target));
    target.stopLearning();
    EXPECT_FALSE (target.isLearning());
}
