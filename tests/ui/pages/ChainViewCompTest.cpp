// The chains page: rows follow the chain manager and the chains' view
// order, the fixed geometry of rows, headers, strips and the add-chain
// button, moving chains and scrolling to the selected chain.
#include "ui/pages/ChainPageRig.h"
#include "ui/commands/CommandIDs.h"
#include "library/plugins/PluginSlots.h"
#include <gtest/gtest.h>

namespace
{
juce::String shownOrder (ChainPageRig& rig)
{
    juce::StringArray names;
    for (int i = 0; i < rig.container().getNumRows(); ++i)
    {
        auto* chain = rig.row (i).getChain();
        names.add (chain != nullptr ? chain->getName() : "-");
    }
    return names.joinIntoString (" ");
}
} // namespace

TEST (ChainViewComp, BuildsTheViewportContainerAndAddChainButtonWithoutRows)
{
    ChainPageRig rig;
    auto& page = *rig.page;
    auto& container = rig.container();

    EXPECT_EQ (page.getViewport().getName(), "new viewport");
    EXPECT_EQ (page.getViewport().getBounds(), juce::Rectangle<int> (3, 3, 994, 600));
    EXPECT_EQ (page.getViewport().getViewedComponent(), &container);
    EXPECT_EQ (container.getNumRows(), 0);
    EXPECT_EQ (container.getHeight(), 119);
    EXPECT_EQ (container.getWidth(), 994);
    EXPECT_EQ (container.addChainButton.getBounds(), juce::Rectangle<int> (36, 40, 34, 34));
    EXPECT_EQ (container.addChainButton.getCommandID(), CommandIDs::addNewChain);
    EXPECT_TRUE (container.addChainButton.roundStyle);

    // The page and the column are painted 0xff2a2a2a.
    const auto image = page.createComponentSnapshot ({ 0, 0, 3, 3 });
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 1, 1, juce::Colour (0xff2a2a2a)));
}

TEST (ChainViewComp, RowsHeadersStripsBoxesAndAddButtonsSitAtTheirFixedPositions)
{
    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    rig.addChain ("B");
    for (int i = 0; i < 2; ++i)
        ASSERT_NE (rig.addPlugin (a), nullptr);
    TestHelpers::runMessageLoopFor (20);

    auto& row = rig.row (0);
    auto& area = row.area;
    ASSERT_EQ (area.getNumBoxes(), 2);

    struct Case
    {
        juce::Component* component;
        const char* name;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { &rig.row (0), nullptr, { 0, 0, 994, 115 } },
        { &rig.row (1), nullptr, { 0, 119, 994, 115 } },
        { &rig.container().addChainButton, "addChainButton", { 36, 278, 34, 34 } },
        { &row.header, nullptr, { 2, 2, 132, 111 } },
        { &row.plugViewport, "Plug Viewport", { 134, 2, 860, 111 } },
        { &area, nullptr, { 0, 0, 21 + 2 * 209, 111 } },
        { area.getAddButton (0), "add0", { 2, 47, 17, 17 } },
        { area.getAddButton (1), "add1", { 211, 47, 17, 17 } },
        { area.getAddButton (2), "add2", { 420, 47, 17, 17 } },
        { area.getBox (0), nullptr, { 21, 0, 188, 111 } },
        { area.getBox (1), nullptr, { 230, 0, 188, 111 } },
    };
    for (const auto& c : cases)
    {
        ASSERT_NE (c.component, nullptr);
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.component->getName();
        if (c.name != nullptr)
        {
            EXPECT_EQ (c.component->getName(), c.name);
            EXPECT_EQ (c.component->getComponentID(), c.name);
        }
    }
    EXPECT_EQ (rig.container().getHeight(), 3 * 119);
    EXPECT_EQ (area.getAddButton (1)->getTooltip(), "Click to add a new plugin here");

    // Row B has no plug-ins: one add button and a 20 pixel strip.
    EXPECT_EQ (rig.row (1).area.getNumBoxes(), 0);
    EXPECT_EQ (rig.row (1).area.getWidth(), 20);
    EXPECT_EQ (rig.row (1).area.getAddButton (0)->getX(), 2);

    // A strip wider than its viewport leaves room for the scroll bar.
    for (int i = 0; i < 3; ++i)
        rig.addPlugin (a);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (area.getWidth(), 21 + 5 * 209);
    EXPECT_EQ (area.getHeight(), 101);
    EXPECT_EQ (area.getBox (4)->getBounds(), juce::Rectangle<int> (21 + 4 * 209, 0, 188, 101));

    // Without its last plug-in the strip is 21 pixels wide.
    while (a->getNumPlugins() > 0)
        rig.dataModule->getPluginSlots().removePlugin (a->getPlugin (0), false);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return area.getNumBoxes() == 0; }));
    EXPECT_EQ (area.getWidth(), 21);
    EXPECT_EQ (area.getHeight(), 111);
    EXPECT_EQ (area.getAddButton (0)->getName(), "add0");
}

TEST (ChainViewComp, RowsFollowTheChainManagerByViewOrder)
{
    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    auto* b = rig.addChain ("B");
    auto* c = rig.addChain ("C");
    EXPECT_EQ (shownOrder (rig), "A B C");
    auto* secondRow = &rig.row (1);

    // The third chain goes: the first row component is deleted and the
    // others are pointed at the chains by their view order.
    rig.chains->removeChain (c, false);
    rig.waitForRows();
    EXPECT_EQ (shownOrder (rig), "A B");
    EXPECT_EQ (&rig.row (0), secondRow);
    EXPECT_EQ (rig.container().getHeight(), 3 * 119);
    EXPECT_EQ (rig.container().addChainButton.getY(), 2 * 119 + 40);

    // A chain whose index names no row is not shown; the row that no index
    // names keeps what it showed (here A, now also shown below).
    b->setOrderIndex (7);
    a->setOrderIndex (1);
    rig.chains->sendSynchronousChangeMessage();
    EXPECT_EQ (shownOrder (rig), "A A");
    EXPECT_EQ (rig.container().getNumRows(), 2);
}

TEST (ChainViewComp, MovingAChainRenumbersTheViewOrderAndTellsItsListeners)
{
    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    auto* b = rig.addChain ("B");
    auto* c = rig.addChain ("C");

    struct OrderListener : vrProcessorListener
    {
        void processorContentChanged (VrProcessorBase*, int type) override { types.add (type); }
        juce::Array<int> types;
    } listener;
    a->addProcessorListener (&listener);

    rig.container().moveChain (a, 99);
    EXPECT_EQ (shownOrder (rig), "B C A");
    EXPECT_EQ (a->getOrderIndex(), 2);
    EXPECT_EQ (b->getOrderIndex(), 0);
    EXPECT_EQ (c->getOrderIndex(), 1);
    EXPECT_EQ (rig.row (2).getY(), 2 * 119);
    EXPECT_EQ (listener.types, juce::Array<int> ({ ProcessorChangeType::chainOrderChanged }));

    // To its own place: nothing moves, the order is numbered and told again.
    rig.container().moveChain (a, 2);
    EXPECT_EQ (shownOrder (rig), "B C A");
    EXPECT_EQ (listener.types.size(), 2);

    rig.container().moveChain (a, -1);
    EXPECT_EQ (shownOrder (rig), "B C A");
    rig.container().moveChain (c, 0);
    EXPECT_EQ (shownOrder (rig), "C B A");

    // The next broadcast keeps the new order.
    rig.chains->sendSynchronousChangeMessage();
    EXPECT_EQ (shownOrder (rig), "C B A");
    a->removeProcessorListener (&listener);

    // A chain without a row changes nothing.
    ProcessorChain stranger (nullptr);
    rig.container().moveChain (&stranger, 0);
    EXPECT_EQ (shownOrder (rig), "C B A");
}

TEST (ChainViewComp, PressesOnARowOrItsHeaderSelectTheChainAndTheViewScrollsToIt)
{
    ChainPageRig rig;
    rig.page->setSize (1000, 300);
    juce::Array<ProcessorChain*> made;
    for (int i = 0; i < 6; ++i)
        made.add (rig.addChain ("C" + juce::String (i)));
    auto& viewport = rig.page->getViewport();
    ASSERT_EQ (viewport.getViewPositionY(), 0);

    const auto press = [&] (juce::Component& c) { c.mouseDown (UiTestSupport::mouseEventAt (c, { 5.0f, 5.0f })); };
    const auto selectedAfter = [&] {
        TestHelpers::runMessageLoopFor (30);
        return rig.windows.pluginSelection.getFirst();
    };

    // The row listens to presses on its header; the name label passes its
    // presses on to the row.
    rig.row (1).mouseDown (UiTestSupport::mouseEventAt (rig.row (1).header, { 60.0f, 100.0f }));
    EXPECT_EQ (selectedAfter(), made[1]);
    rig.row (0).header.nameLabel.mouseDown (UiTestSupport::mouseEventAt (rig.row (0).header.nameLabel, { 5.0f, 5.0f }));
    EXPECT_EQ (selectedAfter(), made[0]);
    EXPECT_EQ (viewport.getViewPositionY(), 0); // in view: no scroll

    // A row below the visible part scrolls to the top of the view.
    rig.windows.pluginSelection.selectOnly (made[4]);
    EXPECT_EQ (selectedAfter(), made[4]);
    EXPECT_EQ (viewport.getViewPositionY(), 4 * 119);

    // Selecting a plug-in does not scroll.
    auto* plugin = rig.addPlugin (made[0]);
    TestHelpers::runMessageLoopFor (20);
    press (rig.box (0, 0));
    EXPECT_EQ (selectedAfter(), plugin);
    EXPECT_EQ (viewport.getViewPositionY(), 4 * 119);

    // A row above the view scrolls too.
    rig.windows.pluginSelection.selectOnly (made[1]);
    selectedAfter();
    EXPECT_EQ (viewport.getViewPositionY(), 119);
}

// A selected chain that goes leaves the selection at once, whichever way it
// goes: pressing another row, or asking for the next chain, must never reach
// the deleted one (its selected flag would be cleared through a freed
// object).
TEST (ChainViewComp, ARemovedSelectedChainLeavesTheSelection)
{
    enum class Way { chainMenu, navigatorCall, projectClose };
    for (const auto way : { Way::chainMenu, Way::navigatorCall, Way::projectClose })
    {
        SCOPED_TRACE ((int) way);
        ChainPageRig rig;
        auto* first = rig.addChain ("Chain 1");
        auto* second = rig.addChain ("Chain 2");
        const int secondId = second->getProcessorId();
        rig.row (0).mouseDown (UiTestSupport::mouseEventAt (rig.row (0), { 5.0f, 5.0f }));
        ASSERT_EQ (rig.windows.pluginSelection.getFirst(), first);

        juce::WeakReference<ProcessorChain> firstWatch (first);
        switch (way)
        {
            case Way::chainMenu:
                rig.prompts.replyMenu (ChainManager::removeItem);
                rig.prompts.replyAlert (1);
                rig.row (0).header.buttonClicked (&rig.row (0).header.optionsButton);
                break;
            case Way::navigatorCall:
                rig.prompts.replyAlert (1);
                rig.chains->removeChain (first, true);
                break;
            case Way::projectClose:
                rig.dataModule->removeAllProcessors();
                break;
        }
        EXPECT_EQ (rig.windows.pluginSelection.getNumSelected(), 0);
        // The graph lets go of the chain a little later.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return firstWatch.get() == nullptr; }))
            << "the removed chain was never deleted";

        // What the user or a mapped command does next touches only what is
        // still there.
        rig.windows.selectNextChain();
        rig.windows.selectPreviousChain();
        EXPECT_EQ (rig.windows.pluginSelection.getNumSelected(), 0);
        if (way != Way::projectClose)
        {
            rig.waitForRows();
            ASSERT_EQ (rig.container().getNumRows(), 1);
            rig.row (0).mouseDown (UiTestSupport::mouseEventAt (rig.row (0), { 5.0f, 5.0f }));
            ASSERT_EQ (rig.windows.pluginSelection.getNumSelected(), 1);
            EXPECT_EQ (rig.windows.pluginSelection.getFirst()->getProcessorId(), secondId);
            EXPECT_TRUE (second->isSelected());
        }
        TestHelpers::runMessageLoopFor (20);
    }
}
