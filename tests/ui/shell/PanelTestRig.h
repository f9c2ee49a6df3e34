#pragma once

// A data module with its own engine for the dock-panel tests, the
// program's look, an application-support folder of its own and scripted
// answers to every question, and a window that shows a panel so that it can
// take the keyboard focus.  The command manager made during the test is
// deleted at the end.

#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/look/VelarionLook.h"
#include "ui/commands/CommandManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

struct PanelTestRig
{
    PanelTestRig() : dataModule (new DataModule (std::make_unique<PluginManager>())) {}

    ~PanelTestRig()
    {
        window.reset();
        dataModule = nullptr;
        CommandManager::release();
    }

    /** Shows the component in a window of its own on the desktop. */
    void show (juce::Component& content)
    {
        window = std::make_unique<juce::DocumentWindow> ("Panel", juce::Colours::black, 0);
        window->setContentNonOwned (&content, true);
        window->setTopLeftPosition (100, 100);
        window->setVisible (true);
        window->toFront (true);
    }

    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule;
    std::unique_ptr<juce::DocumentWindow> window;
};
