/*
 * Drives the plug-in panels for presets, snapshots and audio routing the way a user would, with
 * fake plug-ins behind them. Mostly a test selects a processor, feeds the panel a click, button or
 * typed text, and reads the outcome from the processor, its snapshot list, the patch or the
 * router. The panels follow the selection held by the shared window manager, so a panel has to
 * catch up before it is touched. Answers to menus, names, files and alerts are queued in the rig
 * before the action that asks for them. Changes that travel through the message loop are awaited
 * by condition, while a fixed wait covers things that must not happen.
 */
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/routing/PatchContainer.h"
#include "engine/routing/Router.h"
#include "engine/support/FakePlugin.h"
#include "support/HostedRig.h"
#include "engine/hosting/PluginSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "ui/UiTestSupport.h"
#include "ui/plugins/AudioPatchComponent.h"
#include "ui/plugins/PluginPresetComponent.h"
#include "ui/plugins/PluginSnapshotComp.h"
#include "ui/plugins/PluginWindowMainComp.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/edPluginAudioRouting.h"
#include "ui/shell/PanelTestRig.h"
#include "ui/look/RoutingMenus.h"
#include "library/plugins/PluginSlots.h"
#include <gtest/gtest.h>
#include <unistd.h>

using TestHelpers::runMessageLoopUntil;

namespace
{
// Flag for the modifiers of a synthetic mouse event; it is what makes a click open a context menu
// in these tests.
constexpr int rightClick = juce::ModifierKeys::rightButtonModifier;

// Depth-first search by component name, not by the visible button text. A child is tested before
// its own children, so the first match in child order wins; null means no button of that name at
// any depth. The match is exact, including case, as in "createbutton" beside "recallButton".
juce::Button* findButton (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && child->getName() == name)
            return button;
        if (auto* found = findButton (*child, name))
            return found;
    }
    return nullptr;
}

// Plug-ins made with the same name count as one type in these tests and different names as
// different types, which the snapshot tests rely on; the other options keep their defaults.
FakePlugin::Options fakeNamed (const juce::String& name)
{
    FakePlugin::Options options;
    options.name = name;
    return options;
}

// Members are built in this order and destroyed in reverse. The rig comes first because the window
// manager, the chain and the containers take its data module, which therefore outlives them. Two
// "FakeVerb" containers give a pair of one type, and "FakeDelay" gives the odd one out.
class SelectedPluginPanelsTest : public ::testing::Test
{
protected:
    /** Selects the processor (null: nothing) and waits until the panel shows it. */
    void select (PluginEditorBase& panel, VrProcessorBase* p)
    {
        if (p != nullptr)
            windows.pluginSelection.selectOnly (p);
        else
            windows.pluginSelection.deselectAll();
        // A failed ASSERT leaves just this helper, not the calling test, so after a timeout the
        // caller's own checks still run against a panel showing the wrong processor.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getProcessor() == p; }));
    }

    // Also holds the prompt answers and the temporary home folder that the snapshot tests write
    // their files to.
    PanelTestRig rig;
    PluginWindowManager windows { rig.dataModule.get() };
    // Made through the chain manager, which hands out a plain pointer, so the fixture does not
    // delete it.
    ProcessorChain* chain = rig.dataModule->getAudioCore()->getChainManager().createChain ("Strings", {}, false, {}, false);
    PluginContainer verb { std::make_unique<FakePlugin> (fakeNamed ("FakeVerb")), rig.dataModule.get() };
    PluginContainer otherVerb { std::make_unique<FakePlugin> (fakeNamed ("FakeVerb")), rig.dataModule.get() };
    PluginContainer delay { std::make_unique<FakePlugin> (fakeNamed ("FakeDelay")), rig.dataModule.get() };
};

//==============================================================================
TEST_F (SelectedPluginPanelsTest, PresetsListTheProgramsAndLoadOnDoubleClick)
{
    PluginPresetComponent panel (&windows, rig.dataModule.get());
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_EQ (panel.getListBox().getModel(), &panel);

    select (panel, &verb);
    EXPECT_TRUE (panel.isEnabled());
    EXPECT_EQ (panel.getNumRows(), 3);

    // Row 1 differs from the current program 0, so a single click that loaded by mistake would be
    // seen as program 1.
    panel.listBoxItemClicked (1, UiTestSupport::mouseEventAt (panel, { 5.0f, 5.0f }));
    EXPECT_EQ (verb.getCurrentProgram(), 0) << "a single click only selects";
    panel.listBoxItemDoubleClicked (2, UiTestSupport::mouseEventAt (panel, { 5.0f, 5.0f }));
    EXPECT_EQ (verb.getCurrentProgram(), 2);

    select (panel, chain);
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_EQ (panel.getNumRows(), 0);
    // The panel has no rows now, so row 1 lies beyond the list. Had the click still reached the
    // deselected plug-in, its program would have gone from 2 to 1.
    panel.listBoxItemDoubleClicked (1, UiTestSupport::mouseEventAt (panel, { 5.0f, 5.0f }));
    EXPECT_EQ (verb.getCurrentProgram(), 2);
}

//==============================================================================
TEST_F (SelectedPluginPanelsTest, SnapshotPanelFollowsTheListAndItsButtons)
{
    PluginSnapshotComp panel (&windows, rig.dataModule.get());
    auto* createButton = findButton (panel, "createbutton");
    auto* recallButton = findButton (panel, "recallButton");
    auto* deleteButton = findButton (panel, "deleteButton");
    ASSERT_NE (createButton, nullptr);
    ASSERT_NE (recallButton, nullptr);
    ASSERT_NE (deleteButton, nullptr);

    // A chain is a processor but has no snapshots to offer, so the panel has to treat it like an
    // empty selection.
    select (panel, chain);
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_EQ (panel.getNumRows(), 0);

    select (panel, &verb);
    EXPECT_TRUE (panel.isEnabled());
    // triggerClick() posts a message instead of clicking at once. The answer therefore has to be
    // queued first, and the wait for the new row ensures that "Beta" has been used before "Alpha"
    // is queued.
    rig.prompts.replyName ("Beta");
    createButton->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getNumRows() == 1; }));
    rig.prompts.replyName ("Alpha");
    createButton->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getNumRows() == 2; }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getActiveLabel().getText() == "Active: Alpha"; }));

    // Rows are bound to their snapshot; the active one is marked.
    std::unique_ptr<juce::Component> rowHolder (panel.refreshComponentForRow (0, false, nullptr));
    // The caller owns what refreshComponentForRow() returns when no old component is passed in,
    // hence the holder. "Alpha" was created second yet stands on row 0, which leaves "Beta" on row
    // 1 for the rename below.
    auto* row = dynamic_cast<PluginSnapshotComp::snapshotListItem*> (rowHolder.get());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getRowText(), "Alpha");
    EXPECT_TRUE (row->isCurrent);
    EXPECT_EQ (row->getDragDescription(), "PluginSnapshotListItem");
    {
        // A list box model takes over the component passed to it. release() gives up the holder's
        // claim, so the panel's deletion for row 5 of a two-row list is the single one.
        std::unique_ptr<juce::Component> spare (panel.refreshComponentForRow (0, false, nullptr));
        EXPECT_EQ (panel.refreshComponentForRow (5, false, spare.release()), nullptr); // beyond the list: deleted
    }

    // No row selected: delete does nothing, recall leaves no active snapshot.
    deleteButton->triggerClick();
    recallButton->triggerClick();
    // Both clicks are still waiting in the message queue here. That nothing gets deleted cannot be
    // awaited as a condition, so the loop runs for a fixed time and the count is compared
    // afterwards.
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (verb.getSnapshotList().getNumSnapshots(), 2);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getActiveLabel().getText() == "Active: No Snapshot"; }));

    // Selected row: the menu's Rename and Delete act on it.
    panel.getListBox().selectRow (1);
    // Menu result 1 is the rename entry, which goes on to ask for a name, so both answers have to
    // be waiting before the click.
    rig.prompts.replyMenu (1);
    rig.prompts.replyName ("Gamma");
    panel.listBoxItemClicked (1, UiTestSupport::mouseEventAt (panel, { 5.0f, 5.0f }, juce::ModifierKeys (rightClick)));
    // The renamed snapshot keeps its place: "Alpha" stays at index 0 and the former "Beta" is
    // found as "Gamma" at index 1.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return verb.getSnapshotList().findSnapshotById (0) == nullptr
                                                   && verb.getSnapshotList().getSnapshot (1)->name == "Gamma"; }));

    // A right click on the panel itself offers loading only.
    rig.prompts.replyMenu (0);
    panel.mouseUp (UiTestSupport::mouseEventAt (panel, { 5.0f, 180.0f }, juce::ModifierKeys (rightClick)));
    ASSERT_FALSE (rig.prompts.getAsked().empty());
    EXPECT_EQ (rig.prompts.getAsked().back().kind, "menu");
    EXPECT_EQ (rig.prompts.getAsked().back().buttons, juce::StringArray ("Load From File"));

    // Below the rows of the list box: the same; on a row: the row's menu only.
    rig.prompts.replyMenu (0);
    // The handler is called on the panel, while the event names the viewport as the place of the
    // click. With two short rows in the list, a point 2 pixels above the viewport's bottom edge
    // lies below them.
    auto* viewport = panel.getListBox().getViewport();
    panel.mouseUp (UiTestSupport::mouseEventAt (*viewport, { 5.0f, (float) viewport->getHeight() - 2.0f },
                                                juce::ModifierKeys (rightClick)));
    EXPECT_EQ (rig.prompts.getAsked().back().buttons, juce::StringArray ("Load From File"));
    // The count is taken before the click because the last logged question would look the same if
    // the panel asked for nothing. An unchanged size proves that a click coming from a row opens
    // no second menu.
    const auto asked = rig.prompts.getAsked().size();
    panel.mouseUp (UiTestSupport::mouseEventAt (*row, { 5.0f, 5.0f }, juce::ModifierKeys (rightClick)));
    EXPECT_EQ (rig.prompts.getAsked().size(), asked);

    // Deselecting empties the panel.
    select (panel, nullptr);
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_EQ (panel.getNumRows(), 0);
}

TEST_F (SelectedPluginPanelsTest, SnapshotOfAnotherPluginTypeIsMarkedIncompatible)
{
    PluginSnapshotComp panel (&windows, rig.dataModule.get());
    // The snapshot is written by one plug-in type and read by another. The file carries the type
    // of its origin, which is how the mismatch is noticed on loading.
    auto* snapshot = delay.getSnapshotList().addNewSnapshot ("Hall");
    ASSERT_NE (snapshot, nullptr);
    juce::File file = rig.appData.getHome().getChildFile ("hall.snp2");
    ASSERT_TRUE (snapshot->saveToFile (file).wasOk());

    rig.prompts.replyAlert (1); // agree to load a snapshot of another type
    // Loaded before the plug-in is selected, so the panel meets the foreign snapshot while filling
    // its list and not through a change message.
    ASSERT_NE (verb.getSnapshotList().loadSnapshotFromFile (file), nullptr);
    select (panel, &verb);

    std::unique_ptr<juce::Component> row (panel.refreshComponentForRow (0, false, nullptr));
    auto* item = dynamic_cast<PluginSnapshotComp::snapshotListItem*> (row.get());
    ASSERT_NE (item, nullptr);
    // Agreeing to the alert lets the snapshot into the list but does not make it fit: the row
    // stays flagged and adds the suffix to the name "Hall" from the file.
    EXPECT_TRUE (item->isFlagged);
    EXPECT_EQ (item->getRowText(), "Hall (incompatible)");
}

TEST_F (SelectedPluginPanelsTest, SaveToFileAddsTheExtensionAndReadsBack)
{
    PluginSnapshotComp panel (&windows, rig.dataModule.get());
    select (panel, &verb);
    ASSERT_NE (verb.getSnapshotList().addNewSnapshot ("Plate"), nullptr);
    // The label shows that the panel has taken in the new snapshot; before that there might be no
    // row 0 to select.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getActiveLabel().getText() == "Active: Plate"; }));

    // Without a selected row no dialog opens.
    panel.saveSelectedToFile();
    EXPECT_TRUE (rig.prompts.getAsked().empty());

    panel.getListBox().selectRow (0);
    const auto folder = rig.appData.getHome();
    // Result 4 is the save entry of the row menu, and the file answer is used by the dialog that
    // follows it. The chosen name "plate" has no extension, so the panel has to supply ".snp2".
    rig.prompts.replyMenu (4);
    rig.prompts.replyFile (folder.getChildFile ("plate"));
    panel.listBoxItemClicked (0, UiTestSupport::mouseEventAt (panel, { 5.0f, 5.0f }, juce::ModifierKeys (rightClick)));

    const auto saved = folder.getChildFile ("plate.snp2");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("plate").exists());

    PluginSnapshot readBack;
    ASSERT_TRUE (readBack.loadFromFile (saved).wasOk());
    EXPECT_EQ (readBack.name, "Plate");
    // The type identifier has to survive the round trip, since loading compares it with that of
    // the receiving plug-in.
    EXPECT_EQ (readBack.pluginTypeId, verb.getPluginIdentifier());

    // Loaded back through the panel's menu.
    rig.prompts.replyMenu (5);
    rig.prompts.replyFile (saved);
    panel.listBoxItemClicked (0, UiTestSupport::mouseEventAt (panel, { 5.0f, 5.0f }, juce::ModifierKeys (rightClick)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getNumRows() == 2; }));
}

TEST_F (SelectedPluginPanelsTest, FailedSaveIsReportedAndKeepsTheOldFile)
{
    PluginSnapshotComp panel (&windows, rig.dataModule.get());
    select (panel, &verb);
    ASSERT_NE (verb.getSnapshotList().addNewSnapshot ("Plate"), nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getActiveLabel().getText() == "Active: Plate"; }));
    panel.getListBox().selectRow (0);

    // Runs one save that has to fail. The old contents come as a function so that they are read
    // after the attempt. Exactly two new questions are expected, the file dialog and then the
    // alert; a failure that went unreported would leave just one.
    auto expectRefused = [&] (const juce::File& target, const std::function<juce::String()>& oldContents,
                              const juce::String& expected)
    {
        const auto asked = rig.prompts.getAsked().size();
        rig.prompts.replyFile (target);
        rig.prompts.replyAlert (1);
        panel.saveSelectedToFile();
        EXPECT_EQ (oldContents(), expected);
        ASSERT_EQ (rig.prompts.getAsked().size(), asked + 2);
        EXPECT_EQ (rig.prompts.getAsked().back().kind, "alert");
        EXPECT_TRUE (rig.prompts.getAsked().back().message.contains ("could not be saved"));
    };

    // A read-only folder (meaningless for root, who writes anyway).
    const auto folder = rig.appData.getHome().getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto old = folder.getChildFile ("old.snp2");
    ASSERT_TRUE (old.replaceWithText ("old contents"));
    if (geteuid() != 0)
    {
        // This locks the folder and not the file in it, so old.snp2 itself could still be
        // overwritten in place. The save is refused because a new file cannot be created beside
        // the old one, and that is also what keeps the old contents whole.
        ASSERT_TRUE (folder.setReadOnly (true));
        expectRefused (old, [&] { return old.loadFileAsString(); }, "old contents");
        // Entries of a folder can be removed only while it is writable, so the permission comes
        // back for whatever clears the home folder later.
        folder.setReadOnly (false);
    }

    // A target that cannot be replaced at all: a folder of that name.
    const auto blocked = rig.appData.getHome().getChildFile ("blocked.snp2");
    ASSERT_TRUE (blocked.getChildFile ("inside").create());
    // The state is packed into one text: "1" if the target is still a folder, then "+" if the file
    // inside is still there. An untouched target gives "1+", and one that was removed gives "0-".
    expectRefused (blocked, [&] { return juce::String ((int) blocked.isDirectory()) + (blocked.getChildFile ("inside").existsAsFile() ? "+" : "-"); }, "1+");
}

TEST_F (SelectedPluginPanelsTest, DropOnAPluginHeaderCopiesOnlyBetweenPluginsOfOneType)
{
    auto* plate = verb.getSnapshotList().addNewSnapshot ("Plate");
    ASSERT_NE (plate, nullptr);
    // The row is built by hand with its plug-in and snapshot and belongs to no list, since a drop
    // needs nothing but these two.
    PluginSnapshotComp::snapshotListItem row (&verb, plate);

    // Onto its own plug-in: nothing.
    EXPECT_EQ (PluginSnapshotComp::dropSnapshotOnto (&row, verb), nullptr);
    EXPECT_EQ (verb.getSnapshotList().getNumSnapshots(), 1);

    // Onto another plug-in of the same type: a copy with its own uId, last.
    ASSERT_NE (otherVerb.getSnapshotList().addNewSnapshot ("Zeta"), nullptr);
    // The copy is appended and not sorted in: "Plate" lands at index 1, behind "Zeta". It needs an
    // identifier of its own because the original lives on in the other plug-in.
    auto* copy = PluginSnapshotComp::dropSnapshotOnto (&row, otherVerb);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (otherVerb.getSnapshotList().getNumSnapshots(), 2);
    EXPECT_EQ (otherVerb.getSnapshotList().getSnapshot (1), copy);
    EXPECT_EQ (copy->name, "Plate");
    EXPECT_NE (copy->uId, plate->uId);

    // Onto a plug-in of another type sharing the format: refused with a message.
    ASSERT_EQ (verb.getPluginIdentifier().upToFirstOccurrenceOf ("-", false, false),
               delay.getPluginIdentifier().upToFirstOccurrenceOf ("-", false, false));
    rig.prompts.replyAlert (1);
    EXPECT_EQ (PluginSnapshotComp::dropSnapshotOnto (&row, delay), nullptr);
    EXPECT_EQ (delay.getSnapshotList().getNumSnapshots(), 0);
    ASSERT_FALSE (rig.prompts.getAsked().empty());
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Wrong Snapshot Type");
    EXPECT_TRUE (rig.prompts.getAsked().back().message.endsWith (delay.getName()));

    // Anything else dropped: nothing.
    juce::Label notARow;
    EXPECT_EQ (PluginSnapshotComp::dropSnapshotOnto (&notARow, otherVerb), nullptr);

    // The same through the header of the plug-in's window.
    PluginWindowMainComp header (nullptr, &otherVerb, &windows, rig.dataModule.get());
    const juce::DragAndDropTarget::SourceDetails fromRow (PluginSnapshotComp::snapshotListItem::dragDescription,
                                                          &row, {});
    // Both sources carry the same description text and differ in the component dragged. The header
    // has to look at the component too, or it would take the label for a snapshot row.
    const juce::DragAndDropTarget::SourceDetails fromLabel ("PluginSnapshotListItem", &notARow, {});
    EXPECT_TRUE (header.isInterestedInDragSource (fromRow));
    EXPECT_FALSE (header.isInterestedInDragSource (fromLabel));
    header.itemDropped (fromRow);
    // One "Zeta", one "Plate" from the direct call above and now a second "Plate": dropping the
    // same row twice makes two copies.
    EXPECT_EQ (otherVerb.getSnapshotList().getNumSnapshots(), 3);
    EXPECT_EQ (otherVerb.getSnapshotList().getSnapshot (2)->name, "Plate");
}

//==============================================================================
TEST_F (SelectedPluginPanelsTest, GainTextsAndTypedDecibels)
{
    struct Case
    {
        double gain;
        const char* text;
    };
    // The text is 20 * log10 (gain) with two decimals: 0.5 gives -6.02 and 4.0 gives 12.04. Zero
    // has no logarithm and is written as minus infinity, "-oo".
    for (const auto& c : { Case { 1.0, "0.00dB" }, Case { 0.5, "-6.02dB" }, Case { 4.0, "12.04dB" }, Case { 0.0, "-oodB" } })
        EXPECT_EQ (edPluginAudioRouting::gainText (c.gain), c.text) << c.gain;

    // Back again as 10 ^ (dB / 20): -6 gives 10 ^ -0.3, about 0.501. At -100 the result is exactly
    // zero and not a tiny gain, and text without a number falls back to unity.
    EXPECT_NEAR (edPluginAudioRouting::gainFromText ("-6"), 0.501, 0.001);
    EXPECT_EQ (edPluginAudioRouting::gainFromText ("-100"), 0.0);
    EXPECT_EQ (edPluginAudioRouting::gainFromText ("loud"), 1.0);

    edPluginAudioRouting panel (&windows, rig.dataModule.get());
    select (panel, &verb);
    struct Typed
    {
        const char* text;
        float gain;
        const char* shown;
    };
    // Typing goes through the processor and back into the label, so the shown text is the gain
    // that was taken and not what was typed. "20" would be a gain of 10 but is limited to 4.0,
    // hence "12.04dB". A typed unit is accepted, and -120 falls below the silence limit.
    for (const auto& t : { Typed { "-6", 0.501f, "-6.00dB" }, Typed { "20", 4.0f, "12.04dB" },
                           Typed { "-120 dB", 0.0f, "-oodB" }, Typed { "none", 1.0f, "0.00dB" } })
    {
        // The synchronous notification runs the panel's handler inside this call, so the gain can
        // be checked on the next line without a wait.
        panel.labelOutputGainValue.setText (t.text, juce::sendNotificationSync);
        EXPECT_NEAR (verb.getOutputGain(), t.gain, 0.001f) << t.text;
        EXPECT_EQ (panel.labelOutputGainValue.getText(), t.shown) << t.text;
    }
}

TEST_F (SelectedPluginPanelsTest, AudioPanelFollowsGainsWithoutAWriteLoop)
{
    edPluginAudioRouting panel (&windows, rig.dataModule.get());
    EXPECT_FALSE (panel.isEnabled());

    // Set before the panel knows the plug-in, so the knob has to fetch the present value on
    // selection: 2.0 is shown as 6.02dB.
    verb.setInputGain (2.0f, false);
    select (panel, &verb);
    EXPECT_TRUE (panel.isEnabled());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.inputGainSlider.getValue() == 2.0; }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.labelInputGainValue.getText() == "6.02dB"; }));

    // The knob writes the processor; the processor's own echo does not come back.
    int changes = 0;
    // Counts change messages of the processor. A loop between knob and processor might settle on
    // the right value and still be wrong, so the number of messages is what gives it away.
    struct Counter : vrProcessorListener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void processorChanged (VrProcessorBase*) override { ++count; }
    } counter (changes);
    verb.addProcessorListener (&counter);

    // The value has more digits than a float can hold, so it would come back from the processor
    // slightly different from the knob's double. An echo written to the knob would then look like
    // a new change and trigger a second write.
    panel.inputGainSlider.setValue (1.2345678901, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (verb.getInputGain(), 1.2345678901f);
    // Leaves time for a late echo, which would arrive through the message loop, before the
    // messages are counted.
    TestHelpers::runMessageLoopFor (100);
    EXPECT_EQ (changes, 1) << "the knob and the processor drove each other";
    EXPECT_FLOAT_EQ (verb.getInputGain(), 1.2345678901f);

    // A change from elsewhere (a controller, a cue) moves the knob.
    verb.setInputGain (0.5f, true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.labelInputGainValue.getText() == "-6.02dB"; }));
    TestHelpers::runMessageLoopFor (100);
    EXPECT_FLOAT_EQ (verb.getInputGain(), 0.5f);
    // The counter is a local object while the plug-in belongs to the fixture, so it must be
    // unregistered before the test ends.
    verb.removeProcessorListener (&counter);

    // Empty selection: disabled, both labels at unity.
    select (panel, nullptr);
    EXPECT_FALSE (panel.isEnabled());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.labelInputGainValue.getText() == "0.00dB"
                                                   && panel.labelOutputGainValue.getText() == "0.00dB"; }));
    // Resetting the labels and knobs to unity must not count as user input, or the plug-in just
    // deselected would go from 0.5 to 1.0.
    EXPECT_FLOAT_EQ (verb.getInputGain(), 0.5f) << "the empty panel wrote to the processor it let go";
}

TEST_F (SelectedPluginPanelsTest, AudioPanelShowsTheChannelColumnsOfTheRoutedProcessor)
{
    edPluginAudioRouting panel (&windows, rig.dataModule.get());
    select (panel, chain);
    auto& patch = panel.audioPatch;
    EXPECT_TRUE (patch.inputPatchComponent.isVisible());
    EXPECT_EQ (patch.inputPatchComponent.getNumRows(), chain->getTotalNumInputChannels());
    EXPECT_EQ (patch.outputPatchComponent.getNumRows(), chain->getTotalNumOutputChannels());
    // One level light per channel row, as this panel shows the live routing; a stored patch has
    // none.
    EXPECT_EQ (patch.inputPatchComponent.getNumLeds(), patch.inputPatchComponent.getNumRows());
    EXPECT_EQ (patch.getHeight(), patch.outputPatchComponent.getBottom() + 10);
    EXPECT_EQ (patch.getWidth(), panel.viewport.getWidth());

    ASSERT_GE (patch.inputPatchComponent.getNumRows(), 2);
    auto* second = patch.inputPatchComponent.getRow (1);
    // Rows are 17 pixels high and stacked from 0, so the second begins at 17. Its text counts
    // channels from 1 with two digits, which makes index 1 "02".
    EXPECT_EQ (second->getY(), 17);
    EXPECT_TRUE (second->getText().startsWith ("02 - ")) << second->getText();

    // Each row a whole line of text, apart from the next ("01 - playback 1"
    // once ran into "02 - playback 2").
    panel.setSize (300, 400);
    EXPECT_EQ (UiTestSupport::findCutTexts (patch), juce::StringArray());
    for (auto* column : { &patch.inputPatchComponent, &patch.outputPatchComponent })
        for (int i = 1; i < column->getNumRows(); ++i)
            EXPECT_GE (column->getRow (i)->getY(), column->getRow (i - 1)->getBottom());

    select (panel, nullptr);
    EXPECT_FALSE (patch.inputPatchComponent.isVisible());
    EXPECT_EQ (patch.inputPatchComponent.getNumRows(), 0);
}

TEST_F (SelectedPluginPanelsTest, StoredPatchColumnsEditThePatchWithModifierRules)
{
    auto& chains = rig.dataModule->getAudioCore()->getChainManager();
    auto* brass = chains.createChain ("Brass", {}, false, {}, false);
    auto* pads = chains.createChain ("Pads", {}, false, {}, false);
    // Lets messages left over from creating the chains run before the routing menus are built from
    // them.
    TestHelpers::runMessageLoopFor (50);
    auto& router = *rig.dataModule->getRouter();

    AudioPatchComponent component (rig.dataModule.get());
    PatchContainer patch;
    // With a patch given, the columns edit that patch instead of the router, and have no level
    // lights.
    component.setProcessor (chain, &patch);
    auto& inputs = component.inputPatchComponent;
    EXPECT_EQ (inputs.getNumLeds(), 0);
    ASSERT_GE (inputs.getNumRows(), 1);
    EXPECT_EQ (inputs.getRow (0)->getBounds(), juce::Rectangle<int> (3, 0, inputs.getWidth() - 3, 17));

    // The menu's id for a chain's output channel 0.
    auto itemFor = [&] (const juce::String& name)
    {
        juce::PopupMenu menu;
        RoutingMenus::fillAudioRoutingMenu (menu, router, (juce::uint32) chain->getProcessorId(), 0, true, &patch, false);
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID > 0 && it.getItem().text.startsWith (name))
                return it.getItem().itemID;
        return 0;
    };
    // Both ids are looked up before any connection exists and are used later, so connecting a
    // source must not renumber the entries.
    const int fromBrass = itemFor ("Brass"), fromPads = itemFor ("Pads");
    ASSERT_GT (fromBrass, 0);
    ASSERT_GT (fromPads, 0);

    const auto me = (juce::uint32) chain->getProcessorId();
    auto click = [&] (int item, juce::ModifierKeys mods)
    {
        // The modifier state is global in JUCE and the event itself carries none here. It is put
        // back after the click so that a held shift does not leak into later clicks.
        const auto saved = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = mods;
        rig.prompts.replyMenu (item);
        inputs.mouseDown (UiTestSupport::mouseEventAt (*inputs.getRow (0), { 5.0f, 5.0f }));
        juce::ModifierKeys::currentModifiers = saved;
        // An answer left over means that no menu opened; it would also be taken by the next click
        // and spoil that result.
        EXPECT_EQ (rig.prompts.getNumPending(), 0);
    };

    click (fromBrass, {});
    EXPECT_TRUE (patch.containsConnection ((juce::uint32) brass->getProcessorId(), 0, me, 0));

    // Shift adds a source where one is already connected. Both connections end at the same input
    // channel, which the row then sums up as a count instead of a single name.
    click (fromPads, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (patch.containsConnection ((juce::uint32) brass->getProcessorId(), 0, me, 0));
    EXPECT_TRUE (patch.containsConnection ((juce::uint32) pads->getProcessorId(), 0, me, 0));
    EXPECT_TRUE (inputs.getRow (0)->getText().contains ("Summed from 2 sources")) << inputs.getRow (0)->getText();

    click (0, {}); // dismissed
    EXPECT_TRUE (patch.containsConnection ((juce::uint32) pads->getProcessorId(), 0, me, 0));

    click (-1, {}); // "Not Connected" removes the first connection only
    EXPECT_FALSE (patch.containsConnection ((juce::uint32) brass->getProcessorId(), 0, me, 0));
    EXPECT_TRUE (patch.containsConnection ((juce::uint32) pads->getProcessorId(), 0, me, 0));

    // Nothing of this reached the live graph.
    for (int i = 0; i < router.getNumConnections(); ++i)
        EXPECT_NE (router.getConnection (i)->destNodeId, me);
}
} // namespace

TEST_F (SelectedPluginPanelsTest, PluginInsideAChainKeepsItsGainsAndShowsTheChainsChannels)
{
    ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
    auto* slot = rig.dataModule->getPluginSlots().addPlugin (*HostedRig::gainType(), false, chain);
    ASSERT_NE (slot, nullptr);
    // From here on the chain feeds the plug-in, which is why the plug-in has no routable inputs of
    // its own.
    chain->addPlugin (slot, -1);
    ASSERT_TRUE (slot->isInsideChain());

    edPluginAudioRouting panel (&windows, rig.dataModule.get());
    select (panel, slot);

    // The plug-in routes nothing itself, but its chain does.
    EXPECT_FALSE (slot->hasRoutableAudioInputs());
    EXPECT_TRUE (panel.inputGainSlider.isVisible());
    // The columns fall back to the chain's channels while the gain knobs stay with the plug-in, so
    // one panel works on two processors here.
    EXPECT_EQ (panel.audioPatch.inputPatchComponent.getNumRows(), chain->getTotalNumInputChannels());
    EXPECT_GT (panel.audioPatch.inputPatchComponent.getNumRows(), 0);

    panel.outputGainSlider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (slot->getOutputGain(), 0.5f);
    // The chain still at unity shows that the knob did not follow the columns to the chain.
    EXPECT_FLOAT_EQ (chain->getOutputGain(), 1.0f);
}

TEST_F (SelectedPluginPanelsTest, LiveColumnsEditTheGraphAndFollowTheRouter)
{
    auto& chains = rig.dataModule->getAudioCore()->getChainManager();
    auto* brass = chains.createChain ("Brass", {}, false, {}, false);
    TestHelpers::runMessageLoopFor (50);
    auto& router = *rig.dataModule->getRouter();
    const auto me = (juce::uint32) chain->getProcessorId();

    edPluginAudioRouting panel (&windows, rig.dataModule.get());
    select (panel, chain);
    auto& inputs = panel.audioPatch.inputPatchComponent;
    ASSERT_GE (inputs.getNumRows(), 1);

    int fromBrass = 0;
    {
        juce::PopupMenu menu;
        // The null patch selects the live routing. It has to match what the panel passes for its
        // own menu, or the id found here would mean another entry there.
        RoutingMenus::fillAudioRoutingMenu (menu, router, me, 0, true, nullptr, false);
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID > 0 && it.getItem().text.startsWith ("Brass"))
                fromBrass = it.getItem().itemID;
    }
    ASSERT_GT (fromBrass, 0);

    rig.prompts.replyMenu (fromBrass);
    inputs.mouseDown (UiTestSupport::mouseEventAt (*inputs.getRow (0), { 5.0f, 5.0f }));
    EXPECT_EQ (rig.prompts.getNumPending(), 0);

    bool connected = false;
    for (int i = 0; i < router.getNumConnections(); ++i)
        if (auto* c = router.getConnection (i); c->destNodeId == me && c->sourceNodeId == (juce::uint32) brass->getProcessorId())
            connected = true;
    EXPECT_TRUE (connected);
    // The click has changed the router at once, but the row learns of it through the message loop.
    // Channel 0 is labelled "01", followed by the name of its source.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return inputs.getRow (0)->getText().startsWith ("01 - Brass"); }))
        << inputs.getRow (0)->getText();
}
