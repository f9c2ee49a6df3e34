#include "engine/graph/SoloBlockChooser.h"
#include <algorithm>

void SoloBlockChooser::reset (int numRenderers, int numJobs) noexcept
{
    renderers = juce::jmax (1, numRenderers);
    jobs = juce::jmax (0, numJobs);
    settledAlone = false;
    tooLightToTry = false;
    firstCycle = true;
    lastAloneNs = 0;
    startCycle();
}

void SoloBlockChooser::startCycle() noexcept
{
    phase = Phase::tryingWorkers;
    blocksInPhase = 0;
    tooLightToTry = false;
    workersNs = 0;
    aloneNs = 0;
    mostWorkNs = 0;
}

void SoloBlockChooser::settle (bool alone) noexcept
{
    phase = Phase::settled;
    settledAlone = alone;
    blocksInPhase = 0;
    slowerInWindow = 0;
}

juce::int64 SoloBlockChooser::medianOfBlocks (int from, int to) const noexcept
{
    const int measured = to - from;
    juce::int64 sorted[probeBlocks];
    std::copy (tryNs + from, tryNs + to, sorted);
    std::sort (sorted, sorted + measured);
    return (sorted[(measured - 1) / 2] + sorted[measured / 2]) / 2;
}

bool SoloBlockChooser::jobsTooLightToHandOver (juce::int64 workNs) const noexcept
{
    // mean job x (R - 1) / R < handOverNs, without dividing.
    return jobs > 0 && renderers > 1
        && workNs * (renderers - 1) < handOverNs * (juce::int64) jobs * renderers;
}

bool SoloBlockChooser::shouldRenderAlone (juce::int64 period) noexcept
{
    periodNs = period;

    switch (phase)
    {
        case Phase::tryingWorkers: aloneNow = false; break;
        case Phase::tryingAlone:   aloneNow = true; break;
        case Phase::settled:       aloneNow = settledAlone; break;
    }

    return aloneNow;
}

void SoloBlockChooser::blockRendered (juce::int64 nanoseconds, juce::int64 workNs) noexcept
{
    const auto halfPeriod = periodNs / 2;

    switch (phase)
    {
        case Phase::tryingWorkers:
            tryNs[blocksInPhase++] = nanoseconds;
            if (blocksInPhase > settlingBlocks)
                mostWorkNs = (workNs < 0 || mostWorkNs < 0) ? -1 : juce::jmax (mostWorkNs, workNs);

            // Jobs too light to hand over even as the workers measured them
            // (on cores whose caches lack their state) end the try early:
            // the cycle will settle alone whatever the rest would measure.
            if (blocksInPhase >= probeBlocks
                || (blocksInPhase - settlingBlocks >= lightTryBlocks && mostWorkNs >= 0 && periodNs > 0
                    && mostWorkNs < halfPeriod && jobsTooLightToHandOver (mostWorkNs)))
            {
                workersNs = medianOfBlocks (settlingBlocks, blocksInPhase);

                // Not known, the work is at most what every renderer did in
                // that time.
                const auto work = mostWorkNs >= 0 ? mostWorkNs : workersNs * renderers;
                if (periodNs > 0 && work < halfPeriod)
                {
                    phase = Phase::tryingAlone;
                    blocksInPhase = 0;
                }
                else
                {
                    settle (false);
                    otherWayNs = 0;
                }
            }
            break;

        case Phase::tryingAlone:
            if (nanoseconds > halfPeriod)
            {
                settle (false);
                otherWayNs = 0;
                break;
            }

            tryNs[blocksInPhase++] = nanoseconds;

            // Alone unless the workers are clearly faster and the jobs
            // heavy enough to gain from them.
            if (blocksInPhase >= probeBlocks)
            {
                aloneNs = medianOfBlocks (settlingBlocks, probeBlocks);
                const bool tooLight = jobsTooLightToHandOver (aloneNs);
                const bool alone = aloneNs * 10 <= workersNs * 11 || tooLight;
                settle (alone);
                tooLightToTry = tooLight;
                // Jobs too light for any worker are not compared again
                // until the next cycle; alone is held to the workers' time
                // with the same margin that chose it.  The workers are held
                // to the better of this try alone and the last one: a try
                // that met a slow spell of the machine does not hide that
                // alone is faster.
                const auto aloneBefore = lastAloneNs;
                lastAloneNs = aloneNs;
                otherWayNs = tooLight ? 0
                           : alone ? workersNs * 11 / 10
                                   : (aloneBefore > 0 ? juce::jmin (aloneNs, aloneBefore) : aloneNs);
            }
            break;

        case Phase::settled:
            ++blocksInPhase;

            if (settledAlone && nanoseconds > halfPeriod)
            {
                startCycle();
                break;
            }

            // Jobs too light for the workers: the blocks alone are measured
            // as they come, and the workers are tried again only once the
            // mean job has grown heavy enough to gain from them.
            if (tooLightToTry)
                tryNs[(blocksInPhase - 1) % probeBlocks] = nanoseconds;

            if (blocksInPhase >= (firstCycle ? firstCycleInterval : cycleInterval))
            {
                firstCycle = false;
                if (tooLightToTry)
                {
                    aloneNs = medianOfBlocks (0, probeBlocks);
                    lastAloneNs = aloneNs;
                    if (jobsTooLightToHandOver (aloneNs))
                    {
                        blocksInPhase = 0;
                        break;
                    }
                }
                startCycle();
                break;
            }

            if (otherWayNs > 0)
            {
                if (nanoseconds > otherWayNs)
                    ++slowerInWindow;

                if (blocksInPhase % recheckBlocks == 0)
                {
                    // Three in four slower: the other way is likely faster now.
                    if (slowerInWindow * 4 >= recheckBlocks * 3)
                    {
                        startCycle();
                        break;
                    }
                    slowerInWindow = 0;
                }
            }
            break;
    }
}
