#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class PluginWindowManager;

/** The content of the "Audio" dock panel: the audio routing of the selected plug-in.  For now a named panel. */
class edPluginAudioRouting : public PlaceholderPanel
{
public:
    edPluginAudioRouting (PluginWindowManager* windowManager, DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (edPluginAudioRouting)
};
