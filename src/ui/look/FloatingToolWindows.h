#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Keeps the program's floating tool windows (tool-box windows, floating dock
    panels, their icon pop-ups, plug-in windows) above its normal windows and
    out of sight while another application is active.

    Hiding is the user's choice, the setting "HideToolWindowsWhenInactive"
    (off by default); while it is off the poll counts the program as active,
    so nothing hides, and windows hidden before it was switched off come
    back.  X11 has no "hide on deactivation" flag, so this watcher polls whether the
    program is the active application (JUCE follows the X focus events) and
    acts on changes only: when the program loses the focus, the native windows
    of every registered component that is on the desktop and visible are
    unmapped through their peers; when it gets the focus back, exactly those
    are mapped again.  The components' own visibility flags never change, so
    a layout saved while the program is in the background still says which
    windows are shown.  A drop of the focus must be seen on two polls in a
    row before windows hide, so the focus moving from one of the program's
    windows to another never makes them flicker.  Without a window manager
    the program may never become active: nothing ever hides then.

    Registered components are held weakly; a deleted one simply drops out.
    Message thread only. */
class FloatingToolWindows : public juce::DeletedAtShutdown, private juce::Timer
{
public:
    ~FloatingToolWindows() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FloatingToolWindows)

    /** Registers a desktop component (repeated calls are harmless). */
    void add (juce::Component& desktopComponent);

    bool isRegistered (const juce::Component& component) const;

    /** Hides (false) or shows again (true) the registered windows: what the
        poll does when the active application changes. */
    void applicationActivityChanged (bool programIsActive);

    /** Switches the polling of the active application off or on (on at
        first).  Tests that drive the program's windows with events of their
        own switch it off: on a display without a window manager the X focus
        wanders off the program when a temporary window closes. */
    void setFollowingActiveApplication (bool shouldFollow);

    /** True while the component's window is hidden because the program is
        inactive. */
    bool isHiddenForInactivity (const juce::Component& component) const;

    /** Whether the user wants the windows hidden while the program is
        inactive (read from the open settings file; false without one). */
    static bool isHidingWanted();

private:
    FloatingToolWindows() = default;
    void timerCallback() override;
    void prune();

    static constexpr int pollIntervalMs = 200;

    std::vector<juce::Component::SafePointer<juce::Component>> windows, hiddenWindows;
    bool following = true;
    bool lastActive = false;
    int inactivePolls = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingToolWindows)
};

/** Makes a component that is on the desktop a floating tool window: its
    native window stays on top of the program's normal windows and is hidden
    while the program is not the active application (FloatingToolWindows). */
void makeFloatingToolWindow (juce::Component& desktopComponent);
