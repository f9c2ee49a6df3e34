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
    program's native windows a few times a second; for each window that
    went away or was hidden since the last look, it repaints the part of
    every other showing window that the window covered.  With a window
    manager that already happens; the extra repaint is harmless.

    Message thread only: it is a timer of the message thread. */
class UncoveredAreaRepainter : private juce::Timer
{
public:
    /** Starts watching at once. */
    UncoveredAreaRepainter();
    ~UncoveredAreaRepainter() override;

    /** Looks now (the timer calls it). */
    void check();

    static constexpr int checksPerSecond = 20;

private:
    void timerCallback() override { check(); }

    struct Shown
    {
        juce::ComponentPeer* peer = nullptr;
        juce::Rectangle<int> screenArea;
    };

    /** The showing windows and where they stand on the screen. */
    static std::vector<Shown> findShownWindows();

    std::vector<Shown> lastShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UncoveredAreaRepainter)
};
