#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class PluginWindowManager;

/** The content of the "Navigator" dock panel: the tree of chains and plug-ins.  For now a named panel. */
class PluginNavigator : public PlaceholderPanel
{
public:
    PluginNavigator (PluginWindowManager* windowManager, DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigator)
};
