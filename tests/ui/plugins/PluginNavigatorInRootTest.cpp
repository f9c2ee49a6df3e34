// The navigator inside the root component: a chain row dropped in the
// navigator moves the chain's row on the chains page at once.
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "ui/pages/ChainViewComp.h"
#include "ui/plugins/PluginNavigator.h"
#include "ui/shell/UiComponentRig.h"
#include "ui/shell/docking/DockablePanelComponent.h"
#include "ui/shell/docking/VRPanelManager.h"

namespace
{
class PluginNavigatorInRoot : public UiComponentTestBase
{
protected:
    ChainsContainer& page() { return ui->getChainsPage().getContainer(); }

    PluginNavigatorList& navigatorList()
    {
        auto* navigator = dynamic_cast<PluginNavigator*> (ui->getPanelManager().navigator->getContent());
        EXPECT_NE (navigator, nullptr);
        return navigator->getList();
    }

    /** The chains page from top to bottom: each row's chain by name, where
        the row stands. */
    juce::String pageOrder()
    {
        juce::StringArray shown;
        for (int i = 0; i < page().getNumRows(); ++i)
        {
            auto* row = page().getRow (i);
            auto* chain = row->area.getChain();
            shown.add ((chain != nullptr ? chain->getName() : juce::String ("?")) + "@"
                       + juce::String (row->getY()));
        }
        return shown.joinIntoString (",");
    }

    static juce::String expected (std::initializer_list<const char*> names)
    {
        juce::StringArray shown;
        int y = 0;
        for (auto* name : names)
        {
            shown.add (juce::String (name) + "@" + juce::String (y));
            y += ChainsContainer::rowPitch;
        }
        return shown.joinIntoString (",");
    }
};
} // namespace

TEST_F (PluginNavigatorInRoot, ADroppedChainRowMovesTheChainOnTheChainsPageAtOnce)
{
    auto& chains = dataModule->getAudioCore()->getChainManager();
    auto* a = chains.createChain ("A", {}, false, {}, false);
    auto* b = chains.createChain ("B", {}, false, {}, false);
    auto* c = chains.createChain ("C", {}, false, {}, false);
    ui->setViewMode (1);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return pageOrder() == expected ({ "A", "B", "C" }); }))
        << "waited for the page to show the three chains: " << pageOrder();

    auto& list = navigatorList();
    auto* rowOfC = PluginNavigatorList::findRow (&list.getRootFolder(), c);
    ASSERT_NE (rowOfC, nullptr);
    const juce::DragAndDropTarget::SourceDetails drag (PluginNavigatorList::dragDescription, &list, {});

    // C dropped at the top: the page shows it first with no further event.
    rowOfC->setSelected (true, true);
    list.getRootFolder().itemDropped (drag, 0);
    EXPECT_EQ (pageOrder(), expected ({ "C", "A", "B" }));
    EXPECT_EQ ((juce::Array<int> { c->getOrderIndex(), a->getOrderIndex(), b->getOrderIndex() }),
               (juce::Array<int> { 0, 1, 2 }));

    // Dropped below every row: last.
    auto* rowOfA = PluginNavigatorList::findRow (&list.getRootFolder(), a);
    ASSERT_NE (rowOfA, nullptr);
    rowOfA->setSelected (true, true);
    list.getRootFolder().itemDropped (drag, 3);
    EXPECT_EQ (pageOrder(), expected ({ "C", "B", "A" }));

    // Nothing later puts the old order back.
    TestHelpers::runMessageLoopFor (100);
    EXPECT_EQ (pageOrder(), expected ({ "C", "B", "A" }));
    EXPECT_EQ (PluginNavigatorList::findRow (&list.getRootFolder(), c)->getIndexInParent(), 0);
    EXPECT_EQ (PluginNavigatorList::findRow (&list.getRootFolder(), a)->getIndexInParent(), 2);
}
