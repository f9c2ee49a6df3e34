#pragma once

#include "ui/options/DrawableMeter.h"

/** An activity light, e.g. the MIDI light on midiActivityChannel: on while
    the level is above the threshold, then the "on" drawing fades out over the
    hold ticks.  Both drawings must be set before the light is shown. */
class DrawableLedMeter : public DrawableMeter
{
public:
    DrawableLedMeter();

    /** Audio thread: the level rises to newLevel; no clip, no peak. */
    void setLevel (float newLevel) override;
    void repaintIfChanged() override;
    void tickHold() override;

    juce::Rectangle<int> getDirtyAreaFor (float) override { return area; }
    int levelToPixel (float) override { return 0; }

    void setThreshold (float newThreshold) noexcept { threshold = newThreshold; }
    void setHoldTicks (int ticks) noexcept { holdTicks = juce::jmax (1, ticks); }
    float getThreshold() const noexcept { return threshold; }
    int getHoldTicks() const noexcept { return holdTicks; }
    bool isOn() const noexcept { return on; }
    int getHoldCounter() const noexcept { return holdCounter; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    float threshold = 0.5f;
    int holdTicks = 10;
    int holdCounter = 0;
    bool on = false;
    bool lastOn = true;     // so that the first check repaints
    bool hasPainted = false; // no fade-out for a light that was never shown on
    juce::Rectangle<float> drawArea;
    juce::Rectangle<int> area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableLedMeter)
};
