#pragma once

#include "engine/processors/VrProcessorBase.h"
#include <atomic>

class AudioProcessorGraphMultiThreaded;

/** The listen bus: graph node 158, which plays the pre-fader signal of the
    processor whose PFL (pre-fade listen) flag is on, a chain or a plug-in
    slot, on its two outputs, which the user routes to a monitoring output.
    The listened signal is the first channel of the listened processor, on
    both outputs.

    The audio core chooses the one listened processor; that processor copies
    its signal into the bus itself (writeListenedSignal, or feedIfListening
    from its processing), on its own rendering thread, while the bus node
    may run at the same time on another graph worker, before or after it.

    The hand-over is tagged with the graph's block number, so that the bus
    is heard exactly one block late in every rendering mode, whichever of
    the two nodes runs first, with no block dropped or played twice:
    - There are two exchange buffers, one for even and one for odd blocks.
      A writer in block N fills buffer N % 2 and then publishes N as that
      buffer's tag (release).  The bus in block N plays buffer (N - 1) % 2
      when its tag (acquire) is N - 1, and nothing otherwise: a block in
      which nobody wrote is silence, never a repeat of an older one.
    - In one block the writers and the bus touch different buffers.  A
      buffer is written again two blocks later, and the graph begins a
      block only after every renderer has left the one before, so the bus
      has finished reading it by then.  No lock, no waiting, no allocation.
    - Each buffer also carries the block in which a writer last claimed it,
      exchanged in one atomic step: when two processors write in one block
      (while the listen flag passes from one to the other) the first keeps
      the buffer and the second's block is dropped.
    The bus follows the block numbers of the graph it was given (followGraph);
    a bus outside a graph counts its own blocks, every processBlock being
    one, which suits a writer and the bus called in turn on one thread.

    The bus applies its own state like every processor: its output gain is
    ramped over each block, and switching it off (disabled and not
    bypassed) or muting it fades its output out over one block and then
    keeps it silent; switching it on again fades back in. */
class ListenProcessor : public VrProcessorBase
{
public:
    static constexpr int listenBusProcessorId = 158;

    /** The bus with its exchange buffers, 2 inputs and 2 outputs, processor
        id 158 and the name "Listen Bus"; the audio core adds it to the graph
        as node 158 and has it follow that graph's blocks. */
    explicit ListenProcessor (ProcessorHost* owner);
    ~ListenProcessor() override;

    /** The graph whose block numbers tag the hand-over (null: the bus counts
        its own blocks).  Set it before the graph renders the bus. */
    void followGraph (const AudioProcessorGraphMultiThreaded* graph) noexcept;

    /** Writer side, on the listened processor's rendering thread: an exact
        copy of every channel and sample of the signal becomes the bus's
        next block.  Allocates only when the signal is larger than any
        before. */
    void writeListenedSignal (const juce::AudioBuffer<float>& signal) noexcept;

    /** The pre-fader copy of a listened processor: when the processor's
        listen flag is on and it has been given a listen bus, the signal
        goes there.  Inline: a block nobody listens to costs one load and
        no call. */
    static void feedIfListening (VrProcessorBase& processor, const juce::AudioBuffer<float>& signal) noexcept
    {
        if (processor.isListening())
            if (auto* bus = processor.getListenBus())
                bus->writeListenedSignal (signal);
    }

    /** Whether a block written since the bus last played waits for its
        next block. */
    bool hasData() const noexcept;

    //==========================================================================
    bool hasRoutableAudioInputs() override { return false; }
    bool hasRoutableAudioOutputs() override { return true; }
    bool hasRoutableMidiInput() override { return false; }
    bool hasRoutableMidiOutput() override { return false; }

    juce::String getControllableTypeId() override { return "Listen-Bus-Processor"; }

    /** Nothing to prepare: the exchange buffers belong to the writers'
        threads as much as to the bus's, so they are never resized here. */
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using VrProcessorBase::processBlock;

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 0; }

private:
    /** The block that writers tag now: the graph's, or the bus's own count. */
    juce::uint32 currentBlock() const noexcept;

    juce::OwnedArray<juce::AudioBuffer<float>> slots; // [block % 2]
    /** Per buffer: the block whose signal it holds, and the block in which
        a writer last claimed it.  Both start with the other buffer's parity,
        so they match no block. */
    std::atomic<juce::uint32> writtenInBlock[2] { { 1 }, { 0 } };
    std::atomic<juce::uint32> claimedInBlock[2] { { 1 }, { 0 } };
    std::atomic<const AudioProcessorGraphMultiThreaded*> graph { nullptr };
    std::atomic<juce::uint32> ownBlocks { 0 }; // outside a graph: blocks played

    JUCE_DECLARE_NON_COPYABLE (ListenProcessor)
};
