#pragma once

#include "engine/processors/VrProcessorBase.h"
#include <atomic>

/** The listen bus: graph node 158, which plays the pre-fader signal of the
    processor whose PFL (pre-fade listen) flag is on, a chain or a plug-in
    slot, on its two outputs, which the user routes to a monitoring output.
    The listened signal is the first channel of the listened processor, on
    both outputs.

    The audio core chooses the one listened processor; that processor copies
    its signal into the bus itself (writeListenedSignal, or feedIfListening
    from its processing), on its own rendering thread, while the bus node
    may run at the same time on another graph worker.

    The hand-over between them takes no lock and never lets a writer and the
    bus touch the same buffer: there are three exchange buffers.  A writer
    fills the one that belongs to the writing side, then swaps it, in one
    atomic step, with the buffer in the middle and marks that as new.  The
    bus, at the start of its block, takes the middle one in exchange for its
    own only when it is new, so it plays each written block once and a block
    without new data leaves it alone (silence).  A processor that runs
    before the bus node in a cycle is heard in the same block, one that runs
    after it in the next.  When two processors write in one cycle (while
    the listen flag passes from one to the other), the second one's block
    is dropped rather than waited for.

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
        as node 158. */
    explicit ListenProcessor (DataModule* owner);
    ~ListenProcessor() override;

    /** Writer side, on the listened processor's rendering thread: an exact
        copy of every channel and sample of the signal becomes the bus's
        next block.  Allocates only when the signal is larger than any
        before. */
    void writeListenedSignal (const juce::AudioBuffer<float>& signal) noexcept;

    /** The pre-fader copy of a listened processor: when the processor's
        listen flag is on and it has been given a listen bus, the signal
        goes there. */
    static void feedIfListening (VrProcessorBase& processor, const juce::AudioBuffer<float>& signal) noexcept;

    /** Whether a written block waits for the bus. */
    bool hasData() const noexcept { return (middle.load (std::memory_order_acquire) & newDataBit) != 0; }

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
    static constexpr int newDataBit = 4;
    static constexpr int indexMask = 3;

    juce::OwnedArray<juce::AudioBuffer<float>> slots;
    int writeIndex = 1;                // the writers' buffer, owned by whoever holds writing
    std::atomic<int> middle { 0 };     // the buffer in between, with newDataBit when unread
    int readIndex = 2;                 // the bus's buffer
    std::atomic<bool> writing { false };

    JUCE_DECLARE_NON_COPYABLE (ListenProcessor)
};
