#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;

/** The patch grid page, the page of view mode 3.  For now a named panel;
    refreshHardwareChannelNames is where its hardware label areas will
    re-read their channel names after the audio options change. */
class PatchGridView : public PlaceholderPanel
{
public:
    explicit PatchGridView (DataModule* dataModule);

    /** The hardware nodes of the label areas re-read their channel names and
        the areas lay themselves out again. */
    void refreshHardwareChannelNames();

private:
    DataModule* dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridView)
};
