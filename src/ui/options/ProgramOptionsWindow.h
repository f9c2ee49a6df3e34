#pragma once

#include "ui/options/OptionsDialog.h"

class DataModule;

/** The content of the "Program Options" dialog: the pages "General",
    "Messages", "Global Snapshots" and "Auto Save", each of which writes a
    program setting the moment its control changes.  600 x 500, the first
    page shown.  Message thread only; it lives while its dialog runs. */
class ProgramOptionsWindow : public OptionsDialog
{
public:
    explicit ProgramOptionsWindow (DataModule& dataModule);

    static constexpr int tabBarDepth = 180;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramOptionsWindow)
};
