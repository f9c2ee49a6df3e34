#include "engine/graph/ProcessorIdAllocator.h"
#include <gtest/gtest.h>
#include <set>

// Several plug-ins loaded in one pass, before any of them is in the graph,
// used to get the same id whenever the millisecond counter had not moved.
TEST (ProcessorIdAllocator, IdsDrawnInOnePassNeverRepeatOrHitOnesInUse)
{
    const juce::int64 now = juce::Time::getMillisecondCounter() & 0x7fffffff;
    std::set<int> inUse;
    for (juce::int64 id = now; id < now + 50; id += 2) // every other id from now on
        inUse.insert ((int) id);

    ProcessorIdAllocator allocator ([&] (int id) { return inUse.count (id) != 0; });

    std::set<int> drawn;
    for (int i = 0; i < 200; ++i)
    {
        const int id = i % 4 == 3 ? allocator.drawChainId() : allocator.drawPluginId();
        EXPECT_GE (id, ProcessorIdAllocator::firstProcessorId);
        EXPECT_EQ (inUse.count (id), 0u) << id;
        EXPECT_TRUE (drawn.insert (id).second) << "drawn twice: " << id;
    }
}

TEST (ProcessorIdAllocator, IdsAreRaisedPastTakenOnesWithinTheirRange)
{
    std::set<int> inUse { 1000, 1001, 1003, 160, 0x7fffffff };
    ProcessorIdAllocator allocator ([&] (int id) { return inUse.count (id) != 0; });

    EXPECT_EQ (allocator.drawFrom (1000), 1002);
    EXPECT_EQ (allocator.drawFrom (1000), 1004); // 1002 was handed out already
    EXPECT_EQ (allocator.drawFrom (5), 161);     // the fixed node ids lie below 160
    EXPECT_EQ (allocator.drawFrom (0x7fffffff), 162); // past the top, on from 160
    EXPECT_EQ (allocator.drawFrom (0x1'0000'1000LL), 0x1000); // beyond 31 bits: the low 31
    EXPECT_TRUE (allocator.isTaken (1002));
    EXPECT_FALSE (allocator.isTaken (1005));

    // A given id (restored from a project) is kept, and counts as taken.
    EXPECT_EQ (allocator.drawPluginId (1005), 1005);
    EXPECT_EQ (allocator.drawPluginId (1003), 1003);
    EXPECT_EQ (allocator.drawFrom (1005), 1006);

    // Without a predicate only its own ids count.
    ProcessorIdAllocator alone ({});
    EXPECT_EQ (alone.drawFrom (2000), 2000);
    EXPECT_EQ (alone.drawFrom (2000), 2001);
}

TEST (ProcessorIdAllocator, NewIdsStartFromTheMillisecondCounter)
{
    // Ids keep the low 31 bits of a counter that has run for weeks.
    auto counter = [] { return (juce::int64) (juce::Time::getMillisecondCounter() & 0x7fffffff); };

    ProcessorIdAllocator allocator ({});
    const auto before = counter();
    const auto plugin = (juce::int64) allocator.drawPluginId();
    const auto chain = (juce::int64) allocator.drawChainId();
    const auto after = counter();

    EXPECT_GE (plugin, before);
    EXPECT_LE (plugin, after + 1);
    EXPECT_GE (chain, before);
    EXPECT_LT (chain, after + 300000 + 2);
}
