#pragma once

#include "ui/options/MeterBase.h"

/** The one timer that decays, repaints and ticks every registered meter on
    the message thread (12 updates per second in the program: every 83 ms).
    The constructor does not start it: start-up calls
    startTimer (getIntervalMs()) once the main window exists and shut-down
    stops it.

    Meters are held by weak reference; a meter that was deleted without being
    removed is dropped at the next tick. */
class MeterUpdater : public juce::Timer
{
public:
    explicit MeterUpdater (int updatesPerSecond);
    ~MeterUpdater() override;

    /** 1000 / updatesPerSecond milliseconds. */
    int getIntervalMs() const noexcept { return interval; }

    /** Registers a meter once (a second add of the same meter is ignored). */
    void addMeter (MeterBase* meter);
    /** Unregisters a meter; nothing happens for a meter that is not registered. */
    void removeMeter (MeterBase* meter);

    int getNumMeters() const;

    /** One tick: for each meter, decay, repaint what changed, advance the holds. */
    void timerCallback() override;

private:
    juce::Array<juce::WeakReference<MeterBase>> meters;
    juce::CriticalSection lock;
    int interval;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterUpdater)
};
