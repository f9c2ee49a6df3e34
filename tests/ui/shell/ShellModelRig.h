#pragma once

// The model behind the shell's tests: the hosted rig's data module and
// engine (on its fake device, which the audio core does not know as its
// own), in a test's own application-support folder, with scripted prompts.

#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "support/HostedRig.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"

struct ShellModelRig : HostedRig
{
    ShellModelRig()
    {
        ProgramSettings::get().setValue (SettingsKeys::RestAudioOnProjectLoad, false);
        start();
    }

    ~ShellModelRig() { stop(); }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
};
