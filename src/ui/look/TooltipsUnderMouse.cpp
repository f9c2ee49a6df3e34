#include "ui/look/TooltipsUnderMouse.h"

TooltipsUnderMouse::TooltipsUnderMouse (int millisecondsBeforeTipAppears) : delayMs (millisecondsBeforeTipAppears) {}

TooltipsUnderMouse::~TooltipsUnderMouse()
{
    stopTimer();
}

void TooltipsUnderMouse::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    if (! enabled)
    {
        stopTimer();
        window.reset();
        return;
    }

    startTimer (checkIntervalMs);
    followMouse();
}

void TooltipsUnderMouse::followMouse()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const bool overTheProgram = enabled && ! mouse.isTouch() && mouse.getComponentUnderMouse() != nullptr;

    if (overTheProgram && window == nullptr)
    {
        window = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
        window->setAlwaysOnTop (true);
    }
    else if (! overTheProgram && window != nullptr && ! window->isVisible())
    {
        window.reset();
    }
}
