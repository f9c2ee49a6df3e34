#include "engine/processors/ListenProcessor.h"

namespace
{
// Room that every exchange buffer has from the start, so that the usual
// blocks of the usual processors are copied without allocating.
constexpr int reservedChannels = 8;
constexpr int reservedSamples = 4096;
} // namespace

ListenProcessor::ListenProcessor (DataModule* ownerToUse)
    : VrProcessorBase (ownerToUse, BusesProperties()
                                       .withInput ("Input", juce::AudioChannelSet::stereo())
                                       .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    for (int i = 0; i < 3; ++i)
    {
        auto* slot = slots.add (new juce::AudioBuffer<float> (reservedChannels, reservedSamples));
        slot->setSize (0, 0, false, false, true);
    }

    setPlayConfigDetails (2, 2, getSampleRate(), getBlockSize());
    setProcessorId (listenBusProcessorId);
    setProcessorName ("Listen Bus", false);
}

ListenProcessor::~ListenProcessor() = default;

//==============================================================================
void ListenProcessor::writeListenedSignal (const juce::AudioBuffer<float>& signal) noexcept
{
    // One writer at a time; a second one in the same moment is dropped.
    if (writing.exchange (true, std::memory_order_acquire))
        return;

    auto& slot = *slots.getUnchecked (writeIndex);
    const int numChannels = signal.getNumChannels();
    const int numSamples = signal.getNumSamples();
    slot.setSize (numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
        slot.copyFrom (channel, 0, signal, channel, 0, numSamples);

    writeIndex = middle.exchange (writeIndex | newDataBit, std::memory_order_acq_rel) & indexMask;
    writing.store (false, std::memory_order_release);
}

void ListenProcessor::feedIfListening (VrProcessorBase& processor, const juce::AudioBuffer<float>& signal) noexcept
{
    if (! processor.isListening())
        return;

    if (auto* bus = processor.getListenBus())
        bus->writeListenedSignal (signal);
}

//==============================================================================
void ListenProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int numOutputs = juce::jmin (2, buffer.getNumChannels());

    // Take the newest written block, if there is one the bus has not played.
    if ((middle.load (std::memory_order_acquire) & newDataBit) != 0)
    {
        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & indexMask;

        const auto& slot = *slots.getUnchecked (readIndex);
        const int count = juce::jmin (numSamples, slot.getNumSamples());

        if (slot.getNumChannels() > 0 && count > 0)
            for (int channel = 0; channel < numOutputs; ++channel)
                buffer.addFrom (channel, 0, slot, 0, 0, count);
    }

    const auto state = takeProcessingState();
    const bool off = (! state.enabled && ! state.bypassed) || state.audioMuted;

    applyOutputGainRamp (buffer);

    if (off)
    {
        if (state.stateChanged)
            for (int channel = 0; channel < numOutputs; ++channel)
                buffer.applyGainRamp (channel, 0, numSamples, 1.0f, 0.0f);
        else
            for (int channel = 0; channel < numOutputs; ++channel)
                buffer.clear (channel, 0, numSamples);
    }
    else if (state.stateChanged)
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, 0.0f, 1.0f);
    }

    pushOutputLevels (buffer, numOutputs);
}
