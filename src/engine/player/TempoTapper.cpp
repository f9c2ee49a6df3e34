#include "engine/player/TempoTapper.h"

TempoTapper::~TempoTapper()
{
    stopTimer();
}

double TempoTapper::tap (double nowMs, int maxTapCount)
{
    startTimer (resetTimeoutMs);
    tapping = true;

    if (lastTapTime == 0.0)
    {
        lastTapTime = nowMs;
        sendChangeMessage();
        return 0.0;
    }

    const double interval = nowMs - lastTapTime;
    const double tempo = interval > 0.0 ? 60000.0 / interval : 0.0;

    if (interval <= 0.0 || tempo > maximumTempo || ! std::isfinite (tempo))
        return 0.0; // a repeated or bouncing tap: the series goes on from the tap before

    if (tempo < minimumTempo)
    {
        // The time-out should have ended the series already: this tap starts a new one.
        tapTempos.clearQuick();
        tapCount = 0;
        lastTapTime = nowMs;
        sendChangeMessage();
        return 0.0;
    }

    tapTempos.add (tempo);
    const int limit = juce::jmax (1, maxTapCount);
    while (tapTempos.size() > limit)
        tapTempos.remove (0);

    double sum = 0.0;
    for (auto t : tapTempos)
        sum += t;

    averageTapTempo = sum / tapTempos.size();
    ++tapCount;
    lastTapTime = nowMs;
    sendChangeMessage();
    return averageTapTempo;
}

void TempoTapper::timerCallback()
{
    stopTimer();
    tapCount = 0;
    lastTapTime = 0.0;
    tapping = false;
    tapTempos.clearQuick();
    sendChangeMessage();
}
