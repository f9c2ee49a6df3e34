// The shared pump hands work from other threads to the message thread, also
// after it has rested through a quiet stretch.
#include "base/PendingCallPump.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
struct PumpedClient
{
    PumpedClient() { Pump::add (this); }
    ~PumpedClient() { Pump::remove (this); }

    /** Another thread records work and wakes the pump. */
    void postFromAnotherThread()
    {
        std::thread ([this] {
            waiting.store (true);
            Pump::somethingWaiting();
        }).join();
    }

    void handlePending()
    {
        if (waiting.exchange (false))
            ++handled;
    }

    using Pump = PendingCallPump<PumpedClient, &PumpedClient::handlePending>;
    std::atomic<bool> waiting { false };
    int handled = 0;
};
} // namespace

TEST (PendingCallPump, WorkIsHandedOverBeforeAndAfterAQuietStretch)
{
    PumpedClient client;

    client.postFromAnotherThread();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return client.handled == 1; }, 5000));

    // Once the pump rests, work still arrives, and keeps arriving once the
    // pump is awake again.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return PumpedClient::Pump::isPumpResting(); }, 1500))
        << "waited for the pump to rest";
    for (int round = 2; round <= 4; ++round)
    {
        client.postFromAnotherThread();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return client.handled == round; }, 5000)) << "round " << round;
    }
}

// In the program the main window's frames stand in for the resting timer:
// a resting pump wakes nothing of its own, and work that arrives during the
// rest is handled at the next frame; the pump then ticks on its timer again.
TEST (PendingCallPump, FramesStandInForTheRestingTimer)
{
    PendingCallPumps::setRestingTicksFromOutside (true);
    const juce::ScopeGuard timersAgain { [] { PendingCallPumps::setRestingTicksFromOutside (false); } };
    PumpedClient client;
    using Pump = PumpedClient::Pump;

    client.postFromAnotherThread();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return client.handled == 1; }, 5000));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return Pump::isPumpResting(); }, 10000))
        << "waited for the pump to rest";
    EXPECT_FALSE (Pump::isPumpTimerRunning()) << "a resting pump wakes nothing of its own";

    client.postFromAnotherThread();
    TestHelpers::runMessageLoopFor (300);
    EXPECT_EQ (client.handled, 1) << "no frame came: nothing looked for the work";
    PendingCallPumps::tickResting();
    EXPECT_EQ (client.handled, 2) << "the frame handled the work";
    EXPECT_FALSE (Pump::isPumpResting());
    EXPECT_TRUE (Pump::isPumpTimerRunning());

    // Turned off, a resting pump ticks on its own timer again.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([] { return Pump::isPumpResting(); }, 10000));
    PendingCallPumps::setRestingTicksFromOutside (false);
    EXPECT_TRUE (Pump::isPumpTimerRunning());
    client.postFromAnotherThread();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return client.handled == 3; }, 5000));
}
