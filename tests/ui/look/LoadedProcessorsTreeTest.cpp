#include "engine/support/ChainManagerTestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/look/LoadedProcessorsTree.h"
#include "library/plugins/PluginSlots.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;

namespace
{
struct TestTree : LoadedProcessorsTree
{
    explicit TestTree (DataModule* dataModule) : LoadedProcessorsTree ("pluginTree", dataModule) {}

    struct Row : ProcessorTreeViewItem
    {
    };

    ProcessorTreeViewItem* createTreeItem() override { return new Row(); }

    /** The shown processors' names: chains with their plug-ins in brackets,
        "-" for an item without a processor. */
    juce::String layout() const { return describe (*getRootItem()); }

    static juce::String describe (const juce::TreeViewItem& item)
    {
        juce::StringArray names;
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* row = dynamic_cast<ProcessorTreeViewItem*> (item.getSubItem (i));
            auto* p = row->getProcessor();
            auto text = p != nullptr ? p->getName() : juce::String ("-");
            if (row->getNumSubItems() > 0)
                text << "[" << describe (*row) << "]";
            names.add (text);
        }
        return names.joinIntoString (",");
    }
};

constexpr int vst3 = PluginFormatList::vst3Index;

class LoadedProcessorsTreeTest : public ::testing::Test
{
protected:
    /** A plug-in of the chain, loaded through the data module and put at
        the index (-1: the end), renamed so that the tree's rows tell apart. */
    PluginContainer* plugIn (ProcessorChain& chain, const juce::String& name, int index = -1)
    {
        auto description = TestPlugins::describe (rig.dataModule->getPluginManager().getFormatManager(), vst3, "VelarionTestGain");
        EXPECT_NE (description, nullptr);
        if (description == nullptr)
            return nullptr;
        auto* slot = rig.dataModule->getPluginSlots().loadPlugin (*description, 0, false, &chain);
        slot->setProcessorName (name, false);
        chain.addPlugin (slot, index);
        return slot;
    }

    /** A plug-in standing alone (owned by the test in place of a graph). */
    std::unique_ptr<PluginContainer> standAlone (const juce::String& name)
    {
        auto description = TestPlugins::describe (rig.dataModule->getPluginManager().getFormatManager(), vst3, "VelarionTestGain");
        EXPECT_NE (description, nullptr);
        if (description == nullptr)
            return {};
        std::unique_ptr<PluginContainer> slot (rig.dataModule->getPluginSlots().loadPlugin (*description, 0, false, nullptr));
        slot->setProcessorName (name, false);
        return slot;
    }

    ChainRig rig;
};
} // namespace

TEST_F (LoadedProcessorsTreeTest, FollowsChainsAndPlugInsAsTheyJoinAndMove)
{
    TestTree tree (rig.dataModule.get());
    EXPECT_EQ (tree.getName(), "pluginTree");
    EXPECT_FALSE (tree.isRootItemVisible());

    auto* a = rig.chain ("A");
    auto* b = rig.chain ("B");
    auto* p1 = plugIn (*a, "p1");
    plugIn (*a, "p2");
    ASSERT_NE (p1, nullptr);
    auto loose = standAlone ("solo");
    ASSERT_NE (loose, nullptr);
    EXPECT_EQ (tree.layout(), "A[p1,p2],B,solo");
    EXPECT_TRUE (tree.findItemFor (a)->isOpen());

    // Slot order: a plug-in put first, then one moved within its chain.
    plugIn (*a, "p0", 0);
    EXPECT_EQ (tree.layout(), "A[p0,p1,p2],B,solo");
    a->movePlugin (2, p1);
    EXPECT_EQ (tree.layout(), "A[p0,p2,p1],B,solo");

    // Into another chain: the same item moves, still registered once.
    auto* itemOfP1 = tree.findItemFor (p1);
    const int listeners = p1->getNumProcessorListeners();
    plugIn (*b, "q1");
    plugIn (*b, "q2");
    a->movePluginToChain (p1, b, 1);
    EXPECT_EQ (tree.layout(), "A[p0,p2],B[q1,p1,q2],solo");
    EXPECT_EQ (tree.findItemFor (p1), itemOfP1);
    EXPECT_EQ (p1->getNumProcessorListeners(), listeners);

    // Chain order: by order index, stand-alone plug-ins last.
    a->setOrderIndex (1);
    b->setOrderIndex (0);
    a->notifyContentChanged (ProcessorChangeType::chainOrderChanged);
    EXPECT_EQ (tree.layout(), "B[q1,p1,q2],A[p0,p2],solo");

    // Removing a chain takes its plug-ins' items with it.
    rig.manager.removeChain (juce::WeakReference<ProcessorChain> (b), false);
    EXPECT_EQ (tree.layout(), "A[p0,p2],solo");

    // Plug-ins removed through the data module.
    rig.dataModule->getPluginSlots().removePlugin (a->getPlugin (1), false);
    EXPECT_EQ (tree.layout(), "A[p0],solo");
    rig.dataModule->getPluginSlots().removePlugin (loose.get(), false);
    EXPECT_EQ (tree.layout(), "A[p0]");
}

TEST_F (LoadedProcessorsTreeTest, ItemsWithoutProcessorsAndLateTrees)
{
    auto* early = rig.chain ("early");
    plugIn (*early, "e1");

    TestTree tree (rig.dataModule.get());
    EXPECT_EQ (tree.layout(), "") << "it learns only of what joins later";

    // A plug-in whose chain has no item gets none, and no registration.
    const int listenersBefore = early->getPlugin (0)->getNumProcessorListeners();
    auto* e2 = plugIn (*early, "e2");
    EXPECT_EQ (tree.layout(), "");
    EXPECT_EQ (e2->getNumProcessorListeners(), listenersBefore);

    tree.processorAdded (nullptr);
    auto* late = rig.chain ("late");
    EXPECT_EQ (tree.layout(), "-,late");

    // A processor deleted without a word leaves an empty row, which sorts
    // after the chains and goes with a removal that names no processor.
    auto loose = standAlone ("gone");
    EXPECT_EQ (tree.layout(), "-,late,gone");
    rig.dataModule->getPluginManager().getLoadedPlugins().removeAllInstancesOf (loose.get());
    loose.reset();
    late->notifyContentChanged (ProcessorChangeType::chainOrderChanged);
    EXPECT_EQ (tree.layout(), "late,-,-");
    tree.processorRemoved (nullptr);
    tree.processorRemoved (nullptr);
    EXPECT_EQ (tree.layout(), "late");
    tree.processorRemoved (nullptr);
    EXPECT_EQ (tree.layout(), "late");
}

TEST_F (LoadedProcessorsTreeTest, PaintsTheProcessorNameAndLetsGoWhenDeleted)
{
    ScopedDefaultLook<juce::LookAndFeel_V4> look;
    auto tree = std::make_unique<TestTree> (rig.dataModule.get());
    auto* chain = rig.chain ("Vocals");
    auto* slot = plugIn (*chain, "Reverb");
    const int chainListeners = chain->getNumProcessorListeners();
    const int slotListeners = slot->getNumProcessorListeners();

    auto* item = tree->findItemFor (chain);
    ASSERT_NE (item, nullptr);
    auto image = paintImage (200, 20, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        item->paintItem (g, 200, 20);
    });
    EXPECT_GT (countPixels (image, { 0, 0, 60, 20 }, juce::Colours::white, 60), 5);
    EXPECT_GT (countPixels (image, { 0, 0, 200, 20 }, juce::Colour (0xff808080), 0), 3000) << "no background";

    tree->processorAdded (nullptr);
    auto* empty = tree->findItemFor (nullptr);
    image = paintImage (200, 20, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::white);
        empty->paintItem (g, 200, 20);
    });
    EXPECT_EQ (countPixels (image, { 0, 0, 200, 20 }, juce::Colours::white, 60), 0);

    // Deleted, the tree and its items unregister everywhere.
    tree.reset();
    EXPECT_EQ (chain->getNumProcessorListeners(), chainListeners - 1);
    EXPECT_EQ (slot->getNumProcessorListeners(), slotListeners - 1);
    rig.chain ("after");
    plugIn (*chain, "more");
}
