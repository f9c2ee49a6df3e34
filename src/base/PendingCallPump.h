#pragma once

#include "base/PendingCallPumps.h"
#include <juce_events/juce_events.h>
#include <atomic>

/** One message-thread timer shared by every live object of a class whose
    work arrives on other threads (plug-in callbacks, controller feedback):
    the other thread records its work in the object and calls
    somethingWaiting(); on each tick the pump looks at that single flag and
    walks the live objects, calling handlePending on each, only when some
    work is waiting.  The pump exists while at least one object does.

    It ticks every intervalMs while work arrives; after a second without any
    it rests (see PendingCallPumps): a resting pump looks for work every
    restingIntervalMs, or at the program's frames, and the first report
    after a rest waits at most that long.  (The other threads may be audio
    threads, so they only set the flag: they never start a timer.) */
template <typename Client, void (Client::*handlePending)()>
class PendingCallPump : public PendingCallPumps
{
public:
    static void add (Client* client)
    {
        if (instance == nullptr)
            instance = new PendingCallPump();

        instance->live.add (client);
    }

    static void remove (Client* client)
    {
        if (instance == nullptr)
            return;

        instance->live.removeFirstMatchingValue (client);

        if (instance->live.isEmpty() && ! instance->walking)
        {
            delete instance;
            instance = nullptr;
        }
    }

    /** Any thread: some object has work for the message thread. */
    static void somethingWaiting() noexcept { anyWaiting.store (true, std::memory_order_release); }

    /** Message thread: the pump exists and rests. */
    static bool isPumpResting() noexcept { return instance != nullptr && instance->isResting(); }
    /** Message thread: the pump exists and its own timer runs. */
    static bool isPumpTimerRunning() noexcept { return instance != nullptr && instance->isOwnTimerRunning(); }

private:
    PendingCallPump() = default;

    void timerCallback() override
    {
        if (! anyWaiting.exchange (false, std::memory_order_acq_rel))
        {
            idleTick();
            return;
        }

        busyTick();

        // Handling reaches other objects, which may create or delete clients:
        // walk by index, and look again on the next tick when the list changed
        // under the walk.
        walking = true;
        const int sizeBefore = live.size();
        for (int i = 0; i < live.size(); ++i)
            (live.getUnchecked (i)->*handlePending)();
        walking = false;

        if (live.size() != sizeBefore)
            somethingWaiting();

        if (live.isEmpty())
        {
            instance = nullptr;
            delete this; // nothing touches the timer after its callback
        }
    }

    static inline PendingCallPump* instance = nullptr;
    static inline std::atomic<bool> anyWaiting { false };

    juce::Array<Client*> live;
    bool walking = false;
};
