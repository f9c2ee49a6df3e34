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
    move that made the window.  Message thread only. */
class TooltipsUnderMouse : private juce::Timer,
                           private juce::MouseListener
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

private:
    void timerCallback() override { followMouse(); }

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

    JUCE_DECLARE_NON_COPYABLE (TooltipsUnderMouse)
};
