/*
 * Paints an opaque backdrop, which setOpaque (true) relies on, and lays out the borrowed content
 * only when one is set.
 */
#include "ui/shell/docking/iconViewFloater.h"

iconViewFloater::iconViewFloater (const juce::String& panelTitle) : title (panelTitle)
{
    setName ("iconViewFloater");
    setOpaque (true);
}

void iconViewFloater::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3e3e3e));
}

void iconViewFloater::resized()
{
    if (content != nullptr)
        content->setBounds (0, 12, getWidth(), getHeight() - 12);
}
