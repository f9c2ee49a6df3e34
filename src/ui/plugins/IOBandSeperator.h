#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small coloured title band over a column of inputs or outputs.
    Owners set bandColour and the title's text.  Message thread only. */
class IOBandSeperator : public juce::Component
{
public:
    IOBandSeperator();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Colour bandColour { 0x00000000 };
    juce::Label title { "labelTitle" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOBandSeperator)
};
