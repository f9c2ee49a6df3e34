/*
 * Keeps one channel's level, peak and clip state and decides what needs repainting. setLevel
 * pushes values in through atomics; on the message thread a tick calls decay, repaintIfChanged and
 * tickHold, which compare the current values with the last shown ones or count down. Subclasses
 * supply the geometry that turns a level into pixels.
 */
#include "ui/options/MeterBase.h"

MeterBase::MeterBase() { setOpaque (true); }

MeterBase::~MeterBase() = default;

void MeterBase::raiseTo (std::atomic<float>& value, float newLevel) noexcept
{
    auto current = value.load (std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends once another writer has stored a level
    // at least as high: 0.4 against a peak of 0.7 writes nothing.
    while (newLevel > current && ! value.compare_exchange_weak (current, newLevel, std::memory_order_relaxed))
    {
    }
}

void MeterBase::setLevel (float newLevel)
{
    level.store (newLevel, std::memory_order_relaxed);

    if (newLevel > 0.98f)
    {
        clipHoldCounter.store (200, std::memory_order_relaxed);
        clip.store (true, std::memory_order_relaxed);
    }

    raiseTo (peak, newLevel);
}

void MeterBase::decay()
{
    auto current = level.load (std::memory_order_relaxed);
    for (;;)
    {
        // With the factor 0.85, 0.00011 becomes 0.0000935 and is cut to 0, so a silent meter
        // settles instead of changing on each tick.
        const float decayed = current * decayFactor;
        const float next = (double) decayed < 0.0001 ? 0.0f : decayed;
        // A push between the load and the store wins: the level only falls by decay.
        if (level.compare_exchange_weak (current, next, std::memory_order_relaxed))
            return;
    }
}

void MeterBase::repaintIfChanged()
{
    const bool clipNow = clip.load (std::memory_order_relaxed);
    const float peakNow = peak.load (std::memory_order_relaxed);
    const float levelNow = level.load (std::memory_order_relaxed);

    // One branch runs per check: if clip and peak both changed, this tick handles the clip and the
    // next one the peak.
    if (clipNow != lastClip)
    {
        repaint();
        lastClip = clipNow;
    }
    else if (peakNow != lastPeak)
    {
        repaint();
        lastPeak = peakNow;
    }
    else if (! repaintOnlyOnChange)
    {
        repaint (getDirtyAreaFor (levelNow));
        lastLevel = levelNow;
    }
    else if (segmented)
    {
        if (levelToSegmentPixel (levelNow) != levelToSegmentPixel (lastLevel))
            repaint (getDirtyAreaFor (levelNow));
        lastLevel = levelNow;
    }
    else
    {
        if (levelNow != lastLevel)
            repaint (getDirtyAreaFor (levelNow));
        lastLevel = levelNow;
    }
}

void MeterBase::tickHold()
{
    if (clipHoldCounter.load (std::memory_order_relaxed) > 0)
    {
        // fetch_sub returns the old count, hence the extra - 1. From 200 the count reaches 1 on
        // the 199th tick.
        const int now = clipHoldCounter.fetch_sub (1, std::memory_order_relaxed) - 1;
        if (now == 1 && ! clipLatched)
            clip.store (false, std::memory_order_relaxed);
    }
}

void MeterBase::setSegmentCount (int count)
{
    segmentCount = juce::jmax (1, count);
    resized();
    repaint();
}

void MeterBase::setBarColour (juce::Colour colour)
{
    barColour = colour;
    resized();
    repaint();
}

void MeterBase::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    resized();
    repaint();
}

int MeterBase::levelToSegmentPixel (float) { return 0; }

void MeterBase::mouseDown (const juce::MouseEvent&) { resetClipAndPeak(); }

void MeterBase::resetClipAndPeak()
{
    clip.store (false, std::memory_order_relaxed);
    lastClip = false;
    repaint();
    peak.store (0.0f, std::memory_order_relaxed);
}

void MeterBase::paint (juce::Graphics& g) { g.fillAll (backgroundColour); }

void MeterBase::resized()
{
    height = getHeight();
    width = getWidth();
}
