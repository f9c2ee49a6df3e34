#pragma once

// The model behind the shell's tests: a data module with its audio core
// (no device open), in a test's own application-support folder, with
// scripted prompts.

#include "base/AppUndoManager.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include <memory>

struct ShellModelRig
{
    ShellModelRig()
    {
        ProgramSettings::get().setValue (SettingsKeys::RestAudioOnProjectLoad, false);
        dataModule = new DataModule (std::make_unique<PluginManager>());
    }

    ~ShellModelRig()
    {
        dataModule = nullptr;
        AppUndoManager::get().clearUndoHistory();
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule;
};
