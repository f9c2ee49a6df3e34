#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The program's tooltip window, kept only while the mouse is over one of
    the program's windows and a tip may come or is showing.

    A tooltip window looks for the component under the mouse eight times a
    second and, while it exists, has the desktop ask the X server for the
    mouse position ten times a second; with the mouse elsewhere, or resting
    where no tip comes, both only cost wake-ups.  So a slow check
    (checkIntervalMs) makes the window when the mouse comes over a window of
    the program and deletes it when the mouse has left them all; the
    framework knows the component under the mouse from the window events,
    without asking the server.  The window under the mouse also tells of
    each mouse move, click and wheel turn: the tooltip window is made at the
    first after a rest, and deleted again (a rest) once the mouse has stayed
    still longer than a tip takes to appear (restAfterMs) and no tip shows.
    A tip then appears after the usual delay, counted from the check or the
    move that made the window.

    While it follows the frames of a component's window (followFramesOf:
    the program's windows paint from a frame timer of their own, which runs
    anyway), the check runs on the frame nearest to the end of each
    interval, and its own timer, which would wake the program between
    frames, does not run; without such a window (or while the component is
    on none) the timer checks.  Message thread only. */
class TooltipsUnderMouse : private juce::Timer,
                           private juce::MouseListener,
                           private juce::ComponentListener
{
public:
    static constexpr int checkIntervalMs = 250;

    explicit TooltipsUnderMouse (int millisecondsBeforeTipAppears);
    ~TooltipsUnderMouse() override;

    /** Off: no window and no check. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }

    /** The tooltip window, null while the mouse is over none of the
        program's windows, while it rests with no tip showing, or while
        tooltips are off. */
    juce::TooltipWindow* getWindow() const noexcept { return window.get(); }

    /** How long the mouse stays still before the window goes when no tip
        shows: the delay of a tip and two checks. */
    int getRestAfterMs() const noexcept { return delayMs + 2 * checkIntervalMs; }

    /** Makes or deletes the window as the mouse's place asks (each check). */
    void followMouse();

    /** Checks on the frames of the window that component is on from now on
        (null: on the timer again).  The component may be deleted first; the
        timer then takes over. */
    void followFramesOf (juce::Component* component);
    /** True while the checks come with the frames of a followed window. */
    bool isFollowingFrames() const;

private:
    void timerCallback() override { check(); }
    /** One check; the next is due an interval later. */
    void check();
    /** A frame of the followed window: a check when this frame is nearer
        the end of the interval than the next one will be. */
    void frame();
    /** The timer runs while tooltips are on and no frames are followed. */
    void runTimerAsNeeded();
    void componentBeingDeleted (juce::Component&) override { followFramesOf (nullptr); }
    void componentParentHierarchyChanged (juce::Component&) override { runTimerAsNeeded(); }

    void mouseMove (const juce::MouseEvent&) override { mouseActive(); }
    void mouseEnter (const juce::MouseEvent&) override { mouseActive(); }
    void mouseDown (const juce::MouseEvent&) override { mouseActive(); }
    void mouseDrag (const juce::MouseEvent&) override { mouseActive(); }
    void mouseUp (const juce::MouseEvent&) override { mouseActive(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { mouseActive(); }

    /** A mouse event in the window under the mouse: the window is made again
        after a rest. */
    void mouseActive();
    void makeWindow();
    /** Listens to the mouse events of this window (null: of none); true
        when that is another window than before. */
    bool listenTo (juce::Component* topLevel);

    const int delayMs;
    bool enabled = false;
    std::unique_ptr<juce::TooltipWindow> window;
    juce::Component::SafePointer<juce::Component> listenedWindow;
    juce::uint32 lastActiveMs = 0;

    juce::Component* framesOf = nullptr;
    std::unique_ptr<juce::VBlankAttachment> frames;
    double lastFrameMs = 0.0;
    double lastCheckMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TooltipsUnderMouse)
};
