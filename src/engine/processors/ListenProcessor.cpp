/*
 * Carries a listened signal from its writer to the bus outputs one block later, through two
 * buffers chosen by block parity. writeListenedSignal claims a buffer, fills it and then publishes
 * the block number; processBlock plays the other buffer if its tag is the previous block, then
 * applies gain and on/off fades and reports levels. Without a graph, processBlock advances the
 * block count itself, so writer and bus must take turns.
 */
#include "engine/processors/ListenProcessor.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"

namespace
{
// Room that every exchange buffer has from the start, so that the usual
// blocks of the usual processors are copied without allocating.
constexpr int reservedChannels = 8;
constexpr int reservedSamples = 4096;
} // namespace

ListenProcessor::ListenProcessor (ProcessorHost* ownerToUse)
    : VrProcessorBase (ownerToUse, BusesProperties()
                                       .withInput ("Input", juce::AudioChannelSet::stereo())
                                       .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    for (int i = 0; i < 2; ++i)
    {
        auto* slot = slots.add (new juce::AudioBuffer<float> (reservedChannels, reservedSamples));
        // Shrinks the buffer to nothing but keeps its memory, so later writes within the reserved
        // size need no allocation.
        slot->setSize (0, 0, false, false, true);
    }

    setPlayConfigDetails (2, 2, getSampleRate(), getBlockSize());
    setProcessorId (listenBusProcessorId);
    setProcessorName ("Listen Bus", false);
}

ListenProcessor::~ListenProcessor() = default;

//==============================================================================
void ListenProcessor::followGraph (const AudioProcessorGraphMultiThreaded* graphToFollow) noexcept
{
    graph.store (graphToFollow, std::memory_order_release);
}

juce::uint32 ListenProcessor::currentBlock() const noexcept
{
    if (auto* g = graph.load (std::memory_order_acquire))
        return g->getBlockNumber();

    return ownBlocks.load (std::memory_order_relaxed);
}

bool ListenProcessor::hasData() const noexcept
{
    const auto block = currentBlock();
    // Once the block number moves on, the same question is asked of the other buffer, whose older
    // tag no longer matches.
    return writtenInBlock[block & 1].load (std::memory_order_acquire) == block;
}

//==============================================================================
void ListenProcessor::writeListenedSignal (const juce::AudioBuffer<float>& signal) noexcept
{
    const auto block = currentBlock();
    const auto index = (int) (block & 1);

    // One writer per block: a second one in the same block is dropped.
    if (claimedInBlock[index].exchange (block, std::memory_order_acq_rel) == block)
        return;

    auto& slot = *slots.getUnchecked (index);
    const int numChannels = signal.getNumChannels();
    const int numSamples = signal.getNumSamples();
    slot.setSize (numChannels, numSamples, false, false, true);

    for (int channel = 0; channel < numChannels; ++channel)
        slot.copyFrom (channel, 0, signal, channel, 0, numSamples);

    // Stored last with release order, so a bus that sees this tag also sees the finished samples
    // and size.
    writtenInBlock[index].store (block, std::memory_order_release);
}

//==============================================================================
void ListenProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int numOutputs = juce::jmin (2, buffer.getNumChannels());

    // The block before this one, when a listened processor wrote it.
    const auto* g = graph.load (std::memory_order_acquire);
    // The own count still holds the number the writer used. At the start a writer tags buffer 0
    // with 0; the bus then takes block 1, looks for 0 and plays it.
    const auto block = g != nullptr ? g->getBlockNumber() : ownBlocks.load (std::memory_order_relaxed) + 1;
    const auto previous = block - 1;
    // The subtraction is unsigned: block 0 wraps to the largest value, which is odd, so the parity
    // still selects the other buffer.
    const auto index = (int) (previous & 1);

    if (writtenInBlock[index].load (std::memory_order_acquire) == previous)
    {
        const auto& slot = *slots.getUnchecked (index);
        // When the written block is shorter than this one, the remaining samples get nothing
        // added.
        const int count = juce::jmin (numSamples, slot.getNumSamples());

        if (slot.getNumChannels() > 0 && count > 0)
            for (int channel = 0; channel < numOutputs; ++channel)
                buffer.addFrom (channel, 0, slot, 0, 0, count);
    }

    // Advances only after the buffer has been read, so the next write gets a new number and goes
    // to the other buffer.
    if (g == nullptr)
        ownBlocks.store (block, std::memory_order_relaxed);

    const auto state = takeProcessingState();
    const bool off = (! state.enabled && ! state.bypassed) || state.audioMuted;

    applyOutputGainRamp (buffer);

    if (off)
    {
        // The block in which the state changes is faded from full level to zero; clearing it at
        // once would cut the signal off mid-wave. Later blocks are cleared.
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

    // Comes after gain and fades, so the levels are those of the signal that leaves the bus.
    pushOutputLevels (buffer, numOutputs);
}
