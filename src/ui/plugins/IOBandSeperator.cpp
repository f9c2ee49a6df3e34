/*
 * Draws a rounded band in the owner's colour with a label on it, which reads "Inputs" until the
 * owner sets another text.
 */
#include "ui/plugins/IOBandSeperator.h"

IOBandSeperator::IOBandSeperator()
{
    title.setText (TRANS ("Inputs"), juce::dontSendNotification);
    title.setFont (juce::Font (13.0f, juce::Font::plain));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setEditable (false, false, false);
    title.setColour (juce::Label::textColourId, juce::Colours::black);
    title.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    title.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (title);
    setSize (600, 16);
}

void IOBandSeperator::resized()
{
    title.setBounds (6, 0, 150, 16);
}

void IOBandSeperator::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The gradient runs over 48 pixels, so a band 16 high shows just its first third. bandColour
    // is read at each paint; assigning it does not repaint by itself.
    g.setGradientFill (juce::ColourGradient (bandColour, 0.0f, 0.0f, bandColour.brighter (0.1f), 0.0f, 48.0f, false));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
}
