#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <vector>

struct _XDisplay;

/** Paints again what a closed window of this program uncovers, and wakes
    the framework for X events left waiting in its queue.

    The framework handles its X events when its connection to the server
    has new data; but any of its round trips to the server (closing a
    window, asking where the pointer is, a repaint) reads the events that
    came meanwhile into the connection's queue without handling them, and
    they wait there until the next event arrives (usually a mouse move).
    A click made while the pointer then stays still is handled only when
    the pointer moves again.  So on a frame (at most wakesPerSecond times
    a second) the watcher looks whether the framework's connection holds
    events, and only then sends the followed window an event of its own,
    from a connection of its own; the framework, woken by it, handles all
    that waits: a click waits a frame or two at most, and a program at rest
    is woken by nothing.

    Without a window manager the X server tells the windows below a closed
    one to paint the uncovered area (Expose), and those events wait the
    same way: the closed window's pixels would stay on the screen until
    the next event.  This watcher also looks at the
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

    Whether a window is minimised is a question to the server (its WM_STATE
    property), and a round trip a frame would wake the program to wait for
    each answer.  So the watcher asks once a window, and again only when
    its own connection hears that the window's WM_STATE changed (it listens
    to the property changes of the program's windows); the events are read
    without waiting, at each look.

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

    /** How many wake-up events were sent (see the class note). */
    int getNumWakesSent() const noexcept { return wakesSent; }

    static constexpr int checksPerSecond = 20;
    static constexpr int wakesPerSecond = 25;

private:
    void timerCallback() override { check(); }
    void onVBlank() override
    {
        wakeTheFramework();
        check();
    }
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

    /** What the server last said of one of the program's windows, by its
        X window id. */
    struct KnownState
    {
        unsigned long window = 0;
        bool minimised = false;
        bool asked = false;
    };

    /** The showing windows and where they stand on the screen; keeps the
        known state of the windows still there and forgets the others. */
    std::vector<Shown> findShownWindows();
    /** Whether a window is minimised: asked of the server for a window not
        seen before (known is empty: it is filled in and the own connection
        listens to the window), or whose WM_STATE changed since it was last
        asked. */
    bool isMinimised (juce::ComponentPeer& peer, std::optional<KnownState>& known);
    /** Reads, without waiting, what the own connection heard: the windows
        whose WM_STATE changed are asked again at their next look. */
    void readStateChanges();

    /** Sends the followed window the wake-up event when the framework's
        connection holds events it has not handled (see the class note). */
    void wakeTheFramework();
    static bool frameworkHasEventsWaiting();

    std::vector<Shown> lastShown;
    _XDisplay* wakeConnection = nullptr;
    unsigned long wakeAtom = 0;
    unsigned long stateAtom = 0;
    /** The program's windows whose property changes the own connection
        hears, and what the server last said about each (by X window id). */
    std::vector<KnownState> knownStates;
    juce::uint32 lastWakeMs = 0;
    int wakesSent = 0;
    juce::ComponentPeer* followedPeer = nullptr; // whose frames call check()
    juce::uint32 followedPeerId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UncoveredAreaRepainter)
};
