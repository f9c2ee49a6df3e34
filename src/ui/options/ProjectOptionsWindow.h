#pragma once

#include "ui/options/OptionsDialog.h"

class DataModule;
class VrProject;

/** The content of the "Project Options" dialog: the pages "General" (the
    solo mode) and "Midi" (MIDI clock synchronisation), which edit settings
    of the current project and its engine, written the moment a control
    changes and stored with the project at its next save.  600 x 500, the
    first page shown.  Message thread only; it lives while its dialog runs. */
class ProjectOptionsWindow : public OptionsDialog
{
public:
    ProjectOptionsWindow (VrProject& project, DataModule& dataModule);

    VrProject& getProject() const noexcept { return *project; }

    static constexpr int tabBarDepth = 180;

private:
    VrProject* project;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectOptionsWindow)
};
