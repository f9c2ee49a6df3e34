#pragma once

// What the benchmark programs share: the real-time render thread, the
// machine's stalls, and (BenchStatistics.h) the statistics goals are
// decided by.

#include "BenchStatistics.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

/** Makes the calling thread real-time (FIFO, the priority of an audio
    thread); false where the rights are missing. */
inline bool tryRealtime()
{
    sched_param param {};
    param.sched_priority = sched_get_priority_min (SCHED_FIFO) + 70;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

/** What real-time threads that do nothing but read the clock saw of the
    machine: every gap between two readings is time the thread was not
    running.  The system's count of involuntary switches says how much of
    that the kernel of this machine decided; the rest was taken from
    outside it (a hypervisor that runs the machine's processors on fewer
    real ones).  No program change can keep a block within its deadline
    through such a gap. */
struct ProcessorStalls
{
    int threads = 0;
    double busyShare = 0;        // of each period of 1333 us, spent reading the clock
    double busySeconds = 0;      // over all threads
    int over500us = 0, over1ms = 0;
    double longestMicroseconds = 0;
    long preemptions = 0;        // involuntary switches the kernel counted

    /** Runs the probe: each thread busy for busyShare of every period. */
    static ProcessorStalls measure (int numThreads, double share, double seconds)
    {
        auto nowNs = []
        {
            timespec t {};
            clock_gettime (CLOCK_MONOTONIC, &t);
            return (long long) t.tv_sec * 1000000000LL + t.tv_nsec;
        };

        ProcessorStalls result;
        result.threads = numThreads;
        result.busyShare = share;
        std::atomic<long long> busyNs { 0 }, longestNs { 0 };
        std::atomic<int> over500 { 0 }, over1000 { 0 };
        std::atomic<long> switches { 0 };
        std::vector<std::thread> threads;

        for (int i = 0; i < numThreads; ++i)
            threads.emplace_back ([&]
            {
                tryRealtime();
                rusage before {};
                getrusage (RUSAGE_THREAD, &before);
                constexpr long long period = 1333333;
                const long long busy = (long long) (share * (double) period);
                const long long end = nowNs() + (long long) (seconds * 1.0e9);
                long long next = nowNs(), myBusy = 0, myLongest = 0;

                while (nowNs() < end)
                {
                    next += period;
                    if (busy < period)
                    {
                        const timespec due { (time_t) (next / 1000000000LL), (long) (next % 1000000000LL) };
                        clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
                    }

                    const long long start = nowNs();
                    long long last = start;
                    while (last - start < busy)
                    {
                        const long long now = nowNs();
                        const long long gap = now - last;
                        myLongest = std::max (myLongest, gap);
                        over500 += gap > 500000 ? 1 : 0;
                        over1000 += gap > 1000000 ? 1 : 0;
                        last = now;
                    }
                    myBusy += last - start;
                }

                rusage after {};
                getrusage (RUSAGE_THREAD, &after);
                switches += after.ru_nivcsw - before.ru_nivcsw;
                busyNs += myBusy;
                auto seen = longestNs.load();
                while (myLongest > seen && ! longestNs.compare_exchange_weak (seen, myLongest)) {}
            });

        for (auto& thread : threads)
            thread.join();

        result.busySeconds = (double) busyNs.load() / 1.0e9;
        result.over500us = over500.load();
        result.over1ms = over1000.load();
        result.longestMicroseconds = (double) longestNs.load() / 1000.0;
        result.preemptions = switches.load();
        return result;
    }
};
