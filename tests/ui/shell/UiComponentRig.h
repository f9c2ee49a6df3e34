#pragma once

// The root component on a data module of its own (no audio device), in a
// main window, with scripted answers to every question and its own
// application-support folder; the command manager's first target is the
// window, as at start-up.

#include "base/AppUndoManager.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/look/VelarionLook.h"
#include "ui/shell/ApplicationWindow.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/UiComponent.h"
#include <gtest/gtest.h>
#include <optional>

class UiComponentTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        ProgramSettings::open();
        seedSettings();
        look.emplace(); // the program's colours, as at start-up
        CommandManager::get().getKeyMappings()->resetToDefaultMappings();

        dataModule = new DataModule (std::make_unique<PluginManager>());
        window = std::make_unique<ApplicationWindow>();
        window->setDataModule (dataModule);
        ui = new UiComponent (dataModule);
        window->setContentOwned (ui, true);
        window->setMenuBar (ui);

        auto& commands = CommandManager::get();
        commands.registerAllCommandsForTarget (window.get());
        commands.setFirstCommandTarget (window.get());
        window->setBounds (10, 10, 1000, 700);
    }

    void TearDown() override
    {
        if (window == nullptr)
            return;
        dataModule = nullptr;
        window = nullptr;
        look.reset();
        AppUndoManager::get().clearUndoHistory();
        CommandManager::release();
        ProgramSettings::close();
    }

    /** Settings written before the root component reads them. */
    virtual void seedSettings() {}

    bool invoke (juce::CommandID id) { return CommandManager::get().invokeDirectly (id, false); }

    juce::ApplicationCommandInfo infoOf (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        ui->getCommandInfo (id, info);
        return info;
    }

    TemporaryAppDataFolder folder;
    ScriptedPrompts prompts;
    std::optional<UiTestSupport::ScopedDefaultLook<VelarionLook>> look;
    DataModule::Ptr dataModule;
    std::unique_ptr<ApplicationWindow> window;
    UiComponent* ui = nullptr;
};
