// The global snapshot filter editor with a rig of hosted plug-ins in
// chains: the functions and plug-ins rows, All and None, the presets menu
// and "filterPresets.xml" (bad entries, a thousand presets), and the
// trigger editor learning from a MIDI input.

#include "base/XmlFileReader.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/midi/MidiLearnerSender.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "engine/processors/SnapshotFilter.h"
#include "plugins/TestPlugins.h"
#include "ui/UiTestSupport.h"
#include "ui/control/GlobalSnapshotFilterEditor.h"
#include "ui/control/GlobalSnapshotTriggerEditor.h"
#include "ui/control/GsFilterTreeItem.h"
#include "ui/cues/MidiMessageEditor.h"
#include "look/ColourPalette.h"
#include "ui/shell/UiComponentRig.h"
#include "library/plugins/PluginSlots.h"

namespace
{
// Fixture for tests that drive the editor directly, without a window. Editors are built on the
// fixture's own data module, so a default filter they read from the presets file can be checked
// through list. gain describes the one test plug-in, which the chain test loads several times to
// have real processors with ids.
class GlobalSnapshotFilterEditorTest : public UiComponentTestBase
{
protected:
    void SetUp() override
    {
        UiComponentTestBase::SetUp();
        // A skip in the base only returns from the base's SetUp, so it has to be asked for here.
        // Without this return the lines below would go on after a set-up that stopped early.
        if (IsSkipped())
            return;
        list = dataModule->getGlobalSnapshotList();
        // A null description skips the tests of this fixture, those that load no plug-in included,
        // because the check is made in SetUp.
        gain = TestPlugins::describe (dataModule->getPluginManager().getFormatManager(), PluginFormatList::vst3Index,
                                      "VelarionTestGain");
        if (gain == nullptr)
            GTEST_SKIP() << "the test plug-ins are not built";
    }

    std::unique_ptr<GlobalSnapshotFilterEditor> makeEditor()
    {
        // The editor reads the presets file while it is being built. A test therefore writes the
        // file first and then calls this, and a second call shows what a fresh editor would find
        // on disk.
        auto editor = std::make_unique<GlobalSnapshotFilterEditor> (dataModule.get());
        editor->setBounds (0, 0, 450, 500);
        return editor;
    }

    /** A click on a row of the functions tree at x. */
    static void clickRow (juce::TreeViewItem& row, int x)
    {
        // The owner view only serves to make the event. The event goes straight to the row's
        // itemClicked, so the tree does no hit test: y is a constant 5 and just x matters. Tests
        // pass 40 to switch a row's flag and 10 to fold a group.
        auto* tree = row.getOwnerView();
        const auto event = UiTestSupport::mouseEventAt (*tree, { (float) x, 5.0f });
        row.itemClicked (event);
    }

    // Replaces the whole file. The helper returns void because ASSERT_TRUE needs that, and a
    // failed write leaves only this helper, not the test that called it.
    static void writePresetsFile (const juce::String& xml)
    {
        ASSERT_TRUE (GlobalSnapshotFilterEditor::getPresetsFile().replaceWithText (xml));
    }

    GlobalSnapshotList* list = nullptr;
    std::unique_ptr<juce::PluginDescription> gain;
};

// Builds one entry of the presets file with an empty plug-in flag list. For example, entry
// ("Good", "workspace=\"1\"") gives a filter named Good whose GlobalFilter has the one attribute
// workspace set to 1. Both texts are pasted in unescaped, so they must already be valid inside
// XML.
juce::String entry (const juce::String& name, const juce::String& globalFlags)
{
    return "<GlobalSnapshotFilter name=\"" + name + "\"><SnapshotFilter><GlobalFilter " + globalFlags
           + "/><PluginFilter/></SnapshotFilter></GlobalSnapshotFilter>";
}
} // namespace

TEST_F (GlobalSnapshotFilterEditorTest, FunctionRowsSwitchAspectsAndGroups)
{
    auto editor = makeEditor();
    auto* s = list->addNewSnapshot ("A");
    // Clearing the flags first makes the start independent of the default filter. With audioPatch
    // then set and midiPatch still clear, the Routing group starts out mixed.
    s->getFilter().filterNothing ({}, {});
    s->getFilter().setAspectFiltered ("audioPatch", true);
    editor->setSnapshot (s);
    auto& tree = editor->getFunctionsTree();

    for (auto* label : { "Bypass & Processing", "Plugin Settings", "Routing", "Audio Routing", "MIDI Routing", "Audio Gain",
                         "Audio Mute", "Midi Mute", "Signal Chains", "Chain Settings", "Plugin Order", "MIDI", "Modifiers",
                         "Key Zones", "Filter", "Controller Maps", "Workspaces", "View Sets", "Tempo & Sync",
                         "Plugin chunks" })
        EXPECT_NE (tree.findRow (label), nullptr) << label;

    // A cast to a reference throws on a row of another type, so the test ends here rather than
    // going on with a null pointer.
    auto& routing = dynamic_cast<GsFilterTreeItem&> (*tree.findRow ("Routing"));
    EXPECT_FALSE (routing.isOpen());
    // Orange marks a mixed group. The first click on it clears both flags, which turns it green,
    // and the second sets both, which turns it pink. A mixed group thus goes to nothing filtered
    // first, not to the inverse of each flag.
    EXPECT_EQ (routing.getStateColour(), juce::Colour (0xffffa500));
    clickRow (routing, 40);
    EXPECT_FALSE (s->getFilter().isAspectFiltered ("audioPatch"));
    EXPECT_FALSE (s->getFilter().isAspectFiltered ("midiPatch"));
    EXPECT_EQ (routing.getStateColour(), colourActiveGreen);
    clickRow (routing, 40);
    EXPECT_TRUE (s->getFilter().isAspectFiltered ("audioPatch"));
    EXPECT_TRUE (s->getFilter().isAspectFiltered ("midiPatch"));
    EXPECT_EQ (routing.getStateColour(), colourAlertPink);

    // At x 10 a group only closes; an aspect row flips its own flag.
    auto& midi = *tree.findRow ("MIDI");
    // This group has to be open at the start, unlike Routing, or the click could not be seen to
    // close it.
    ASSERT_TRUE (midi.isOpen());
    clickRow (midi, 10);
    EXPECT_FALSE (midi.isOpen());
    // State 0 is that of a group with no aspect filtered. It shows that the fold left the flags
    // alone, and also that midiPatch, set by the Routing clicks, does not count towards the MIDI
    // group.
    EXPECT_EQ (s->getFilter().getGroupState ("MIDI"), 0);
    clickRow (*tree.findRow ("View Sets"), 40);
    EXPECT_TRUE (s->getFilter().isAspectFiltered ("viewSet"));

    // A snapshot deleted under the editor: rows paint and change nothing.
    list->removeSnapshot (s);
    // s must not be used from here on. The editor has to be given null to let go of it, and the
    // clicks that follow have no expectation of their own: they pass by running through with no
    // snapshot set.
    editor->setSnapshot (nullptr);
    EXPECT_FALSE (editor->isEnabled());
    clickRow (*tree.findRow ("View Sets"), 40);
    editor->getAllButton().triggerClick();
    // triggerClick only posts the click, so the button acts when the message loop runs. Without
    // this the test would end before All had been tried.
    TestHelpers::runMessageLoopFor (20);
}

TEST_F (GlobalSnapshotFilterEditorTest, PluginRowsChainsAllAndNone)
{
    auto editor = makeEditor();
    auto& chains = dataModule->getAudioCore()->getChainManager();
    auto* chain = chains.createChain ("Vocals", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);
    auto* first = dataModule->getPluginSlots().addPlugin (*gain, true, chain);
    auto* second = dataModule->getPluginSlots().addPlugin (*gain, true, chain);
    ASSERT_NE (second, nullptr);
    chain->addPlugin (first, -1);
    chain->addPlugin (second, -1);
    // The snapshot is taken after the chain and its two plug-ins exist but before the third
    // plug-in is made. That order gives both answers of snapshotHasDataFor below: true for the
    // chain and the first plug-in, false for the later one.
    auto* s = list->addNewSnapshot ("A");
    auto* later = dataModule->getPluginSlots().addPlugin (*gain, true, nullptr); // after the snapshot took the rig
    ASSERT_NE (later, nullptr);
    editor->setSnapshot (s);
    TestHelpers::runMessageLoopFor (50);

    EXPECT_TRUE (GSFilterProcessorsTree::snapshotHasDataFor (*s, first->getProcessorId()));
    EXPECT_TRUE (GSFilterProcessorsTree::snapshotHasDataFor (*s, chain->getProcessorId()));
    EXPECT_FALSE (GSFilterProcessorsTree::snapshotHasDataFor (*s, later->getProcessorId()));

    // A chain click sets the chain and all its plug-ins to the opposite of
    // the chain's former state, whatever theirs were.
    auto& filter = s->getFilter();
    // The second plug-in starts filtered while the chain and the first do not. The first click
    // sets all three to true, so the second plug-in stays true where a flip of each flag would
    // have cleared it. The next click clears all three.
    filter.setProcessorFiltered (second->getProcessorId(), true);
    auto* chainRow = editor->getProcessorsTree().findItemFor (chain);
    ASSERT_NE (chainRow, nullptr);
    ASSERT_EQ (chainRow->getNumSubItems(), 2);
    clickRow (*chainRow, 40);
    // The casts give the list one element type. A chain pointer and plug-in pointers side by side
    // would not let the compiler work out the type of the loop's list.
    for (auto* p : { (VrProcessorBase*) chain, (VrProcessorBase*) first, (VrProcessorBase*) second })
        EXPECT_TRUE (filter.isProcessorFiltered (p->getProcessorId())) << p->getName();
    clickRow (*chainRow, 40);
    for (auto* p : { (VrProcessorBase*) chain, (VrProcessorBase*) first, (VrProcessorBase*) second })
        EXPECT_FALSE (filter.isProcessorFiltered (p->getProcessorId())) << p->getName();
    // A plug-in in no chain has a row of its own, and it can be filtered even though the snapshot
    // holds no data for it.
    clickRow (*editor->getProcessorsTree().findItemFor (later), 40);
    EXPECT_TRUE (filter.isProcessorFiltered (later->getProcessorId()));

    // All must reach aspects, plug-ins and chains alike. The chain and the first plug-in were
    // cleared by the last chain click, so their flags can only be true through this button.
    editor->getAllButton().triggerClick();
    TestHelpers::runMessageLoopFor (20);
    EXPECT_TRUE (filter.isAspectFiltered ("workspace"));
    EXPECT_TRUE (filter.isProcessorFiltered (first->getProcessorId()));
    EXPECT_TRUE (filter.isProcessorFiltered (chain->getProcessorId()));
    // None is also checked on the plug-in outside the chain, whose flag was set by its own row and
    // not just by All.
    editor->getNoneButton().triggerClick();
    TestHelpers::runMessageLoopFor (20);
    EXPECT_FALSE (filter.isAspectFiltered ("workspace"));
    EXPECT_FALSE (filter.isProcessorFiltered (later->getProcessorId()));
    EXPECT_FALSE (filter.isProcessorFiltered (chain->getProcessorId()));
}

TEST_F (GlobalSnapshotFilterEditorTest, PresetsAndTheDefaultFilterAreKeptInTheirFile)
{
    auto editor = makeEditor();
    // Made before the default is changed, to show further down that a snapshot keeps its own
    // flags: a new default reaches snapshots added later and not those already in the list.
    auto* before = list->addNewSnapshot ("Before");
    before->getFilter().filterNothing ({}, {});
    auto* source = list->addNewSnapshot ("Source");
    source->getFilter().filterNothing ({}, {});
    source->getFilter().setAspectFiltered ("tempoSync", true);
    editor->setSnapshot (source);

    // Takes the flags of the snapshot being edited as the default. The next snapshot added starts
    // with them: tempoSync set, workspace clear.
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::useAsDefaultId);
    auto* after = list->addNewSnapshot ("After");
    EXPECT_TRUE (after->getFilter().isAspectFiltered ("tempoSync"));
    EXPECT_FALSE (after->getFilter().isAspectFiltered ("workspace"));
    EXPECT_FALSE (before->getFilter().isAspectFiltered ("tempoSync"));

    // Replies are queued before the menu item runs, since the prompt takes the next one in the
    // queue. A cancelled name prompt must leave the presets unchanged.
    prompts.replyCancel();
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::saveNewPresetId);
    EXPECT_EQ (editor->getPresets().size(), 0);
    prompts.replyName ("Tempo only");
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::saveNewPresetId);
    ASSERT_EQ (editor->getPresets().size(), 1);
    ASSERT_FALSE (prompts.getAsked().empty());
    EXPECT_EQ (prompts.getAsked().back().title, "Filter Preset");

    juce::ValueTree stored;
    ASSERT_TRUE (XmlFileReader::readValueTree (GlobalSnapshotFilterEditor::getPresetsFile(), stored).wasOk());
    EXPECT_EQ (stored.getType().toString(), "GlobalSnapshotFilterPresets");
    // The first child of the file is the default filter and the presets follow it, so preset 0 of
    // the editor is child 1 here. Inside an entry, child 0 is the SnapshotFilter whose
    // GlobalFilter holds the aspect flags as text.
    ASSERT_EQ (stored.getNumChildren(), 2);
    EXPECT_EQ (stored.getChild (1)["name"].toString(), "Tempo only");
    EXPECT_EQ (stored.getChild (1).getChild (0).getChildWithName ("GlobalFilter")["tempoSync"].toString(), "1");

    // Loading copies the preset's flags into the edited snapshot.
    editor->setSnapshot (before);
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::loadPresetId (0));
    EXPECT_TRUE (before->getFilter().isAspectFiltered ("tempoSync"));

    // A new editor reads them back; deleting writes the file again.
    auto reread = makeEditor();
    ASSERT_EQ (reread->getPresets().size(), 1);
    EXPECT_EQ (reread->getPresets()[0]->getName(), "Tempo only");
    // The count falls from two children to one: the preset goes and the default filter in the
    // first place must stay.
    reread->performPresetsMenuItem (reread->deletePresetId (0));
    EXPECT_EQ (reread->getPresets().size(), 0);
    ASSERT_TRUE (XmlFileReader::readValueTree (GlobalSnapshotFilterEditor::getPresetsFile(), stored).wasOk());
    EXPECT_EQ (stored.getNumChildren(), 1);
}

// What the presets menu writes comes back at the next start (a new data
// module and editor): the default filter, named "Filter", and the presets,
// processor flags included.  The file of earlier versions, with bare ids as
// names, is read; a file that cannot be read is kept aside and reported.
TEST_F (GlobalSnapshotFilterEditorTest, PresetsAndTheDefaultFilterComeBackAtTheNextStart)
{
    EXPECT_EQ (list->getDefaultFilter().getName(), "Filter");

    auto editor = makeEditor();
    auto* s = list->addNewSnapshot ("A");
    s->getFilter().filterNothing ({}, {});
    s->getFilter().setAspectFiltered ("viewSet", true);
    // One processor flag is set and one is explicitly cleared, because both kinds have to survive
    // being written and read back.
    s->getFilter().setProcessorFiltered (2378345, true);
    s->getFilter().setProcessorFiltered (17, false);
    editor->setSnapshot (s);
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::useAsDefaultId);
    prompts.replyName ("Keys only");
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::saveNewPresetId);
    ASSERT_EQ (editor->getPresets().size(), 1);
    // The number of prompts so far is the baseline for the rest of the test. It must be unchanged
    // after a good file is read and must grow after an unreadable one.
    const auto asked = prompts.getAsked().size();

    // The next start: a new data module with its snapshot list, then the
    // editor, as the shell builds them.
    struct NextStart
    {
        // The data module is told of the new list before the editor is built, because the editor
        // finds the list through it and puts the default filter it reads there. The members hide
        // the fixture's names of the same spelling.
        NextStart()
        {
            dataModule->setGlobalSnapshotList (&list);
            editor = std::make_unique<GlobalSnapshotFilterEditor> (dataModule.get());
        }
        // Tears down in the opposite order: the editor goes while the list still exists, and the
        // data module lets go of the list's address before the list member is destroyed.
        ~NextStart()
        {
            editor.reset();
            dataModule->setGlobalSnapshotList (nullptr);
        }
        // Has to be declared before list, whose initializer uses it. Members are built in this
        // order and destroyed in reverse, so the data module is there for as long as the list is.
        DataModule::Ptr dataModule { new DataModule (std::make_unique<PluginManager>()) };
        GlobalSnapshotList list { dataModule.get(), nullptr };
        std::unique_ptr<GlobalSnapshotFilterEditor> editor;
    };
    const auto expectFlags = [] (const SnapshotFilter& filter) {
        EXPECT_TRUE (filter.isAspectFiltered ("viewSet"));
        EXPECT_FALSE (filter.isAspectFiltered ("workspace"));
        EXPECT_TRUE (filter.isProcessorFiltered (2378345));
        EXPECT_FALSE (filter.isProcessorFiltered (17));
        // A flag that is absent also reads as false, so the check above alone would not notice
        // that 17 had been lost. This one requires the cleared flag to be stored.
        EXPECT_TRUE (filter.getTree().getChildWithName ("PluginFilter").hasProperty ("17"));
    };
    {
        NextStart next;
        auto& defaultFilter = next.list.getDefaultFilter();
        EXPECT_EQ (defaultFilter.getName(), "Filter");
        expectFlags (defaultFilter);
        ASSERT_EQ (next.editor->getPresets().size(), 1);
        EXPECT_EQ (next.editor->getPresets()[0]->getName(), "Keys only");
        expectFlags (*next.editor->getPresets()[0]);
        // The default's processor flags reach a new snapshot too, not only its aspect flags.
        EXPECT_TRUE (next.list.addNewSnapshot ("New")->getFilter().isProcessorFiltered (2378345));
    }
    // A message to the user would come through the message loop, so it gets time to appear before
    // the count is compared.
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (prompts.getAsked().size(), asked) << "nothing to report";

    // The form earlier versions wrote.
    writePresetsFile ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobalSnapshotFilterPresets>"
                      "<GlobalSnapshotFilter name=\"Filter\"><SnapshotFilter><GlobalFilter viewSet=\"1\"/>"
                      "<PluginFilter 2378345=\"1\" 17=\"0\"/></SnapshotFilter></GlobalSnapshotFilter>"
                      "<GlobalSnapshotFilter name=\"Keys only\"><SnapshotFilter><GlobalFilter viewSet=\"1\"/>"
                      "<PluginFilter\n 17 = '0' 2378345=\"1\"></PluginFilter></SnapshotFilter></GlobalSnapshotFilter>"
                      "</GlobalSnapshotFilterPresets>");
    {
        // An XML attribute name cannot begin with a digit, so the ids in this file are not
        // well-formed XML and still must load. The preset varies the spelling with a line break,
        // spaces around an equals sign, single quotes and the other order, and has to give the
        // same flags as the default.
        NextStart next;
        expectFlags (next.list.getDefaultFilter());
        ASSERT_EQ (next.editor->getPresets().size(), 1);
        expectFlags (*next.editor->getPresets()[0]);
    }

    // Not readable at all: kept aside, the user told, nothing loaded.
    const auto file = GlobalSnapshotFilterEditor::getPresetsFile();
    writePresetsFile ("<GlobalSnapshotFilterPresets><oops");
    prompts.replyAlert (1);
    {
        NextStart next;
        EXPECT_EQ (next.editor->getPresets().size(), 0);
        // The flag was in the file read a moment ago. A false here shows that the new list starts
        // with its own default and that nothing came from the unreadable text.
        EXPECT_FALSE (next.list.getDefaultFilter().isProcessorFiltered (2378345));
    }
    // The editor that met the bad file is already destroyed when this wait begins, so the message
    // must not depend on it.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return prompts.getAsked().size() > asked; }))
        << "waited for the message about the unreadable file";
    EXPECT_EQ (prompts.getAsked().back().title, "Filter presets not read");
    EXPECT_TRUE (prompts.getAsked().back().message.contains ("filterPresets.xml.bad")) << prompts.getAsked().back().message;
    // The file is gone under its own name and its text is unchanged under the other, so a later
    // save cannot overwrite what the user had.
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (file.getSiblingFile ("filterPresets.xml.bad").loadFileAsString(), "<GlobalSnapshotFilterPresets><oops");
}

TEST_F (GlobalSnapshotFilterEditorTest, EntriesWithoutAFilterAreSkippedAndMissingFlagListsAdded)
{
    // Gives the default a mark to recognise it by. If viewSet is still set after a file was read,
    // the default was not replaced.
    list->getDefaultFilter().filterNothing ({}, {});
    list->getDefaultFilter().setAspectFiltered ("viewSet", true);

    // First entry holds no filter: the built-in default stays.  A preset
    // entry without one is skipped; one without its flag lists still edits.
    writePresetsFile ("<GlobalSnapshotFilterPresets>"
                      "<GlobalSnapshotFilter name=\"Broken\"><Something/></GlobalSnapshotFilter>"
                      + entry ("Good", "workspace=\"1\"")
                      + "<GlobalSnapshotFilter name=\"Empty\"/>"
                        "<GlobalSnapshotFilter name=\"Bare\"><SnapshotFilter/></GlobalSnapshotFilter>"
                        "</GlobalSnapshotFilterPresets>");
    // Of the four entries, Broken stands in the default's place and is neither used as the default
    // nor listed as a preset. Empty is dropped, so Good becomes preset 0 and Bare preset 1.
    auto editor = makeEditor();
    EXPECT_TRUE (list->getDefaultFilter().isAspectFiltered ("viewSet"));
    ASSERT_EQ (editor->getPresets().size(), 2);
    EXPECT_EQ (editor->getPresets()[0]->getName(), "Good");
    EXPECT_EQ (editor->getPresets()[1]->getName(), "Bare");
    editor->getPresets()[1]->setAspectFiltered ("midiMute", true);
    EXPECT_TRUE (editor->getPresets()[1]->isAspectFiltered ("midiMute"));

    // Only a first child: the default is set, the preset menus are empty.
    writePresetsFile ("<GlobalSnapshotFilterPresets>" + entry ("Filter", "tempoSync=\"1\"")
                      + "</GlobalSnapshotFilterPresets>");
    editor = makeEditor();
    EXPECT_TRUE (list->getDefaultFilter().isAspectFiltered ("tempoSync"));
    // The entry in the file replaces the default as a whole: viewSet, which it does not mention,
    // is cleared rather than kept from before.
    EXPECT_FALSE (list->getDefaultFilter().isAspectFiltered ("viewSet"));
    EXPECT_EQ (editor->getPresets().size(), 0);

    // Not XML at all: nothing read, nothing changed, the user told.
    writePresetsFile ("<GlobalSnapshotFilterPresets><oops");
    prompts.replyAlert (1);
    editor = makeEditor();
    EXPECT_TRUE (list->getDefaultFilter().isAspectFiltered ("tempoSync"));
    EXPECT_EQ (editor->getPresets().size(), 0);
    // Waits for the queued reply to be used up, which happens when the message has been shown and
    // answered.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return prompts.getNumPending() == 0; }))
        << "waited for the message about the unreadable file";
}

TEST_F (GlobalSnapshotFilterEditorTest, AThousandPresetsKeepLoadAndDeleteApart)
{
    // The first entry is the default filter and does not count as a preset, so P0 to P999 get the
    // indexes 0 to 999. Only P950 has viewSet, which lets a load of any other preset be noticed.
    juce::String xml ("<GlobalSnapshotFilterPresets>" + entry ("Filter", {}));
    for (int i = 0; i < 1000; ++i)
        xml << entry ("P" + juce::String (i), i == 950 ? "viewSet=\"1\"" : "");
    writePresetsFile (xml + "</GlobalSnapshotFilterPresets>");

    auto editor = makeEditor();
    ASSERT_EQ (editor->getPresets().size(), 1000);
    // Menu ids for loading and deleting must not overlap. The lowest delete id has to lie above
    // the load id of the last preset, 999, or choosing to load a preset high in the list would
    // delete another.
    EXPECT_GT (editor->deletePresetId (0), GlobalSnapshotFilterEditor::loadPresetId (999));

    auto* s = list->addNewSnapshot ("A");
    s->getFilter().filterNothing ({}, {});
    editor->setSnapshot (s);
    editor->performPresetsMenuItem (GlobalSnapshotFilterEditor::loadPresetId (950));
    EXPECT_TRUE (s->getFilter().isAspectFiltered ("viewSet"));
    EXPECT_EQ (editor->getPresets().size(), 1000) << "a load never deletes";

    editor->performPresetsMenuItem (editor->deletePresetId (950));
    ASSERT_EQ (editor->getPresets().size(), 999);
    // The presets behind the deleted one move up: P951 takes index 950.
    EXPECT_EQ (editor->getPresets()[950]->getName(), "P951");
}

TEST_F (GlobalSnapshotFilterEditorTest, TriggerEditorLearnsEditsAndRemoves)
{
    auto* s = list->addNewSnapshot ("A");
    // Declared before the editor, which is given its address, so it is destroyed after the editor.
    MidiLearnerSender sender;
    GlobalSnapshotTriggerEditor editor (*dataModule, *s);
    editor.setLearnSource (&sender);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 152, 92));

    EXPECT_EQ (editor.getDescription().getText(), "No Trigger Set");
    EXPECT_TRUE (editor.getLearnButton().isVisible());
    EXPECT_FALSE (editor.getEditButton().isVisible());
    EXPECT_FALSE (editor.getRemoveButton().isVisible());

    // Runs one whole learn: arm the sender through the button, send two messages that must be
    // ignored, then the wanted one. If the clock or the 0xfe message ended the learn, the trigger
    // would hold that instead of the note or controller checked afterwards.
    const auto learn = [&] (const juce::MidiMessage& message) {
        editor.getLearnButton().triggerClick();
        TestHelpers::runMessageLoopFor (10);
        ASSERT_TRUE (sender.isArmed());
        sender.handleMidiMessage (nullptr, juce::MidiMessage::midiClock());
        sender.handleMidiMessage (nullptr, juce::MidiMessage (0xfe));
        sender.handleMidiMessage (nullptr, message);
        // The message is handed to the sender directly, but the editor ends its learning through
        // the message loop, hence the wait.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! editor.isLearning(); }));
        EXPECT_EQ (editor.learnType, 12);
    };

    learn (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_NE (list->getMidiTrigger (s), nullptr);
    EXPECT_TRUE (list->getMidiTrigger (s)->message.isNoteOn());
    EXPECT_TRUE (editor.getEditButton().isVisible());
    EXPECT_TRUE (editor.getRemoveButton().isVisible());
    learn (juce::MidiMessage::controllerEvent (1, 7, 64));
    EXPECT_EQ (list->getMidiTriggers().size(), 1) << "a learn replaces the message";
    EXPECT_EQ (editor.getDescription().getText(), "Controller 7 - 64");

    // The message editor's changes show at once and reach the trigger.
    editor.getEditButton().triggerClick();
    TestHelpers::runMessageLoopFor (10);
    auto* messageEditor = editor.getMessageEditor();
    ASSERT_NE (messageEditor, nullptr);
    // Only the controller number changes, from 7 to 9. The value 64 must be kept, as the new
    // description shows.
    messageEditor->getNumberSlider().setValue (9.0, juce::sendNotificationSync);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor.getDescription().getText() == "Controller 9 - 64"; }));
    EXPECT_TRUE (list->getMidiTrigger (s)->message.isControllerOfType (9));

    // Removing while the message editor is open closes it and writes nothing.
    editor.getRemoveButton().triggerClick();
    // messageEditor may not be used after this, since removing the trigger closes the editor it
    // points to. getMessageEditor is asked again instead.
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (list->getMidiTrigger (s), nullptr);
    EXPECT_EQ (editor.getMessageEditor(), nullptr);
    EXPECT_EQ (editor.getDescription().getText(), "No Trigger Set");
    EXPECT_FALSE (editor.getEditButton().isVisible());
}
