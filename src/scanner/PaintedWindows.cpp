// The framework's X connection (XWindowSystem) is declared only with the
// X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "scanner/PaintedWindows.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>

void PaintedWindows::showNow()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    // The framework paints on a timer of its own, which never runs while
    // another timer's callback runs a message loop (as a scan's tick does).
    // A window paints only once the server has taken its last picture.
    {
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSync (display, False);
    }
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        windowSystem->processPendingPaintsForWindow ((::Window) peer->getNativeHandle());
        peer->performAnyPendingRepaintsNow();
    }

    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    XSync (display, False);
}
