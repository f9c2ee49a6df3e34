// A plug-in slot's snapshot list with a plug-in made in the test: the
// user's operations and their questions, the order, the current snapshot,
// ids that stay unique, "*.snp2" files that cannot be read or written, and
// the list carried in the plug-in's settings.
#include "engine/hosting/PluginSnapshotList.h"
#include "base/ProgramSettings.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/ids/PluginSnapshotIds.h"
#include "engine/processors/ProcessorFader.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/support/FakePlugin.h"
#include "support/FifoTrap.h"
#include "support/HostileValueTrees.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <utility>

namespace
{
class ChangeCounter : public juce::ChangeListener
{
public:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

FakePlugin* makeFake (const juce::String& name = "FakeVerb")
{
    FakePlugin::Options options;
    options.name = name;
    return new FakePlugin (options);
}

struct SnapshotList : ::testing::Test
{
    SnapshotList() { list.addChangeListener (&changes); }
    ~SnapshotList() override { list.removeChangeListener (&changes); }

    /** The change messages dispatched since the last call (messages sent
        between two dispatches come as one). */
    int changesSent()
    {
        list.dispatchPendingMessages();
        return std::exchange (changes.count, 0);
    }

    juce::StringArray names() const
    {
        juce::StringArray result;
        for (int i = 0; i < list.getNumSnapshots(); ++i)
            result.add (list.getSnapshot (i)->name);
        return result;
    }

    void setParameters (float first, float second)
    {
        slot.setParameter (0, first);
        slot.setParameter (1, second);
    }

    juce::MemoryBlock streamOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    FakePlugin* fake = makeFake();
    PluginContainer slot { std::unique_ptr<juce::AudioPluginInstance> (fake), nullptr };
    PluginSnapshotList& list = slot.getSnapshotList();
    ChangeCounter changes;
};

// A cue that is fading a plug-in.
struct FadingCue : ProcessorFader
{
    void stopFading() override { stopped = true; }
    bool stopped = false;
};
} // namespace

TEST_F (SnapshotList, NamesAreAskedForAndTheListIsSortedIgnoringCase)
{
    // Without a name the user is asked; Cancel adds nothing.
    prompts.replyCancel();
    EXPECT_EQ (list.addNewSnapshot(), nullptr);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "New Snapshot");
    EXPECT_EQ (prompts.getAsked()[0].message, "Snapshot Name:");
    EXPECT_EQ (list.getNumSnapshots(), 0);
    EXPECT_EQ (changesSent(), 0);

    prompts.replyName ("Snapshot 2");
    auto* second = list.addNewSnapshot();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (list.getCurrentSnapshot(), second);
    EXPECT_EQ (changesSent(), 1);
    for (auto* name : { "snapshot 10", "Snapshot 1" })
    {
        list.addNewSnapshot (name);
        EXPECT_EQ (changesSent(), 1);
    }

    // Text, not numbers, and the case does not count.
    EXPECT_EQ (names(), (juce::StringArray { "Snapshot 1", "snapshot 10", "Snapshot 2" }));

    // Renaming asks, with the old name; it sorts and tells in every case.
    prompts.replyName ("Aaa");
    list.renameSnapshot (2);
    EXPECT_EQ (names(), (juce::StringArray { "Aaa", "Snapshot 1", "snapshot 10" }));
    EXPECT_EQ (prompts.getAsked().back().title, "Rename Snapshot");
    EXPECT_EQ (changesSent(), 1);
    prompts.replyCancel();
    list.renameSnapshot (0);
    EXPECT_EQ (names()[0], "Aaa");
    EXPECT_EQ (changesSent(), 1);

    // The current snapshot (the last one added) is renamed in place.
    prompts.replyName ("Zzz");
    list.renameCurrentSnapshot();
    EXPECT_EQ (list.getCurrentSnapshot()->name, "Zzz");
    EXPECT_EQ (names(), (juce::StringArray { "Aaa", "snapshot 10", "Zzz" }));
    changesSent();

    // Out of range: nothing asked, nothing changed.
    const auto asked = prompts.getAsked().size();
    list.renameSnapshot (3);
    list.renameSnapshot (-1);
    list.deleteSnapshot (7);
    list.updateSnapshot (7);
    EXPECT_EQ (prompts.getAsked().size(), asked);
    EXPECT_EQ (changesSent(), 0);
}

TEST_F (SnapshotList, DeletingAsksAndTheCurrentSnapshotGoesWithIt)
{
    list.addNewSnapshot ("A");
    auto* b = list.addNewSnapshot ("B");
    changesSent();

    prompts.replyAlert (0);
    list.deleteSnapshot (1);
    EXPECT_EQ (list.getNumSnapshots(), 2);
    EXPECT_EQ (prompts.getAsked()[0].title, "Delete Plugin Snapshot");
    EXPECT_EQ (prompts.getAsked()[0].message, "Do you want to delete the Plugin Snapshot B?");
    EXPECT_EQ (changesSent(), 0);

    prompts.replyAlert (1);
    list.deleteSnapshot (list.indexOf (b));
    EXPECT_EQ (names(), (juce::StringArray { "A" }));
    EXPECT_EQ (list.getCurrentSnapshot(), nullptr);
    EXPECT_EQ (changesSent(), 1);
}

TEST_F (SnapshotList, UpdatingAsksWhileTheSettingSaysSo)
{
    setParameters (0.1f, 0.2f);
    auto* snapshot = list.addNewSnapshot ("Intro");
    list.recallSnapshot (-1); // none current
    setParameters (0.8f, 0.9f);

    // Cancel keeps what was stored, and the snapshot does not become current.
    prompts.replyAlert (0);
    list.updateSnapshot (0);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Update Snapshot");
    EXPECT_EQ (prompts.getAsked()[0].message, "Do you want to update Intro?");
    EXPECT_EQ (snapshot->parameters, (juce::Array<float> { 0.1f, 0.2f }));
    EXPECT_EQ (list.getCurrentSnapshot(), nullptr);

    prompts.replyAlert (1);
    list.updateSnapshot (0);
    EXPECT_EQ (snapshot->parameters, (juce::Array<float> { 0.8f, 0.9f }));
    EXPECT_EQ (list.getCurrentSnapshot(), snapshot);

    // With the question turned off, no question.
    ProgramSettings::get().setValue (SettingsKeys::PluginSnapshotConfirm, false);
    setParameters (0.3f, 0.4f);
    list.updateCurrentSnapshot();
    EXPECT_EQ (snapshot->parameters, (juce::Array<float> { 0.3f, 0.4f }));
    EXPECT_EQ (prompts.getAsked().size(), 2u);
}

TEST_F (SnapshotList, RecallSetsTheCurrentSnapshotAndEndsAFadingCue)
{
    setParameters (0.1f, 0.2f);
    fake->program = 2;
    list.addNewSnapshot ("Low");
    setParameters (0.8f, 0.9f);
    fake->program = 0;
    changesSent();

    FadingCue cue;
    slot.setActiveFadeCue (&cue);
    list.recallSnapshot (0);
    EXPECT_EQ (list.getCurrentSnapshot(), list.getSnapshot (0));
    EXPECT_EQ (slot.getParameter (0), 0.1f);
    EXPECT_EQ (slot.getParameter (1), 0.2f);
    EXPECT_EQ (fake->program, 2);
    EXPECT_EQ (fake->lastStateSize, 4);
    EXPECT_TRUE (cue.stopped);
    EXPECT_EQ (changesSent(), 1);

    // Out of range: no current snapshot, and still a change message.
    list.recallSnapshot (5);
    EXPECT_EQ (list.getCurrentSnapshot(), nullptr);
    EXPECT_EQ (changesSent(), 1);
    slot.setActiveFadeCue (nullptr);
}

TEST_F (SnapshotList, AnExcludedParameterKeepsTheChunkAndProgramOutAndTheOthersAreSet)
{
    setParameters (0.1f, 0.2f);
    fake->program = 2;
    auto* snapshot = list.addNewSnapshot ("Low");
    setParameters (0.8f, 0.9f);
    fake->program = 0;

    juce::HashMap<int, int> filter;
    filter.set (0, 1);
    EXPECT_TRUE (snapshot->recallInto (&slot, true, &filter));
    EXPECT_EQ (slot.getParameter (0), 0.8f);
    EXPECT_EQ (slot.getParameter (1), 0.2f);
    EXPECT_EQ (fake->program, 0);
    EXPECT_EQ (fake->lastStateSize, -1);
}

TEST_F (SnapshotList, NewSnapshotsGetIdsNoOtherSnapshotOfTheListHas)
{
    // Made within the same millisecond, they would all share it.
    for (int i = 0; i < 5; ++i)
        list.addNewSnapshot ("S" + juce::String (i));

    // One file loaded twice, and copies from another plug-in of the type.
    const auto file = appData.getHome().getChildFile ("s.snp2");
    ASSERT_TRUE (list.saveSnapshotToFile (0, file));
    list.loadSnapshotFromFile (file);
    list.loadSnapshotFromFile (file);

    PluginContainer other (std::unique_ptr<juce::AudioPluginInstance> (makeFake()), nullptr);
    auto* source = other.getSnapshotList().addNewSnapshot ("Other");
    source->uId = list.getSnapshot (1)->uId;
    list.appendCopy (*source);
    list.appendCopy (*source);

    // A tree read without its ids (a duplicated plug-in).
    juce::ValueTree stored (PluginSnapshotIds::PluginSnapshotList);
    for (int i = 0; i < 3; ++i)
        stored.appendChild (list.getSnapshot (0)->toValueTree(), nullptr);
    other.getSnapshotList().fromValueTree (stored, false);

    for (auto* each : { &list, &other.getSnapshotList() })
    {
        std::set<juce::uint32> ids;
        for (int i = 0; i < each->getNumSnapshots(); ++i)
        {
            EXPECT_NE (each->getSnapshot (i)->uId, 0u);
            ids.insert (each->getSnapshot (i)->uId);
        }
        EXPECT_EQ ((int) ids.size(), each->getNumSnapshots());
    }
    EXPECT_EQ (list.getNumSnapshots(), 9);
    EXPECT_EQ (other.getSnapshotList().getNumSnapshots(), 3);

    // Read with their ids, the stored ones are kept: cues refer to them.
    other.getSnapshotList().fromValueTree (list.toValueTree(), true);
    for (int i = 0; i < list.getNumSnapshots(); ++i)
        EXPECT_EQ (other.getSnapshotList().getSnapshot (i)->uId, list.getSnapshot (i)->uId);
    EXPECT_EQ (other.getSnapshotList().findSnapshotById (list.getSnapshot (3)->uId),
               other.getSnapshotList().getSnapshot (3));
}

TEST_F (SnapshotList, AnUnusableSnapshotFileIsReportedAndNothingAdded)
{
    list.addNewSnapshot ("Kept");
    const auto good = list.getSnapshot (0)->toValueTree();
    auto withBadValue = good.createCopy();
    withBadValue.getChildWithName (PluginSnapshotIds::parameters)
        .setProperty ("P0", std::numeric_limits<double>::quiet_NaN(), nullptr);
    const auto whole = streamOf (good);

    std::vector<HostileValueTrees::Case> files {
        { "empty", {} },
        { "not a value tree", juce::MemoryBlock ("VelarionSnapshot 1.0\n", 21) },
        { "cut short", juce::MemoryBlock (whole.getData(), whole.getSize() - 5) },
        { "another kind of tree", streamOf (juce::ValueTree ("VRController")) },
        { "a parameter that is not a number", streamOf (withBadValue) },
    };
    for (auto& hostile : HostileValueTrees::all ("PluginSnapshot"))
        files.push_back (std::move (hostile));

    const auto file = appData.getHome().getChildFile ("bad.snp2");
    for (const auto& [label, bytes] : files)
    {
        SCOPED_TRACE (label);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        changesSent();
        prompts.replyAlert (1);
        EXPECT_EQ (list.loadSnapshotFromFile (file), nullptr);
        EXPECT_EQ (prompts.getAsked().back().title, "Load Snapshot From File");
        EXPECT_TRUE (prompts.getAsked().back().message.contains (file.getFullPathName()));
        EXPECT_EQ (names(), (juce::StringArray { "Kept" }));
        EXPECT_EQ (changesSent(), 0);
    }

    // A missing file, picked through the chooser.
    prompts.replyFile (appData.getHome().getChildFile ("missing.snp2"));
    prompts.replyAlert (1);
    list.loadSnapshotFromFile();
    EXPECT_EQ (prompts.getAsked()[prompts.getAsked().size() - 2].title, "Load Snapshot From File");
    EXPECT_TRUE (prompts.getAsked().back().message.contains ("does not exist"));
    EXPECT_EQ (list.getNumSnapshots(), 1);

    // A FIFO, refused without waiting for a writer.
    const FifoTrap fifo (appData.getHome().getChildFile ("live.snp2"));
    ASSERT_TRUE (fifo.isMade());
    prompts.replyAlert (1);
    const auto loaded = fifo.read ([&] {
        return list.loadSnapshotFromFile (fifo.getFile()) == nullptr ? juce::Result::ok() : juce::Result::fail ("loaded");
    });
    ASSERT_TRUE (loaded.has_value()) << "the load waited on the FIFO";
    EXPECT_TRUE (loaded->wasOk());
    EXPECT_TRUE (prompts.getAsked().back().message.contains ("It is not a regular file.")) << prompts.getAsked().back().message;
    EXPECT_EQ (list.getNumSnapshots(), 1);
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST_F (SnapshotList, AFailedSaveIsReportedAndTheOldFileKept)
{
    list.addNewSnapshot ("Verse");

    // Saved through the chooser.
    const auto file = appData.getHome().getChildFile ("verse.snp2");
    prompts.replyFile (file);
    list.saveSnapshotToFile (0);
    EXPECT_EQ (prompts.getAsked()[0].title, "Save Snapshot To File");
    EXPECT_EQ (prompts.getAsked()[0].message, "*.snp2");
    PluginSnapshot read;
    ASSERT_TRUE (read.loadFromFile (file).wasOk());
    EXPECT_EQ (read.name, "Verse");

    // The name of the writer's temporary file would be too long, so the new
    // content cannot be written: the old file stays as it was.
    const auto longName = appData.getHome().getChildFile (juce::String::repeatedString ("n", 240) + ".snp2");
    ASSERT_TRUE (longName.appendText ("old content")); // (replaceWithText needs a temporary file too)
    prompts.replyAlert (1);
    EXPECT_FALSE (list.saveSnapshotToFile (0, longName));
    EXPECT_EQ (longName.loadFileAsString(), "old content");
    EXPECT_EQ (prompts.getAsked().back().title, "Save Snapshot To File");
    EXPECT_TRUE (prompts.getAsked().back().message.contains (longName.getFullPathName()));

    // A folder in the way.
    const auto folder = appData.getHome().getChildFile ("folder.snp2");
    ASSERT_TRUE (folder.createDirectory());
    prompts.replyAlert (1);
    EXPECT_FALSE (list.saveSnapshotToFile (0, folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (prompts.getAsked().size(), 3u);

    // Cancelling the chooser saves nothing.
    prompts.replyCancel();
    list.saveSnapshotToFile (0);
    EXPECT_EQ (prompts.getAsked().size(), 4u);
}

TEST_F (SnapshotList, SnapshotsJoiningTheListAreMarkedByTheirExactPluginType)
{
    list.addNewSnapshot ("Own");
    auto tree = list.toValueTree();
    auto sameTypeOtherFile = list.getSnapshot (0)->toValueTree();
    sameTypeOtherFile.setProperty (PluginSnapshotIds::pluginTypeId,
                                   list.getSnapshot (0)->pluginTypeId.replace ("FakeVerb-", "FakeVerb-0"), nullptr);
    tree.appendChild (sameTypeOtherFile, nullptr);

    ASSERT_TRUE (list.fromValueTree (tree, true).wasOk());
    ASSERT_EQ (list.getNumSnapshots(), 2);
    EXPECT_TRUE (list.getSnapshot (0)->matchesPlugin);
    EXPECT_FALSE (list.getSnapshot (1)->matchesPlugin);
    EXPECT_EQ (list.getCurrentSnapshot(), nullptr);

    // The type rule of recall only compares format and name, so both recall.
    EXPECT_TRUE (list.getSnapshot (1)->recallInto (&slot, true));
}

TEST_F (SnapshotList, APluginsSettingsCarryItsSnapshotList)
{
    setParameters (0.1f, 0.2f);
    list.addNewSnapshot ("A")->uId = 7;
    list.addNewSnapshot ("B")->uId = 8; // far from the ids drawn for new snapshots

    PluginSettingsContainer captured (&slot);
    juce::ValueTree node (ProjectIds::Plugin);
    captured.writeToValueTree (node);

    // Read back and put onto a duplicate: fresh ids, unless the identity is restored.
    PluginSettingsContainer read;
    ASSERT_TRUE (read.readPluginTree (node).wasOk());
    for (const bool restoreIdentity : { false, true })
    {
        PluginContainer duplicate (std::unique_ptr<juce::AudioPluginInstance> (makeFake()), nullptr);
        read.applyTo (&duplicate, restoreIdentity);
        auto& copies = duplicate.getSnapshotList();
        ASSERT_EQ (copies.getNumSnapshots(), 2);
        EXPECT_EQ (copies.getSnapshot (1)->name, "B");
        EXPECT_EQ (copies.getSnapshot (1)->parameters, (juce::Array<float> { 0.1f, 0.2f }));
        EXPECT_EQ (copies.getSnapshot (0)->uId == list.getSnapshot (0)->uId, restoreIdentity);
        EXPECT_NE (copies.getSnapshot (0)->uId, copies.getSnapshot (1)->uId);
    }

    // A stored snapshot that cannot be read refuses the whole plug-in part.
    auto bad = node.createCopy();
    bad.getChildWithName (ProjectIds::Plugin)
        .getChildWithName (PluginSnapshotIds::PluginSnapshotList)
        .getChild (1)
        .setProperty (PluginSnapshotIds::loadedPreset, "many", nullptr);
    PluginSettingsContainer refused;
    const auto result = refused.readPluginTree (bad);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("snapshot 2")) << result.getErrorMessage();
    EXPECT_FALSE (refused.snapshotList.isValid());
}

TEST_F (SnapshotList, ASlotWithoutItsPluginTakesNoNewSnapshots)
{
    PluginContainer missing (nullptr, nullptr);
    EXPECT_EQ (missing.getSnapshotList().addNewSnapshot ("Nothing"), nullptr);
    EXPECT_TRUE (prompts.getAsked().empty());

    // What was stored for it stays, and recalling it does nothing.
    PluginSnapshot stored;
    stored.parameters = { 0.2f, 0.4f };
    EXPECT_FALSE (stored.recallInto (&missing, true));
    EXPECT_FALSE (stored.updateFromPlugin (&missing, false, false));
    EXPECT_EQ (stored.parameters, (juce::Array<float> { 0.2f, 0.4f }));
}

TEST_F (SnapshotList, AFadeTowardsASnapshotWithoutValuesMovesNothing)
{
    // Read from a tree whose "parameters" child is empty: there is nothing
    // to fade towards (the values held would read as targets of 0).
    PluginSnapshot snapshot;
    auto tree = snapshot.toValueTree();
    tree.getChildWithName (PluginSnapshotIds::parameters).removeAllProperties (nullptr);
    ASSERT_TRUE (snapshot.fromValueTree (tree, false).wasOk());
    ASSERT_FALSE (snapshot.hasParameters);

    setParameters (0.8f, 0.9f);
    snapshot.applyFadeStep (&slot, { -0.1f, -0.1f });
    EXPECT_EQ (slot.getParameter (0), 0.8f);
    EXPECT_EQ (slot.getParameter (1), 0.9f);
}
