#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class PluginWindowManager;

/** The content of the "Plugin Presets" dock panel: the presets of the selected plug-in.  For now a named panel. */
class PluginPresetComponent : public PlaceholderPanel
{
public:
    PluginPresetComponent (PluginWindowManager* windowManager, DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetComponent)
};
