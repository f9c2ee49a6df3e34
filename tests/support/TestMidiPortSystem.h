#pragma once

#include "engine/midi/MidiPortSystem.h"
#include <memory>
#include <vector>

/** A MIDI port system for tests, installed for its lifetime: its port lists
    are whatever the test sets, inject() delivers a message where the MIDI
    system would (to the callback of every open, started input port at that
    index, on the calling thread, under one callback lock as ALSA does), and
    every message sent on an output port is recorded with the time it left.

    Ports may outlive the port system (devices deleted after it). */
class TestMidiPortSystem : public MidiPortSystem
{
public:
    TestMidiPortSystem (const juce::StringArray& inputNames = {}, const juce::StringArray& outputNames = {});
    ~TestMidiPortSystem() override;

    void setInputNames (const juce::StringArray& names);
    void setOutputNames (const juce::StringArray& names);

    /** Ports with this name are listed but cannot be opened. */
    void setUnopenable (const juce::String& portName);

    /** Delivers the message to the input ports open at that index; returns
        how many callbacks received it. */
    int inject (int inputIndex, const juce::MidiMessage& message);

    /** Delivers raw bytes as the ALSA input does: through JUCE's MIDI byte
        parser (one for the whole system, keeping its state between calls, as
        the ALSA client's), whose messages go to inject() and whose pieces of
        unfinished system-exclusive messages go to the callbacks' partial
        handler.  Returns how many messages the bytes made. */
    int injectBytes (int inputIndex, const void* data, int numBytes);

    struct Sent
    {
        double timeMs; // the millisecond counter when the message left
        juce::MidiMessage message;
    };

    /** Everything sent so far on output ports opened at that index. */
    std::vector<Sent> getSent (int outputIndex) const;
    int getNumSent (int outputIndex) const;
    void clearSent();

    /** Runs the message loop until that many messages were sent on the
        output, or the time is up; returns whether they were. */
    bool waitForSent (int outputIndex, int count, int timeoutMs = 5000) const;

    /** How many ports are open at that index now; how many inputs started. */
    int getNumOpenInputs (int index) const;
    int getNumStartedInputs (int index) const;
    int getNumOpenOutputs (int index) const;

    /** Each send holds the port for this long, so that sends that are not
        serialised overlap. */
    void setSendDuration (int microseconds);

    /** True when two sends were ever running on one output port at once. */
    bool hadOverlappingSends() const;

    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<MidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (int index) override;

    struct State;

private:
    std::shared_ptr<State> state;
};
