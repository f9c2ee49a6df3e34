#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class VrProject;

/** The content of the "Project Options" dialog.  For now a named panel. */
class ProjectOptionsWindow : public PlaceholderPanel
{
public:
    ProjectOptionsWindow (VrProject* project, DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectOptionsWindow)
};
