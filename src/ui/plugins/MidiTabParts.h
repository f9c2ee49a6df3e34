#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class IconButton;

/** The pieces the MIDI rule tabs and the MIDI filter editor share. */
namespace MidiTabParts
{
/** A plain, centred-left, read-only label (its in-place editor black on
    transparent). */
void setUpLabel (juce::Label& label, const juce::String& text, float fontHeight, juce::Colour textColour);

/** The on/off button at a tab's top left: the power icon, green when on. */
void setUpPowerButton (IconButton& button);

/** The separator bar under a tab's title row. */
void paintSeparator (juce::Graphics& g, int tabWidth);

/** Refresh sets a tab 80 px high while its rule is on, else 30. */
constexpr int heightWhenOn = 80;
constexpr int heightWhenOff = 30;
} // namespace MidiTabParts
