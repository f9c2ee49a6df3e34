#pragma once

#include "ui/options/MeterBase.h"

/** A segmented vertical level bar.  The levels map to segments through the
    fourth root; the top segment is the clip segment (colourAlertPink); the
    peak since the last click shows as one darker segment.  The lit and unlit
    pictures are rendered once per resize, so a paint is two image blits (the
    unlit rows above the lit part, the lit rows below) and at most two small
    rectangles. */
class BarMeter : public MeterBase
{
public:
    /** A vertical meter of 20 segments, 10 x 10 pixels; owners then set the
        segment count, colours, channel and flags before showing it. */
    BarMeter();

    /** The rows between the top of the lit part painted last and the top
        that newLevel gives: the only rows whose pixels differ. */
    juce::Rectangle<int> getDirtyAreaFor (float newLevel) override;
    int levelToPixel (float level) override;
    int levelToSegmentPixel (float level) override;

    int getSegmentHeight() const noexcept { return segmentHeight; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int litSegments (float level) const;
    int topOfLitPart (float level);
    static void drawOutline (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour);

    juce::Image unlitImage, litImage;
    bool vertical = true;
    int segmentHeight = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarMeter)
};
