/*
 * Draws a stored level through the look-and-feel on a cube-root scale, with a 50 ms timer that
 * puts a non-zero level back to 0 while the meter shows.
 */
#include "ui/options/SimpleDeviceManagerInputLevelMeter.h"
#include <cmath>

SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& m) : manager (m)
{
    startTimer (refreshMs);
}

void SimpleDeviceManagerInputLevelMeter::timerCallback()
{
    if (isShowing() && level != 0.0f)
    {
        level = 0.0f;
        repaint();
    }
}

// A level of 0.125 is shown as 0.5; 0 bypasses the logarithm, which has no finite value there.
void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // The cube root spreads quiet levels over more of the meter.
    const float shown = level > 0.0f ? std::exp (std::log (level) / 3.0f) : 0.0f;
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), shown);
}
