// A slot that joins a playing chain, newly loaded or moved over from another
// chain, plays its first block in the chain without the host allocating on
// the audio thread: what a plug-in's host sets up in a first block is set up
// before the slot joins.  The chain's first block after the edit allocates
// no more than a later one (the test gain plug-in, built with JUCE's VST3
// wrapper, allocates a little in every block, whoever hosts it).
#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/ChainManagerTestSupport.h"
#include <gtest/gtest.h>

namespace
{
constexpr double chainEditRate = 48000.0;
constexpr int chainEditBlockSize = 64;

/** The allocations of the calling thread in one block of the chain. */
long allocationsOfOneBlock (ProcessorChain& chain)
{
    juce::AudioBuffer<float> buffer (2, chainEditBlockSize);
    juce::MidiBuffer midi;
    buffer.clear();

    const ScopedAllocationCount allocations;
    chain.processBlock (buffer, midi);
    return allocations.get();
}

class ChainEditAllocations : public ::testing::TestWithParam<int>
{
protected:
    ProcessorChain* playingChain (const juce::String& name)
    {
        auto* chain = rig.chain (name);
        chain->prepareToPlay (chainEditRate, chainEditBlockSize);
        for (int block = 0; block < 4; ++block)
            allocationsOfOneBlock (*chain);
        return chain;
    }

    /** The first block after an edit against the fourth. */
    void expectFirstBlockAllocatesNoMore (ProcessorChain& chain, const char* edit)
    {
        const long first = allocationsOfOneBlock (chain);
        allocationsOfOneBlock (chain);
        allocationsOfOneBlock (chain);
        const long later = allocationsOfOneBlock (chain);
        EXPECT_LE (first, later) << "the chain's first block after " << edit << " allocated " << first
                                 << " times, a later block " << later << " times";
    }

    ChainRig rig;
};
} // namespace

TEST_P (ChainEditAllocations, ASlotAddedOrMovedPlaysItsFirstBlockWithoutHostAllocations)
{
    auto* chain = playingChain ("Playing");
    auto* other = playingChain ("Other");
    ASSERT_NE (rig.addSlot (*chain, GetParam(), "VelarionTestGain"), nullptr);
    expectFirstBlockAllocatesNoMore (*chain, "adding a slot to an empty chain");

    // Added in front of a slot that plays already.
    ASSERT_NE (rig.addSlot (*other, GetParam(), "VelarionTestGain"), nullptr);
    expectFirstBlockAllocatesNoMore (*other, "adding a slot to another chain");
    auto* second = rig.addSlot (*other, GetParam(), "VelarionTestGain");
    ASSERT_NE (second, nullptr);
    other->movePlugin (0, second);
    expectFirstBlockAllocatesNoMore (*other, "adding a slot in front of another");

    other->movePluginToChain (second, chain, 0);
    ASSERT_EQ (chain->indexOfPlugin (second), 0);
    expectFirstBlockAllocatesNoMore (*chain, "moving a slot over from another chain");
}

INSTANTIATE_TEST_SUITE_P (Formats, ChainEditAllocations,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return PluginFormatList::getFormatName (info.param).toStdString(); });
