#pragma once

#include "ui/look/PlaceholderPanel.h"

class PluginManager;

/** The plug-in manager table: the installed plug-ins with their status, scanning and options.  For now a named panel. */
class PluginListTableListBox : public PlaceholderPanel
{
public:
    PluginListTableListBox (PluginManager& pluginManager);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListTableListBox)
};
