#pragma once

#include "ui/look/PlaceholderPanel.h"

class PluginWindowManager;

/** The bar of view-set buttons over the centre of the main window; it
    follows the plug-in window manager's changes.  For now a named panel
    that repaints on each change. */
class ViewSetBar : public PlaceholderPanel,
                   public juce::ChangeListener
{
public:
    explicit ViewSetBar (PluginWindowManager& windowManager);
    ~ViewSetBar() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    PluginWindowManager& windowManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetBar)
};
