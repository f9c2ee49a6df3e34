/*
 * Invokes application commands by their IDs and checks the effect in the engine, the cue lists,
 * the panels and the windows. The fixture builds on a shared base that supplies the data model,
 * the user interface and a prompt service with prepared answers. Since a command that asks a
 * question blocks until it is answered, the reply is queued before the command is invoked. Most
 * toggles are invoked twice, to see both the change and the way back.
 */
#include "control/ControllerManager.h"
#include "cues/actions/CommentCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/player/GraphProcessor.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "plugins/TestPlugins.h"
#include "ui/control/ControllerWindow.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/options/AudioMidiOptionsWindow.h"
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/options/ShortcutEditor.h"
#include "ui/pages/ChainSettingsDialog.h"
#include "ui/pages/WireView.h"
#include "ui/plugins/PluginListTableListBox.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/docking/VRPanelManager.h"
#include "UiComponentRig.h"
#include "ui/ShownPlaceRecorder.h"
#include "library/plugins/PluginSlots.h"

namespace
{
class CommandDispatchTest : public UiComponentTestBase
{
protected:
    // Loads one more instance of the test gain plug-in. The first call looks up its description
    // and adds it to the known list; later calls reuse the stored description. Returns null when
    // the plug-in cannot be described, which callers must check before using the result.
    PluginContainer* addGain()
    {
        auto& plugins = dataModule->getPluginManager();
        if (gainType == nullptr)
        {
            gainType = TestPlugins::describe (plugins.getFormatManager(), PluginFormatList::vst3Index, "VelarionTestGain");
            if (gainType == nullptr)
                return nullptr;
            plugins.getKnownList().addType (*gainType);
        }
        return dataModule->getPluginSlots().addPlugin (*gainType, true, nullptr);
    }

    int numLoaded() const { return dataModule->getPluginManager().getLoadedPlugins().size(); }
    // Asks for the command's info anew at each call, so the tick reflects the state at that
    // moment.
    bool ticked (juce::CommandID id) { return (infoOf (id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }
    GraphProcessor& player() { return dataModule->getAudioCore()->getGraphProcessor(); }

    std::unique_ptr<juce::PluginDescription> gainType;
};
} // namespace

TEST_F (CommandDispatchTest, TransportTempoAndControllerCommandsReachTheEngine)
{
    // A command with the check to make right after it. The effects are functions so that they read
    // the state after the command has run, not while the table is built.
    struct Case
    {
        juce::CommandID id;
        std::function<bool()> effect;
    };
    auto& controllers = *dataModule->getControllerManager();
    // The order matters, as the cases share one engine and view. The second call of a toggle
    // undoes the first, and zooming out starts from the scale that zooming in left: 1.1 x 0.9 =
    // 0.99, not back to 1.0. The scale is a float, hence the tolerance. For stopAllAudioCues the
    // table checks just that the command is handled.
    const std::vector<Case> cases {
        { CommandIDs::startStopTransport, [&] { return player().isPlaying() && ticked (CommandIDs::startStopTransport); } },
        { CommandIDs::startStopTransport, [&] { return ! player().isPlaying() && ! ticked (CommandIDs::startStopTransport); } },
        { CommandIDs::tempoTap, [&] { return player().isTapping(); } },
        { CommandIDs::midiClockSync, [&] { return player().isMidiClockSyncOn() && ticked (CommandIDs::midiClockSync); } },
        { CommandIDs::midiClockSync, [&] { return ! player().isMidiClockSyncOn(); } },
        { CommandIDs::returnToZero, [&] { return player().getPositionInSamples() == 0; } },
        { CommandIDs::quickAssign, [&] { return controllers.isQuickAssignOn() && ticked (CommandIDs::quickAssign); } },
        { CommandIDs::quickAssign, [&] { return ! controllers.isQuickAssignOn(); } },
        { CommandIDs::zoomInWireView, [&] { return std::abs (ui->getWirePage().getGraphView().getScale() - 1.1f) < 1e-5f; } },
        { CommandIDs::zoomOutWireView, [&] { return std::abs (ui->getWirePage().getGraphView().getScale() - 0.99f) < 1e-5f; } },
        { CommandIDs::stopAllAudioCues, [] { return true; } },
    };
    for (const auto& c : cases)
    {
        // The hexadecimal ID in the message tells which case failed, since all of them share these
        // two lines.
        EXPECT_TRUE (invoke (c.id)) << juce::String::toHexString (c.id);
        EXPECT_TRUE (c.effect()) << juce::String::toHexString (c.id);
    }
}

TEST_F (CommandDispatchTest, CueCommandsActOnTheArmedListAndDoNothingWithoutOne)
{
    // No list: handled, nothing happens.
    for (auto id : { CommandIDs::fireNextCue, CommandIDs::stepUp, CommandIDs::stepDown, CommandIDs::firePreviousCue,
                     CommandIDs::goToTop })
        EXPECT_TRUE (invoke (id));

    auto& lists = dataModule->getCueListManager();
    auto* list = lists.addNewCueList();
    // The cue commands work on the armed list, and a newly added first list must become armed by
    // itself for the steps below to reach it.
    ASSERT_EQ (lists.getArmedList(), list);
    auto* first = new CommentCue();
    auto* second = new CommentCue();
    // Index -1 appends, so the list order is first, second; the stepping below relies on it.
    list->insertCue (first, -1, true);
    list->insertCue (second, -1, true);

    ASSERT_TRUE (invoke (CommandIDs::goToTop));
    EXPECT_EQ (list->getNextCue(), first);
    ASSERT_TRUE (invoke (CommandIDs::stepDown));
    EXPECT_EQ (list->getNextCue(), second);
    ASSERT_TRUE (invoke (CommandIDs::stepUp));
    EXPECT_EQ (list->getNextCue(), first);
    ASSERT_TRUE (invoke (CommandIDs::fireNextCue));
    // Firing moves the next-cue mark on from the first cue to the second, but not necessarily
    // before invoke returns. The loop waits up to two seconds, and the check after it reports a
    // wait that ran out.
    TestHelpers::runMessageLoopUntil ([&] { return list->getNextCue() == second; }, 2000);
    EXPECT_EQ (list->getNextCue(), second);
}

TEST_F (CommandDispatchTest, PanelCommandsToggleTheirPanelAndItsTick)
{
    for (juce::CommandID id : { CommandIDs::showAudioRoutingPanel, CommandIDs::showMidiPanel,
                                CommandIDs::showPluginSnapshotPanel, CommandIDs::showPluginPresetPanel,
                                CommandIDs::showNavigatorPanel, CommandIDs::showCueListPanel,
                                CommandIDs::showGlobalSnapshotsPanel, CommandIDs::showTransportPanel,
                                CommandIDs::showWorkspacePanel })
    {
        auto* panel = ui->getPanelForCommand (id);
        // Hiding and showing must not change whether the panel is rolled up, so the state is noted
        // before the first toggle. The panels start visible: the first call hides, the second
        // shows.
        const bool rolledUp = panel->rolledUp;
        ASSERT_TRUE (invoke (id));
        EXPECT_FALSE (panel->isVisible()) << panel->title;
        EXPECT_FALSE (ticked (id)) << panel->title;
        ASSERT_TRUE (invoke (id));
        EXPECT_TRUE (panel->isVisible()) << panel->title;
        EXPECT_TRUE (ticked (id)) << panel->title;
        EXPECT_EQ (panel->rolledUp, rolledUp) << panel->title;
    }
}

TEST_F (CommandDispatchTest, ViewModeCommandsAndTheirKeysSwitchPages)
{
    // Through the key mappings, as a key press in the window does.
    auto& mappings = *CommandManager::get().getKeyMappings();
    // Each key is paired with the page it must open. The command ID is looked up from the key, so
    // a changed default shortcut fails here even if the command itself still works.
    const std::pair<int, int> keys[] = { { juce::KeyPress::F7Key, patchGridView },
                                         { juce::KeyPress::F8Key, wireView },
                                         { juce::KeyPress::F6Key, liveCueListView },
                                         { juce::KeyPress::F5Key, chainsView } };
    for (const auto& [key, mode] : keys)
    {
        const auto command = mappings.findCommandForKeyPress (juce::KeyPress (key));
        ASSERT_TRUE (invoke (command));
        EXPECT_EQ (ui->getViewMode(), mode);
    }
}

TEST_F (CommandDispatchTest, BlockingDialogsRunInsideTheCommandAndTheirFollowUpComesAfter)
{
    juce::StringArray shown;
    // Queues the answer for one dialog. The reply runs later, inside the command, when this
    // function has already returned: the result is therefore captured by value, while the list is
    // captured by reference and outlives the replies.
    auto answer = [&] (int result) {
        prompts.replyDialog ([&shown, result] (juce::Component& content) {
            // The content's own name serves for the plug-in manager; the other three are
            // recognised by their class, which also proves that the right window was opened.
            auto name = content.getName();
            if (dynamic_cast<ProjectOptionsWindow*> (&content) != nullptr)
                name = "ProjectOptionsWindow";
            if (dynamic_cast<AudioMidiOptionsWindow*> (&content) != nullptr)
                name = "AudioMidiOptionsWindow";
            if (dynamic_cast<ShortcutEditor*> (&content) != nullptr)
                name = "ShortcutEditor";
            // Each can be enlarged where a text or list would be cut.
            const bool resizable = content.getProperties()[PromptService::resizableDialogProperty];
            // Records name, size and the resizable mark in one string, for example "Plugin Manager
            // 900x700 resizable", so one comparison covers all four dialogs and their order.
            shown.add (name + " " + juce::String (content.getWidth()) + "x" + juce::String (content.getHeight())
                       + (resizable ? " resizable" : ""));
            return result;
        });
    };

    answer (1);
    ASSERT_TRUE (invoke (CommandIDs::pluginManager));
    answer (1);
    ASSERT_TRUE (invoke (CommandIDs::audioMidiOptions));
    answer (1);
    ASSERT_TRUE (invoke (CommandIDs::projectOptions));
    answer (1);
    ASSERT_TRUE (invoke (CommandIDs::keyboardShortcuts));
    EXPECT_EQ (shown, (juce::StringArray { "Plugin Manager 900x700 resizable", "AudioMidiOptionsWindow 720x700 resizable",
                                           "ProjectOptionsWindow 600x500 resizable", "ShortcutEditor 500x600 resizable" }));

    std::vector<juce::String> titles;
    // The titles come from the prompt service, not from the contents, and are compared before the
    // next dialog adds its own entry.
    for (const auto& asked : prompts.getAsked())
        titles.push_back (asked.title);
    EXPECT_EQ (titles, (std::vector<juce::String> { "Plugin Manager", "Audio & Midi Options", "Project Options",
                                                    "Edit Keyboard Shortcuts" }));

    // "Program Options" applies the tooltip setting when it closes.
    ASSERT_TRUE (ui->areTooltipsEnabled());
    prompts.replyDialog ([] (juce::Component& content) {
        // The user switches the tips off on the "Messages" page.
        auto& options = dynamic_cast<ProgramOptionsWindow&> (content);
        // The search by ID covers direct children of the second tab's page. If the button is not
        // found the setting stays as it was, and the tooltip check after the command fails.
        auto* tips = dynamic_cast<juce::Button*> (
            options.getTabs().getTabContentComponent (1)->findChildWithID ("showToolTips"));
        if (tips != nullptr)
            tips->setToggleState (false, juce::sendNotificationSync);
        // The answer is 0, yet the setting must still be applied: it takes effect on closing,
        // whatever the dialog returns.
        return 0;
    });
    ASSERT_TRUE (invoke (CommandIDs::programOptions));
    EXPECT_FALSE (ui->areTooltipsEnabled());
    EXPECT_EQ (ui->getTooltipWindow(), nullptr);
    // A reply left in the queue would mean that one of the commands did not open its dialog.
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST_F (CommandDispatchTest, ControllerCommandsShowTheWindowInTheirMode)
{
    // Made at its first use: its text field would keep the desktop's mouse
    // poll running from start-up.
    EXPECT_FALSE (ui->hasControllerWindow());
    ASSERT_TRUE (invoke (CommandIDs::mapControllers));
    ASSERT_TRUE (ui->hasControllerWindow());
    // Hides the window that the first command made, so that the next mapControllers has to show an
    // existing window again rather than create one.
    ui->getControllerWindow().setVisible (false);

    auto& window = ui->getControllerWindow();
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isOnDesktop()) << "a hidden window has no native window (nor its repaint timer)";

    ASSERT_TRUE (invoke (CommandIDs::mapControllers));
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.getEditor().isMapMode());

    // Never placed: the hardware set-up centres it around the root
    // component, before its native window is made (made at the left edge
    // and moved after, it jumps on the screen, and a tool that finds it as
    // it appears clicks where it no longer is).
    window.setVisible (false);
    // Puts the window at the left edge, so an x other than 0 afterwards shows that the command has
    // placed it.
    window.setTopLeftPosition (0, 50);
    bool invoked = false;
    std::optional<juce::Point<int>> madeAt;
    {
        // The recorder watches the window during this one command only. Its result is copied out
        // because the recorder is gone at the end of the block, before the window is moved again.
        ShownPlaceRecorder appearance (window);
        invoked = invoke (CommandIDs::hardwareControllersSetup);
        madeAt = appearance.shownAt;
    }
    ASSERT_TRUE (invoked);
    EXPECT_FALSE (window.getEditor().isMapMode());
    EXPECT_NE (window.getX(), 0);
    ASSERT_TRUE (madeAt.has_value()) << "the window was not put on the desktop";
    EXPECT_EQ (madeAt->toString(), window.getScreenPosition().toString())
        << "its native window was made elsewhere and moved";

    // Moved by the user: it stays where it was left.
    window.setTopLeftPosition (33, 44);
    ASSERT_TRUE (invoke (CommandIDs::hardwareControllersSetup));
    EXPECT_EQ (window.getPosition(), juce::Point<int> (33, 44));
    window.closeButtonPressed();
    EXPECT_FALSE (window.isOnDesktop());
}

TEST_F (CommandDispatchTest, SelectedPluginCommandsAndMidiPanic)
{
    // Nothing selected: handled, nothing happens.
    EXPECT_TRUE (invoke (CommandIDs::duplicateSelectedPlugin));
    EXPECT_TRUE (invoke (CommandIDs::removeSelectedPlugin));

    auto* gain = addGain();
    if (gain == nullptr)
        GTEST_SKIP() << "the test plug-ins are not built";
    ASSERT_EQ (numLoaded(), 1);

    ASSERT_TRUE (invoke (CommandIDs::midiPanic));
    // The panic reaches a plug-in as a pending flag, read here directly after the command.
    EXPECT_TRUE (gain->getMidiProperties().allNotesOffPending.load());

    // Duplicate and remove take their target from this selection, not from a parameter. The count
    // goes from 1 to 2 and, after the confirmed removal, back to 1 with nothing left selected.
    ui->getPluginWindowManager().pluginSelection.selectOnly (gain);
    ASSERT_TRUE (invoke (CommandIDs::duplicateSelectedPlugin));
    EXPECT_EQ (numLoaded(), 2);

    prompts.replyAlert (1); // "Yes" to "Remove plugin?"
    ASSERT_TRUE (invoke (CommandIDs::removeSelectedPlugin));
    EXPECT_EQ (numLoaded(), 1);
    EXPECT_EQ (ui->getPluginWindowManager().pluginSelection.getNumSelected(), 0);
}

TEST_F (CommandDispatchTest, ChainsAndGlobalSnapshotsAreAddedThroughTheirQuestions)
{
    auto& chains = dataModule->getAudioCore()->getChainManager();
    // Answers the chain settings dialog with 1, which lets the chain be added; the title checked
    // below shows that this dialog was the one asked.
    prompts.replyDialog ([] (juce::Component&) { return 1; });
    ASSERT_TRUE (invoke (CommandIDs::addNewChain));
    EXPECT_EQ (chains.getNumChains(), 1);
    EXPECT_EQ (prompts.getAsked().back().title, ChainSettingsDialog::dialogName);

    auto* list = dataModule->getGlobalSnapshotList();
    EXPECT_TRUE (invoke (CommandIDs::updateActiveGlobalSnapshot)); // none active: nothing
    prompts.replyName ("Verse");
    ASSERT_TRUE (invoke (CommandIDs::addNewGlobalSnapshot));
    ASSERT_EQ (list->getNumSnapshots(), 1);
    EXPECT_EQ (list->getSnapshot (0)->getName(), "Verse");
    // A new snapshot becomes the active one, which the update command further down needs in order
    // to have a target.
    EXPECT_EQ (list->getActiveSnapshot(), list->getSnapshot (0));

    const auto before = list->getSnapshot (0)->getUpdateTime();
    // The new time must be strictly later. Without the pause both could fall in the same
    // millisecond and compare as equal.
    juce::Thread::sleep (5);
    ASSERT_TRUE (invoke (CommandIDs::updateActiveGlobalSnapshot));
    EXPECT_GT (list->getSnapshot (0)->getUpdateTime(), before);
}

TEST_F (CommandDispatchTest, FullScreenTwiceBringsFloatingPanelsAndCueListWindowsBack)
{
    window->setVisible (true);
    auto* navigator = ui->getPanelForCommand (CommandIDs::showNavigatorPanel);
    navigator->floatAt ({ 300, 320 });
    ASSERT_FALSE (navigator->docked);
    // The place is read back after floating, so the later comparison uses where the panel really
    // ended up rather than the point that was asked for.
    const auto floatingAt = navigator->getScreenBounds();

    auto* list = dataModule->getCueListManager().addNewCueList();
    auto& cueWindows = ui->getCueListWindowManager();
    cueWindows.showCueListWindow (list);
    // The window is looked up by its list at each use and no pointer is kept: it may be made anew
    // when full screen is switched, as long as one exists for the list with the same bounds.
    cueWindows.findWindow (list)->setBounds (500, 100, 520, 540);

    ASSERT_TRUE (invoke (CommandIDs::fullScreen));
    EXPECT_TRUE (window->isKioskMode());
    EXPECT_TRUE (ticked (CommandIDs::fullScreen));
    // The cue list window has to exist during full screen as well, not just come back afterwards.
    ASSERT_NE (cueWindows.findWindow (list), nullptr);

    ASSERT_TRUE (invoke (CommandIDs::fullScreen));
    EXPECT_FALSE (window->isKioskMode());
    EXPECT_FALSE (ticked (CommandIDs::fullScreen));
    EXPECT_FALSE (navigator->docked);
    EXPECT_TRUE (navigator->isVisible());
    EXPECT_EQ (navigator->getScreenBounds().getPosition(), floatingAt.getPosition());
    ASSERT_NE (cueWindows.findWindow (list), nullptr);
    EXPECT_EQ (cueWindows.findWindow (list)->getBounds(), juce::Rectangle<int> (500, 100, 520, 540));
    EXPECT_FALSE (ui->getPluginWindowManager().windowsHidden);
}
