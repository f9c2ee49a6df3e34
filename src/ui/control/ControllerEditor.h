#pragma once

#include "ui/look/PlaceholderPanel.h"

class ControllerManager;
class DataModule;

/** The editor of the "Controllers" window: edits the hardware controllers
    or, in map mode, maps their controls to parameters.  For now a named
    panel that shows the mode. */
class ControllerEditor : public PlaceholderPanel
{
public:
    ControllerEditor (DataModule* dataModule, ControllerManager* controllerManager);

    /** false: editing hardware; true: mapping controls. */
    void setMapMode (bool mapMode);
    bool isMapMode() const noexcept { return mapMode; }

private:
    bool mapMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerEditor)
};
