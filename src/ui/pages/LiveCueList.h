#pragma once

#include "ui/look/PlaceholderPanel.h"

class CueListManager;
class CueListWindowManager;
class DataModule;

/** The live cue list page, the page of view mode 2.  For now a named
    panel. */
class LiveCueList : public PlaceholderPanel
{
public:
    LiveCueList (CueListWindowManager* windowManager, CueListManager* cueListManager, DataModule* dataModule);

private:
    CueListWindowManager* windowManager;
    CueListManager* cueListManager;
    DataModule* dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveCueList)
};
