#pragma once

#include "ui/look/PlaceholderPanel.h"

class ChainManager;
class DataModule;
class PluginWindowManager;

/** The chains page, the page of view mode 1: the project's chains side by
    side.  For now a named panel. */
class ChainViewComp : public PlaceholderPanel
{
public:
    ChainViewComp (DataModule* dataModule, ChainManager* chainManager, PluginWindowManager* windowManager);

private:
    DataModule* dataModule;
    ChainManager* chainManager;
    PluginWindowManager* windowManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainViewComp)
};
