// The framework's X connection (XWindowSystem) is declared only with the
// X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/shell/UncoveredAreaRepainter.h"
#include <X11/Xlib.h>
#include <algorithm>

UncoveredAreaRepainter::UncoveredAreaRepainter()
{
    wakeConnection = XOpenDisplay (nullptr);
    if (wakeConnection != nullptr)
    {
        wakeAtom = XInternAtom (wakeConnection, "VELARION_WAKE", False);
        stateAtom = XInternAtom (wakeConnection, "WM_STATE", False);
    }

    lastShown = findShownWindows();
    juce::Desktop::getInstance().addFocusChangeListener (this);
    followSomeWindow();
}

UncoveredAreaRepainter::~UncoveredAreaRepainter()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (isFollowedPeerThere())
        followedPeer->removeVBlankListener (this);
    if (wakeConnection != nullptr)
        XCloseDisplay (wakeConnection);
}

bool UncoveredAreaRepainter::frameworkHasEventsWaiting()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // What a round trip left in the connection's queues (and what the
    // socket holds, read without waiting) counts; the framework's own
    // handler empties them all whenever it runs.
    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    return XEventsQueued (display, QueuedAfterReading) > 0;
}

void UncoveredAreaRepainter::wakeTheFramework()
{
    const auto now = juce::Time::getMillisecondCounter();
    if (wakeConnection == nullptr || ! isFollowedPeerThere() || now - lastWakeMs < 1000u / wakesPerSecond)
        return;
    if (! frameworkHasEventsWaiting())
        return;
    lastWakeMs = now;
    ++wakesSent;

    // A client message of a type the framework does not know: it is read
    // and dropped, and everything queued before it is handled with it.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) followedPeer->getNativeHandle();
    event.xclient.message_type = wakeAtom;
    event.xclient.format = 32;
    XSendEvent (wakeConnection, event.xclient.window, False, NoEventMask, &event);
    XFlush (wakeConnection);
}

bool UncoveredAreaRepainter::isFollowedPeerThere() const
{
    // A new window may take a deleted one's address: the id tells them apart.
    return juce::ComponentPeer::isValidPeer (followedPeer) && followedPeer->getUniqueID() == followedPeerId;
}

void UncoveredAreaRepainter::followSomeWindow()
{
    // A deleted window's frames stop with it; its deletion has the desktop
    // call check() soon after, and another window is followed then.
    if (! isFollowedPeerThere())
    {
        followedPeer = juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer (0) : nullptr;
        if (followedPeer != nullptr)
        {
            followedPeerId = followedPeer->getUniqueID();
            followedPeer->addVBlankListener (this);
        }
    }

    if (followedPeer != nullptr)
        stopTimer();
    else if (! isTimerRunning())
        startTimerHz (checksPerSecond);
}

std::vector<UncoveredAreaRepainter::Shown> UncoveredAreaRepainter::findShownWindows()
{
    readStateChanges();

    std::vector<Shown> shown;
    std::vector<KnownState> stillThere;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer (i);
        const auto id = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
        const auto found = std::find_if (knownStates.begin(), knownStates.end(),
                                         [id] (const KnownState& state) { return state.window == id; });
        std::optional<KnownState> known;
        if (found != knownStates.end())
            known = *found;

        auto& window = peer->getComponent();
        if (window.isVisible() && ! isMinimised (*peer, known))
            shown.push_back ({ peer, window.getScreenBounds() });

        if (known.has_value())
            stillThere.push_back (*known);
    }
    // A window that went is forgotten (its id may come again for another).
    knownStates = std::move (stillThere);
    return shown;
}

bool UncoveredAreaRepainter::isMinimised (juce::ComponentPeer& peer, std::optional<KnownState>& known)
{
    // A window's isShowing asks the server whether it is minimised, as
    // isMinimised does: without an own connection to hear of changes, one
    // question a window and frame.
    if (wakeConnection == nullptr || stateAtom == 0)
        return peer.isMinimised();

    if (! known.has_value())
    {
        // Listening first: a change after the answer is then heard.
        const auto id = (unsigned long) (juce::pointer_sized_uint) peer.getNativeHandle();
        XSelectInput (wakeConnection, (::Window) id, PropertyChangeMask);
        XSync (wakeConnection, False);
        known = KnownState { id };
    }

    if (! known->asked)
    {
        known->minimised = peer.isMinimised();
        known->asked = true;
    }
    return known->minimised;
}

void UncoveredAreaRepainter::readStateChanges()
{
    if (wakeConnection == nullptr)
        return;

    while (XPending (wakeConnection) > 0)
    {
        XEvent event {};
        XNextEvent (wakeConnection, &event);
        if (event.type != PropertyNotify || event.xproperty.atom != stateAtom)
            continue;
        for (auto& known : knownStates)
            if (known.window == event.xproperty.window)
                known.asked = false;
    }
}

void UncoveredAreaRepainter::check()
{
    auto nowShown = findShownWindows();

    for (const auto& before : lastShown)
    {
        const bool stillShown = std::any_of (nowShown.begin(), nowShown.end(), [&before] (const Shown& now) {
            return now.peer == before.peer && now.screenArea == before.screenArea;
        });
        if (stillShown)
            continue;

        // Gone, hidden or moved away: what it covered is painted again.
        for (const auto& other : nowShown)
        {
            if (other.peer == before.peer || ! other.screenArea.intersects (before.screenArea))
                continue;
            auto& window = other.peer->getComponent();
            window.repaint (window.getLocalArea (nullptr, before.screenArea.getIntersection (other.screenArea)));
        }
    }

    lastShown = std::move (nowShown);
    followSomeWindow();
}
