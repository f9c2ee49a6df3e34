#pragma once

#include "ui/look/PlaceholderPanel.h"

class CueListWindowManager;
class DataModule;

/** The content of the "Cue Lists" dock panel: the project's cue lists.  For now a named panel. */
class CueListPanel : public PlaceholderPanel
{
public:
    CueListPanel (DataModule* dataModule, CueListWindowManager* windowManager);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListPanel)
};
