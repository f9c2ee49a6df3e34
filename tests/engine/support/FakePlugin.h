#pragma once

// A plug-in instance made in the test itself, for the plug-in slot tests
// that need to see exactly what the slot asks of its plug-in: it halves the
// signal in its normal processing and passes it in its bypassed processing
// (an instrument's bypassed processing is silence),
// adds one marker controller message to the MIDI it processes normally,
// counts its calls, and takes what the test sets for its parameters,
// buses, latency and description.

#include "engine/graph/PlainAudioProcessor.h"
#include <atomic>

class FakePlugin : public PlainAudioProcessor<juce::AudioPluginInstance>
{
public:
    struct Options
    {
        juce::String name = "FakeVerb";
        juce::String manufacturer = "Acme";
        int uniqueId = 4321;
        int numParameters = 2;
        bool hasInput = true;
        juce::AudioChannelSet defaultLayout = juce::AudioChannelSet::stereo();
        int maxChannels = 2;  // widest bus it takes
        bool canChangeBusCount = false;
        int latency = 0;
        bool midi = true;
    };

    static constexpr float normalGain = 0.5f;
    static constexpr int markerController = 99;

    /** A plain 0..1 parameter "Param <i>" with the id "p<i>". */
    class Parameter : public HostedParameter
    {
    public:
        explicit Parameter (int index) : id ("p" + juce::String (index)), name ("Param " + juce::String (index)) {}

        float getValue() const override { return value.load(); }
        void setValue (float newValue) override { value.store (newValue); }
        float getDefaultValue() const override { return 0.5f; }
        juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
        juce::String getLabel() const override { return "dB"; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        juce::String getParameterID() const override { return id; }

    private:
        std::atomic<float> value { 0.5f };
        const juce::String id, name;
    };

    FakePlugin() : FakePlugin (Options()) {}

    explicit FakePlugin (Options optionsToUse)
        : PlainAudioProcessor (busesFor (optionsToUse)), options (optionsToUse)
    {
        for (int i = 0; i < options.numParameters; ++i)
            addHostedParameter (std::make_unique<Parameter> (i));
        setLatencySamples (options.latency);
    }

    ~FakePlugin() override { ++deletions(); }

    static BusesProperties busesFor (const Options& o)
    {
        BusesProperties buses;
        if (o.hasInput)
            buses = buses.withInput ("Main In", o.defaultLayout, true);
        return buses.withOutput ("Main Out", o.defaultLayout, true);
    }

    /** How many fake plug-ins were deleted, over the whole test program. */
    static std::atomic<int>& deletions()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    /** How often the plug-in was asked for its description. */
    mutable std::atomic<int> descriptionRequests { 0 };

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        ++descriptionRequests;
        d.name = options.name;
        d.descriptiveName = options.name;
        d.manufacturerName = options.manufacturer;
        d.pluginFormatName = "Fake";
        d.fileOrIdentifier = "/fake/" + options.name;
        d.uniqueId = options.uniqueId;
        d.version = "1.0";
        d.isInstrument = ! options.hasInput;
        d.numInputChannels = getTotalNumInputChannels();
        d.numOutputChannels = getTotalNumOutputChannels();
    }

    const juce::String getName() const override { return options.name; }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        for (auto& set : layout.outputBuses)
            if (set.size() < 1 || set.size() > options.maxChannels)
                return false;
        for (auto& set : layout.inputBuses)
            if (set.size() > options.maxChannels)
                return false;
        return true;
    }

    bool canAddBus (bool) const override { return options.canChangeBusCount; }
    bool canRemoveBus (bool) const override { return options.canChangeBusCount; }

    void prepareToPlay (double, int) override { ++prepareCalls; }
    void releaseResources() override { ++releaseCalls; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        ++processCalls;
        buffer.applyGain (normalGain);
        if (options.midi)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, markerController, 1), 0);
    }

    // Like the framework's own: the input passes, outputs without an input
    // (all of an instrument's) are silent.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++bypassedCalls;
        for (int ch = getMainBusNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
    }

    bool acceptsMidi() const override { return options.midi; }
    bool producesMidi() const override { return options.midi; }
    int getNumPrograms() override { return 3; }
    int getCurrentProgram() override { return program; }
    void setCurrentProgram (int index) override { program = index; }
    const juce::String getProgramName (int index) override { return "Program " + juce::String (index); }
    void getStateInformation (juce::MemoryBlock& data) override { data.append ("fake", 4); }
    void setStateInformation (const void*, int size) override { lastStateSize = size; }

    Options options;
    std::atomic<int> processCalls { 0 }, bypassedCalls { 0 };
    int prepareCalls = 0, releaseCalls = 0, program = 0, lastStateSize = -1;
};
