#pragma once

#include "ui/options/MeterBase.h"

/** The one timer that decays, repaints and ticks every registered meter on
    the message thread (12 updates per second in the program: every 83 ms).
    Updates are off at first: start-up turns them on once the main window
    exists, a project load pauses them and shut-down turns them off.  The
    timer runs only while updates are on and at least one meter is
    registered, so a rig without meters on screen costs no ticks.

    Meters are held by weak reference; a meter that was deleted without being
    removed is dropped at the next tick. */
class MeterUpdater : public juce::Timer
{
public:
    explicit MeterUpdater (int updatesPerSecond);
    ~MeterUpdater() override;

    /** 1000 / updatesPerSecond milliseconds. */
    int getIntervalMs() const noexcept { return interval; }

    /** Turns the updates on or off; the timer follows (see the class). */
    void setUpdating (bool shouldUpdate);
    bool isUpdating() const noexcept { return updating; }

    /** Registers a meter once (a second add of the same meter is ignored). */
    void addMeter (MeterBase* meter);
    /** Unregisters a meter; nothing happens for a meter that is not registered. */
    void removeMeter (MeterBase* meter);

    int getNumMeters() const;

    /** One tick: for each meter, decay, repaint what changed, advance the
        holds; the timer stops when no meter is left. */
    void timerCallback() override;

private:
    /** Starts or stops the timer as the updates and the meters ask (under the lock). */
    void runTimerAsNeeded();

    juce::Array<juce::WeakReference<MeterBase>> meters;
    juce::CriticalSection lock;
    int interval;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterUpdater)
};
