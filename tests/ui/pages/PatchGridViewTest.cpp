// The patch grid page on the real engine: its label strips, the crosspoint
// matrix toggling the router's connections by click and diagonal drag, the
// show and hide buttons kept in the settings, the linked scrolling, and the
// headers following processors that come and go.
#include "engine/hosting/PluginContainer.h"
#include "library/plugins/PluginManager.h"
#include "look/ColourPalette.h"
#include "ui/pages/PatchGridView.h"
#include "ui/pages/routing/PatchGirdProcessorNode.h"
#include "ui/pages/routing/RoutingPageRig.h"
#include "library/plugins/PluginSlots.h"

namespace
{
constexpr int cell = PatchGridXpointArea::cellSize;
constexpr auto hwIn = Router::hardwareInputNodeId;
constexpr auto hwOut = Router::hardwareOutputNodeId;

struct PatchGridFixture : ::testing::Test, RoutingPageRig
{
    /** Clicks (or drags, when offset is not zero) from the centre of a cell. */
    void pressAndRelease (int column, int row, juce::Point<float> offset = {})
    {
        auto& area = page->getCrosspointArea();
        const juce::Point<float> down ((float) column * cell + 12.0f, (float) row * cell + 12.0f);
        area.mouseDown (dragEvent (area, down, down));
        if (offset != juce::Point<float>())
            area.mouseDrag (dragEvent (area, down, down + offset));
        area.mouseUp (dragEvent (area, down, down + offset));
    }

    int rowOf (juce::uint32 node, int channel) { return page->getSourceArea().getCellIndexFor ((int) node, channel); }
    int columnOf (juce::uint32 node, int channel)
    {
        return page->getDestinationArea().getCellIndexFor ((int) node, channel);
    }

    /** The matrix has taken the router's change (it re-reads asynchronously). */
    bool matrixShows (juce::uint32 src, int srcChannel, juce::uint32 dst, int dstChannel, bool shown)
    {
        return TestHelpers::runMessageLoopUntil (
            [&] { return page->getCrosspointArea().getPatch().containsConnection (src, srcChannel, dst, dstChannel) == shown; },
            2000);
    }

    std::unique_ptr<PatchGridView> makePage()
    {
        auto newPage = std::make_unique<PatchGridView> (dataModule.get());
        newPage->setSize (900, 700);
        return newPage;
    }

    void SetUp() override
    {
        ASSERT_NE (gainType(), nullptr) << "the test plug-ins are not built";
        page = makePage();
    }

    void TearDown() override { page.reset(); }

    std::unique_ptr<PatchGridView> page;
};
} // namespace

TEST (PatchGridLabels, ChannelLabelsFollowTheBusWidthAndTheName)
{
    struct Case
    {
        const char* name;
        const char* bus;
        int busIndex, busChannels, channel;
        const char* expected;
    };
    const Case cases[] = {
        { "Bass", "Main", 0, 2, 0, "Bass L" },
        { "Bass", "Main", 0, 2, 1, "Bass R" },
        { "Vocal L", "Main", 0, 2, 0, "Vocal L" }, // ends in L: bare name on both sides
        { "Vocal L", "Main", 0, 2, 1, "Vocal L" },
        { "Keys R", "Main", 0, 2, 0, "Keys R L" }, // ends in R: bare on the right only
        { "Keys R", "Main", 0, 2, 1, "Keys R" },
        { "Drums", "Main", 0, 8, 0, "Drums 01" },
        { "Drums", "Main", 0, 8, 7, "Drums 08" },
        { "Drums", "Main", 0, 12, 9, "Drums 10" },
        { "Drums", "Aux", 1, 8, 2, "Drums Aux 03" }, // the bus name sits before the number
        { "Drums", "Side", 1, 2, 0, "Drums Side L" },
        { "Click", "Main", 0, 1, 0, "Click" }, // mono adds nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ (PatchGridNode::makeChannelLabel (c.name, c.bus, c.busIndex, c.busChannels, c.channel), c.expected)
            << c.name << " bus " << c.busIndex << " channel " << c.channel;
}

TEST_F (PatchGridFixture, StripsListEveryChannelAndTheMatrixHasOneCellPerPair)
{
    auto* gain = addGain();
    auto* chain = addChain ("Bass");
    auto& sources = page->getSourceArea();
    auto& destinations = page->getDestinationArea();

    // Rows: interface inputs first, then the audio-cue engine and the listen
    // bus, then what the rig holds; columns: interface outputs first.
    ASSERT_GE (sources.getNumNodes(), 5);
    EXPECT_EQ (sources.getNode (0)->getNodeId(), (int) hwIn);
    EXPECT_EQ (sources.getNode (1)->getNodeId(), (int) Router::audioCueEngineNodeId);
    EXPECT_EQ (sources.getNode (2)->getNodeId(), (int) Router::listenBusNodeId);
    EXPECT_EQ (destinations.getNode (0)->getNodeId(), (int) hwOut);
    EXPECT_EQ (destinations.findNode ((int) Router::listenBusNodeId), nullptr);

    // Every cell maps back to the header and channel it was made from.
    for (const auto [node, channel] : { std::pair { hwIn, 1 }, { idOf (gain), 0 }, { idOf (chain), 1 } })
    {
        int found = -1;
        EXPECT_EQ (sources.getNodeAndChannelAt (rowOf (node, channel), found), (int) node);
        EXPECT_EQ (found, channel);
    }
    int found = -1;
    EXPECT_EQ (destinations.getNodeAndChannelAt (columnOf (idOf (chain), 1), found), idOf (chain));
    EXPECT_EQ (found, 1);

    // A header is 25 px per channel; the matrix follows both strips.
    EXPECT_EQ (sources.findNode (idOf (gain))->getHeight(), 2 * cell);
    auto& matrix = page->getCrosspointArea();
    EXPECT_EQ (matrix.getWidth(), destinations.getWidth());
    EXPECT_EQ (matrix.getHeight(), sources.getHeight());
    EXPECT_EQ (sources.getHeight() % cell, 0);

    // Beyond the last row and column there is no header.
    EXPECT_EQ (sources.getNodeAndChannelAt (sources.getHeight() / cell, found), 0);
    EXPECT_EQ (destinations.getNodeAndChannelAt (destinations.getWidth() / cell, found), 0);
}

TEST_F (PatchGridFixture, ClicksAndDiagonalDragsToggleTheRoutersConnections)
{
    auto* gain = addGain();
    router->disconnectNode (idOf (gain));
    const auto g = idOf (gain);
    const int row = rowOf (hwIn, 0), column = columnOf (g, 0);
    ASSERT_GE (row, 0);
    ASSERT_GE (column, 0);

    // A click makes the connection; the matrix shows it once the router told it.
    pressAndRelease (column, row);
    EXPECT_TRUE (isConnected (hwIn, 0, g, 0));
    EXPECT_TRUE (matrixShows (hwIn, 0, g, 0, true));
    // A second click breaks it again.
    pressAndRelease (column, row);
    EXPECT_FALSE (isConnected (hwIn, 0, g, 0));
    EXPECT_TRUE (matrixShows (hwIn, 0, g, 0, false));

    // 60 px diagonally: left to left and right to right.
    pressAndRelease (column, row, { 42.0f, 43.0f });
    EXPECT_TRUE (isConnected (hwIn, 0, g, 0));
    EXPECT_TRUE (isConnected (hwIn, 1, g, 1));
    EXPECT_FALSE (isConnected (hwIn, 0, g, 1));

    // 30 px toggles the pressed cell only; a drag up and left runs down and
    // right all the same, flipping each cell on its own.
    pressAndRelease (column, row, { 21.0f, 21.0f });
    EXPECT_FALSE (isConnected (hwIn, 0, g, 0));
    EXPECT_TRUE (isConnected (hwIn, 1, g, 1));
    pressAndRelease (column, row, { -45.0f, -40.0f });
    EXPECT_TRUE (isConnected (hwIn, 0, g, 0));
    EXPECT_FALSE (isConnected (hwIn, 1, g, 1));

    // Below the last row and right of the last column nothing happens.
    const int before = router->getNumConnections();
    pressAndRelease (column, page->getSourceArea().getHeight() / cell + 1);
    pressAndRelease (page->getDestinationArea().getWidth() / cell + 1, row);
    EXPECT_EQ (router->getNumConnections(), before);
}

TEST_F (PatchGridFixture, AConnectionThatWouldCloseALoopLeavesTheCellEmpty)
{
    auto* first = addGain();
    auto* second = addGain();
    router->disconnectNode (idOf (first));
    router->disconnectNode (idOf (second));
    ASSERT_TRUE (router->addConnection (idOf (first), idOf (second), 0, 0, 1));

    pressAndRelease (columnOf (idOf (first), 0), rowOf (idOf (second), 0));
    EXPECT_FALSE (isConnected (second, 0, first, 0));
    EXPECT_TRUE (matrixShows (idOf (first), 0, idOf (second), 0, true));
    EXPECT_FALSE (page->getCrosspointArea().getPatch().containsConnection (idOf (second), 0, idOf (first), 0));
}

TEST_F (PatchGridFixture, HiddenGroupsAreKeptInTheSettingsAndLeaveTheRoutingAlone)
{
    auto* chain = addChain ("Keys");
    const auto c = idOf (chain);
    ASSERT_TRUE (router->addConnection (hwIn, c, 0, 0, 1));
    ASSERT_TRUE (matrixShows (hwIn, 0, c, 0, true));

    // "Show the inputs of chains" off: the chain's columns go, the routing stays.
    juce::Component* button = page->findChildWithID ("showChainInputsButton");
    ASSERT_NE (button, nullptr);
    page->buttonClicked (dynamic_cast<juce::Button*> (button));
    EXPECT_FALSE (ProgramSettings::get().getBoolValue (SettingsKeys::PatchGridShowChainIn, true));
    EXPECT_TRUE (dynamic_cast<juce::Button*> (button)->getToggleState());
    EXPECT_EQ (columnOf (c, 0), -1);
    EXPECT_GE (rowOf (c, 0), 0);
    EXPECT_TRUE (isConnected (hwIn, 0, c, 0));

    // A chain added now gets no visible column either; showing brings back every chain's.
    auto* later = addChain ("Later");
    EXPECT_EQ (columnOf (idOf (later), 0), -1);
    page->setShowChainInputs (true);
    EXPECT_GE (columnOf (c, 0), 0);
    EXPECT_GE (columnOf (idOf (later), 0), 0);

    // Every group as last set comes back in a page built afterwards (a restart).
    struct Group
    {
        const char* key;
        const char* buttonName;
        void (PatchGridView::*setter) (bool);
        bool sourceSide;
        int nodeId;
    };
    const Group groups[] = {
        { "PatchGridShowHWI", "showHwInputsButton", &PatchGridView::setShowHardwareInputs, true, (int) hwIn },
        { "PatchGridShowHWO", "showHwOutputsButton", &PatchGridView::setShowHardwareOutputs, false, (int) hwOut },
        { "PatchGridShowChainIn", "showChainInputsButton", &PatchGridView::setShowChainInputs, false, (int) c },
        { "PatchGridShowChainOut", "showChainOutputsButton", &PatchGridView::setShowChainOutputs, true, (int) c },
        { "PatchGridShowAudioCue", "showAudiocueOutputsButton", &PatchGridView::setShowAudioCueOutputs, true,
          (int) Router::audioCueEngineNodeId },
    };
    for (const bool show : { false, true })
    {
        for (size_t i = 0; i < std::size (groups); ++i)
            (page.get()->*groups[i].setter) (show == (i % 2 == 0));

        page = makePage();
        for (size_t i = 0; i < std::size (groups); ++i)
        {
            const auto& group = groups[i];
            const bool expected = show == (i % 2 == 0);
            SCOPED_TRACE (group.key);
            EXPECT_EQ (ProgramSettings::get().getBoolValue (group.key, ! expected), expected);
            auto& area = group.sourceSide ? page->getSourceArea() : page->getDestinationArea();
            EXPECT_EQ (area.getCellIndexFor (group.nodeId, 0) >= 0, expected);
            auto* groupButton = dynamic_cast<juce::Button*> (page->findChildWithID (group.buttonName));
            ASSERT_NE (groupButton, nullptr);
            EXPECT_EQ (groupButton->getToggleState(), ! expected);
        }
    }
}

TEST_F (PatchGridFixture, TheMatrixPaintsWhatTheRouterHoldsForShownHeadersOnly)
{
    auto* gain = addGain();
    router->disconnectNode (idOf (gain));
    ASSERT_TRUE (router->addConnection (hwIn, idOf (gain), 1, 0, 1));
    ASSERT_TRUE (matrixShows (hwIn, 1, idOf (gain), 0, true));

    auto& matrix = page->getCrosspointArea();
    const auto centreOf = [&] (int column, int row) { return juce::Point<int> (column * cell + 12, row * cell + 12); };
    const auto paintMatrix = [&]
    { return UiTestSupport::paintImage (matrix.getWidth(), matrix.getHeight(), [&] (juce::Graphics& g) { matrix.paint (g); }); };

    auto image = paintMatrix();
    auto on = centreOf (columnOf (idOf (gain), 0), rowOf (hwIn, 1));
    auto off = centreOf (columnOf (idOf (gain), 0), rowOf (hwIn, 0));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, on.x, on.y, colourTickGreen));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, off.x, off.y, colourPanelBackground));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, on.x - 12, on.y, juce::Colours::black)); // the grid line

    // With the interface's inputs hidden their rows go and the cell with them.
    page->setShowHardwareInputs (false);
    image = paintMatrix();
    EXPECT_EQ (UiTestSupport::countPixels (image, image.getBounds(), colourTickGreen), 0);
    EXPECT_TRUE (isConnected (hwIn, 1, idOf (gain), 0));
    page->setShowHardwareInputs (true);

    // While dragging, the cells about to toggle are the green lightened halfway to white.
    const auto fill = PatchGridXpointArea::getDragFillColour();
    EXPECT_EQ (fill, juce::Colour (0xffccf59f));
    const auto start = centreOf (columnOf (idOf (gain), 0), rowOf (hwIn, 0));
    matrix.mouseDown (dragEvent (matrix, start.toFloat(), start.toFloat()));
    matrix.mouseDrag (dragEvent (matrix, start.toFloat(), start.toFloat() + juce::Point<float> (40.0f, 40.0f)));
    image = paintMatrix();
    EXPECT_TRUE (UiTestSupport::pixelIs (image, start.x, start.y, fill));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, start.x + cell, start.y + cell, fill));
    EXPECT_EQ (matrix.getHoveredColumn(), columnOf (idOf (gain), 0) + 2);
}

TEST_F (PatchGridFixture, TheStripsScrollWithTheMatrix)
{
    for (int i = 0; i < 12; ++i)
        addChain ("Chain " + juce::String (i));
    page->setSize (500, 400);

    auto& matrix = page->getMatrixViewport();
    page->getRowViewport().setViewPosition (0, 100);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return matrix.getViewPositionY() == 100; }, 2000));

    matrix.setViewPosition (75, 100);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return page->getColumnViewport().getViewPositionX() == 75; }, 2000));
    EXPECT_EQ (page->getRowViewport().getViewPositionY(), 100);
}

TEST_F (PatchGridFixture, HeadersFollowProcessorsAndARemovedChainLeavesNothingBehind)
{
    auto* gain = addGain();
    auto* chain = addChain ("Bass");
    const int chainId = chain->getProcessorId();
    auto& sources = page->getSourceArea();
    auto& destinations = page->getDestinationArea();
    ASSERT_NE (sources.findNode (chainId), nullptr);
    ASSERT_NE (destinations.findNode (chainId), nullptr);

    // A plug-in inside a chain is no graph node and gets no header.
    auto* inside = addGain (chain);
    ASSERT_NE (inside, nullptr);
    EXPECT_EQ (sources.findNode (inside->getProcessorId()), nullptr);

    // Removing the chain: listeners hear of it while it is still whole (a
    // graph node that can be read), and its headers go with it.
    struct Witness : ProcessorAddRemoveListener
    {
        void processorAdded (VrProcessorBase*) override {}
        void processorAddedByUser (VrProcessorBase*) override {}
        void processorRemoved (VrProcessorBase* p) override
        {
            if (p != nullptr && p->getName() == "Bass")
                toldWhileInGraph = router->getNodeForId ((juce::uint32) p->getProcessorId()) != nullptr;
        }
        Router* router = nullptr;
        bool toldWhileInGraph = false;
    } witness;
    witness.router = router;
    dataModule->addProcessorAddRemoveListener (&witness);
    core->getChainManager().removeChain (chain, false);
    dataModule->removeProcessorAddRemoveListener (&witness);
    EXPECT_TRUE (witness.toldWhileInGraph);
    EXPECT_EQ (sources.findNode (chainId), nullptr);
    EXPECT_EQ (destinations.findNode (chainId), nullptr);
    UiTestSupport::paintImage (200, 200, [this] (juce::Graphics& g) { page->getCrosspointArea().paint (g); });

    // A chain deleted while its removal pauses is gone from the page as well.
    auto* other = addChain ("Other");
    const int otherId = other->getProcessorId();
    juce::WeakReference<ProcessorChain> otherRef (other);
    juce::MessageManager::callAsync ([this, otherId]
                                     {
                                         router->removeNode ((juce::uint32) otherId);
                                         router->rebuildRenderingOrder();
                                     });
    core->getChainManager().removeChain (otherRef, false);
    ASSERT_EQ (otherRef.get(), nullptr);
    EXPECT_EQ (sources.findNode (otherId), nullptr);

    // Told of nothing in particular, the page drops the headers of whatever
    // is gone (here a plug-in deleted behind the data module's back).
    auto* lost = addGain();
    const int lostId = lost->getProcessorId();
    dataModule->getPluginManager().getLoadedPlugins().removeAllInstancesOf (lost);
    router->removeNode ((juce::uint32) lostId);
    router->rebuildRenderingOrder();
    page->processorRemoved (nullptr);
    EXPECT_EQ (sources.findNode (lostId), nullptr);
    EXPECT_EQ (destinations.findNode (lostId), nullptr);
    EXPECT_NE (sources.findNode (gain->getProcessorId()), nullptr);

    // The stand-alone plug-in goes through the data module.
    const int gainId = gain->getProcessorId();
    dataModule->getPluginSlots().removePlugin (gain, false);
    EXPECT_EQ (sources.findNode (gainId), nullptr);
    TestHelpers::runMessageLoopFor (50);
}

TEST_F (PatchGridFixture, AProcessorWithoutChannelsTakesOneEmptyCellThatConnectsNothing)
{
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    const auto midiOnly = TestPlugins::describe (formats, PluginFormatList::vst3Index, "VelarionTestMidiOnly");
    ASSERT_NE (midiOnly, nullptr);
    auto* plugin = dataModule->getPluginSlots().addPlugin (*midiOnly, true, nullptr);
    ASSERT_NE (plugin, nullptr);

    auto* header = page->getSourceArea().findNode (plugin->getProcessorId());
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getHeight(), cell);
    const int before = router->getNumConnections();
    pressAndRelease (columnOf (hwOut, 0), rowOf (idOf (plugin), 0));
    EXPECT_EQ (router->getNumConnections(), before);
}

TEST_F (PatchGridFixture, TheHoveredCellBandsItsRowAndColumnHeadersOnly)
{
    auto* gain = addGain();
    auto& matrix = page->getCrosspointArea();
    const int row = rowOf (hwIn, 1), column = columnOf (idOf (gain), 1);
    auto* rowHeader = page->getSourceArea().findNode ((int) hwIn);
    auto* columnHeader = page->getDestinationArea().findNode (gain->getProcessorId());
    auto* otherRow = page->getSourceArea().findNode (gain->getProcessorId());

    const juce::Point<float> at ((float) column * cell + 3.0f, (float) row * cell + 3.0f);
    matrix.mouseMove (dragEvent (matrix, at, at));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rowHeader->getHighlightOffset() == cell; }, 2000));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return columnHeader->getHighlightOffset() == cell; }, 2000));
    EXPECT_EQ (otherRow->getHighlightOffset(), -1);

    matrix.mouseExit (dragEvent (matrix, at, at));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return rowHeader->getHighlightOffset() == -1 && columnHeader->getHighlightOffset() == -1; }, 2000));
}
