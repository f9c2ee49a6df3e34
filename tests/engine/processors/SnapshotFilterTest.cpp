/*
 * Sets, stores, reads and undoes the exclusion flags of a SnapshotFilter, where a set flag means
 * filtered out. The flags live in a ValueTree with two children, one for the named aspects and one
 * for processors by their ID, and a group is a set of aspects switched together. Edits are
 * announced to an owner, if there is one, and go through the shared undo manager. Reading a node
 * or copying another filter replaces the flags as a whole.
 */
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/processors/SnapshotFilter.h"
#include "base/AppUndoManager.h"
#include <gtest/gtest.h>

namespace
{
// Counts callbacks, so the tests can pin exactly how many announcements one call makes, not just
// that one came.
struct CountingOwner : SnapshotFilterOwner
{
    int changes = 0;
    void snapshotFilterChanged() override { ++changes; }
};
} // namespace

TEST (SnapshotFilter, FreshFilterExcludesNothing)
{
    SnapshotFilter filter;
    EXPECT_EQ (filter.getName(), "");
    // The order of the two children matters: the round trip below finds the processor flags by
    // index, not by type.
    ASSERT_EQ (filter.getTree().getNumChildren(), 2);
    EXPECT_EQ (filter.getTree().getChild (0).getType(), SnapshotFilterIds::GlobalFilter);
    EXPECT_EQ (filter.getTree().getChild (1).getType(), SnapshotFilterIds::PluginFilter);
    for (auto* aspect : SnapshotFilterIds::aspects)
        EXPECT_FALSE (filter.isAspectFiltered (*aspect)) << aspect->toString();
    EXPECT_FALSE (filter.isProcessorFiltered (12345));
}

TEST (SnapshotFilter, GroupStates)
{
    SnapshotFilter filter;
    const juce::Array<int> plugins { 11, 12 }, chains { 300 };

    filter.setGroupFiltered (SnapshotFilter::groupSignalChains, true);
    // A group's state is 0 with no member set, 1 with some and 2 with all. Switching the group on
    // leaves one member of this group out, hence 1 and not 2.
    EXPECT_EQ (filter.getGroupState (SnapshotFilter::groupSignalChains), 1); // chainEffectType still clear
    EXPECT_TRUE (filter.isAspectFiltered (SnapshotFilterIds::chainSettings));
    EXPECT_TRUE (filter.isAspectFiltered (SnapshotFilterIds::chainOrder));

    filter.setGroupFiltered (SnapshotFilter::groupControllermaps, true);
    EXPECT_TRUE (filter.isAspectFiltered (SnapshotFilterIds::controllerMap));
    // This group answers 0 even though its aspect was just set, so its state can't be used to tell
    // whether the aspect is filtered.
    EXPECT_EQ (filter.getGroupState (SnapshotFilter::groupControllermaps), 0);

    // This also sets the member that switching the group left clear, so the signal chain group
    // goes from 1 to 2. Processors are flagged from the two ID lists passed in.
    filter.filterEverything (plugins, chains);
    for (auto group : { SnapshotFilter::groupSignalChains, SnapshotFilter::groupMidi, SnapshotFilter::groupRouting })
        EXPECT_EQ (filter.getGroupState (group), 2) << group.toString();
    EXPECT_TRUE (filter.isProcessorFiltered (11) && filter.isProcessorFiltered (12) && filter.isProcessorFiltered (300));
    EXPECT_EQ (filter.getGroupState (juce::Identifier ("Unknown")), 0);

    filter.setProcessorFiltered (999, true); // no longer loaded: keeps its flag
    // Only the IDs in the two lists are cleared. 999 is in neither, so its flag survives, while 11
    // is cleared.
    filter.filterNothing (plugins, chains);
    for (auto group : { SnapshotFilter::groupSignalChains, SnapshotFilter::groupMidi, SnapshotFilter::groupRouting })
        EXPECT_EQ (filter.getGroupState (group), 0);
    EXPECT_FALSE (filter.isProcessorFiltered (11));
    EXPECT_TRUE (filter.isProcessorFiltered (999));

    filter.setGroupFiltered (SnapshotFilter::groupMidi, true);
    filter.setAspectFiltered (SnapshotFilterIds::midiFilter, false);
    EXPECT_EQ (filter.getGroupState (SnapshotFilter::groupMidi), 1);
}

TEST (SnapshotFilter, RoundTripThroughATree)
{
    SnapshotFilter filter;
    filter.setName ("Songs only");
    filter.setAspectFiltered (SnapshotFilterIds::tempoSync, true);
    // An ID is stored as a property named by its decimal text, and a negative one has to survive
    // that as well.
    filter.setProcessorFiltered (-42, true);
    filter.setProcessorFiltered (77, true);

    juce::ValueTree node (ProjectIds::GlobalSnapshotFilter);
    filter.writeToValueTree (node);
    EXPECT_EQ (node.getProperty (ProjectIds::name).toString(), "Songs only");
    // Child 0 of the node is the filter's own tree, and child 1 of that holds the processor flags.
    EXPECT_TRUE ((bool) node.getChild (0).getChild (1).getProperty ("77"));

    SnapshotFilter copy;
    copy.readFromValueTree (node);
    EXPECT_EQ (copy.getName(), "Songs only");
    EXPECT_TRUE (copy.isAspectFiltered (SnapshotFilterIds::tempoSync));
    EXPECT_FALSE (copy.isAspectFiltered (SnapshotFilterIds::workspace));
    EXPECT_TRUE (copy.isProcessorFiltered (-42));
    EXPECT_TRUE (copy.isProcessorFiltered (77));
    EXPECT_FALSE (copy.isProcessorFiltered (78));

    // The copy is deep: editing it leaves the stored node alone.
    copy.setAspectFiltered (SnapshotFilterIds::workspace, true);
    EXPECT_FALSE (node.getChild (0).getChild (0).hasProperty (SnapshotFilterIds::workspace));
}

TEST (SnapshotFilter, ReadingOddTrees)
{
    CountingOwner owner;
    SnapshotFilter filter;
    filter.setOwner (&owner);
    filter.setName ("Kept");
    filter.setAspectFiltered (SnapshotFilterIds::audioMute, true);
    // The setup above has already announced changes, so the count restarts here.
    owner.changes = 0;

    // Invalid node: nothing changes, nothing announced.
    filter.readFromValueTree ({});
    EXPECT_EQ (filter.getName(), "Kept");
    EXPECT_TRUE (filter.isAspectFiltered (SnapshotFilterIds::audioMute));
    EXPECT_EQ (owner.changes, 0);

    // No name: "Filter"; a first child of another type is taken whatever it is;
    // a missing "PluginFilter" answers false and is added, so setters work.
    juce::ValueTree node ("Preset");
    juce::ValueTree odd ("Whatever");
    odd.appendChild (juce::ValueTree (SnapshotFilterIds::GlobalFilter).setProperty (SnapshotFilterIds::viewSet, true, nullptr), nullptr);
    node.appendChild (odd, nullptr);
    filter.readFromValueTree (node);
    // The whole read counts as one change, however many flags it brings in.
    EXPECT_EQ (owner.changes, 1);
    EXPECT_EQ (filter.getName(), "Filter");
    EXPECT_TRUE (filter.isAspectFiltered (SnapshotFilterIds::viewSet));
    // The flag set before the read is gone, because reading replaces the old flags instead of
    // merging with them.
    EXPECT_FALSE (filter.isAspectFiltered (SnapshotFilterIds::audioMute));
    EXPECT_FALSE (filter.isProcessorFiltered (5));
    filter.setProcessorFiltered (5, true);
    EXPECT_TRUE (filter.isProcessorFiltered (5));
}

TEST (SnapshotFilter, AnnouncesEveryChangeToItsOwner)
{
    SnapshotFilter filter;
    filter.setAspectFiltered (SnapshotFilterIds::midiMute, true); // no owner: nothing to tell

    CountingOwner owner;
    filter.setOwner (&owner);
    filter.setAspectFiltered (SnapshotFilterIds::midiMute, false);
    EXPECT_EQ (owner.changes, 1);
    filter.setProcessorFiltered (3, true);
    EXPECT_EQ (owner.changes, 2);
    // Each member's change is announced and then the group call itself, so the count goes from 2
    // to 2 + 3 + 1 = 6.
    filter.setGroupFiltered (SnapshotFilter::groupMidi, true); // three members plus one
    EXPECT_EQ (owner.changes, 6);
    // An unknown group has no members to set, but the closing announcement still comes, giving 7.
    filter.setGroupFiltered ("NoSuchGroup", true);
    EXPECT_EQ (owner.changes, 7);

    SnapshotFilter other;
    filter.copyFrom (other);
    EXPECT_EQ (owner.changes, 8);
    EXPECT_FALSE (filter.isProcessorFiltered (3));

    {
        CountingOwner shortLived;
        // Nobody detaches this owner before it dies at the end of the block. The filter has to
        // notice by itself, and getOwner then answers null.
        filter.setOwner (&shortLived);
    }
    filter.setAspectFiltered (SnapshotFilterIds::midiMute, true); // owner gone: no crash
    EXPECT_EQ (filter.getOwner(), nullptr);
}

TEST (SnapshotFilter, EditsCanBeUndone)
{
    auto& undo = AppUndoManager::get();
    SnapshotFilter filter;
    // Both edits below fall into this one transaction, so a single undo takes back the aspect and
    // the processor flag together.
    undo.beginNewTransaction();
    filter.setAspectFiltered (SnapshotFilterIds::pluginGain, true);
    filter.setProcessorFiltered (8, true);
    EXPECT_TRUE (filter.isAspectFiltered (SnapshotFilterIds::pluginGain));
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (filter.isAspectFiltered (SnapshotFilterIds::pluginGain));
    EXPECT_FALSE (filter.isProcessorFiltered (8));
    // The undo manager is shared, so these edits must not stay in its history for later tests.
    undo.clearUndoHistory();
}

TEST (SnapshotFilter, BuildingAFilterLeavesTheUndoHistoryAlone)
{
    auto& undo = AppUndoManager::get();
    // Starting from an empty history means that canUndo can only answer true if constructing the
    // filter recorded something.
    undo.clearUndoHistory();
    undo.beginNewTransaction();
    SnapshotFilter filter;
    EXPECT_FALSE (undo.canUndo());
}
