/*
 * Runs MIDI learn from both sources of messages: a fake input port whose device calls the sender
 * as a listener, and MIDI buffers passed straight to processMidiBuffer. A target arms the sender
 * through startLearning; what arrives is held as a candidate and handed over later, while the
 * message loop runs, so the tests pump that loop before they look at a result. The target may
 * refuse the candidate, and the sender then stays armed. The indicator is told of start and end
 * apart from the target, which lets the tests count both calls.
 */
#include "support/TestHelpers.h"
#include "support/TestMidiPortSystem.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/midi/MidiLearnerObject.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// The velocity must not be 0, because JUCE reads a note-on with velocity 0 as a note-off.
juce::MidiMessage midiLearnNote (int number) { return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100); }
juce::MidiMessage clockTick() { return juce::MidiMessage::midiClock(); }

// Keeps a list of what it learnt instead of the latest message, so that a second hand-over cannot
// hide behind the first. Both lists grow together: the same index in learnt and types belongs to
// one learn.
struct Target : public MidiLearnerObject
{
    void midiLearned (const juce::MidiMessage& message, int type) override
    {
        learnt.push_back (message);
        types.push_back (type);
    }

    bool acceptsMidiMessage (const juce::MidiMessage& message) override
    {
        // Counted before the answer is known, so refused messages show up here although they leave
        // no trace in learnt.
        ++offers;
        return notesOnly ? message.isNoteOnOrOff() : MidiLearnerObject::acceptsMidiMessage (message);
    }

    std::vector<juce::MidiMessage> learnt;
    std::vector<int> types;
    std::atomic<int> offers { 0 };
    bool notesOnly = false;
};

// Shows the learn the way a learn button would: "on" between a start and an
// end.  The user interface's button and its texts are tested with the button.
struct Indicator : public MidiLearnIndicator
{
    void midiLearnStarted() override { ++starts; }
    void midiLearnEnded() override { ++ends; }
    // Compares counts, so it also holds for repeated learns: two starts and one end is on, two and
    // two is off.
    bool isOn() const { return starts > ends; }

    int starts = 0, ends = 0;
};

// The program-wide sender listening to an input device, and what shows the
// learn.
struct InputLearn : public ::testing::Test
{
    // The ports come first because the device is built with index 0 and needs the fake "Keys" port
    // to be there. Members are destroyed in reverse order, so the ports also outlive the device.
    TestMidiPortSystem ports { { "Keys" }, {} };
    MidiInputDevice input { 0 };
    MidiLearnerSender sender;
    Indicator indicator;

    InputLearn() { input.addMidiListener (&sender); }
    // The destructor body runs before the members go. The sender is destroyed before the input, so
    // without this call the input would be left with a pointer to a dead listener.
    ~InputLearn() override { input.removeMidiListener (&sender); }

    // A fixed wait for tests that expect nothing to happen, since waiting for a condition cannot
    // show that something stays away.
    void settle() { TestHelpers::runMessageLoopFor (40); }
};

bool learnsWithin (Target& target, size_t count)
{
    // Returns as soon as the count is reached; the 2000 ms are spent only on failure. More learns
    // than asked for also pass, so a test that forbids extra ones has to check the size itself.
    return TestHelpers::runMessageLoopUntil ([&] { return target.learnt.size() >= count; }, 2000);
}
} // namespace

TEST_F (InputLearn, TheFirstAcceptedMessageIsLearntAndTheIndicatorTurnsOff)
{
    Target target;
    // The type 11 has no meaning to the sender here. It has to come back unchanged in midiLearned
    // and in learnType.
    target.startLearning (&sender, 11, &indicator);
    EXPECT_TRUE (target.isLearning());
    EXPECT_TRUE (sender.isArmed());
    EXPECT_EQ (indicator.starts, 1);
    EXPECT_EQ (indicator.ends, 0);

    ports.inject (0, midiLearnNote (64));
    ASSERT_TRUE (learnsWithin (target, 1));
    EXPECT_EQ (target.learnt[0].getNoteNumber(), 64);
    EXPECT_EQ (target.types[0], 11);
    EXPECT_EQ (target.learnType, 11);
    EXPECT_EQ (target.learnedMessage.getNoteNumber(), 64);
    EXPECT_FALSE (target.isLearning());
    EXPECT_FALSE (sender.isArmed());
    EXPECT_EQ (indicator.starts, 1);
    EXPECT_EQ (indicator.ends, 1);

    // Disarmed, the sender stays registered and ignores what follows.
    ports.inject (0, midiLearnNote (65));
    // Without this wait the size check would pass even if a second hand-over were still on its
    // way.
    settle();
    EXPECT_EQ (target.learnt.size(), 1u);
    EXPECT_TRUE (input.hasMidiListener (&sender));
}

// A clock byte arriving first must not end the learn while the indicator
// still shows it: the learn waits for a message the target takes.
TEST_F (InputLearn, RefusedMessagesLeaveTheLearnArmed)
{
    Target target;
    // The default rule would accept the controller sent below, so the target has to be narrowed to
    // notes for that refusal to be tested.
    target.notesOnly = true;
    target.learnedMessage = midiLearnNote (30); // from an earlier learn: must not be learnt again
    target.startLearning (&sender, 1, &indicator);

    ports.inject (0, clockTick());
    ports.inject (0, juce::MidiMessage::controllerEvent (1, 7, 100));
    ports.inject (0, juce::MidiMessage (0xfe)); // active sensing
    settle();
    EXPECT_TRUE (target.learnt.empty());
    EXPECT_TRUE (sender.isArmed());
    EXPECT_TRUE (indicator.isOn());

    ports.inject (0, midiLearnNote (72));
    ASSERT_TRUE (learnsWithin (target, 1));
    EXPECT_EQ (target.learnt[0].getNoteNumber(), 72);
    EXPECT_FALSE (indicator.isOn());
}

TEST_F (InputLearn, TheDefaultTargetRefusesOnlyTimingMessages)
{
    // The base class is asked directly, with no sender and no learn. MIDI start is accepted
    // although it is a one-byte system message like the clock, so the rule cannot be simplified to
    // refusing all of those.
    struct Case
    {
        juce::MidiMessage message;
        bool accepted;
    };
    const Case cases[] = {
        { clockTick(), false },
        { juce::MidiMessage (0xfe), false },
        { juce::MidiMessage::quarterFrame (1, 2), false },
        { midiLearnNote (60), true },
        { juce::MidiMessage::controllerEvent (2, 1, 5), true },
        { juce::MidiMessage::programChange (3, 4), true },
        { juce::MidiMessage::midiStart(), true },
    };

    // Overrides only midiLearned, so the answers checked below are the base class's own.
    struct Plain : public MidiLearnerObject
    {
        void midiLearned (const juce::MidiMessage&, int) override {}
    } plain;

    for (const auto& c : cases)
        EXPECT_EQ (plain.acceptsMidiMessage (c.message), c.accepted) << c.message.getDescription();
}

TEST_F (InputLearn, ASecondTargetReplacesTheFirstWhichKeepsItsIndicatorUntilStopped)
{
    Indicator otherIndicator;
    Target first, second;
    first.startLearning (&sender, 1, &indicator);
    // The sender has one target at a time, so this call takes the place of the first target
    // without telling the first indicator.
    second.startLearning (&sender, 2, &otherIndicator);

    ports.inject (0, midiLearnNote (50));
    ASSERT_TRUE (learnsWithin (second, 1));
    EXPECT_TRUE (first.learnt.empty());
    // Still one start against no end: neither the replacement nor the second target's finished
    // learn reached this indicator.
    EXPECT_TRUE (indicator.isOn());
    EXPECT_EQ (otherIndicator.starts, 1);
    EXPECT_EQ (otherIndicator.ends, 1);

    // The first target is no longer the sender's, yet it still owes its own indicator the end
    // call.
    first.stopLearning();
    EXPECT_EQ (indicator.ends, 1);
    first.stopLearning(); // told once only
    EXPECT_EQ (indicator.ends, 1);
}

// One target learning again, for another limit with another indicator: the
// first indicator is told its learn ended.
TEST_F (InputLearn, ANewIndicatorOfTheSameTargetEndsThePreviousOne)
{
    Indicator otherIndicator;
    Target target;
    target.startLearning (&sender, 1, &indicator);
    // Unlike a replacement by another target, starting the same target again ends the old
    // indicator at once, before any message arrives.
    target.startLearning (&sender, 2, &otherIndicator);
    EXPECT_EQ (indicator.starts, 1);
    EXPECT_EQ (indicator.ends, 1);
    EXPECT_TRUE (otherIndicator.isOn());

    ports.inject (0, midiLearnNote (52));
    ASSERT_TRUE (learnsWithin (target, 1));
    // The later type wins; type 1 of the abandoned learn must not come back with the message.
    EXPECT_EQ (target.types[0], 2);
    EXPECT_FALSE (otherIndicator.isOn());
    EXPECT_EQ (indicator.ends, 1);
}

// Stopping a target that was replaced must not end the newer target's learn.
TEST_F (InputLearn, StoppingAReplacedTargetLeavesTheNewLearnArmed)
{
    Target first, second;
    // A learn may run without an indicator. Here that leaves the one indicator to the second
    // target alone.
    first.startLearning (&sender, 1, nullptr);
    second.startLearning (&sender, 2, &indicator);
    // Both targets were started on the same sender, so a stop may disarm it only if the sender
    // still points at the target being stopped.
    first.stopLearning();
    EXPECT_TRUE (indicator.isOn());

    EXPECT_TRUE (sender.isArmed());
    EXPECT_EQ (sender.getTarget(), &second);
    ports.inject (0, midiLearnNote (44));
    ASSERT_TRUE (learnsWithin (second, 1));
    EXPECT_EQ (second.types[0], 2);
}

TEST_F (InputLearn, StoppingOrDeletingATargetDisarmsTheSender)
{
    {
        // The scope ends without a call to stopLearning, so the destructor has to disarm the
        // sender and end the indicator.
        Target target;
        target.startLearning (&sender, 1, &indicator);
        ports.inject (0, midiLearnNote (40)); // taken, but not handed over yet
    }
    EXPECT_FALSE (sender.isArmed());
    EXPECT_FALSE (indicator.isOn());
    settle(); // the taken message must not reach the deleted target

    Target target;
    target.startLearning (&sender, 1, &indicator);
    target.stopLearning();
    EXPECT_FALSE (indicator.isOn());
    EXPECT_FALSE (sender.isArmed());
    EXPECT_FALSE (target.isLearning());
    // A message that arrives after the stop must not be kept for later either.
    ports.inject (0, midiLearnNote (41));
    settle();
    EXPECT_TRUE (target.learnt.empty());
}

TEST_F (InputLearn, ADeletedSenderOrIndicatorIsNeverTouched)
{
    Target target;
    {
        auto indicator2 = std::make_unique<Indicator>();
        // Locals are destroyed in reverse order: the sender goes first, still armed, and then the
        // indicator. The target outlives both.
        auto sender2 = std::make_unique<MidiLearnerSender>();
        target.startLearning (sender2.get(), 1, indicator2.get());
    }
    // Getting past this call is the main check, as a stop that still used either pointer would
    // touch freed memory.
    target.stopLearning(); // both are gone
    EXPECT_FALSE (target.isLearning());

    // Learning on another sender ends the learn on the first.
    MidiLearnerSender other;
    target.startLearning (&sender, 1, nullptr);
    // The other sender was declared after the target, so it is destroyed first and still armed,
    // which repeats the case above when the test ends.
    target.startLearning (&other, 1, nullptr);
    EXPECT_FALSE (sender.isArmed());
    EXPECT_TRUE (other.isArmed());
}

TEST (MidiLearnFromProcessor, TheFirstEventOfABlockDecides)
{
    juce::uint8 fullFrame[] = { 0xf0, 0x7f, 0x7f, 0x01, 0x01, 0x20, 0x00, 0x00, 0x00, 0xf7 };
    struct Case
    {
        const char* what;
        // The loop below places the events at samples 0, 1 and so on, so the first one listed is
        // the first in the buffer. In "timing clock first" the note at sample 1 is therefore
        // passed over.
        std::vector<juce::MidiMessage> block;
        // False means more than nothing learnt: the sender must still be armed and must learn a
        // note from a later block.
        bool learnt;
    };
    const Case cases[] = {
        { "a note", { midiLearnNote (61) }, true },
        { "a controller", { juce::MidiMessage::controllerEvent (1, 3, 4) }, true },
        { "timing clock first", { clockTick(), midiLearnNote (61) }, false },
        { "active sensing", { juce::MidiMessage (0xfe) }, false },
        { "system reset", { juce::MidiMessage (0xff) }, false },
        { "quarter frame", { juce::MidiMessage::quarterFrame (2, 3) }, false },
        { "song position", { juce::MidiMessage::songPositionPointer (16) }, false },
        { "time code full frame", { juce::MidiMessage (fullFrame, (int) sizeof (fullFrame)) }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh sender for each case, because the refused cases leave theirs armed and would
        // carry that into the next one.
        MidiLearnerSender sender;
        Target target;
        target.startLearning (&sender, 1, nullptr);

        juce::MidiBuffer buffer;
        int position = 0;
        for (auto& message : c.block)
            buffer.addEvent (message, position++);
        sender.processMidiBuffer (buffer);
        // This runs before the message loop does, so the candidate of the first block may still be
        // waiting and must not be displaced.
        sender.processMidiBuffer ({}); // an empty block changes nothing

        // A learn ends the wait early, so its limit can be generous. A refused case has to sit
        // through its whole limit, which is why that one is only 40 ms.
        EXPECT_EQ (TestHelpers::runMessageLoopUntil ([&] { return ! target.learnt.empty(); }, c.learnt ? 2000 : 40),
                   c.learnt);
        EXPECT_EQ (sender.isArmed(), ! c.learnt);

        if (! c.learnt)
        {
            // Shows that the refusal left a working learn behind, not one that merely reports
            // itself as armed.
            juce::MidiBuffer later;
            later.addEvent (midiLearnNote (70), 0);
            sender.processMidiBuffer (later);
            ASSERT_TRUE (learnsWithin (target, 1));
            EXPECT_EQ (target.learnt[0].getNoteNumber(), 70);
        }
    }
}

TEST (MidiLearnFromProcessor, ARefusedFirstEventLeavesTheLearnWaiting)
{
    MidiLearnerSender sender;
    Target keyZone;
    keyZone.notesOnly = true;
    keyZone.startLearning (&sender, 2, nullptr);

    juce::MidiBuffer controller;
    controller.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 0);
    sender.processMidiBuffer (controller);
    // Waits for the question itself, because a refusal leaves nothing else to wait for.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return keyZone.offers.load() == 1; }, 2000));
    // Gives the sender time to ask again. A refused candidate has to be dropped, so the count must
    // stay at 1.
    TestHelpers::runMessageLoopFor (30);
    EXPECT_TRUE (sender.isArmed());
    EXPECT_EQ (keyZone.offers.load(), 1);

    juce::MidiBuffer noteBlock;
    // Sample 5 shows that the first event counts wherever it lies in the block, not only at sample
    // 0.
    noteBlock.addEvent (midiLearnNote (36), 5);
    sender.processMidiBuffer (noteBlock);
    ASSERT_TRUE (learnsWithin (keyZone, 1));
    EXPECT_EQ (keyZone.learnt[0].getNoteNumber(), 36);
    EXPECT_EQ (keyZone.types[0], 2);
}

// The audio thread offers blocks while the message thread arms, stops and
// deletes targets: no message may reach a target that is gone.
TEST (MidiLearnFromProcessor, TargetsComeAndGoWhileBlocksArrive)
{
    MidiLearnerSender sender;
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        juce::MidiBuffer block;
        block.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 0);
        // Offers blocks without a pause, so that they fall into as many moments of starting,
        // handing over and deleting as possible.
        while (! stop)
            sender.processMidiBuffer (block);
    });

    int learnt = 0;
    for (int i = 0; i < 200; ++i)
    {
        auto target = std::make_unique<Target>();
        // Even turns refuse the controller in the block, so those targets are deleted while their
        // learn is still waiting; odd turns accept it.
        target->notesOnly = (i % 2) == 0;
        target->startLearning (&sender, i, nullptr);
        std::this_thread::yield();
        // Only every third turn runs the message loop, so most targets are deleted with a
        // candidate possibly still waiting. A learn can complete only on odd turns among these,
        // such as 3 or 9, and how many do depends on timing.
        if (i % 3 == 0)
            TestHelpers::runMessageLoopFor (1);
        learnt += (int) target->learnt.size();
        // Deletes the target while the audio thread is still offering blocks, which is the moment
        // under test.
        target.reset();
    }

    stop = true;
    // The thread uses the sender and the block by reference, so it must have ended before they go
    // out of scope.
    audio.join();
    EXPECT_FALSE (sender.isArmed());
    // Lets a candidate left over from the last deleted target come up; it must reach nobody.
    TestHelpers::runMessageLoopFor (20);
    SUCCEED() << learnt << " learns completed";
}

// The sender's timer wakes the message thread only while a learn waits.
TEST_F (InputLearn, TheSenderLooksForCandidatesOnlyWhileArmed)
{
    EXPECT_FALSE (sender.isLookingForCandidates());

    Target target;
    target.startLearning (&sender, 1, &indicator);
    EXPECT_TRUE (sender.isLookingForCandidates());
    ports.inject (0, midiLearnNote (50));
    ASSERT_TRUE (learnsWithin (target, 1));
    EXPECT_FALSE (sender.isLookingForCandidates());

    // The second learn is ended by a stop instead of a message, since both ways out have to end
    // the looking.
    target.startLearning (&sender, 1, &indicator);
    EXPECT_TRUE (sender.isLookingForCandidates());
    target.stopLearning();
    EXPECT_FALSE (sender.isLookingForCandidates());
}
