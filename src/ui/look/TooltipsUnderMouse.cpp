/*
 * Keeps a JUCE tooltip window only while the mouse is in use over the program. followMouse finds
 * the window under the pointer and listens to its events, while mouseActive notes the time of a
 * move and makes the tooltip window if there is none. Both share lastActiveMs, from which
 * followMouse judges whether the mouse rests.
 */
#include "ui/look/TooltipsUnderMouse.h"

TooltipsUnderMouse::TooltipsUnderMouse (int millisecondsBeforeTipAppears) : delayMs (millisecondsBeforeTipAppears) {}

TooltipsUnderMouse::~TooltipsUnderMouse()
{
    // The listener must be taken off before this object goes, or the listened window would keep a
    // dangling pointer to it.
    stopTimer();
    listenTo (nullptr);
}

void TooltipsUnderMouse::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    if (! enabled)
    {
        stopTimer();
        listenTo (nullptr);
        window.reset();
        return;
    }

    // Counts as a fresh move, so followMouse can make the window at once if the pointer is already
    // over a component.
    lastActiveMs = juce::Time::getMillisecondCounter();
    startTimer (checkIntervalMs);
    followMouse();
}

void TooltipsUnderMouse::followMouse()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = enabled && ! mouse.isTouch() ? mouse.getComponentUnderMouse() : nullptr;
    // Coming over a window (from elsewhere or from another of the program's)
    // counts as a move: that window's own events are heard from now on.
    if (listenTo (under != nullptr ? under->getTopLevelComponent() : nullptr) && under != nullptr)
        lastActiveMs = juce::Time::getMillisecondCounter();

    if (under == nullptr)
    {
        // A tip still on show is left alone, here and when the mouse rests; the window goes at a
        // later check, once hidden.
        if (window != nullptr && ! window->isVisible())
            window.reset();
        return;
    }

    // Unsigned subtraction survives the counter's wrap: from 0xfffffff0 to 0x10 is 32 ms.
    const bool resting = juce::Time::getMillisecondCounter() - lastActiveMs > (juce::uint32) getRestAfterMs();

    if (window == nullptr && ! resting)
        makeWindow();
    else if (window != nullptr && resting && ! window->isVisible())
        window.reset();
}

void TooltipsUnderMouse::mouseActive()
{
    lastActiveMs = juce::Time::getMillisecondCounter();
    if (enabled && window == nullptr)
        makeWindow();
}

void TooltipsUnderMouse::makeWindow()
{
    window = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
    window->setAlwaysOnTop (true);
}

// Returns true when the listened window changed, including a change to none, which is why
// followMouse tests for a component as well.
bool TooltipsUnderMouse::listenTo (juce::Component* topLevel)
{
    if (listenedWindow.getComponent() == topLevel)
        return false;

    if (auto* before = listenedWindow.getComponent())
        before->removeMouseListener (this);

    listenedWindow = topLevel;
    // The flag true brings the events of all nested children too, not just the window's own.
    if (topLevel != nullptr)
        topLevel->addMouseListener (this, true);
    return true;
}
