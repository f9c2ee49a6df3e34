#include "engine/graph/SoloBlockChooser.h"

namespace
{
void keepShortest (juce::int64& best, juce::int64 nanoseconds) noexcept
{
    if (best == 0 || nanoseconds < best)
        best = nanoseconds;
}
} // namespace

void SoloBlockChooser::reset (int numRenderers, int numJobs) noexcept
{
    renderers = juce::jmax (1, numRenderers);
    jobs = juce::jmax (0, numJobs);
    settledAlone = false;
    startCycle();
}

void SoloBlockChooser::startCycle() noexcept
{
    phase = Phase::tryingWorkers;
    blocksInPhase = 0;
    bestWorkersNs = 0;
    bestAloneNs = 0;
    mostWorkNs = 0;
}

void SoloBlockChooser::settle (bool alone) noexcept
{
    phase = Phase::settled;
    settledAlone = alone;
    blocksInPhase = 0;
}

bool SoloBlockChooser::jobsTooLightToHandOver() const noexcept
{
    // mean job x (R - 1) / R < handOverNs, without dividing.
    return jobs > 0 && renderers > 1
        && bestAloneNs * (renderers - 1) < handOverNs * (juce::int64) jobs * renderers;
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
    ++blocksInPhase;

    switch (phase)
    {
        case Phase::tryingWorkers:
            if (blocksInPhase > 1)
            {
                keepShortest (bestWorkersNs, nanoseconds);
                mostWorkNs = (workNs < 0 || mostWorkNs < 0) ? -1 : juce::jmax (mostWorkNs, workNs);
            }

            if (blocksInPhase >= probeBlocks)
            {
                // Not known, the work is at most what every renderer did in
                // that time.
                const auto work = mostWorkNs >= 0 ? mostWorkNs : bestWorkersNs * renderers;
                if (periodNs > 0 && work < halfPeriod)
                {
                    phase = Phase::tryingAlone;
                    blocksInPhase = 0;
                }
                else
                {
                    settle (false);
                }
            }
            break;

        case Phase::tryingAlone:
            if (nanoseconds > halfPeriod)
            {
                settle (false);
                break;
            }

            if (blocksInPhase > 1)
                keepShortest (bestAloneNs, nanoseconds);

            // Alone unless the workers are clearly faster and the jobs
            // heavy enough to gain from them.
            if (blocksInPhase >= probeBlocks)
                settle (bestAloneNs * 20 <= bestWorkersNs * 21 || jobsTooLightToHandOver());
            break;

        case Phase::settled:
            if ((settledAlone && nanoseconds > halfPeriod) || blocksInPhase >= cycleInterval)
                startCycle();
            break;
    }
}
