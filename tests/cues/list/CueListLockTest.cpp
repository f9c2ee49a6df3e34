#include "cues/list/CueListLock.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Plays a pass on its own thread: takes the pass lock, signals, waits until
// told to go on, then asks for the message thread.
struct PassThread
{
    explicit PassThread (CueListLock& l) : lock (l) {}

    void run (bool waitForGo)
    {
        worker = std::thread ([this, waitForGo] {
            const CueListLock::ScopedPass pass (lock);
            inPass = true;
            while (waitForGo && ! go)
                std::this_thread::yield();
            const CueListLock::ScopedMessageThreadLock messageThread (&lock);
            gained = messageThread.lockWasGained();
            done = true;
        });
    }

    ~PassThread()
    {
        if (worker.joinable())
            worker.join();
    }

    CueListLock& lock;
    std::thread worker;
    std::atomic<bool> inPass { false }, go { false }, done { false }, gained { false };
};
} // namespace

TEST (CueListLock, APassGetsTheMessageThreadWhenNoEditWaits)
{
    CueListLock lock;
    PassThread pass (lock);
    pass.run (false);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return pass.done.load(); }, 10000));
    EXPECT_TRUE (pass.gained);
}

TEST (CueListLock, AnEditNeverWaitsForAPassThatWaitsForTheMessageThread)
{
    // The edit starts waiting first; the pass then must not wait for the
    // message thread.
    {
        CueListLock lock;
        PassThread pass (lock);
        pass.run (true);
        while (! pass.inPass)
            std::this_thread::yield();

        std::atomic<bool> editWaited { false };
        std::thread release ([&] {
            // Once the edit below waits (with a limit: an edit that never
            // waits must not hang the test).
            const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (1000);
            while (! lock.isEditWaiting() && juce::Time::getMillisecondCounter() < giveUpAt)
                juce::Thread::sleep (1);
            editWaited = lock.isEditWaiting();
            pass.go = true;
        });
        {
            const CueListLock::ScopedEdit edit (&lock);
            EXPECT_TRUE (pass.done);
            EXPECT_FALSE (pass.gained);
        }
        release.join();
        EXPECT_TRUE (editWaited) << "waited for the edit to wait for the pass";
    }

    // The pass waits for the message thread first; the edit cancels that wait.
    {
        CueListLock lock;
        PassThread pass (lock);
        pass.run (false);
        while (! pass.inPass)
            std::this_thread::yield();
        juce::Thread::sleep (50); // the pass is waiting for the message thread by now

        const CueListLock::ScopedEdit edit (&lock);
        EXPECT_TRUE (pass.done);
        EXPECT_FALSE (pass.gained);
    }
}

TEST (CueListLock, LocksNestOnTheThreadThatHoldsThem)
{
    CueListLock lock;
    const CueListLock::ScopedPass pass (lock);
    const CueListLock::ScopedEdit edit (&lock);
    const CueListLock::ScopedMessageThreadLock messageThread (&lock); // the message thread itself
    EXPECT_TRUE (messageThread.lockWasGained());
}

TEST (CueListLock, APassKeepsTheMessageThreadUntilItsOutermostScopeEnds)
{
    CueListLock lock;
    std::atomic<bool> done { false }, outerGained { false }, innerGained { false }, heldAfterInner { false },
        heldAfterOuter { true };

    std::thread passThread ([&] {
        const CueListLock::ScopedPass pass (lock);
        auto* mm = juce::MessageManager::getInstance();
        {
            const CueListLock::ScopedMessageThreadLock outer (&lock);
            outerGained = outer.lockWasGained();
            {
                const CueListLock::ScopedMessageThreadLock inner (&lock); // a cue fired by a cue
                innerGained = inner.lockWasGained();
            }
            heldAfterInner = mm->currentThreadHasLockedMessageManager();
        }
        heldAfterOuter = mm->currentThreadHasLockedMessageManager();
        done = true;
    });

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return done.load(); }, 10000));
    passThread.join();
    EXPECT_TRUE (outerGained);
    EXPECT_TRUE (innerGained);
    EXPECT_TRUE (heldAfterInner);
    EXPECT_FALSE (heldAfterOuter);
}

TEST (CueListLock, PassAfterPassGainsTheMessageThreadWithEditsBetween)
{
    // One lock serves every pass: cancelled waits and hand-overs the message
    // thread is still finishing leave it fit for the next pass (the
    // sanitizer builds run this too).
    CueListLock lock;
    constexpr int passes = 300;
    std::atomic<int> finished { 0 }, gained { 0 };

    std::thread passThread ([&] {
        for (int i = 0; i < passes; ++i)
        {
            {
                const CueListLock::ScopedPass pass (lock);
                const CueListLock::ScopedMessageThreadLock messageThread (&lock);
                if (messageThread.lockWasGained())
                    ++gained;
                ++finished;
            }
            // Passes come on a tick: an edit waiting for the pass lock gets
            // it between two (back to back, a slow machine's edit never did).
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // Every few rounds of the loop an edit comes between (and may cancel a
    // pass's wait).
    int round = 0;
    const bool allFinished = TestHelpers::runMessageLoopUntil ([&] {
        if (++round % 3 == 0)
        {
            const CueListLock::ScopedEdit edit (&lock);
        }
        return finished.load() == passes;
    }, 60000);
    passThread.join();
    ASSERT_TRUE (allFinished) << finished.load() << " of " << passes << " passes ended";
    EXPECT_GT (gained.load(), 0);

    // With no edit waiting, the next pass gains it.
    PassThread last (lock);
    last.run (false);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return last.done.load(); }, 10000));
    EXPECT_TRUE (last.gained);
}
