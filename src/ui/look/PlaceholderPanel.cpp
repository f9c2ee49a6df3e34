/*
 * Fills the panel and fits its component name into at most two centred lines.
 */
#include "ui/look/PlaceholderPanel.h"
#include "look/ColourPalette.h"

PlaceholderPanel::PlaceholderPanel (const juce::String& name) : juce::Component (name)
{
    // JUCE skips painting what lies behind an opaque component, so paint must cover the whole
    // bounds.
    setOpaque (true);
}

void PlaceholderPanel::paint (juce::Graphics& g)
{
    g.fillAll (colourPanelBackground);
    g.setColour (colourLightGrey);
    g.setFont (14.0f);
    g.drawFittedText (getName(), getLocalBounds().reduced (4), juce::Justification::centred, 2);
}
