/*
 * Checks how a MIDI input device opens its port and passes on what arrives there. Messages enter
 * through the test port system's inject call, and the device hands them to its thru output and
 * listeners straight away, while the graph gets them from the next processBlock. The early tests
 * run on one thread and compare exact call orders, notes and port counts. The last two put
 * delivery on a thread of its own while the main thread changes listeners, thru outputs or the
 * port. In each test the port system is created before the devices, so it outlives them.
 */
#include "support/TestMidiPortSystem.h"
#include "engine/midi/MidiInputDevice.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
juce::MidiMessage note (int number) { return juce::MidiMessage::noteOn (1, number, (juce::uint8) 100); }

// Several of these share one log, which is what makes the order of calls between listeners
// visible. The log is held by reference and must outlive them. The name is logged before onCall
// runs, so a listener that removes itself still appears for that message.
struct MidiInputDeviceRecordingListener : public MidiListener
{
    explicit MidiInputDeviceRecordingListener (std::vector<int>& log, int n) : calls (log), name (n) {}

    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override
    {
        calls.push_back (name);
        lastSource = source;
        lastNote = message.getNoteNumber();
        if (onCall)
            onCall();
    }

    std::vector<int>& calls;
    int name;
    MidiInputDevice* lastSource = nullptr;
    // -1 lies outside the 0 to 127 note range, so it means no message has been heard yet.
    int lastNote = -1;
    std::function<void()> onCall;
};

// The buffer is walked in order of sample position, so the result shows the order in which the
// graph would see the notes.
std::vector<int> notesIn (const juce::MidiBuffer& midi)
{
    std::vector<int> notes;
    for (const auto event : midi)
        notes.push_back (event.getMessage().getNoteNumber());
    return notes;
}

// Runs one block with no audio channels and an empty MIDI buffer, so whatever comes back was added
// by the device. Rendering uses up the waiting messages: a second call with nothing injected in
// between returns an empty buffer.
juce::MidiBuffer renderBlock (MidiInputDevice& device, int numSamples = 256)
{
    juce::AudioBuffer<float> audio (0, numSamples);
    juce::MidiBuffer midi;
    device.processBlock (audio, midi);
    return midi;
}
} // namespace

TEST (MidiInputDevice, OpensAndStartsItsPortByIndex)
{
    TestMidiPortSystem ports ({ "Keys", "Pads", "Broken" }, {});
    // The port stays in the list at index 2 but cannot be opened, which is a different case from
    // index -1, where no port is asked for.
    ports.setUnopenable ("Broken");

    MidiInputDevice none (-1);
    EXPECT_FALSE (none.hasPort());
    EXPECT_EQ (none.getHardwareName(), "No Device");

    MidiInputDevice keys (0);
    EXPECT_TRUE (keys.hasPort());
    EXPECT_EQ (keys.getLabel(), "Keys");
    EXPECT_EQ (keys.getHardwareName(), "Keys");
    EXPECT_EQ (ports.getNumStartedInputs (0), 1);
    EXPECT_FALSE (keys.acceptsMidi());
    EXPECT_TRUE (keys.producesMidi());

    // Changing the index closes the old port and starts the new one. The label keeps the first
    // port's name while the hardware name follows the port now open.
    keys.setHardwareIndex (1);
    EXPECT_EQ (ports.getNumOpenInputs (0), 0);
    EXPECT_EQ (ports.getNumStartedInputs (1), 1);
    EXPECT_EQ (keys.getLabel(), "Keys");
    EXPECT_EQ (keys.getHardwareName(), "Pads");

    MidiInputDevice broken (2);
    EXPECT_FALSE (broken.hasPort());
    // A failed open does not keep the requested index 2; the device reports the missing-port value
    // instead.
    EXPECT_EQ (broken.getHardwareIndex(), MidiDeviceProcessor::missingPort);
    EXPECT_EQ (broken.getHardwareName(), "No Device");

    keys.setHardwareIndex (-1);
    EXPECT_EQ (ports.getNumOpenInputs (1), 0);
    EXPECT_EQ (ports.inject (1, note (60)), 0);
}

TEST (MidiInputDevice, DeliversEachMessageToGraphThruAndListenersLastFirst)
{
    TestMidiPortSystem ports ({ "Keys" }, { "Synth" });
    MidiInputDevice input (0);
    MidiOutputDevice output (0);
    output.setDeviceId (64);
    output.setLabel ("Synth");
    input.prepareToPlay (48000.0, 256);
    input.setThruDevice (&output, false);
    EXPECT_EQ (input.getThruDeviceId(), 64);
    EXPECT_EQ (input.getThruDeviceName(), "Synth");

    std::vector<int> calls;
    MidiInputDeviceRecordingListener first (calls, 1), second (calls, 2), third (calls, 3);
    input.addMidiListener (&first);
    input.addMidiListener (&second);
    input.addMidiListener (&third);
    input.addMidiListener (&second); // no duplicates
    input.addMidiListener (nullptr); // no null
    EXPECT_EQ (input.getNumMidiListeners(), 3);

    // A return of 1 means that one open input took the message. These are assertions because the
    // checks below count on both messages having arrived.
    ASSERT_EQ (ports.inject (0, note (60)), 1);
    ASSERT_EQ (ports.inject (0, note (62)), 1);

    // Each message goes through the whole list, newest listener first, before the next one starts.
    // Adding the second listener twice neither repeated it nor moved it.
    EXPECT_EQ (calls, (std::vector<int> { 3, 2, 1, 3, 2, 1 }));
    EXPECT_EQ (first.lastSource, &input);
    EXPECT_EQ (first.lastNote, 62);

    // Thru leaves at once on the MIDI thread, not through the graph.
    ASSERT_EQ (ports.getNumSent (0), 2);
    EXPECT_EQ (ports.getSent (0)[1].message.getNoteNumber(), 62);

    const auto block = renderBlock (input);
    EXPECT_EQ (notesIn (block), (std::vector<int> { 60, 62 }));
    for (const auto event : block)
        EXPECT_TRUE (juce::isPositiveAndBelow (event.samplePosition, 256));
    EXPECT_TRUE (renderBlock (input).isEmpty());

    input.removeMidiListener (&second);
    calls.clear();
    ports.inject (0, note (64));
    EXPECT_EQ (calls, (std::vector<int> { 3, 1 }));
}

TEST (MidiInputDevice, ADisabledInputFeedsNothingButKeepsItsPort)
{
    TestMidiPortSystem ports ({ "Keys" }, { "Synth" });
    MidiInputDevice input (0);
    MidiOutputDevice output (0);
    input.setThruDevice (&output, false);
    std::vector<int> calls;
    MidiInputDeviceRecordingListener listener (calls, 1);
    input.addMidiListener (&listener);

    input.setEnabled (false);
    EXPECT_EQ (ports.inject (0, note (60)), 1); // the port still delivers
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (ports.getNumSent (0), 0);
    // Rendering before the input is enabled again shows that note 60 was dropped on arrival, not
    // held back for later.
    EXPECT_TRUE (renderBlock (input).isEmpty());

    input.setEnabled (true);
    ports.inject (0, note (61));
    EXPECT_EQ (calls.size(), 1u);
    EXPECT_EQ (notesIn (renderBlock (input)), (std::vector<int> { 61 }));
}

TEST (MidiInputDevice, ListenersMayRemoveThemselvesOrOthersDuringTheCall)
{
    // The two lists are the names expected in the log for the message during which the removal
    // happens and for the one after it.
    struct Case
    {
        const char* what;
        int remover, removed; // listener names (1..4, registered in that order)
        std::vector<int> firstMessage, secondMessage;
    };
    // Calls run from 4 down to 1. When 3 removes 1, listener 1 has not had its turn, so the first
    // message logs 4, 3, 2. When 2 removes 4, listener 4 has already been called, so the first
    // message logs all four and only the second lacks it.
    const Case cases[] = {
        { "the last registered removes itself", 4, 4, { 4, 3, 2, 1 }, { 3, 2, 1 } },
        { "a middle one removes itself", 3, 3, { 4, 3, 2, 1 }, { 4, 2, 1 } },
        { "the first registered removes itself", 1, 1, { 4, 3, 2, 1 }, { 4, 3, 2 } },
        { "one removes a listener already called", 2, 4, { 4, 3, 2, 1 }, { 3, 2, 1 } },
        { "one removes a listener not called yet", 3, 1, { 4, 3, 2 }, { 4, 3, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestMidiPortSystem ports ({ "Keys" }, {});
        MidiInputDevice input (0);
        std::vector<int> calls;
        // The input is given raw pointers, so each listener has its own allocation and stays at
        // the same address while the vector grows.
        std::vector<std::unique_ptr<MidiInputDeviceRecordingListener>> listeners;
        for (int i = 1; i <= 4; ++i)
        {
            listeners.push_back (std::make_unique<MidiInputDeviceRecordingListener> (calls, i));
            input.addMidiListener (listeners.back().get());
        }
        // Names start at 1 and vector positions at 0, hence the subtraction.
        auto* removed = listeners[(size_t) c.removed - 1].get();
        auto& remover = *listeners[(size_t) c.remover - 1];
        remover.onCall = [&] {
            input.removeMidiListener (removed);
            remover.onCall = nullptr;
        };

        ports.inject (0, note (60));
        EXPECT_EQ (calls, c.firstMessage);

        calls.clear();
        ports.inject (0, note (61));
        EXPECT_EQ (calls, c.secondMessage);
    }
}

TEST (MidiInputDevice, ThruLinkNamesAndADeletedThruOutput)
{
    TestMidiPortSystem ports ({ "Keys" }, { "Synth" });
    MidiInputDevice input (0);
    EXPECT_EQ (input.getThruDeviceId(), -1);
    EXPECT_EQ (input.getThruDeviceName(), "Not Connected");

    // A null output with the flag set means that a device is wanted but missing, reported as -2. A
    // null output without the flag means no link, reported as -1.
    input.setThruDevice (nullptr, true);
    EXPECT_EQ (input.getThruDeviceId(), -2);
    EXPECT_EQ (input.getThruDeviceName(), "Device Missing");

    auto output = std::make_unique<MidiOutputDevice> (0);
    output->setDeviceId (70);
    input.setThruDevice (output.get(), false);
    EXPECT_EQ (input.getThruDeviceName(), "Synth");

    // Deleting the output clears the pointer and the name, but its id 70 stays until the link is
    // set again. An id alone therefore does not prove that there is an output to send to.
    output.reset();
    EXPECT_EQ (input.getThruDeviceId(), 70);
    EXPECT_EQ (input.getThruDeviceName(), "");
    EXPECT_EQ (input.getThruDevice(), nullptr);
    EXPECT_EQ (ports.inject (0, note (60)), 1); // nothing sent, nothing crashes
    EXPECT_EQ (ports.getNumSent (0), 0);

    input.setThruDevice (nullptr, false);
    EXPECT_EQ (input.getThruDeviceId(), -1);
}

TEST (MidiInputDevice, PlacesMessagesInTheBlockInArrivalOrderAndDropsStaleOnes)
{
    TestMidiPortSystem ports ({ "Keys" }, {});
    MidiInputDevice input (0);
    input.prepareToPlay (48000.0, 512);

    ports.inject (0, note (1));
    // Sleeps 100 ms past the age limit, so note 1 is too old by the time the block is rendered,
    // while notes 2 and 3 are only milliseconds old.
    juce::Thread::sleep ((int) MidiInputDevice::maxMessageAgeMs + 100);
    ports.inject (0, note (2));
    juce::Thread::sleep (3);
    ports.inject (0, note (3));

    const auto block = renderBlock (input, 512); // 10.7 ms
    EXPECT_EQ (notesIn (block), (std::vector<int> { 2, 3 }));
    int previous = -1;
    for (const auto event : block)
    {
        // Equal positions are allowed, since two messages may fall on the same sample; only going
        // backwards fails.
        EXPECT_GE (event.samplePosition, previous);
        previous = event.samplePosition;
    }
    // 3 ms apart at 48 kHz: about 144 samples apart.
    auto it = block.cbegin();
    const auto firstPosition = (*it).samplePosition;
    const auto secondPosition = (*++it).samplePosition;
    // The bound is below the nominal 144 to leave room for timing jitter, yet high enough to fail
    // if both messages were put at the start of the block.
    EXPECT_GT (secondPosition - firstPosition, 100);
}

// Listeners and thru outputs change on the message thread while the MIDI
// thread delivers: a removed listener is never called after
// removeMidiListener returns, and deleting the thru output or the input
// itself never races a delivery.
TEST (MidiInputDevice, ListenerAndThruChangesAreSafeWhileMessagesArrive)
{
    TestMidiPortSystem ports ({ "Keys" }, { "Synth" });
    auto input = std::make_unique<MidiInputDevice> (0);

    // Looks at the removed flag on entry and again after a short sleep. The second look catches a
    // call that began before the removal and was still running when removeMidiListener returned.
    struct GuardedListener : public MidiListener
    {
        void handleMidiMessage (MidiInputDevice*, const juce::MidiMessage&) override
        {
            if (removed)
                calledAfterRemoval = true;
            ++calls;
            std::this_thread::sleep_for (std::chrono::microseconds (20));
            if (removed)
                calledAfterRemoval = true;
        }
        std::atomic<bool> removed { false }, calledAfterRemoval { false };
        std::atomic<int> calls { 0 };
    };

    std::atomic<bool> stop { false };
    std::atomic<int> delivered { 0 };
    std::thread midiThread ([&] {
        int n = 0;
        // This thread reaches the device only through the port system and never uses the input
        // pointer, so the main thread can replace the device while messages keep coming.
        while (! stop)
            delivered += ports.inject (0, note (n++ % 128));
    });
    // The changes below race with deliveries only once the MIDI thread runs
    // (a loaded machine can start it late).
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (TestHelpers::generousMs (1000));
    while (delivered.load() == 0 && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    if (delivered.load() == 0)
    {
        // FAIL returns from the test, and destroying a thread that is still joinable ends the
        // whole program, so it has to be stopped and joined first.
        stop = true;
        midiThread.join();
        FAIL() << "the MIDI thread delivered nothing";
    }

    for (int round = 0; round < 300; ++round)
    {
        auto listener = std::make_unique<GuardedListener>();
        input->addMidiListener (listener.get());
        // Even rounds use an output with an open port, odd rounds one without, so both kinds are
        // deleted while linked.
        auto output = std::make_unique<MidiOutputDevice> (round % 2 == 0 ? 0 : -1);
        input->setThruDevice (output.get(), false);
        std::this_thread::yield();
        output.reset(); // deleted while still the thru output
        input->removeMidiListener (listener.get());
        // Set only after removeMidiListener has returned. Set any earlier, it would count a
        // permitted last call as an error.
        listener->removed = true;
        std::this_thread::yield();
        EXPECT_FALSE (listener->calledAfterRemoval);
        listener.reset();

        if (round == 200)
        {
            input.reset(); // deleting the input waits for a delivery in progress
            input = std::make_unique<MidiInputDevice> (0);
        }
    }

    stop = true;
    midiThread.join();
    EXPECT_GT (delivered.load(), 0);
}

// The device node renders on the audio thread while the MIDI thread
// delivers and the message thread closes and reopens the port and changes
// the listeners: what reaches the blocks is whole and in arrival order.
TEST (MidiInputDevice, BlocksTakeMessagesInOrderWhileThePortAndListenersChange)
{
    TestMidiPortSystem ports ({ "Keys" }, {});
    MidiInputDevice input (0);
    input.prepareToPlay (48000.0, 64);

    // Message n is note n / 127 with velocity n % 127 + 1.
    constexpr int numMessages = 127 * 120;
    std::atomic<bool> stop { false };

    std::thread midiThread ([&] {
        for (int n = 0; n < numMessages && ! stop; ++n)
        {
            ports.inject (0, juce::MidiMessage::noteOn (1, n / 127, (juce::uint8) (n % 127 + 1)));
            if (n % 8 == 0)
                std::this_thread::yield();
        }
    });

    // Plain integers are enough: only the audio thread touches them while it runs, and the main
    // thread reads them after the join.
    int previous = -1, received = 0, outOfOrder = 0;
    std::thread audio ([&] {
        while (! stop)
        {
            for (const auto event : renderBlock (input, 64))
            {
                const auto message = event.getMessage();
                const int n = message.getNoteNumber() * 127 + message.getVelocity() - 1;
                // Gaps are fine, because messages sent while the port is closed are lost. Only a
                // number that repeats or goes back counts, such as 9 followed by 9 or 8.
                outOfOrder += n <= previous ? 1 : 0;
                previous = n;
                ++received;
            }
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    std::vector<int> log; // written by the MIDI thread only
    for (int round = 0; round < 200; ++round)
    {
        MidiInputDeviceRecordingListener listener (log, round);
        input.addMidiListener (&listener);
        // The port is closed in rounds 10, 30, 50 and so on, and opened again five rounds later,
        // so listeners are also added and removed while it is shut.
        if (round % 20 == 10)
            input.setHardwareIndex (-1);
        if (round % 20 == 15)
            input.setHardwareIndex (0);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
        // The listener lives on this round's stack, so it has to be unregistered before the round
        // ends.
        input.removeMidiListener (&listener);
    }

    input.setHardwareIndex (0);
    stop = true;
    midiThread.join();
    audio.join();

    EXPECT_EQ (outOfOrder, 0);
    EXPECT_GT (received, 0);
}
