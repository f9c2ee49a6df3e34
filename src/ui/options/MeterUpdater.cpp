#include "ui/options/MeterUpdater.h"

MeterUpdater::MeterUpdater (int updatesPerSecond) : interval (1000 / juce::jmax (1, updatesPerSecond)) {}

MeterUpdater::~MeterUpdater() { stopTimer(); }

void MeterUpdater::setUpdating (bool shouldUpdate)
{
    const juce::ScopedLock scopedLock (lock);
    updating = shouldUpdate;
    runTimerAsNeeded();
}

void MeterUpdater::runTimerAsNeeded()
{
    if (updating && ! meters.isEmpty())
    {
        if (! isTimerRunning())
            startTimer (interval);
    }
    else
    {
        stopTimer();
    }
}

void MeterUpdater::addMeter (MeterBase* meter)
{
    if (meter == nullptr)
        return;

    const juce::ScopedLock scopedLock (lock);
    for (auto& entry : meters)
        if (entry.get() == meter)
            return;
    meters.add (meter);
    runTimerAsNeeded();
}

void MeterUpdater::removeMeter (MeterBase* meter)
{
    const juce::ScopedLock scopedLock (lock);
    for (int i = meters.size(); --i >= 0;)
        if (meters.getReference (i).get() == meter)
            meters.remove (i);
    runTimerAsNeeded();
}

int MeterUpdater::getNumMeters() const
{
    const juce::ScopedLock scopedLock (lock);
    return meters.size();
}

void MeterUpdater::timerCallback()
{
    const juce::ScopedLock scopedLock (lock);

    for (int i = 0; i < meters.size();)
    {
        auto* meter = meters.getReference (i).get();
        if (meter == nullptr)
        {
            meters.remove (i);
            continue;
        }

        meter->decay();
        meter->repaintIfChanged();
        meter->tickHold();
        ++i;
    }

    runTimerAsNeeded();
}
