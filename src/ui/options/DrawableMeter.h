#pragma once

#include "ui/options/MeterBase.h"

/** A meter that shows one of two drawings, "on" and "off".  Abstract: the
    light that decides between them is DrawableLedMeter. */
class DrawableMeter : public MeterBase
{
public:
    DrawableMeter();
    ~DrawableMeter() override;

    /** Keeps copies of the two drawings (either may be null), replacing the
        copies it held. */
    void setImages (const juce::Drawable* onDrawing, const juce::Drawable* offDrawing);

    void paint (juce::Graphics&) override {}
    void resized() override {}

protected:
    std::unique_ptr<juce::Drawable> onImage, offImage;

private:
    JUCE_DECLARE_NON_COPYABLE (DrawableMeter)
};
