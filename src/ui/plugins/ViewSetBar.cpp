#include "ui/plugins/ViewSetBar.h"
#include "ui/plugins/PluginWindowManager.h"

ViewSetBar::ViewSetBar (PluginWindowManager& manager) : PlaceholderPanel ("View Sets"), windowManager (manager)
{
    windowManager.addChangeListener (this);
    setSize (600, 400);
}

ViewSetBar::~ViewSetBar()
{
    windowManager.removeChangeListener (this);
}

void ViewSetBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
