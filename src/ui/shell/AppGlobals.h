#pragma once

#include <juce_core/juce_core.h>

class ApplicationWindow;
class MeterUpdater;
class SpecialLooks;

/** The process-wide objects that the application object (Velarion2Application)
    creates at start-up and deletes at shut-down; null before and after, and
    mainWindow and debugLogger also while the data module and the root
    component are being built.  The command manager, the settings file and the
    undo manager are reached through CommandManager, ProgramSettings and
    AppUndoManager.  Message thread only, except debugLogger (any thread may
    log through it while it is not null). */
extern SpecialLooks* specialLooks;
extern MeterUpdater* meterUpdater;
extern ApplicationWindow* mainWindow;
extern juce::FileLogger* debugLogger;
