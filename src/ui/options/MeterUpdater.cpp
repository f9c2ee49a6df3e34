/*
 * Drives the meters' decay and repainting from one of two clocks: the frames of a followed window
 * or its own timer. runTimerAsNeeded decides whether the timer runs, so a method that changes the
 * window, the updating flag or the meter list ends by calling it. Both clocks lead to
 * timerCallback, which walks the list under the lock.
 */
#include "ui/options/MeterUpdater.h"

MeterUpdater::MeterUpdater (int updatesPerSecond) : interval (1000 / juce::jmax (1, updatesPerSecond)) {}

MeterUpdater::~MeterUpdater()
{
    // Letting go of the window can start the timer again, so stopTimer has to come second.
    followFramesOf (nullptr);
    stopTimer();
}

void MeterUpdater::followFramesOf (juce::Component* window)
{
    if (window == framesOf)
        return;

    frames.reset();
    if (framesOf != nullptr)
        framesOf->removeComponentListener (this);
    framesOf = window;
    if (framesOf != nullptr)
    {
        framesOf->addComponentListener (this);
        frames = std::make_unique<juce::VBlankAttachment> (framesOf, [this] { frame(); });
    }

    const juce::ScopedLock scopedLock (lock);
    runTimerAsNeeded();
}

bool MeterUpdater::isFollowingFrames() const
{
    return framesOf != nullptr && framesOf->getPeer() != nullptr;
}

void MeterUpdater::componentParentHierarchyChanged (juce::Component&)
{
    // The window went on or off the desktop: frames or the timer.
    const juce::ScopedLock scopedLock (lock);
    runTimerAsNeeded();
}

void MeterUpdater::frame()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto framePeriod = juce::jlimit (1.0, 1000.0, now - lastFrameMs);
    lastFrameMs = now;

    const juce::ScopedLock scopedLock (lock);
    // At 12 updates a second the interval is 83 ms. With frames 16 ms apart, the frame 64 ms after
    // the last tick waits (64 + 8 is below 83) and the one at 80 ms ticks.
    if (! updating || meters.isEmpty() || now + framePeriod / 2 < lastTickMs + interval)
        return;
    lastTickMs = now;
    timerCallback();
}

void MeterUpdater::setUpdating (bool shouldUpdate)
{
    const juce::ScopedLock scopedLock (lock);
    updating = shouldUpdate;
    runTimerAsNeeded();
}

void MeterUpdater::runTimerAsNeeded()
{
    if (updating && ! meters.isEmpty() && ! isFollowingFrames())
    {
        // Starting a running timer would restart its countdown, so frequent calls could hold off
        // the tick.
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
            // The index stays put after a removal, as the next entry has moved into this slot.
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
