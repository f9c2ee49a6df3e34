#pragma once

#include "ui/options/MeterBase.h"
#include <memory>

/** The one timer that decays, repaints and ticks every registered meter on
    the message thread (12 updates per second in the program: every 83 ms).
    Updates are off at first: start-up turns them on once the main window
    exists, a project load pauses them and shut-down turns them off.  Ticks
    run only while updates are on and at least one meter is registered, so a
    rig without meters on screen costs no ticks.

    The program's windows paint from a frame timer of their own, which runs
    anyway (WindowFrameRate): while the updater follows the frames of a
    window (followFramesOf), a tick runs on the frame nearest to each
    interval's end, painted in that same frame, and the updater's own timer,
    which would wake the program between frames, does not run.  Without a
    window to follow (or while it has no native window) the timer ticks.
    The framework tells of a window deleted or put on the desktop again, not
    of one only taken off it: the followed window must stay on the desktop
    (the main window does).

    Meters are held by weak reference; a meter that was deleted without being
    removed is dropped at the next tick. */
class MeterUpdater : public juce::Timer,
                     private juce::ComponentListener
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

    /** Message thread: ticks on the frames of window's native window from
        now on (null: on the timer again).  The window may be deleted
        first; the timer then takes over. */
    void followFramesOf (juce::Component* window);
    /** True while ticks come with the frames of a followed window. */
    bool isFollowingFrames() const;

    /** One tick: for each meter, decay, repaint what changed, advance the
        holds; the timer stops when no meter is left. */
    void timerCallback() override;

private:
    /** Starts or stops the timer as the updates and the meters ask (under the lock). */
    void runTimerAsNeeded();
    /** A frame of the followed window: a tick when this frame is nearer
        the end of the interval than the next one will be. */
    void frame();
    void componentBeingDeleted (juce::Component&) override { followFramesOf (nullptr); }
    void componentParentHierarchyChanged (juce::Component&) override;

    juce::Array<juce::WeakReference<MeterBase>> meters;
    juce::CriticalSection lock;
    int interval;
    bool updating = false;

    juce::Component* framesOf = nullptr;
    std::unique_ptr<juce::VBlankAttachment> frames;
    double lastFrameMs = 0.0;
    double lastTickMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterUpdater)
};
