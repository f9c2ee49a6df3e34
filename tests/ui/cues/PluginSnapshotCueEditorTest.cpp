// The two pages of a plug-in snapshot cue on real hosted plug-ins: the
// plug-in and snapshot pickers, the chunk option and fade time, the
// parameter filter, what a fired cue then does to the plug-in, and pages
// that outlive the plug-in or snapshot they show.
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "engine/chains/ChainManager.h"
#include "engine/hosting/PluginSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/PluginSnapshotCueContent.h"
#include "ui/cues/PluginSnapshotFilterEditor.h"
#include "ui/shell/ShellModelRig.h"
#include "library/plugins/PluginSlots.h"
#include <gtest/gtest.h>

namespace
{
// Sets up one plug-in on its own, one in a chain, and a snapshot cue in a list. Tests open the cue
// editor when their starting state is ready, then check cue, pages and plug-in against each other.
class PluginSnapshotPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves rig empty, and TearDown still runs after a skip, which is why it tests
        // has_value.
        if (HostedRig::gainType() == nullptr)
            GTEST_SKIP() << "the test plug-ins are not built";
        rig.emplace();
        strings = rig->core->getChainManager().createChain ("Strings", {}, false, {}, false);
        alone = rig->addGain();
        inChain = rig->addGain (strings);
        ASSERT_NE (alone, nullptr);
        ASSERT_NE (inChain, nullptr);
        manager().startTick();
        list = manager().addNewCueList();
        cue = new PluginSnapshotCue();
        list->insertCue (cue, -1, false);
    }

    void TearDown() override
    {
        // The editor refers to the cue and the data module, so it goes before the lists are
        // cleared and the rig is destroyed.
        editor.reset();
        if (rig.has_value())
            manager().clear();
        rig.reset();
    }

    CueListManager& manager() { return rig->dataModule->getCueListManager(); }

    void openEditor()
    {
        // settings() and filter() use their casts without a check, so the tab order, settings at 0
        // and filter at 1, is confirmed here first.
        editor = std::make_unique<CueEditorBase> (*cue, *rig->dataModule);
        ASSERT_NE (dynamic_cast<PluginSnapshotCueContent*> (editor->getTabContentComponent (0)), nullptr);
        ASSERT_NE (dynamic_cast<PluginSnapshotFilterEditor*> (editor->getTabContentComponent (1)), nullptr);
    }

    PluginSnapshotCueContent& settings()
    {
        return *dynamic_cast<PluginSnapshotCueContent*> (editor->getTabContentComponent (0));
    }

    PluginSnapshotFilterEditor& filter()
    {
        return *dynamic_cast<PluginSnapshotFilterEditor*> (editor->getTabContentComponent (1));
    }

    /** A snapshot of the plug-in as it is now. */
    static PluginSnapshot* snap (PluginContainer* plugin, const juce::String& name)
    {
        return plugin->getSnapshotList().addNewSnapshot (name);
    }

    static juce::StringArray itemTexts (juce::ComboBox& combo)
    {
        juce::StringArray texts;
        for (int i = 0; i < combo.getNumItems(); ++i)
            texts.add (combo.getItemText (i));
        return texts;
    }

    static void choose (juce::ComboBox& combo, int itemId)
    {
        // The box reports at once, but the pages follow the cue through queued messages, so the
        // loop runs before the test reads them.
        combo.setSelectedId (itemId, juce::sendNotificationSync);
        TestHelpers::runMessageLoopFor (20);
    }

    /** The background of a filter row as painted. */
    juce::Colour rowColour (int row)
    {
        // Painted off screen and read as one pixel near the corner, so the check covers the colour
        // really drawn and not just the filter's data.
        const auto image = UiTestSupport::paintImage (200, 20, [&] (juce::Graphics& g) {
            filter().paintListBoxItem (row, g, 200, 20, false);
        });
        return image.getPixelAt (1, 1);
    }

    // Looks the parameter up by name so that tests do not depend on its position; -1 means it is
    // absent, and the caller must check.
    int gainIndex (PluginContainer* plugin)
    {
        for (int i = 0; i < plugin->getNumParameters(); ++i)
            if (plugin->getParameterName (i) == "Gain")
                return i;
        return -1;
    }

    std::optional<ShellModelRig> rig;
    ProcessorChain* strings = nullptr;
    PluginContainer* alone = nullptr;
    PluginContainer* inChain = nullptr;
    CueList* list = nullptr;
    // The list holds the cue after insertCue, so the fixture does not delete it.
    PluginSnapshotCue* cue = nullptr;
    std::unique_ptr<CueEditorBase> editor;
};
} // namespace

TEST_F (PluginSnapshotPages, PickersFollowThePluginsAndTheirSnapshotsByName)
{
    // Added out of order and in mixed case, to show that the picker sorts by itself.
    snap (alone, "Zeta");
    auto* mid = snap (alone, "Mid");
    snap (alone, "alpha");
    openEditor();
    auto& page = settings();

    // A new cue: every loaded plug-in (the one in a chain too), none chosen.
    EXPECT_EQ (itemTexts (page.getPluginCombo()), juce::StringArray (alone->getName(), inChain->getName()));
    EXPECT_EQ (page.getPluginCombo().getSelectedId(), 0);
    EXPECT_EQ (page.getSnapshotCombo().getNumItems(), 0);
    EXPECT_FALSE (page.getChunkToggle().getToggleState());
    EXPECT_EQ (filter().getNumRows(), 0);
    EXPECT_EQ (page.getPluginCombo().getName(), "comboPlugin");
    EXPECT_EQ (page.getSnapshotCombo().getName(), "comboSnapshot");

    choose (page.getPluginCombo(), alone->getProcessorId());
    EXPECT_EQ (cue->getPluginId(), alone->getProcessorId());
    // Case is ignored: a plain character sort would put "alpha" last, since capitals come first.
    EXPECT_EQ (itemTexts (page.getSnapshotCombo()), juce::StringArray ("alpha", "Mid", "Zeta"));
    // Choosing a plug-in does not pick a snapshot for the user.
    EXPECT_EQ (page.getSnapshotCombo().getSelectedId(), 0);

    // Item ids in this box are the snapshots' own ids, not positions, so the choice holds when the
    // list is sorted again.
    choose (page.getSnapshotCombo(), (int) mid->uId);
    EXPECT_EQ (cue->getSnapshotId(), mid->uId);
    EXPECT_EQ (cue->getDisplayName(), "Plugin Snapshot Action") << "a new cue carries a name of its own";
    // The default name follows the choice even though the shown name does not.
    EXPECT_EQ (cue->getDefaultName(), "Recall Mid on " + alone->getName());
    ASSERT_TRUE (
        TestHelpers::runMessageLoopUntil ([&] { return filter().getNumRows() == alone->getNumParameters(); }));
    // Nothing has been filtered yet, and a parameter with no entry counts as recalled.
    for (int row = 0; row < alone->getNumParameters(); ++row)
        EXPECT_TRUE (UiTestSupport::near (rowColour (row), PluginSnapshotFilterEditor::recallColour)) << row;

    // A snapshot added elsewhere shows at once; the choice stays.
    snap (alone, "Beta");
    // The page hears of the new snapshot through a queued message, so the count is polled. "Beta"
    // lands in the middle, and the selected id must not move with it.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getSnapshotCombo().getNumItems() == 4; }));
    EXPECT_EQ (itemTexts (page.getSnapshotCombo()), juce::StringArray ("alpha", "Beta", "Mid", "Zeta"));
    EXPECT_EQ (page.getSnapshotCombo().getSelectedId(), (int) mid->uId);

    // A plug-in in a chain can be chosen; it has no snapshot with that id,
    // which the cue keeps.
    choose (page.getPluginCombo(), inChain->getProcessorId());
    EXPECT_EQ (cue->getPluginId(), inChain->getProcessorId());
    EXPECT_EQ (page.getSnapshotCombo().getNumItems(), 0);
    EXPECT_EQ (cue->getSnapshotId(), mid->uId);
    auto* chained = snap (inChain, "Chained");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getSnapshotCombo().getNumItems() == 1; }))
        << "the page moved to the new plug-in's snapshot list";
    choose (page.getSnapshotCombo(), (int) chained->uId);
    ASSERT_TRUE (
        TestHelpers::runMessageLoopUntil ([&] { return filter().getNumRows() == inChain->getNumParameters(); }));
}

TEST_F (PluginSnapshotPages, FilterRowsToggleAndTheButtonsMarkAllOrNone)
{
    // Here the cue is set before the editor opens, so the filter has its rows at once and needs no
    // waiting.
    auto* stored = snap (alone, "Stored");
    cue->setTargetProcessor (alone, false);
    cue->setSnapshot (stored, false);
    openEditor();
    const int count = alone->getNumParameters();
    // Rows 0 and 1 are both used: one is clicked while the other must stay as it was.
    ASSERT_GE (count, 2);
    ASSERT_EQ (filter().getNumRows(), count);

    const auto clickRow = [&] (int row) {
        filter().listBoxItemClicked (row, UiTestSupport::mouseEventAt (filter(), { 5.0f, 30.0f }));
        TestHelpers::runMessageLoopFor (20);
    };
    clickRow (1);
    // The filter is keyed by parameter index: 1 leaves the parameter out of the recall, 0 recalls
    // it.
    EXPECT_EQ (cue->parameterFilter[1], 1);
    EXPECT_TRUE (UiTestSupport::near (rowColour (1), PluginSnapshotFilterEditor::dontRecallColour));
    EXPECT_TRUE (UiTestSupport::near (rowColour (0), PluginSnapshotFilterEditor::recallColour));
    clickRow (1);
    // The size of the filter therefore does not tell how many parameters are left out; the values
    // must be read.
    EXPECT_TRUE (cue->parameterFilter.contains (1)) << "the entry is kept";
    EXPECT_EQ (cue->parameterFilter[1], 0);
    EXPECT_TRUE (UiTestSupport::near (rowColour (1), PluginSnapshotFilterEditor::recallColour));

    // triggerClick is delivered through the message loop, so the result is read after the loop has
    // run.
    filter().getFilterAllButton().triggerClick();
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (cue->parameterFilter.size(), stored->parameters.size());
    for (int i = 0; i < stored->parameters.size(); ++i)
        EXPECT_TRUE (UiTestSupport::near (rowColour (i), PluginSnapshotFilterEditor::dontRecallColour)) << i;

    filter().getClearButton().triggerClick();
    TestHelpers::runMessageLoopFor (20);
    // Clearing removes the entries instead of setting them to 0; both paint as recalled.
    EXPECT_EQ (cue->parameterFilter.size(), 0);
    EXPECT_TRUE (UiTestSupport::near (rowColour (0), PluginSnapshotFilterEditor::recallColour));

    // A cue read back from a project holds only the snapshot's id: "Filter
    // All" still marks every stored parameter.
    std::unique_ptr<Cue> copy (cue->createCopy());
    auto* read = dynamic_cast<PluginSnapshotCue*> (copy.get());
    // Confirms the starting point: with no snapshot object in the cue, the page has to find the
    // snapshot by its id.
    ASSERT_EQ (read->getSnapshot(), nullptr);
    // Declared after the copy, so it is destroyed first and does not outlive the cue it edits.
    CueEditorBase readEditor (*read, *rig->dataModule);
    auto* readFilter = dynamic_cast<PluginSnapshotFilterEditor*> (readEditor.getTabContentComponent (1));
    readFilter->getFilterAllButton().triggerClick();
    // Compared with the original snapshot, since the copy started without one of its own.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return read->parameterFilter.size() == stored->parameters.size(); }));
}

TEST_F (PluginSnapshotPages, ChunkOptionAndFadeTimeAreWrittenAndShownOnBothTabs)
{
    openEditor();
    auto& page = settings();
    auto& chunks = page.getChunkToggle();
    EXPECT_EQ (chunks.getButtonText(), "Don't Load Chunks");

    // The button is worded as a negative: switched on, it sets loadChunks to false.
    chunks.triggerClick();
    TestHelpers::runMessageLoopFor (20);
    EXPECT_FALSE (cue->loadChunks);
    EXPECT_TRUE (chunks.getToggleState());
    chunks.triggerClick();
    TestHelpers::runMessageLoopFor (20);
    EXPECT_TRUE (cue->loadChunks);
    EXPECT_FALSE (chunks.getToggleState()) << "alone in its radio group, it still turns off";

    // Typed in seconds and stored in milliseconds: 2.5 becomes 2500. The text is set silently, so
    // the return key is what commits it.
    page.getFadeTimeField().setText ("2.5", false);
    page.getFadeTimeField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return cue->getDuration() == 2500; }));
    // The other editor shows the same duration in the common time format, which shows that the
    // value travels through the cue.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return editor->getBasicsEditor().getFadeTimeField().getText() == formatCueTime (2500); }));

    // Focus loss commits the same way.
    page.getFadeTimeField().setText ("4", false);
    // The new value differs from the 2500 already stored, so 4000 can come from this commit alone.
    page.getFadeTimeField().focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return cue->getDuration() == 4000; }));
    EXPECT_TRUE (
        TestHelpers::runMessageLoopUntil ([&] { return page.getFadeTimeField().getText() == formatCueTime (4000); }));
}

TEST_F (PluginSnapshotPages, AFiredCueRecallsThroughItsFilter)
{
    const int gain = gainIndex (alone);
    ASSERT_GE (gain, 0);
    // The gain is set before the snapshot is taken, so "Loud" stores 0.9.
    TestPlugins::setGain (*alone, 0.9f);
    auto* loud = snap (alone, "Loud");
    openEditor();
    choose (settings().getPluginCombo(), alone->getProcessorId());
    choose (settings().getSnapshotCombo(), (int) loud->uId);
    ASSERT_EQ (cue->getSnapshotId(), loud->uId);

    const auto fire = [&] {
        // Moved away from the stored value before each fire: 0.9 afterwards means the cue recalled
        // the gain, 0.2 means it left it alone.
        TestPlugins::setGain (*alone, 0.2f);
        ASSERT_TRUE (list->fireCue (cue, false));
        // The recall is over when the running flag drops, so the gain is read after that, with up
        // to five seconds allowed.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! cue->isRunningFlagSet(); }, 5000));
    };

    fire();
    EXPECT_NEAR (TestPlugins::gainOf (*alone), 0.9f, 0.01f);

    // Leaving the gain out of the recall (a click on its row) keeps it.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return filter().getNumRows() > gain; }));
    // One click on an untouched row marks it as left out. The wait above makes sure that the row
    // exists first.
    filter().listBoxItemClicked (gain, UiTestSupport::mouseEventAt (filter(), { 5.0f, 30.0f }));
    fire();
    EXPECT_NEAR (TestPlugins::gainOf (*alone), 0.2f, 0.01f);
}

TEST_F (PluginSnapshotPages, PagesOutliveTheSnapshotAndThePluginTheyShow)
{
    auto* first = snap (alone, "First");
    snap (alone, "Second");
    cue->setTargetProcessor (alone, false);
    cue->setSnapshot (first, false);
    openEditor();
    auto& page = settings();
    ASSERT_EQ (page.getSnapshotCombo().getSelectedId(), (int) first->uId);
    ASSERT_GT (filter().getNumRows(), 0);
    // Copied now because the snapshot is deleted below, and its pointer must not be read after
    // that.
    const auto firstId = first->uId;

    // The snapshot deleted elsewhere: nothing selected, no rows, the id kept.
    rig->prompts.replyAlert (1);
    // Deletion goes by index, so the position is looked up while the snapshot still exists; the
    // answer to the prompt is set up just before.
    alone->getSnapshotList().deleteSnapshot (alone->getSnapshotList().indexOf (first));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getSnapshotCombo().getNumItems() == 1; }));
    EXPECT_EQ (page.getSnapshotCombo().getSelectedId(), 0);
    // The picker follows the snapshot list on its own, but the filter is refreshed by a message
    // from the cue, sent here by hand.
    cue->sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return filter().getNumRows() == 0; }));
    // The cue keeps the id although nothing matches it any more.
    EXPECT_EQ (cue->getSnapshotId(), firstId);

    // The plug-in removed: the pickers empty themselves at the next refresh,
    // the rows paint nothing, and the pages go without touching its list.
    rig->dataModule->getPluginSlots().removePlugin (alone, false);
    // The plug-in has been removed, so the fixture drops its pointer.
    alone = nullptr;
    cue->sendChangeMessage();
    // The plug-in in the chain is the one item left.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getPluginCombo().getNumItems() == 1; }));
    EXPECT_EQ (page.getPluginCombo().getSelectedId(), 0);
    EXPECT_EQ (page.getSnapshotCombo().getNumItems(), 0);
    EXPECT_EQ (filter().getNumRows(), 0);
    // Row 0 is past the end of the empty list, and painting it must cope with having no plug-in or
    // snapshot.
    rowColour (0);
    // The click is posted, not run at once, so it is still waiting when the next line closes the
    // pages.
    filter().getFilterAllButton().triggerClick();
    // Closed while the rig is still alive, so the pages let go of a plug-in that is already gone.
    editor.reset();
}
