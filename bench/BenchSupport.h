#pragma once

// What the benchmark programs share: the real-time render thread and the
// percentiles of measured times.

#include <algorithm>
#include <cmath>
#include <pthread.h>
#include <sched.h>
#include <vector>

/** Makes the calling thread real-time (FIFO, the priority of an audio
    thread); false where the rights are missing. */
inline bool tryRealtime()
{
    sched_param param {};
    param.sched_priority = sched_get_priority_min (SCHED_FIFO) + 70;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

/** The value below which the fraction p of the values lies (nearest rank);
    0 for none. */
inline double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::ceil (p * (double) values.size());
    return values[std::min (values.size() - 1, index == 0 ? 0 : index - 1)];
}
