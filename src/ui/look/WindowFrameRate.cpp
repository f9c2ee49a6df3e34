#include "ui/look/WindowFrameRate.h"

namespace
{
// The framework's rate for a display that does not tell its own.
constexpr double rateWithoutDisplayRate = 100.0;
} // namespace

void WindowFrameRate::capDisplayRates()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The list is the framework's own: its entries are plain values that
    // the windows read, and a display change rebuilds it.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        display.verticalFrequencyHz = framesPerSecondOn (display);
}

double WindowFrameRate::framesPerSecondOn (const juce::Displays::Display& display)
{
    const auto told = display.verticalFrequencyHz.value_or (0.0);
    return juce::jmin (maxFramesPerSecond, told >= 1.0 ? told : rateWithoutDisplayRate);
}
