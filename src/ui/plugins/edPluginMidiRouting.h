#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class PluginWindowManager;
class Router;

/** The content of the "MIDI" dock panel: the MIDI routing and options of the selected plug-in.  For now a named panel. */
class edPluginMidiRouting : public PlaceholderPanel
{
public:
    edPluginMidiRouting (PluginWindowManager* windowManager, DataModule* dataModule, Router* router);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (edPluginMidiRouting)
};
