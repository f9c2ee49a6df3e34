#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Paints again what a closed window of this program uncovers.

    Without a window manager the X server tells the windows below a closed
    one to paint the uncovered area (Expose), but the framework closes a
    window with a round trip to the server that reads those events into
    the connection's queue without handling them; they wait there until
    the next event arrives (usually a mouse move), and the closed window's
    pixels stay on the screen until then.  This watcher looks at the
    program's native windows; for each window that went away or was hidden
    since the last look, it repaints the part of every other showing window
    that the window covered.  With a window manager that already happens;
    the extra repaint is harmless.

    It looks at each frame of one of the program's windows (every window
    paints from a frame timer of its own, which runs anyway), and at once
    when a window is deleted (the desktop then tells its focus listeners),
    so it wakes nothing of its own.  Only while the program has no window
    at all does a timer of its own look checksPerSecond times a second,
    until the first window comes.

    Message thread only. */
class UncoveredAreaRepainter : private juce::Timer,
                               private juce::ComponentPeer::VBlankListener,
                               private juce::FocusChangeListener
{
public:
    /** Starts watching at once. */
    UncoveredAreaRepainter();
    ~UncoveredAreaRepainter() override;

    /** Looks now (each frame, each window deletion and the timer call it). */
    void check();

    /** True while the watcher has no window's frames to look at and its own
        timer runs. */
    bool isWaitingForAWindow() const noexcept { return isTimerRunning(); }

    static constexpr int checksPerSecond = 20;

private:
    void timerCallback() override { check(); }
    void onVBlank() override { check(); }
    void globalFocusChanged (juce::Component*) override { check(); }

    /** Follows the frames of a window that still exists, or runs the timer
        when there is none. */
    void followSomeWindow();
    bool isFollowedPeerThere() const;

    struct Shown
    {
        juce::ComponentPeer* peer = nullptr;
        juce::Rectangle<int> screenArea;
    };

    /** The showing windows and where they stand on the screen. */
    static std::vector<Shown> findShownWindows();

    std::vector<Shown> lastShown;
    juce::ComponentPeer* followedPeer = nullptr; // whose frames call check()
    juce::uint32 followedPeerId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UncoveredAreaRepainter)
};
