/*
 * Checks how audio and MIDI links between processor nodes are made, refused, stored, restored and
 * described in menus and texts. The fixture sets up a router with hardware nodes 1 and 2, and each
 * test adds small fake processors, edits the links and reads them back from the router, from a
 * PatchContainer or from a popup menu. Change messages arrive asynchronously, so the message loop
 * must run before the shared listener's count is read. That count is a running total for the test.
 * MIDI links share the connection list with audio and are looked up by channel 4096.
 */
#include "engine/graph/AudioGraphIOProcessor.h"
#include "engine/routing/Router.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/processors/SnapshotFilter.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/look/RoutingMenus.h"
#include <gtest/gtest.h>

namespace
{
/** A routable processor with a given number of channels. */
class Routed : public VrProcessorBase
{
public:
    // The channel counts are set here, before the processor reaches a router, because
    // addConnection is expected to refuse channels outside them. The id is stored in the processor
    // as well as being used as its node id, so both name the same thing.
    Routed (juce::uint32 id, const juce::String& processorName, int ins, int outs) : VrProcessorBase (nullptr)
    {
        setProcessorId ((int) id);
        setProcessorName (processorName, false);
        setPlayConfigDetails (ins, outs, 48000.0, 64);
    }

    bool hasRoutableAudioInputs() override { return true; }
    bool hasRoutableAudioOutputs() override { return true; }
    bool hasRoutableMidiInput() override { return true; }
    bool hasRoutableMidiOutput() override { return true; }
    juce::String getControllableTypeId() override { return "Routed"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void releaseResources() override {}
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
};

// Counts callbacks, not sends: a juce::ChangeBroadcaster merges messages sent before the message
// loop delivers them, so several quick edits may show up as a single step.
struct RouterChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A router with 4 hardware inputs and outputs (nodes 1 and 2). */
class RouterTest : public ::testing::Test
{
protected:
    RouterTest()
    {
        router.setPlayConfigDetails (4, 4, 48000.0, 64);
        using IO = AudioProcessorGraphMultiThreaded::AudioGraphIOProcessor;
        router.addNode (new IO (IO::audioInputNode), Router::hardwareInputNodeId);
        router.addNode (new IO (IO::audioOutputNode), Router::hardwareOutputNodeId);
        router.addChangeListener (&changes);
    }

    ~RouterTest() override
    {
        // Members are destroyed in reverse order, so changes goes before router. Without this line
        // the router would still hold a pointer to a dead listener while it is being torn down.
        router.removeChangeListener (&changes);
    }

    Routed* add (juce::uint32 id, const juce::String& name, int ins = 2, int outs = 2)
    {
        // The processor goes to the router as a raw pointer and is not deleted here. The pointer
        // is returned so that a test can isolate, resize or inspect the processor later.
        auto* p = new Routed (id, name, ins, outs);
        router.addNode (p, id);
        return p;
    }

    int itemIdFor (juce::uint32 nodeId, int channel) const
    {
        // Audio menu ids carry the node's index in the router, not its node id, so the result fits
        // the node list as it stands at the time of the call. MIDI menus use the plain node id
        // instead.
        return Router::encodeMenuItemId (router.indexOfNode (router.getNodeForId (nodeId)), channel);
    }

    // With patch null the text describes the router's live links; with a patch it describes the
    // links stored there. The true passed on selects the input side, and outputText passes false
    // for the output side.
    juce::String inputText (juce::uint32 node, int channel, PatchContainer* patch = nullptr) const
    {
        juce::String text;
        router.getAudioConnectionText (text, node, channel, true, patch);
        return text;
    }

    juce::String outputText (juce::uint32 node, int channel, PatchContainer* patch = nullptr) const
    {
        juce::String text;
        router.getAudioConnectionText (text, node, channel, false, patch);
        return text;
    }

    /** Lets the asynchronous change messages arrive. */
    int settledChanges()
    {
        TestHelpers::runMessageLoopFor (30);
        // The count is never reset, so callers compare with a running total: 0, then 1, then 2 as
        // edits are announced.
        return changes.count;
    }

    std::vector<AudioProcessorGraphMultiThreaded::Connection> allConnections() const
    {
        // Connections are copied by value, so a list taken before an edit can be compared with one
        // taken after it, even if the router has dropped the originals.
        std::vector<AudioProcessorGraphMultiThreaded::Connection> all;
        for (int i = 0; i < router.getNumConnections(); ++i)
            all.push_back (*router.getConnection (i));
        return all;
    }

    Router router;
    RouterChangeCounter changes;
};

struct RouterMenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
    bool isSubMenu;
};

// Lists the top level only, since the iterator is not told to enter sub-menus. Section headers and
// separators are left out, so the size of the result counts entries a user could pick.
std::vector<RouterMenuItem> routerItemsOf (const juce::PopupMenu& menu)
{
    std::vector<RouterMenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (! item.isSectionHeader && ! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.subMenu != nullptr });
    }
    return items;
}

// Returns the first entry with exactly this text, or null. The pointer leads into the given
// vector, so that vector must outlive it; with a temporary list the result may only be compared
// with null.
const RouterMenuItem* findItem (const std::vector<RouterMenuItem>& items, const juce::String& text)
{
    for (auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}
} // namespace

//==============================================================================
TEST (PatchContainerTest, TreeRoundTripKeepsEveryFieldAndReadingAppends)
{
    PatchContainer patch;
    // The id 0xFFFFFFF0 is 4294967280, too big for a signed 32-bit int, which would turn it into
    // -16. It shows that ids pass through the tree as 64-bit values.
    patch.addConnection (0xFFFFFFF0u, 3, 200, 11);
    patch.addConnection (0xFFFFFFF0u, 3, 201, 0);
    patch.addConnection (300, 4096, 301, 4096);
    patch.addConnection (300, 4096, 301, 4096); // held already

    juce::ValueTree tree ("AudioPatch");
    patch.writeToValueTree (tree);
    // Links are grouped by source node and channel. The four calls leave three links in two
    // outputs: channel 3 of the first node with two points, and channel 4096 of node 300 with one,
    // as the repeated call adds nothing.
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "outputs");
    EXPECT_EQ ((juce::int64) tree.getChild (0)["nodeId"], (juce::int64) 0xFFFFFFF0u);
    EXPECT_EQ (tree.getChild (0).getChild (1).getType().toString(), "point");

    // A file may carry isMidi true; it is kept as read.
    tree.getChild (1).getChild (0).setProperty ("isMidi", true, nullptr);

    PatchContainer read;
    read.addConnection (5, 0, 6, 0);
    read.readFromValueTree (tree);

    ASSERT_EQ (read.getOutputs().size(), 3); // the output held before, then both read
    EXPECT_TRUE (read.containsConnection (5, 0, 6, 0));
    EXPECT_TRUE (read.containsConnection (0xFFFFFFF0u, 3, 200, 11));
    EXPECT_TRUE (read.containsConnection (0xFFFFFFF0u, 3, 201, 0));
    // Index 2 is the second output of the tree, because the link made before reading holds index
    // 0. This is the point whose isMidi was set by hand above.
    EXPECT_TRUE (read.getOutputs()[2]->points[0]->isMidi);
    EXPECT_EQ (read.countSourcesOf (301, 4096), 1);

    juce::ValueTree again ("AudioPatch");
    read.writeToValueTree (again);
    EXPECT_TRUE (again.getChild (2).isEquivalentTo (tree.getChild (1)));
}

TEST (PatchContainerTest, MissingPropertiesReadAsZeroAndChildTypesAreIgnored)
{
    juce::ValueTree tree ("MidiPatch");
    // The child has an unknown type and no properties, and so does its own child. It must still be
    // read as one output with one point, giving a link from node 0, channel 0 to node 0, channel
    // 0.
    juce::ValueTree odd ("somethingElse");
    odd.appendChild (juce::ValueTree ("x"), nullptr);
    tree.appendChild (odd, nullptr);

    PatchContainer patch;
    patch.readFromValueTree (tree);
    ASSERT_EQ (patch.getOutputs().size(), 1);
    EXPECT_EQ (patch.getOutputs()[0]->nodeId, 0u);
    ASSERT_EQ (patch.getOutputs()[0]->points.size(), 1);
    EXPECT_TRUE (patch.containsConnection (0, 0, 0, 0));
}

TEST (PatchContainerTest, EditsAndTheirChangeMessages)
{
    PatchContainer patch;
    RouterChangeCounter changes;
    patch.addChangeListener (&changes);

    patch.addConnection (10, 0, 20, 1);
    patch.addConnection (11, 0, 20, 1);
    EXPECT_EQ (patch.countSourcesOf (20, 1), 2);
    // Two sources feed input 1 of node 20, and the lookup returns the one added first, node 10.
    EXPECT_EQ (patch.findConnectionTo (20, 1)->outputNodeId, 10u);
    EXPECT_EQ (patch.findConnectionFrom (11, 0)->inputNodeId, 20u);
    TestHelpers::runMessageLoopFor (20);
    const int afterAdds = changes.count;
    // Only a lower bound is checked, because the messages of the two adds may be merged into one
    // callback.
    EXPECT_GE (afterAdds, 1);

    // Removes one source, not the whole input: node 10 goes and node 11 stays, so the count drops
    // from 2 to 1. The MIDI removal that follows must leave the audio link from node 11 alone.
    patch.removeConnectionTo (20, 1, false);
    patch.removeMidiConnection (10, 20);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (changes.count, afterAdds); // neither sends one
    EXPECT_EQ (patch.countSourcesOf (20, 1), 1);
    EXPECT_EQ (patch.findConnectionTo (20, 1)->outputNodeId, 11u);

    patch.removeOutput (99, 0, true); // nothing to remove, still announced
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (changes.count, afterAdds + 1);

    patch.clear();
    EXPECT_TRUE (patch.getOutputs().isEmpty());
    patch.removeChangeListener (&changes);
}

//==============================================================================
TEST_F (RouterTest, AddConnectionRefusesLoopsAndMissingNodesAndSourceZeroClearsTheInput)
{
    add (100, "A");
    add (101, "B");
    add (102, "C");

    // Mind the argument order: here it is source node, destination node, source channel,
    // destination channel, notify. getConnectionBetween and the PatchContainer calls take source
    // node, source channel, destination node, destination channel instead.
    EXPECT_TRUE (router.addConnection (100, 101, 0, 0, 0));
    EXPECT_TRUE (router.addConnection (101, 102, 0, 1, 0));
    // Loops are judged by node, not by channel: A feeds B and B feeds C, so a link from C to A is
    // refused whichever channels it uses.
    EXPECT_FALSE (router.addConnection (102, 100, 0, 0, 0)) << "closes a loop through B";
    EXPECT_FALSE (router.addConnection (100, 100, 0, 1, 0)) << "self link";
    EXPECT_FALSE (router.addConnection (100, 999, 0, 0, 0)) << "missing destination";
    EXPECT_FALSE (router.addConnection (999, 100, 0, 0, 0)) << "missing source";
    EXPECT_FALSE (router.addConnection (100, 101, 5, 0, 0)) << "channel out of range";
    EXPECT_FALSE (router.addConnection (100, 101, 0, 0, 0)) << "already there";
    EXPECT_EQ (router.getNumConnections(), 2);

    // Source node 0 stands for no source. The call clears input 1 of C, which B was feeding, and
    // returns true; the count falls from 2 to 1.
    EXPECT_TRUE (router.addConnection (0, 102, 0, 1, 0));
    EXPECT_EQ (router.getNumConnections(), 1);
    EXPECT_EQ (router.getConnectionBetween (101, 0, 102, 1), nullptr);
}

TEST_F (RouterTest, NotifyArgumentSendsOneAsynchronousMessagePerEdit)
{
    add (100, "A");
    add (101, "B");

    router.addConnection (100, 101, 0, 0, 0);
    router.disconnectInput (101, 1, 0);
    EXPECT_EQ (settledChanges(), 0);

    router.addConnection (100, 101, 1, 1, 1);
    EXPECT_EQ (settledChanges(), 1);

    // The third argument says whether links to isolated destinations are cut too, the last whether
    // listeners are told.
    router.disconnectOutput (100, 0, true, 1);
    EXPECT_EQ (settledChanges(), 2);

    // A refused loop is announced with notify; a plainly illegal one is not.
    EXPECT_FALSE (router.addConnection (101, 100, 0, 0, 1));
    EXPECT_EQ (settledChanges(), 3);
    EXPECT_FALSE (router.addConnection (100, 101, 7, 0, 1));
    EXPECT_EQ (settledChanges(), 3);

    // A bulk operation with notify reaches listeners once.
    auto* a = dynamic_cast<VrProcessorBase*> (router.getNodeForId (100)->getProcessor());
    auto* b = dynamic_cast<VrProcessorBase*> (router.getNodeForId (101)->getProcessor());
    // Cuts the links silently, so the one message counted below can only come from
    // connectInSeries, although that call makes two links, 0 to 0 and 1 to 1.
    router.disconnectAllOutputs (a, false);
    router.connectInSeries (a, b, true);
    EXPECT_EQ (settledChanges(), 4);
    EXPECT_NE (router.getConnectionBetween (100, 0, 101, 0), nullptr);
    EXPECT_NE (router.getConnectionBetween (100, 1, 101, 1), nullptr);
}

TEST_F (RouterTest, IsolatedDestinationsSurviveOutputDisconnectsUnlessIncluded)
{
    add (100, "A");
    auto* isolated = add (101, "B");
    add (102, "C");
    isolated->setIsolated (true, false);

    router.addConnection (100, 101, 0, 0, 0);
    router.addConnection (100, 102, 0, 0, 0);
    EXPECT_TRUE (router.isIsolatedNode (101));
    EXPECT_FALSE (router.isIsolatedNode (102));
    EXPECT_FALSE (router.isIsolatedNode (1));

    // With false as third argument the link to the isolated B stays and the one to C goes,
    // although both start at the same output. The second call passes true and cuts B's link as
    // well.
    router.disconnectOutput (100, 0, false, 0);
    EXPECT_NE (router.getConnectionBetween (100, 0, 101, 0), nullptr);
    EXPECT_EQ (router.getConnectionBetween (100, 0, 102, 0), nullptr);

    router.disconnectOutput (100, 0, true, 0);
    EXPECT_EQ (router.getNumConnections(), 0);
}

TEST_F (RouterTest, AudioMenusNameChannelsWithTwoDigitsAndDisableLoops)
{
    add (100, "Up", 2, 2);
    add (101, "Me", 2, 2);
    add (102, "Wide", 2, 12);
    add (103, "Down", 2, 2);
    router.addConnection (100, 101, 0, 0, 0); // Up feeds Me
    router.addConnection (101, 103, 0, 0, 0); // Me feeds Down
    // Channels count from 0, so this is the twelfth output of Wide feeding the second input of Me.
    // The menu below is opened for that same input, so Wide is the node ticked in it.
    router.addConnection (102, 101, 11, 1, 0);

    juce::PopupMenu inputMenu;
    RoutingMenus::fillAudioRoutingMenu (inputMenu, router, 101, 1, true, nullptr, false);
    auto items = routerItemsOf (inputMenu);

    ASSERT_FALSE (items.empty());
    EXPECT_EQ (items[0].id, -1);
    EXPECT_EQ (items[0].text, "Not Connected");
    ASSERT_NE (findItem (items, "1"), nullptr) << "hardware input, named by its number without an audio core";
    // Channel 3 of the hardware input is shown as 4, since names count from 1.
    EXPECT_EQ (findItem (items, "4")->id, itemIdFor (1, 3));

    auto* wide = findItem (items, "Wide");
    ASSERT_NE (wide, nullptr);
    EXPECT_TRUE (wide->enabled && wide->ticked);
    EXPECT_TRUE (findItem (items, "Up")->enabled);
    EXPECT_FALSE (findItem (items, "Down")->enabled) << "Me feeds Down: Down cannot become its source";
    EXPECT_EQ (findItem (items, "Me"), nullptr);

    // The items of the sub-menu.
    juce::StringArray wideItems;
    // The true makes the iterator enter sub-menus. The longer prefix skips the parent entry, which
    // reads just Wide, and the star appended to a text stands for its tick.
    for (juce::PopupMenu::MenuItemIterator it (inputMenu, true); it.next();)
        if (it.getItem().text.startsWith ("Wide Output"))
            wideItems.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    ASSERT_EQ (wideItems.size(), 12);
    EXPECT_EQ (wideItems[0], "Wide Output 01");
    EXPECT_EQ (wideItems[8], "Wide Output 09");
    EXPECT_EQ (wideItems[9], "Wide Output 10");
    EXPECT_EQ (wideItems[11], "Wide Output 12*");

    juce::PopupMenu outputMenu;
    // For an output the loop rule turns round: nodes upstream of Me are disabled, while in the
    // input menu it was the nodes downstream.
    RoutingMenus::fillAudioRoutingMenu (outputMenu, router, 101, 0, false, nullptr, false);
    auto outs = routerItemsOf (outputMenu);
    EXPECT_FALSE (findItem (outs, "Up")->enabled) << "Up feeds Me: it cannot become its destination";
    EXPECT_TRUE (findItem (outs, "Down")->ticked);

    juce::PopupMenu hardwareOnly;
    RoutingMenus::fillAudioRoutingMenu (hardwareOnly, router, 101, 0, false, nullptr, true);
    EXPECT_EQ (routerItemsOf (hardwareOnly).size(), 5u) << "Not Connected and the four hardware outputs";
}

TEST_F (RouterTest, MenuTicksComeFromAPatchWhenOneIsGiven)
{
    add (100, "A");
    add (101, "B");
    router.addConnection (100, 101, 0, 0, 0);

    PatchContainer patch;
    // The stored patch disagrees with the live link on purpose: it feeds B from hardware channel
    // 2, shown as 3, while the router feeds it from A. Ticks and texts must follow the patch when
    // one is passed.
    patch.addConnection (1, 2, 101, 0);

    juce::PopupMenu menu;
    RoutingMenus::fillAudioRoutingMenu (menu, router, 101, 0, true, &patch, false);
    auto items = routerItemsOf (menu);
    EXPECT_TRUE (findItem (items, "3")->ticked);
    EXPECT_FALSE (findItem (items, "A")->ticked);
    EXPECT_EQ (inputText (101, 0, &patch), "3");
    EXPECT_EQ (inputText (101, 0), "A Out 01");
}

TEST_F (RouterTest, InputMenuReplacesOrWithShiftTogglesAndTheTextFollows)
{
    add (100, "A");
    add (101, "B");
    add (102, "Target");

    EXPECT_EQ (inputText (102, 0), "Not Connected");

    // The fourth argument is the adding state. When false, the picked source replaces what the
    // input had; when true, it is toggled in or out beside the others.
    EXPECT_TRUE (router.handleInputMenuResult (102, 0, itemIdFor (100, 1), false, false));
    EXPECT_EQ (inputText (102, 0), "A Out 02");

    // A plain pick replaces the single source.
    EXPECT_TRUE (router.handleInputMenuResult (102, 0, itemIdFor (101, 0), false, false));
    EXPECT_EQ (inputText (102, 0), "B Out 01");

    // Adding (Shift held) another source is added, and picking a connected one removes it.
    EXPECT_TRUE (router.handleInputMenuResult (102, 0, itemIdFor (1, 2), true, false));
    EXPECT_EQ (inputText (102, 0), "Summed from 2 sources");
    // B is connected already, so picking it again takes it away. Only hardware channel 2 is left,
    // and the text returns from the summed form to the plain name 3.
    EXPECT_TRUE (router.handleInputMenuResult (102, 0, itemIdFor (101, 0), true, false));
    EXPECT_EQ (inputText (102, 0), "3");

    // A result of 0 is what a JUCE popup menu gives when it is dismissed; it must change nothing
    // and return false. The id -1 belongs to Not Connected and does clear the input.
    EXPECT_FALSE (router.handleInputMenuResult (102, 0, 0, false, true));
    EXPECT_TRUE (router.handleInputMenuResult (102, 0, -1, false, false));
    EXPECT_EQ (inputText (102, 0), "Not Connected");
}

TEST_F (RouterTest, OutputTextsCountDestinationsWithoutTheListenBus)
{
    add (100, "Src");
    add (101, "Dst");
    add (Router::listenBusNodeId, "Listen");
    struct MainOutputs : HardwareChannelNames
    {
        juce::String getInputChannelName (int c) const override { return juce::String (c + 1); }
        juce::String getOutputChannelName (int c) const override { return "Main " + juce::String (c + 1); }
    } names;
    router.setHardwareChannelNames (&names);

    router.addConnection (100, Router::listenBusNodeId, 0, 0, 0);
    router.addConnection (100, 101, 0, 1, 0);
    // Output 0 has two live links, but the one to the listen bus is left out of the count. The
    // text therefore names the single real destination instead of reporting a split.
    EXPECT_EQ (router.countOutputConnections (100, 0), 1);
    EXPECT_EQ (outputText (100, 0), "Dst In 02");

    router.handleOutputMenuResult (100, 1, itemIdFor (2, 3), false, false);
    EXPECT_EQ (outputText (100, 1), "Main 4");

    router.handleOutputMenuResult (100, 1, itemIdFor (101, 0), true, false);
    EXPECT_EQ (outputText (100, 1), "Split to 2 destinations");

    // The listen bus is not offered as a destination.
    juce::PopupMenu menu;
    RoutingMenus::fillAudioRoutingMenu (menu, router, 100, 0, false, nullptr, false);
    EXPECT_EQ (findItem (routerItemsOf (menu), "Listen"), nullptr);
    // names is local to this test and dies before the fixture's router, so the router must let go
    // of the pointer first.
    router.setHardwareChannelNames (nullptr);
}

TEST_F (RouterTest, MenuIdsDecodeToTheNodeTheyWereEncodedFrom)
{
    // Node indexes 0 to 300: past 159, where the ids reach 0xA00000.
    for (juce::uint32 id = 1000; id < 1299; ++id)
        add (id, "P" + juce::String (id), 1, 2);
    // Ids 1000 to 1298 make 299 processors, and the two hardware nodes bring the total to 301.
    ASSERT_EQ (router.getNumNodes(), 301);

    for (int index = 0; index <= 300; ++index)
        for (int channel : { 0, 1, 0xFFFF })
        {
            int node = -1, decodedChannel = -1;
            router.decodeMenuItemId (node, decodedChannel, Router::encodeMenuItemId (index, channel));
            ASSERT_EQ (node, (int) router.getNode (index)->nodeId) << "index " << index << ", channel " << channel;
            ASSERT_EQ (decodedChannel, channel) << index;
        }

    // Every item of a full routing menu names the node and channel it decodes to.
    juce::PopupMenu menu;
    RoutingMenus::fillAudioRoutingMenu (menu, router, 1000, 0, true, nullptr, false);
    int checked = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // Skips Not Connected, whose id is -1, and the parents of sub-menus. Only entries that
        // stand for one channel are decoded.
        if (item.itemID <= 0 || item.subMenu != nullptr)
            continue;

        int node = -1, channel = -1;
        router.decodeMenuItemId (node, channel, item.itemID);
        if (item.text.startsWith ("P"))
        {
            // The text is split at its first space: P1005 Output 02 gives P1005 for the node, and
            // the rest, with its leading space, for the channel.
            EXPECT_EQ ("P" + juce::String (node), item.text.upToFirstOccurrenceOf (" ", false, false)) << item.itemID;
            EXPECT_EQ (" Output " + Router::channelNumberText (channel), item.text.fromFirstOccurrenceOf (" ", true, false));
        }
        else
        {
            EXPECT_EQ (node, (int) Router::hardwareInputNodeId) << item.text;
            EXPECT_EQ (router.getHardwareInputName (channel), item.text);
        }
        ++checked;
    }
    // Node 1000 is the target and is not offered to itself, so 298 of the 299 processors remain,
    // with two outputs each: 4 + 596 = 600 entries.
    EXPECT_EQ (checked, 4 + 298 * 2) << "hardware inputs and both outputs of every other node";

    int node = -1, channel = -1;
    router.decodeMenuItemId (node, channel, Router::encodeMenuItemId (500, 1));
    EXPECT_EQ (node, 0) << "no node at that index";
    // Both variables get a value that decoding would not produce here, to show that a negative id
    // leaves the node untouched instead of setting it to 0.
    node = channel = 7;
    router.decodeMenuItemId (node, channel, -1);
    EXPECT_EQ (node, 7);
}

TEST_F (RouterTest, MidiConnectionsMenusTextsAndTheReleaseOfHeldNotes)
{
    auto* keys = add (200, "Keys");
    auto* synth = add (201, "Synth");
    add (202, "Fx");

    // The third argument asks for an exclusive link. With false, Synth collects both Keys and Fx
    // as sources.
    router.connectMidi (200, 201, false, 0);
    router.connectMidi (202, 201, false, 0);
    juce::String text;
    router.getMidiConnectionText (text, 201, true, nullptr);
    EXPECT_EQ (text, "Summed from 2 sources");
    router.getMidiConnectionText (text, 200, false, nullptr);
    EXPECT_EQ (text, "Synth MIDI In");

    router.connectMidi (200, 201, true, 0); // exclusive: Fx goes
    router.getMidiConnectionText (text, 201, true, nullptr);
    EXPECT_EQ (text, "Keys MIDI Out");
    EXPECT_TRUE (synth->getMidiProperties().allNotesOffPending.load()) << "the input that lost a source releases its notes";

    // Cleared so that the flag found set at the end must come from one of the later edits.
    synth->getMidiProperties().allNotesOffPending = false;
    // Exclusive from the side of the source: Keys gives up Synth and feeds only Fx. connectMidi
    // with true is exclusive for the destination instead.
    router.connectMidiFromExclusive (200, 202, true, 0);
    EXPECT_EQ (router.getConnectionBetween (200, 4096, 201, 4096), nullptr);
    router.getMidiConnectionText (text, 200, false, nullptr);
    EXPECT_EQ (text, "Fx MIDI In");

    // Builds the chain Keys to Fx to Synth, so Synth is downstream of Keys without a direct link.
    // The menu has to follow the whole chain to disable it.
    router.connectMidi (202, 201, false, 0);
    router.getMidiConnectionText (text, 200, false, nullptr);
    juce::PopupMenu menu;
    RoutingMenus::fillMidiRoutingMenu (menu, router, 200, true, nullptr);
    auto items = routerItemsOf (menu);
    // The two entries are the other two processors; this menu has neither a Not Connected entry
    // nor hardware channels.
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Synth MIDI Output ");
    EXPECT_FALSE (items[0].enabled) << "Keys feeds Synth through Fx";
    EXPECT_EQ (items[0].id, 201);

    router.connectMidi (201, 202, false, 0);
    EXPECT_EQ (router.getConnectionBetween (201, 4096, 202, 4096), nullptr) << "would close a loop";

    router.disconnectMidiInput (201, 0);
    router.getMidiConnectionText (text, 201, true, nullptr);
    EXPECT_EQ (text, "Not Connected");
    EXPECT_TRUE (synth->getMidiProperties().allNotesOffPending.load());
    // Keys lost destinations but never a source at its own input, so it has no held notes to
    // release.
    EXPECT_FALSE (keys->getMidiProperties().allNotesOffPending.load());
}

TEST_F (RouterTest, RoutingMenusAskThroughThePromptService)
{
    add (100, "A");
    add (101, "B");
    ScriptedPrompts prompts;

    // The reply is queued before the menu is shown, because the call that shows it also waits for
    // the answer and applies it.
    prompts.replyMenu (itemIdFor (100, 1));
    EXPECT_TRUE (RoutingMenus::showAudioRoutingMenu (router, 101, 0, true, false));
    EXPECT_NE (router.getConnectionBetween (100, 1, 101, 0), nullptr);

    prompts.replyMenu (0); // dismissed
    EXPECT_FALSE (RoutingMenus::showAudioRoutingMenu (router, 101, 0, true, false));
    EXPECT_EQ (router.getNumConnections(), 1);

    // MIDI menu ids are plain node ids, so the reply is 101 itself and needs no encoding.
    prompts.replyMenu (101);
    EXPECT_TRUE (RoutingMenus::showMidiRoutingMenu (router, 100, false));
    EXPECT_NE (router.getConnectionBetween (100, 4096, 101, 4096), nullptr);
    prompts.replyMenu (101);
    EXPECT_TRUE (RoutingMenus::showMidiRoutingMenu (router, 100, false)); // toggles off
    EXPECT_EQ (router.getConnectionBetween (100, 4096, 101, 4096), nullptr);
    // Each queued reply must have been used, which proves that the four calls really asked.
    EXPECT_EQ (prompts.getNumPending(), 0);
}

//==============================================================================
TEST_F (RouterTest, CapturedPatchIsAppliedBackWithFilterIsolationAndAdditiveRules)
{
    add (100, "A");
    add (101, "B");
    auto* c = add (102, "C");
    add (Router::listenBusNodeId, "Listen");
    router.addConnection (1, 100, 0, 0, 0);
    router.addConnection (100, 101, 0, 0, 0);
    router.addConnection (100, 102, 1, 1, 0);
    router.addConnection (100, Router::listenBusNodeId, 0, 0, 0);
    router.addConnection (101, 2, 0, 0, 0);

    PatchContainer stored;
    router.captureAudioPatch (stored);
    // The listen bus link is live but is not captured. The comparison below therefore strips
    // listen bus links from both lists.
    EXPECT_FALSE (stored.containsConnection (100, 0, Router::listenBusNodeId, 0));
    const auto before = allConnections();

    // Another routing, then back.
    router.disconnectOutput (100, 0, true, 0);
    router.disconnectOutput (100, 1, true, 0);
    // This link is not in the stored patch, so the replacing apply that follows has to remove it
    // as well as bring back the cut ones.
    router.addConnection (101, 102, 1, 0, 0);
    router.applyPatch (&stored, nullptr, true, true, false);
    auto after = allConnections();
    after.erase (std::remove_if (after.begin(), after.end(), [] (auto& x) { return x.destNodeId == Router::listenBusNodeId; }),
                 after.end());
    auto expected = before;
    expected.erase (std::remove_if (expected.begin(), expected.end(),
                                    [] (auto& x) { return x.destNodeId == Router::listenBusNodeId; }),
                    expected.end());
    // Vectors are compared element by element, so the order of the connections has to match too,
    // not just their set.
    EXPECT_EQ (after, expected);
    // The edits before it were silent, so the single message is the one for the whole applied
    // patch, however many links it changed.
    EXPECT_EQ (settledChanges(), 1);

    // A filtered source keeps its live routing; an isolated destination too.
    router.disconnectOutput (100, 0, true, 0);
    SnapshotFilter filter;
    filter.setProcessorFiltered (100, true);
    router.applyPatch (&stored, &filter, false, false, false);
    // The stored patch holds this link, but its source A is filtered, so the apply must leave the
    // output as cut above.
    EXPECT_EQ (router.getConnectionBetween (100, 0, 101, 0), nullptr);

    router.disconnectOutput (100, 1, true, 0);
    // C is isolated after its link was cut. The same apply without a filter then restores A to B
    // but must not touch C, so its stored link from A stays away.
    c->setIsolated (true, false);
    router.applyPatch (&stored, nullptr, false, false, false);
    EXPECT_NE (router.getConnectionBetween (100, 0, 101, 0), nullptr);
    EXPECT_EQ (router.getConnectionBetween (100, 1, 102, 1), nullptr);

    // Additive keeps what is there.
    PatchContainer extra;
    extra.addConnection (1, 1, 102, 0);
    // The last argument makes the apply additive: the one new link is added and the link into A,
    // which this patch does not hold, is kept.
    router.applyPatch (&extra, nullptr, false, true, true);
    EXPECT_NE (router.getConnectionBetween (1, 1, 102, 0), nullptr);
    EXPECT_NE (router.getConnectionBetween (1, 0, 100, 0), nullptr);
}

TEST_F (RouterTest, ApplyPatchSkipsOutputsWithoutOrWithAMissingNode)
{
    add (100, "A");
    add (101, "B");
    router.addConnection (100, 101, 0, 0, 0);
    router.addConnection (1, 101, 1, 1, 0);
    const auto before = allConnections();

    // "nodeId" missing (reads as 0), and a node that no longer exists.
    juce::ValueTree tree ("AudioPatch");
    // The value -1 means that nodeId is left out. The two points aim at inputs 0 and 1 of B, both
    // fed by live links, so an entry applied by mistake would disturb one of them.
    for (auto [source, dest, destChannel] : { std::tuple<int, int, int> { -1, 101, 0 }, { 777, 101, 1 } })
    {
        juce::ValueTree output ("outputs");
        if (source >= 0)
            output.setProperty ("nodeId", (juce::int64) source, nullptr);
        juce::ValueTree point ("point");
        point.setProperty ("inputNodeId", (juce::int64) dest, nullptr);
        point.setProperty ("inputChannelId", destChannel, nullptr);
        output.appendChild (point, nullptr);
        tree.appendChild (output, nullptr);
    }

    PatchContainer patch;
    patch.readFromValueTree (tree);
    // This is a replacing apply, and id 0 is the value that makes addConnection clear an input.
    // Outputs without a usable source must be skipped before either effect reaches B.
    router.applyPatch (&patch, nullptr, false, true, false);
    EXPECT_EQ (allConnections(), before) << "live inputs of B stay";
}

TEST_F (RouterTest, ProcessorPatchesCaptureBothSidesAndMidiPatchReplacesTheNodesMidi)
{
    auto* a = add (100, "A");
    add (101, "B");
    add (102, "C");
    router.addConnection (1, 100, 2, 1, 0);
    router.addConnection (100, 101, 0, 0, 0);
    router.connectMidi (102, 100, false, 0);
    router.connectMidi (100, 101, false, 0);

    PatchContainer audio, midi;
    router.captureProcessorAudioPatch (a, &audio);
    // A null processor is accepted and adds nothing; the size check below would notice an extra
    // output.
    router.captureProcessorAudioPatch (nullptr, &audio);
    EXPECT_TRUE (audio.containsConnection (1, 2, 100, 1));
    EXPECT_TRUE (audio.containsConnection (100, 0, 101, 0));
    // Output 1 of A has no destination yet is recorded as an output of its own. Together with
    // output 0 and the hardware channel feeding A that makes three.
    EXPECT_EQ (audio.getOutputs().size(), 3); // two outputs of A, one entering source

    router.captureProcessorMidiPatch (a, &midi);
    EXPECT_TRUE (midi.containsConnection (100, 4096, 101, 4096));
    EXPECT_TRUE (midi.containsConnection (102, 4096, 100, 4096));

    router.connectMidi (101, 100, false, 0); // not in the stored patch: refused as a loop anyway
    router.disconnectMidiInput (100, 0);
    router.disconnectOutput (100, 4096, true, 0);
    // This link appears in neither side of A's stored patch. It has to survive, because applying
    // the patch puts back A's links without removing others.
    router.connectMidi (102, 101, false, 0);
    router.applyProcessorMidiPatch (100, &midi);
    EXPECT_NE (router.getConnectionBetween (100, 4096, 101, 4096), nullptr);
    EXPECT_NE (router.getConnectionBetween (102, 4096, 100, 4096), nullptr);
    EXPECT_NE (router.getConnectionBetween (102, 4096, 101, 4096), nullptr) << "additive";
}

TEST_F (RouterTest, RemoveInvalidConnectionsAfterALayoutShrinks)
{
    router.prepareToPlay (48000.0, 64);
    auto* a = add (100, "A", 4, 4);
    add (101, "B", 4, 4);
    // Prepares the newly added nodes, as the check further down confirms. Without that starting
    // state the last expectation would prove little.
    router.rebuildRenderingOrder();
    router.addConnection (100, 101, 3, 3, 0);
    router.addConnection (100, 101, 1, 1, 0);
    router.addConnection (101, 100, 0, 3, 0); // loop, refused
    router.addConnection (1, 100, 0, 3, 0);
    router.rebuildRenderingOrder();
    ASSERT_TRUE (router.getNodeForId (100)->isPrepared());

    // Going from 4 to 2 channels leaves only channels 0 and 1 valid. Of the three live links, the
    // one from output 3 and the one into input 3 must go, and the link between the channels
    // numbered 1 remains.
    a->setPlayConfigDetails (2, 2, 48000.0, 64);
    router.removeInvalidConnections (100);

    EXPECT_EQ (router.getNumConnections(), 1);
    EXPECT_NE (router.getConnectionBetween (100, 1, 101, 1), nullptr);
    EXPECT_TRUE (router.getNodeForId (100)->isPrepared()) << "prepared again with its new channel counts";
}

TEST_F (RouterTest, CopyConnectionsForAReplacement)
{
    auto* a = add (100, "A", 2, 2);
    auto* b = add (101, "B", 1, 1);
    add (102, "C");
    router.addConnection (1, 100, 0, 0, 0);
    router.addConnection (1, 100, 1, 1, 0);
    router.addConnection (100, 102, 0, 1, 0);
    router.addConnection (100, 2, 1, 1, 0);

    // The links are copied, not moved, so A keeps its own. The first copy is silent and the second
    // notifies, which gives the one message expected below.
    router.copyInputConnections (a, b, false);
    router.copyOutputConnections (a, b, true);
    EXPECT_NE (router.getConnectionBetween (1, 0, 101, 0), nullptr);
    EXPECT_NE (router.getConnectionBetween (101, 0, 102, 1), nullptr);
    // B has one channel each way, so only the links on channel 0 are copied: the four of A plus
    // one input and one output make 6.
    EXPECT_EQ (router.getNumConnections(), 6) << "only the channels both have";
    EXPECT_EQ (settledChanges(), 1);

    router.disconnectHardwareOutputs();
    EXPECT_EQ (router.getConnectionBetween (100, 1, 2, 1), nullptr);
}
