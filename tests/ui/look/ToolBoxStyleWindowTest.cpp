/*
 * Checks tool windows against the real window system: their title bar flags, and that they leave
 * the screen while another application is active and come back afterwards. isMapped asks the X
 * server for the actual state, because a window's own visible flag stays set while it is hidden
 * this way. The second test drives the shared FloatingToolWindows instance by hand, so it switches
 * the automatic following off first and on again at the end.
 */
#include "support/TestHelpers.h"
#include "ui/look/FloatingToolWindows.h"
#include "ui/look/ToolBoxStyleWindow.h"
#include <gtest/gtest.h>
#include <X11/Xlib.h>

namespace
{
/** Whether the X server shows the window now (asked on a connection of our own). */
bool isMapped (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return false;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XWindowAttributes attributes {};
    const bool ok = XGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) != 0;
    XCloseDisplay (display);
    // A window that is mapped but has an unmapped ancestor (IsUnviewable) counts as mapped too.
    return ok && attributes.map_state != IsUnmapped;
}

// Mapping happens asynchronously, so the message loop runs until isMapped gives the wanted answer;
// false means that the wait timed out.
bool becomesMapped (juce::Component& component, bool mapped)
{
    return TestHelpers::runMessageLoopUntil ([&] { return isMapped (component) == mapped; });
}

struct CueListWindow : public ToolBoxStyleWindow
{
    CueListWindow() : ToolBoxStyleWindow ("Cue List") {}
    void closeButtonPressed() override { setVisible (false); }
};
} // namespace

TEST (ToolBoxStyleWindow, FloatsOnTopWithAllTitleBarButtons)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    CueListWindow window;
    EXPECT_EQ (window.getName(), "Cue List");
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_EQ (window.getBackgroundColour(), juce::Colours::black);
    EXPECT_NE (window.getCloseButton(), nullptr);
    EXPECT_NE (window.getMinimiseButton(), nullptr);
    EXPECT_NE (window.getMaximiseButton(), nullptr);
    // Registration comes with construction; nothing in the test registers the window.
    EXPECT_TRUE (FloatingToolWindows::getInstance()->isRegistered (window));

    const int flags = window.getPeer()->getStyleFlags();
    for (int flag : { juce::ComponentPeer::windowHasMinimiseButton, juce::ComponentPeer::windowHasMaximiseButton,
                      juce::ComponentPeer::windowHasCloseButton, juce::ComponentPeer::windowAppearsOnTaskbar })
        EXPECT_NE (flags & flag, 0) << flag;
}

TEST (ToolBoxStyleWindow, HidesWhileAnotherApplicationIsActive)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // The test plays the active application's changes itself.
    auto& windows = *FloatingToolWindows::getInstance();
    windows.setFollowingActiveApplication (false);
    // closed is left hidden from the start, to show that the return of activity brings back just
    // the windows that were hidden for it.
    CueListWindow shown, closed;
    for (auto* w : { &shown, &closed })
        w->setBounds (1500, 700, 300, 200);
    shown.setVisible (true);
    ASSERT_TRUE (becomesMapped (shown, true));

    windows.applicationActivityChanged (false);
    EXPECT_TRUE (becomesMapped (shown, false));
    EXPECT_TRUE (windows.isHiddenForInactivity (shown));
    EXPECT_FALSE (windows.isHiddenForInactivity (closed)); // was not showing
    // The window's own flag is untouched: stored layouts still say "shown".
    EXPECT_TRUE (shown.isVisible());

    windows.applicationActivityChanged (true);
    EXPECT_TRUE (becomesMapped (shown, true));
    EXPECT_FALSE (closed.isVisible());
    EXPECT_FALSE (windows.isHiddenForInactivity (shown));

    // A window deleted while hidden is simply forgotten.
    {
        // Destroyed at the end of this block while hidden for inactivity, so the next activity
        // change must not touch it.
        CueListWindow shortLived;
        shortLived.setBounds (1500, 700, 300, 200);
        shortLived.setVisible (true);
        windows.applicationActivityChanged (false);
    }
    windows.applicationActivityChanged (true);
    EXPECT_TRUE (becomesMapped (shown, true));
    windows.setFollowingActiveApplication (true);
}
