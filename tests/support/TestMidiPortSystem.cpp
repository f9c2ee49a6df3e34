/*
 * Gives tests a set of MIDI ports that exist in memory alone and lets them play both ends. The
 * system and its ports share one State through shared_ptr; a port enters itself there on
 * construction and leaves on destruction. Input goes from inject() or injectBytes(), on the
 * caller's thread, to the callbacks of started ports with that index; output goes from a port's
 * sendMessageNow() into the sent list, which getSent() and waitForSent() read. callbackLock guards
 * the input ports and the byte parser, lock guards names, output ports and sent messages.
 */
#include "support/TestMidiPortSystem.h"
#include "support/TestHelpers.h"
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace
{
struct TestInput;
struct TestOutput;
} // namespace

struct TestMidiPortSystem::State
{
    // Recursive because a callback may open or close a port on its own thread, and because
    // injectBytes() holds it while calling inject(), which locks it again. A plain mutex would
    // deadlock in both cases.
    mutable std::recursive_mutex callbackLock; // as the MIDI system's: held while a callback runs
    mutable std::mutex lock;                   // everything else
    juce::StringArray inputNames, outputNames, unopenable;
    std::vector<TestInput*> inputs;
    std::vector<TestOutput*> outputs;
    // The int is the index the output was opened at, so records can still be matched after the
    // port is closed.
    std::vector<std::pair<int, Sent>> sent;
    std::atomic<int> sendDurationUs { 0 };
    std::atomic<bool> overlapped { false };
    juce::MidiDataConcatenator parser { 4096 }; // used under callbackLock
};

namespace
{
struct TestInput : public MidiInputPort
{
    TestInput (std::shared_ptr<TestMidiPortSystem::State> s, int i, juce::String n, juce::MidiInputCallback& c)
        : state (std::move (s)), index (i), name (std::move (n)), callback (c)
    {
        const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
        state->inputs.push_back (this);
    }

    ~TestInput() override
    {
        // Waits for a callback that is running, as the real ports do.
        const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
        auto& list = state->inputs;
        list.erase (std::remove (list.begin(), list.end(), this), list.end());
    }

    juce::String getName() const override { return name; }
    void start() override { started = true; }
    void stop() override { started = false; }

    std::shared_ptr<TestMidiPortSystem::State> state;
    const int index;
    const juce::String name;
    juce::MidiInputCallback& callback;
    // Atomic since start() and stop() take no lock: a stop() during a callback returns without
    // waiting for it, unlike the destructor.
    std::atomic<bool> started { false };
};

struct TestOutput : public MidiOutputPort
{
    TestOutput (std::shared_ptr<TestMidiPortSystem::State> s, int i, juce::String n)
        : state (std::move (s)), index (i), name (std::move (n))
    {
        const std::lock_guard<std::mutex> sl (state->lock);
        state->outputs.push_back (this);
    }

    ~TestOutput() override
    {
        const std::lock_guard<std::mutex> sl (state->lock);
        auto& list = state->outputs;
        list.erase (std::remove (list.begin(), list.end(), this), list.end());
    }

    juce::String getName() const override { return name; }

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        // fetch_add returns the count before this send, so 0 means the port was idle and 1 or more
        // that another send is still inside. The counter belongs to this port object, so sends on
        // two ports opened at one index do not count as overlapping.
        if (sending.fetch_add (1) > 0)
            state->overlapped = true;

        // Sleeps before taking the lock, so a slow send holds up neither other ports nor the
        // getters; the recorded time is that after the wait.
        if (const auto us = state->sendDurationUs.load(); us > 0)
            std::this_thread::sleep_for (std::chrono::microseconds (us));

        {
            const std::lock_guard<std::mutex> sl (state->lock);
            state->sent.push_back ({ index, { juce::Time::getMillisecondCounterHiRes(), message } });
        }

        sending.fetch_sub (1);
        return true;
    }

    std::shared_ptr<TestMidiPortSystem::State> state;
    const int index;
    const juce::String name;
    std::atomic<int> sending { 0 };
};

} // namespace

TestMidiPortSystem::TestMidiPortSystem (const juce::StringArray& inputNames, const juce::StringArray& outputNames)
    : state (std::make_shared<State>())
{
    state->inputNames = inputNames;
    state->outputNames = outputNames;
    MidiPortSystem::install (this);
}

TestMidiPortSystem::~TestMidiPortSystem()
{
    MidiPortSystem::install (nullptr);
}

// Affects later listings and opens; a port already open keeps its name and index. With an input
// open at index 1, inject (1, ...) still reaches it after the list shrinks to one name.
void TestMidiPortSystem::setInputNames (const juce::StringArray& names)
{
    const std::lock_guard<std::mutex> sl (state->lock);
    state->inputNames = names;
}

void TestMidiPortSystem::setOutputNames (const juce::StringArray& names)
{
    const std::lock_guard<std::mutex> sl (state->lock);
    state->outputNames = names;
}

// One list serves both directions, so an input and an output of the same name are blocked
// together. Ports already open stay open.
void TestMidiPortSystem::setUnopenable (const juce::String& portName)
{
    const std::lock_guard<std::mutex> sl (state->lock);
    state->unopenable.add (portName);
}

juce::StringArray TestMidiPortSystem::getInputNames()
{
    const std::lock_guard<std::mutex> sl (state->lock);
    return state->inputNames;
}

juce::StringArray TestMidiPortSystem::getOutputNames()
{
    const std::lock_guard<std::mutex> sl (state->lock);
    return state->outputNames;
}

// Returns null for an index outside the list or an unopenable name. The name is copied in its own
// block so that lock is free before the port's constructor takes callbackLock: a callback runs
// under callbackLock and may send, which takes lock, so nesting them the other way round here
// could deadlock.
std::unique_ptr<MidiInputPort> TestMidiPortSystem::openInput (int index, juce::MidiInputCallback& callback)
{
    juce::String name;
    {
        const std::lock_guard<std::mutex> sl (state->lock);
        if (! juce::isPositiveAndBelow (index, state->inputNames.size())
            || state->unopenable.contains (state->inputNames[index]))
            return {};
        name = state->inputNames[index];
    }
    return std::make_unique<TestInput> (state, index, name, callback);
}

std::unique_ptr<MidiOutputPort> TestMidiPortSystem::openOutput (int index)
{
    juce::String name;
    {
        const std::lock_guard<std::mutex> sl (state->lock);
        if (! juce::isPositiveAndBelow (index, state->outputNames.size())
            || state->unopenable.contains (state->outputNames[index]))
            return {};
        name = state->outputNames[index];
    }
    // lock must be free by now, as TestOutput's constructor takes the same non-recursive mutex.
    return std::make_unique<TestOutput> (state, index, name);
}

int TestMidiPortSystem::inject (int inputIndex, const juce::MidiMessage& message)
{
    const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
    int delivered = 0;

    // A copy: a callback may open or close ports of this system.
    const auto inputs = state->inputs;
    for (auto* input : inputs)
    {
        // started is read just before each port's turn, so a callback that stops a later port
        // keeps the message from it.
        if (input->index == inputIndex && input->started)
        {
            input->callback.handleIncomingMidiMessage (nullptr, message);
            ++delivered;
        }
    }
    return delivered;
}

int TestMidiPortSystem::injectBytes (int inputIndex, const void* data, int numBytes)
{
    // Receives the parser's results through the method names that pushMidiData() calls. messages
    // counts what was parsed, whether or not a port was there to get it.
    struct Delivery
    {
        void handleIncomingMidiMessage (void*, const juce::MidiMessage& message)
        {
            system.inject (inputIndex, message);
            ++messages;
        }

        void handlePartialSysexMessage (void*, const juce::uint8* bytes, int size, double time)
        {
            const auto inputs = system.state->inputs;
            for (auto* input : inputs)
                if (input->index == inputIndex && input->started)
                    input->callback.handlePartialSysexMessage (nullptr, bytes, size, time);
        }

        TestMidiPortSystem& system;
        int inputIndex;
        int messages = 0;
    };

    const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
    Delivery delivery { *this, inputIndex };
    // Bytes 0x90 0x3C return 0 and wait in the parser; 0x64 in a later call completes the note-on
    // and returns 1. The cast gives the template a pointer type to deduce, which a bare nullptr
    // would not.
    state->parser.pushMidiData (data, numBytes, juce::Time::getMillisecondCounter() * 0.001, (void*) nullptr, delivery);
    return delivery.messages;
}

std::vector<TestMidiPortSystem::Sent> TestMidiPortSystem::getSent (int outputIndex) const
{
    const std::lock_guard<std::mutex> sl (state->lock);
    std::vector<Sent> result;
    for (auto& [index, sent] : state->sent)
        if (index == outputIndex)
            result.push_back (sent);
    return result;
}

int TestMidiPortSystem::getNumSent (int outputIndex) const
{
    return (int) getSent (outputIndex).size();
}

// Drops the records of all outputs, so waitForSent() counts from zero again.
void TestMidiPortSystem::clearSent()
{
    const std::lock_guard<std::mutex> sl (state->lock);
    state->sent.clear();
}

bool TestMidiPortSystem::waitForSent (int outputIndex, int count, int timeoutMs) const
{
    return TestHelpers::runMessageLoopUntil ([&] { return getNumSent (outputIndex) >= count; }, timeoutMs);
}

int TestMidiPortSystem::getNumOpenInputs (int index) const
{
    const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
    return (int) std::count_if (state->inputs.begin(), state->inputs.end(),
                                [index] (auto* input) { return input->index == index; });
}

int TestMidiPortSystem::getNumStartedInputs (int index) const
{
    const std::lock_guard<std::recursive_mutex> sl (state->callbackLock);
    return (int) std::count_if (state->inputs.begin(), state->inputs.end(),
                                [index] (auto* input) { return input->index == index && input->started; });
}

int TestMidiPortSystem::getNumOpenOutputs (int index) const
{
    const std::lock_guard<std::mutex> sl (state->lock);
    return (int) std::count_if (state->outputs.begin(), state->outputs.end(),
                                [index] (auto* output) { return output->index == index; });
}

void TestMidiPortSystem::setSendDuration (int microseconds)
{
    state->sendDurationUs = microseconds;
}

// Covers all outputs of this system and stays true once set; clearSent() does not reset it.
bool TestMidiPortSystem::hadOverlappingSends() const
{
    return state->overlapped;
}
