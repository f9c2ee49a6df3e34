#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;

/** The content of the "Program Options" dialog, which writes each change of the program settings at once.  For now a named panel. */
class ProgramOptionsWindow : public PlaceholderPanel
{
public:
    ProgramOptionsWindow (DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramOptionsWindow)
};
