/*
 * Lists MIDI devices by name and opens them by their position in that list, wrapping each opened
 * JUCE device in a port object that owns it. Deleting the port closes the device.
 */
#include "engine/midi/AlsaMidiPortSystem.h"

namespace
{
class AlsaInputPort : public MidiInputPort
{
public:
    // Needs a non-null device, since the methods use it unchecked; openInput() wraps only a
    // successful open.
    explicit AlsaInputPort (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}

    juce::String getName() const override { return input->getName(); }
    // Opening alone delivers nothing: JUCE calls the callback only after this.
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class AlsaOutputPort : public MidiOutputPort
{
public:
    explicit AlsaOutputPort (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}

    juce::String getName() const override { return output->getName(); }

    bool sendMessageNow (const juce::MidiMessage& message) override
    {
        output->sendMessageNow (message);
        // JUCE's send reports no result, so true means handed over, not delivered.
        return true;
    }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

// Keeps the device order, so a name's position is the index to open.
juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (auto& device : devices)
        names.add (device.name);
    return names;
}
} // namespace

juce::StringArray AlsaMidiPortSystem::getInputNames()
{
    return namesOf (juce::MidiInput::getAvailableDevices());
}

juce::StringArray AlsaMidiPortSystem::getOutputNames()
{
    return namesOf (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiInputPort> AlsaMidiPortSystem::openInput (int index, juce::MidiInputCallback& callback)
{
    // Fetched afresh, so an index from an earlier list may mean another device after a change.
    const auto devices = juce::MidiInput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    if (auto input = juce::MidiInput::openDevice (devices.getReference (index).identifier, &callback))
        return std::make_unique<AlsaInputPort> (std::move (input));

    return {};
}

std::unique_ptr<MidiOutputPort> AlsaMidiPortSystem::openOutput (int index)
{
    const auto devices = juce::MidiOutput::getAvailableDevices();
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    if (auto output = juce::MidiOutput::openDevice (devices.getReference (index).identifier))
        return std::make_unique<AlsaOutputPort> (std::move (output));

    return {};
}
