#include "ui/shell/topbar/ViewBar.h"
#include "ui/look/ColourPalette.h"

ViewBar::ViewBar (DataModule& module) : dataModule (module)
{
    setName ("ViewBar");
    setSize (600, 30);
}

ViewBar::~ViewBar() = default;

void ViewBar::paint (juce::Graphics& g)
{
    g.fillAll (colourTitleBar);
}

void ViewBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
