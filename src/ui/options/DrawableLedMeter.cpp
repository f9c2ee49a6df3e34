/*
 * Drives a light that fades when it goes out: raiseTo lifts the level, tickHold decays it and runs
 * the fade counter, and paint records the state it showed, which the next checks compare against.
 */
#include "ui/options/DrawableLedMeter.h"

DrawableLedMeter::DrawableLedMeter() = default;

void DrawableLedMeter::setLevel (float newLevel) { raiseTo (level, newLevel); }

void DrawableLedMeter::repaintIfChanged()
{
    // A running fade needs a repaint even when the state is unchanged, because its opacity follows
    // the counter.
    if (! (on == lastOn && holdCounter < 1))
        repaint (getDirtyArea());
}

void DrawableLedMeter::tickHold()
{
    if (holdCounter > 0)
        --holdCounter;

    if (getLevel() > 0.1f)
        decay();

    on = getLevel() > threshold;

    // Start the fade when the light goes out after it was shown on.
    if (holdCounter == 0 && ! on && lastOn && hasPainted)
        holdCounter = holdTicks;
}

void DrawableLedMeter::resized()
{
    MeterBase::resized();
    area = { 0, 0, width, height };
    drawArea = area.toFloat();
}

void DrawableLedMeter::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    const auto placement = juce::RectanglePlacement::fillDestination;
    // With 10 hold ticks the opacity falls from 1.0 to 0.2; at 1 the off drawing stands alone.
    if (holdCounter >= 2)
    {
        if (offImage != nullptr)
            offImage->drawWithin (g, drawArea, placement, 1.0f);
        if (onImage != nullptr)
            onImage->drawWithin (g, drawArea, placement, (float) holdCounter / (float) holdTicks);
    }
    else if (auto* drawing = on ? onImage.get() : offImage.get())
    {
        drawing->drawWithin (g, drawArea, placement, 1.0f);
    }

    lastOn = on;
    hasPainted = true;
}
