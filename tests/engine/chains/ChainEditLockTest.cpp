// The chain's locks: re-entrant on the message side, tried all at once by
// the chain's renderer, which never waits.
#include "engine/chains/ChainEditLock.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

TEST (ChainEditLock, ABlockEntersOnlyWhileNoLockIsHeldAtAnyDepth)
{
    // Both locks share this gate, and a block asks the gate alone, so holding either lock is
    // enough to keep it out.
    ChainEditLock::Gate gate;
    ChainEditLock list (gate), removal (gate);

    // The block is a temporary that ends with this statement. A named one would still be in the
    // chain when the same thread takes the lock below, and a taker waits for the block to leave.
    EXPECT_TRUE (ChainEditLock::Gate::ScopedBlock (gate).hasEntered());

    {
        const ChainEditLock::ScopedLockType outer (list);
        EXPECT_FALSE (ChainEditLock::Gate::ScopedBlock (gate).hasEntered());

        {
            // The list lock is now held twice and the removal lock once. Leaving this scope gives
            // back one hold of each, so the list lock is still held once.
            const ChainEditLock::ScopedLockType inner (list); // re-entered
            const ChainEditLock::ScopedLockType other (removal);
            EXPECT_FALSE (ChainEditLock::Gate::ScopedBlock (gate).hasEntered());
        }

        EXPECT_FALSE (ChainEditLock::Gate::ScopedBlock (gate).hasEntered()) << "still held once";
    }

    {
        const ChainEditLock::ScopedLockType held (removal);
        EXPECT_FALSE (ChainEditLock::Gate::ScopedBlock (gate).hasEntered());
    }

    // A block that did not enter leaves nothing behind.
    EXPECT_TRUE (ChainEditLock::Gate::ScopedBlock (gate).hasEntered());
    EXPECT_TRUE (ChainEditLock::Gate::ScopedBlock (gate).hasEntered());
}

TEST (ChainEditLock, ATakerWaitsUntilTheBlockInTheChainHasLeft)
{
    ChainEditLock::Gate gate;
    ChainEditLock list (gate);

    std::atomic<bool> blockIn { false }, blockOut { false }, taken { false };
    std::atomic<bool> sawBlockInsideWhileHeld { false };

    std::thread renderer ([&]
    {
        {
            const ChainEditLock::Gate::ScopedBlock block (gate);
            ASSERT_TRUE (block.hasEntered());
            blockIn = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            // Set while the block is still inside, so whoever gets the lock after the block has
            // left finds it true.
            blockOut = true;
        }

        // Blocks that come while the lock is held do not enter, and none waits.
        while (! taken)
            std::this_thread::yield();
        for (int i = 0; i < 1000; ++i)
            if (ChainEditLock::Gate::ScopedBlock (gate).hasEntered() && taken)
                sawBlockInsideWhileHeld = true;
    });

    while (! blockIn)
        std::this_thread::yield();

    {
        const ChainEditLock::ScopedLockType held (list);
        EXPECT_TRUE (blockOut.load()) << "the lock was taken while a block was in the chain";
        taken = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        // Cleared before the lock is released, so a block that enters after the release reads
        // false and is not counted as an overlap.
        taken = false;
    }

    renderer.join();
    EXPECT_FALSE (sawBlockInsideWhileHeld.load());
}

// Edits and blocks from two threads at full speed never overlap.
TEST (ChainEditLock, EditsAndBlocksNeverOverlap)
{
    ChainEditLock::Gate gate;
    ChainEditLock list (gate), removal (gate);
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false }, stop { false };
    std::atomic<int> blocksEntered { 0 };

    auto visit = [&]
    {
        // fetch_add returns the count before the addition: 0 for a lone visitor, 1 when the other
        // thread is inside.
        if (inside.fetch_add (1) != 0)
            overlapped = true;
        inside.fetch_sub (1);
    };

    std::thread renderer ([&]
    {
        while (! stop)
        {
            const ChainEditLock::Gate::ScopedBlock block (gate);
            if (block.hasEntered())
            {
                ++blocksEntered;
                visit();
            }
        }
    });

    for (int i = 0; i < 20000; ++i)
    {
        // Even passes hold removal and then list, odd passes hold list twice, so both nesting and
        // re-entry are exercised.
        const ChainEditLock::ScopedLockType outer (i % 2 == 0 ? removal : list);
        const ChainEditLock::ScopedLockType inner (list);
        visit();
    }

    // The renderer gets in between the edits too.
    while (blocksEntered.load() == 0)
        std::this_thread::yield();

    stop = true;
    renderer.join();
    EXPECT_FALSE (overlapped.load());
}
