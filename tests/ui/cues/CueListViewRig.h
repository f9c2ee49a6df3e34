#pragma once

// Cue list views on the real cue list manager (whose 5 ms tick runs) of a
// data module without an audio device, with scripted prompts and an
// application-support folder of their own, and helpers that click as the
// user does.

#include "cues/actions/CommentCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "library/DataModule.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListPropertiesWindow.h"
#include "ui/cues/CueListStatusBar.h"
#include "ui/cues/CueListUi.h"
#include "ui/look/VelarionLook.h"
#include "ui/commands/CommandManager.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class CueListViewRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        first = manager.addNewCueList();
        second = manager.addNewCueList();
    }

    void TearDown() override
    {
        // Views (and their command-bound buttons) go before the command manager.
        views.clear();
        TestHelpers::runMessageLoopFor (20); // dismissed call-outs delete themselves
        manager.clear();
        CommandManager::release();
    }

    /** A new view of the list (null: unbound), 600 x 750. */
    CueListComponent& makeView (CueList* list = nullptr)
    {
        views.push_back (std::make_unique<CueListComponent> (manager, *dataModule));
        auto& view = *views.back();
        if (list != nullptr)
            view.setCueList (list);
        return view;
    }

    /** A click as the mouse gives it (delivered through the message loop). */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        TestHelpers::runMessageLoopFor (20);
    }

    static CueListStatusBar& bar (CueListComponent& view) { return view.getStatusBar(); }

    /** Runs the message loop until the list's change messages have arrived. */
    static void settle() { TestHelpers::runMessageLoopFor (30); }

    UiTestSupport::ScopedDefaultLook<VelarionLook> look; // the program's colours, as at start-up
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    CueListManager& manager = dataModule->getCueListManager();
    CueList* first = nullptr;
    CueList* second = nullptr;
    std::vector<std::unique_ptr<CueListComponent>> views;
};
