/*
 * Polls whether the program is in the foreground and hides or shows the registered windows when
 * that changes. Registration starts the timer while following is on, and a poll that finds no
 * window left stops it. Each poll compares the present state with lastActive and calls
 * applicationActivityChanged only on a change; that method records in hiddenWindows what it hid,
 * so that the same windows can be shown again.
 */
#include "ui/look/FloatingToolWindows.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include <algorithm>

JUCE_IMPLEMENT_SINGLETON (FloatingToolWindows)

FloatingToolWindows::~FloatingToolWindows()
{
    // Clears the static instance pointer, which would otherwise dangle once shutdown has deleted
    // the object.
    clearSingletonInstance();
}

void FloatingToolWindows::add (juce::Component& desktopComponent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    prune();
    if (isRegistered (desktopComponent))
        return;

    // The timer may have been stopped since the last window went, so lastActive could be stale.
    if (windows.empty())
    {
        lastActive = juce::Process::isForegroundProcess();
        inactivePolls = 0;
    }
    windows.emplace_back (&desktopComponent);
    if (following && ! isTimerRunning())
        startTimer (pollIntervalMs);
}

void FloatingToolWindows::setFollowingActiveApplication (bool shouldFollow)
{
    following = shouldFollow;
    if (! following)
    {
        stopTimer();
        return;
    }
    lastActive = juce::Process::isForegroundProcess();
    inactivePolls = 0;
    if (! windows.empty())
        startTimer (pollIntervalMs);
}

bool FloatingToolWindows::isRegistered (const juce::Component& component) const
{
    return std::any_of (windows.begin(), windows.end(), [&] (auto& w) { return w.getComponent() == &component; });
}

bool FloatingToolWindows::isHiddenForInactivity (const juce::Component& component) const
{
    return std::any_of (hiddenWindows.begin(), hiddenWindows.end(),
                        [&] (auto& w) { return w.getComponent() == &component; });
}

void FloatingToolWindows::applicationActivityChanged (bool programIsActive)
{
    // Pruning comes first because the hiding loop dereferences entries without a null check.
    JUCE_ASSERT_MESSAGE_THREAD
    prune();

    if (! programIsActive)
    {
        // Windows already in hiddenWindows are passed over, so a second call with false records
        // none twice.
        for (auto& w : windows)
            if (w->isOnDesktop() && w->isVisible() && ! isHiddenForInactivity (*w))
                if (auto* peer = w->getPeer())
                {
                    peer->setVisible (false);
                    hiddenWindows.push_back (w);
                }
        return;
    }

    // Emptied before a window is shown, so isHiddenForInactivity is already false for them all.
    auto hidden = std::move (hiddenWindows);
    hiddenWindows.clear();
    // One closed or hidden by its owner meanwhile stays hidden.
    for (auto& w : hidden)
        if (w != nullptr && w->isOnDesktop() && w->isVisible())
            if (auto* peer = w->getPeer())
                peer->setVisible (true);
}

void FloatingToolWindows::timerCallback()
{
    prune();
    if (windows.empty())
    {
        stopTimer();
        return;
    }

    const bool active = ! isHidingWanted() || juce::Process::isForegroundProcess();
    if (active)
    {
        inactivePolls = 0;
        if (! lastActive)
        {
            lastActive = true;
            applicationActivityChanged (true);
        }
        return;
    }

    // With lastActive true, the first inactive poll counts 1 and the second 2, so hiding comes
    // roughly 200 to 400 ms after the focus went.
    if (lastActive && ++inactivePolls >= 2)
    {
        lastActive = false;
        inactivePolls = 0;
        applicationActivityChanged (false);
    }
}

bool FloatingToolWindows::isHidingWanted()
{
    // Read only from a settings file that is open: the poll never opens one.
    return ProgramSettings::isOpen()
           && ProgramSettings::get().getBoolValue (SettingsKeys::HideToolWindowsWhenInactive,
                                                   SettingsKeys::Defaults::HideToolWindowsWhenInactive);
}

void FloatingToolWindows::prune()
{
    auto gone = [] (auto& w) { return w == nullptr; };
    windows.erase (std::remove_if (windows.begin(), windows.end(), gone), windows.end());
    hiddenWindows.erase (std::remove_if (hiddenWindows.begin(), hiddenWindows.end(), gone), hiddenWindows.end());
}

void makeFloatingToolWindow (juce::Component& desktopComponent)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (desktopComponent.isOnDesktop());
    desktopComponent.setAlwaysOnTop (true);
    FloatingToolWindows::getInstance()->add (desktopComponent);
}
