#include "ui/options/BarMeter.h"
#include "look/ColourPalette.h"
#include <cmath>

namespace
{
/** The colour with red, green and blue each multiplied by num / den (truncated). */
juce::Colour scaled (juce::Colour c, int num, int den)
{
    return juce::Colour ((juce::uint8) (c.getRed() * num / den), (juce::uint8) (c.getGreen() * num / den),
                         (juce::uint8) (c.getBlue() * num / den), c.getAlpha());
}
} // namespace

BarMeter::BarMeter()
{
    segmented = true;
    segmentCount = 20;
    setSize (10, 10);
}

int BarMeter::litSegments (float x) const
{
    if (! (x > 0.0f))
        return 0;
    return (int) std::round ((double) segmentCount * std::pow ((double) x, 0.25));
}

int BarMeter::levelToSegmentPixel (float x)
{
    return juce::jmax (0, height - segmentHeight * litSegments (juce::jmin (x, 1.0f)));
}

int BarMeter::levelToPixel (float x)
{
    if (segmented)
        return height - segmentHeight * litSegments (x);

    if (! (x > 0.0f))
        return height;
    return height - (int) std::round ((double) height * std::pow ((double) x, 0.25));
}

int BarMeter::topOfLitPart (float x)
{
    return juce::jmin (levelToSegmentPixel (juce::jmin (x, 1.0f)) + 2, height - 1);
}

juce::Rectangle<int> BarMeter::getDirtyAreaFor (float newLevel)
{
    // A row shows the lit picture from the top of the lit part down and the
    // unlit one above it, so two levels differ only between their tops.  A
    // last edge of 0 means nothing was lit: the top is then the bottom.
    const int oldTop = lastPaintedEdge > 0 ? lastPaintedEdge : height;
    const int newTop = newLevel > 0.0f ? topOfLitPart (newLevel) : height;
    const int top = juce::jmin (oldTop, newTop);
    return { 0, top, width, juce::jmax (oldTop, newTop) - top };
}

void BarMeter::resized()
{
    MeterBase::resized();
    segmentHeight = juce::jmax (1, height / segmentCount);

    unlitImage = {};
    litImage = {};
    if (width <= 0 || height <= 0)
        return;

    const int s = segmentHeight;

    unlitImage = juce::Image (juce::Image::RGB, width, height, true);
    {
        juce::Graphics g (unlitImage);
        g.fillAll (backgroundColour);
        g.setColour (scaled (colourAlertPink, 5, 8));
        g.fillRect (0, 0, width, s + 1);
        g.setColour (scaled (backgroundColour, 5, 7));
        for (int y = 0; y < height; y += s)
            g.drawRect (0, y, width, s + 1, 1);
    }

    litImage = juce::Image (juce::Image::RGB, width, height, true);
    {
        juce::Graphics g (litImage);
        g.fillAll (barColour);
        g.setColour (colourAlertPink);
        g.fillRect (0, 0, width, s + 1);
        if (height >= 2)
        {
            g.setColour (backgroundColour.withAlpha ((juce::uint8) 0x7f));
            g.drawRect (0, 0, width, s + 1, 1);
            for (int y = 1 + s; y < height; y += s)
                g.drawRect (0, y, width, s + 1, 1);
        }
    }
}

void BarMeter::paint (juce::Graphics& g)
{
    // A paint of the whole meter shows the level now; a paint of part of it
    // (the rows a check marked) the level that check saw, which the rows
    // left alone agree with.
    if (g.getClipBounds().contains (getLocalBounds()))
        lastLevel = getLevel();
    const float levelNow = lastLevel;
    if (levelNow < 0.0f || ! unlitImage.isValid())
        return;

    // Each row comes from one picture: the unlit one above the lit part, the
    // lit one from its top down, so no pixel is painted twice.
    const int top = levelNow > 0.0f ? topOfLitPart (levelNow) : height;
    lastPaintedEdge = levelNow > 0.0f ? top : 0;
    if (top > 0)
        g.drawImage (unlitImage, 0, 0, width, top, 0, 0, width, top);
    if (top < height)
        g.drawImage (litImage, 0, top, width, height - top, 0, top, width, height - top);

    const auto outline = backgroundColour.withAlpha ((juce::uint8) 0x7f);
    const float peakNow = getPeak();
    if (showPeak && peakNow > 0.0f && peakNow < 1.0f)
    {
        const juce::Rectangle<int> segment (0, levelToSegmentPixel (peakNow), width, segmentHeight + 1);
        g.setColour (scaled (barColour, 5, 7));
        g.fillRect (segment);
        drawOutline (g, segment, outline);
    }

    if (isClipping())
    {
        const juce::Rectangle<int> segment (0, 0, width, segmentHeight + 1);
        g.setColour (colourAlertPink);
        g.fillRect (segment);
        drawOutline (g, segment, outline);
    }
}

void BarMeter::drawOutline (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour)
{
    // The four sides of Graphics::drawRect with a line of 1, filled one by
    // one: a filled rectangle needs no edge table, so a tick allocates nothing.
    g.setColour (colour);
    g.fillRect (r.removeFromTop (1));
    g.fillRect (r.removeFromBottom (1));
    g.fillRect (r.removeFromLeft (1));
    g.fillRect (r.removeFromRight (1));
}
