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

    // Long enough for the pump to rest; work still arrives, and keeps
    // arriving once the pump is awake again.
    TestHelpers::runMessageLoopFor (1500);
    for (int round = 2; round <= 4; ++round)
    {
        client.postFromAnotherThread();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return client.handled == round; }, 5000)) << "round " << round;
    }
}
