/*
 * Turns a clock value into a free id: the start is brought into range, then raised until neither
 * the handed-out set nor the caller's predicate knows it.
 */
#include "engine/graph/ProcessorIdAllocator.h"

namespace
{
constexpr juce::int64 lastProcessorId = 0x7fffffff;

// The mask drops the bits above the top id, and the lower bound comes last: 0x80000005 becomes 5,
// then 160.
juce::int64 intoRange (juce::int64 id)
{
    if (id > lastProcessorId)
        id &= lastProcessorId;

    return juce::jmax ((juce::int64) ProcessorIdAllocator::firstProcessorId, id);
}
} // namespace

ProcessorIdAllocator::ProcessorIdAllocator (IsIdInUse isIdInUseToUse) : isIdInUse (std::move (isIdInUseToUse)) {}

bool ProcessorIdAllocator::isTaken (int id) const
{
    return handedOut.count (id) != 0 || (isIdInUse && isIdInUse (id));
}

int ProcessorIdAllocator::drawFrom (juce::int64 start)
{
    auto id = intoRange (start);

    // There are far more ids than any rig holds, so this ends.
    while (isTaken ((int) id))
        id = id >= lastProcessorId ? (juce::int64) firstProcessorId : id + 1;

    handedOut.insert ((int) id);
    return (int) id;
}

int ProcessorIdAllocator::drawPluginId (int givenId)
{
    if (givenId != 0)
    {
        // Recorded without a check, so a restored id is kept even when taken.
        handedOut.insert (givenId);
        return givenId;
    }

    return drawFrom ((juce::int64) juce::Time::getMillisecondCounter());
}

int ProcessorIdAllocator::drawChainId()
{
    // Added in 64 bits, so the sum cannot overflow before intoRange.
    return drawFrom ((juce::int64) juce::Time::getMillisecondCounter()
                     + juce::Random::getSystemRandom().nextInt (300000));
}
