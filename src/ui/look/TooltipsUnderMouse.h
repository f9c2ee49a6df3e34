#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The program's tooltip window, kept only while the mouse is over one of
    the program's windows.

    A tooltip window looks for the component under the mouse eight times a
    second and, while it exists, has the desktop ask the X server for the
    mouse position ten times a second; with the mouse elsewhere both only
    cost wake-ups.  So a slow check (checkIntervalMs) makes the window when
    the mouse comes over a window of the program and deletes it when the
    mouse has left them all; the framework knows the component under the
    mouse from the window events, without asking the server.  A tip then
    appears after the usual delay, counted from the check that made the
    window.  Message thread only. */
class TooltipsUnderMouse : private juce::Timer
{
public:
    static constexpr int checkIntervalMs = 250;

    explicit TooltipsUnderMouse (int millisecondsBeforeTipAppears);
    ~TooltipsUnderMouse() override;

    /** Off: no window and no check. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }

    /** The tooltip window, null while the mouse is over none of the
        program's windows or tooltips are off. */
    juce::TooltipWindow* getWindow() const noexcept { return window.get(); }

    /** Makes or deletes the window as the mouse's place asks (each check). */
    void followMouse();

private:
    void timerCallback() override { followMouse(); }

    const int delayMs;
    bool enabled = false;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_NON_COPYABLE (TooltipsUnderMouse)
};
