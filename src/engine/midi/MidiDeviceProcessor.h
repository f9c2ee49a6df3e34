#pragma once

#include "engine/graph/PlainAudioProcessor.h"
#include <atomic>

/** The common part of the MIDI input and output devices, each of which is a
    node of the audio graph: the user label (also the processor's name), the
    index of the system port, the device id (equal to its graph node id) and
    the enabled flag.

    A device has no audio channels, no parameters, no editor and no state of
    its own; the MIDI handler stores its set-up. */
class MidiDeviceProcessor : public PlainAudioProcessor<>
{
public:
    /** hardwareIndex of a device without a port. */
    static constexpr int noPort = -1;
    /** hardwareIndex of a device whose stored port is missing or cannot be
        opened. */
    static constexpr int missingPort = -2;

    MidiDeviceProcessor();
    ~MidiDeviceProcessor() override;

    /** Opens the system port with that index (see the subclasses); below 0
        closes the port. */
    virtual void setHardwareIndex (int index) = 0;
    int getHardwareIndex() const noexcept { return hardwareIndex; }

    /** The system's name of the device's port, "No Device" without one
        (an output keeps the name of a port it failed to open). */
    virtual juce::String getHardwareName() const = 0;

    /** True when a port is open. */
    virtual bool hasPort() const = 0;

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }

    void setDeviceId (juce::uint32 newId) noexcept { deviceId = newId; }
    juce::uint32 getDeviceId() const noexcept { return deviceId; }

    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled); }
    bool isEnabled() const noexcept { return enabled.load(); }

    // juce::AudioProcessor
    const juce::String getName() const override { return label; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; }
    const juce::String getProgramName (int) override { return "default " + label; }

protected:
    int hardwareIndex = noPort;

private:
    juce::String label;
    juce::uint32 deviceId = 0;
    std::atomic<bool> enabled { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceProcessor)
};
