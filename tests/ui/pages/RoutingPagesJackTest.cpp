// Both routing pages on a real audio interface (a JACK dummy server with
// four inputs and four outputs): the grid's strips show the interface's
// channels, and a diagonal drag in the grid and a wire drawn in the wire
// view patch a chain between them.
#include "engine/support/JackDummyServer.h"
#include "ui/pages/PatchGridView.h"
#include "ui/pages/WireView.h"
#include "ui/pages/routing/IOpinComp.h"
#include "ui/pages/routing/PatchGirdHWProcessorNode.h"
#include "ui/pages/routing/RoutingPageRig.h"
#include "ui/commands/CommandManager.h"

TEST (RoutingPagesJack, TheGridAndTheWireViewPatchAChainBetweenTheInterfacesChannels)
{
    constexpr int channels = 4;
    JackDummyServer server;
    ASSERT_TRUE (server.start (48000, 256, channels, channels)) << server.getError();
    {
        RoutingPageRig rig;
        rig.player->audioDeviceStopped(); // the server plays it from here on
        ASSERT_NE (server.openDevice (*rig.core, channels, channels), nullptr) << server.getError();
        auto& router = *rig.router;
        // (The device reopens with its real channels from the message
        // thread: a loaded machine took more than 10 s over it.)
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] {
                auto* in = router.getNodeForId (Router::hardwareInputNodeId);
                auto* out = router.getNodeForId (Router::hardwareOutputNodeId);
                return in != nullptr && out != nullptr && in->getProcessor()->getTotalNumOutputChannels() == channels
                       && out->getProcessor()->getTotalNumInputChannels() == channels;
            },
            60000))
            << "waited 60 s for the hardware nodes to take the device's " << channels << " channels";

        PatchGridView grid (rig.dataModule.get());
        WireView wires (rig.dataModule.get());
        grid.setSize (900, 700);
        wires.setSize (1000, 700);
        auto* chain = rig.addChain ("Bass");
        const auto c = RoutingPageRig::idOf (chain);

        // The interface's rows and columns follow the device, named as the router names them.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return grid.getSourceArea().getHardwareNode()->getNumChannels() == channels
                         && grid.getSourceArea().getHardwareNode()->getHeight() == channels * 25; },
            5000));
        EXPECT_EQ (grid.getSourceArea().getHardwareNode()->getChannelName (3, 0, false),
                   router.getHardwareInputName (3));
        EXPECT_EQ (grid.getDestinationArea().getHardwareNode()->getChannelName (2, 0, true),
                   router.getHardwareOutputName (2));

        // Inputs 3 and 4 into the chain with one diagonal drag.
        auto& matrix = grid.getCrosspointArea();
        const int row = grid.getSourceArea().getCellIndexFor ((int) Router::hardwareInputNodeId, 2);
        const int column = grid.getDestinationArea().getCellIndexFor ((int) c, 0);
        const juce::Point<float> down ((float) column * 25 + 5, (float) row * 25 + 5);
        const auto to = down + juce::Point<float> (45.0f, 45.0f);
        matrix.mouseDown (RoutingPageRig::dragEvent (matrix, down, down));
        matrix.mouseDrag (RoutingPageRig::dragEvent (matrix, down, to));
        matrix.mouseUp (RoutingPageRig::dragEvent (matrix, down, to));
        EXPECT_TRUE (rig.isConnected (Router::hardwareInputNodeId, 2, c, 0));
        EXPECT_TRUE (rig.isConnected (Router::hardwareInputNodeId, 3, c, 1));

        // The chain's right output to output 4, drawn in the wire view.
        auto& view = wires.getGraphView();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return view.findNode ((int) Router::hardwareOutputNodeId)->getNumInputPins() == channels; }, 5000));
        auto* from = view.findNode ((int) c)->getOutputPin (1);
        auto* target = view.findNode ((int) Router::hardwareOutputNodeId)->getInputPin (3);
        const auto start = from->getLocalBounds().getCentre().toFloat();
        const auto end = from->getLocalPoint (target, target->getLocalBounds().getCentre().toFloat());
        from->mouseDown (RoutingPageRig::dragEvent (*from, start, start));
        from->mouseDrag (RoutingPageRig::dragEvent (*from, start, end));
        from->mouseUp (RoutingPageRig::dragEvent (*from, start, end));
        EXPECT_TRUE (rig.isConnected (c, 1, Router::hardwareOutputNodeId, 3));

        // Both pages show what the router holds.
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] {
                return matrix.getPatch().containsConnection (Router::hardwareInputNodeId, 3, c, 1)
                       && matrix.getPatch().containsConnection (c, 1, Router::hardwareOutputNodeId, 3)
                       && view.findWire ((int) Router::hardwareInputNodeId, 2, (int) c, 0) != nullptr
                       && view.findWire ((int) c, 1, (int) Router::hardwareOutputNodeId, 3) != nullptr;
            },
            3000));

        rig.core->closeAudioDevice();
    }
    CommandManager::release(); // the wire view's zoom buttons made it
    server.stop();
}

// A fresh start: the page is built before the interface opens (the program
// builds its pages while the device starts), and its hardware rows and
// columns carry the interface's channel names as soon as the device plays,
// without the options dialog or a project load refreshing them.
TEST (RoutingPagesJack, TheHardwareStripsAreLabelledFromTheFirstStart)
{
    constexpr int channels = 4;
    JackDummyServer server;
    ASSERT_TRUE (server.start (48000, 256, channels, channels)) << server.getError();
    {
        RoutingPageRig rig;
        rig.player->audioDeviceStopped();
        rig.core->closeAudioDevice();
        PatchGridView grid (rig.dataModule.get());
        grid.setSize (900, 700);

        ASSERT_NE (server.openDevice (*rig.core, channels, channels), nullptr) << server.getError();
        auto& router = *rig.router;
        auto* rows = grid.getSourceArea().getHardwareNode();
        auto* columns = grid.getDestinationArea().getHardwareNode();

        const auto labels = [&] {
            juce::StringArray shown;
            for (int c = 0; c < rows->getNumChannels(); ++c)
                shown.add ("in " + juce::String (c) + " '" + rows->getChannelName (c, 0, false) + "' of '"
                           + router.getHardwareInputName (c) + "'");
            for (int c = 0; c < columns->getNumChannels(); ++c)
                shown.add ("out " + juce::String (c) + " '" + columns->getChannelName (c, 0, true) + "' of '"
                           + router.getHardwareOutputName (c) + "'");
            return shown.joinIntoString (", ");
        };
        const auto labelled = [&] {
            if (rows->getNumChannels() != channels || columns->getNumChannels() != channels)
                return false;
            for (int c = 0; c < channels; ++c)
                if (rows->getChannelName (c, 0, false).isEmpty()
                    || rows->getChannelName (c, 0, false) != router.getHardwareInputName (c)
                    || columns->getChannelName (c, 0, true).isEmpty()
                    || columns->getChannelName (c, 0, true) != router.getHardwareOutputName (c))
                    return false;
            return true;
        };
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil (labelled, 2000))
            << "waited for the interface's channel names in the grid's hardware strips: " << labels();

        rig.core->closeAudioDevice();
    }
    server.stop();
}
