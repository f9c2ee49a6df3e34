/*
 * Gives the MIDI rule tabs one common look through stateless helpers that set up labels and power
 * buttons and draw the title separator.
 */
#include "ui/plugins/MidiTabParts.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/IconButton.h"

void MidiTabParts::setUpLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Colour textColour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void MidiTabParts::setUpPowerButton (IconButton& button)
{
    const auto power = EmbeddedImages::PowerIcon.createDrawable();
    button.setImages (power.get(), nullptr, nullptr);
    button.setColour (IconButton::buttonOnColourId, colourActiveGreen);
}

void MidiTabParts::paintSeparator (juce::Graphics& g, int tabWidth)
{
    g.setColour (juce::Colour (0xff6e7078));
    // The bar covers y 28 to 30, so it is the bottom edge of a tab at its 30 px off height and
    // stays visible. At width 233 it runs from x 4 to the right edge.
    g.fillRect (4, 28, tabWidth - 4, 2);
}
