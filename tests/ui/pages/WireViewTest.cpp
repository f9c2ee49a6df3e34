// The wire page on the real engine: the boxes of the graph's nodes with
// their pins and buttons, wires drawn, pulled off and refused, the lasso and
// the arranging menu, zoom limits, saved positions, the canvas menu that
// adds a plug-in, and boxes that go with their processors.
#include "engine/hosting/PluginContainer.h"
#include "engine/midi/MidiHandler.h"
#include "library/plugins/PluginManager.h"
#include "look/ColourPalette.h"
#include "ui/pages/PatchGridView.h"
#include "ui/pages/WireView.h"
#include "ui/pages/routing/PatchGirdProcessorNode.h"
#include "ui/pages/routing/HardwareNode.h"
#include "ui/pages/routing/IOpinComp.h"
#include "ui/pages/routing/ProcessorView.h"
#include "ui/pages/routing/RoutingPageRig.h"
#include "ui/commands/CommandManager.h"
#include "library/plugins/PluginSlots.h"

namespace
{
constexpr auto hwIn = Router::hardwareInputNodeId;
constexpr auto hwOut = Router::hardwareOutputNodeId;
constexpr int midiChannel = Router::midiChannelIndex;

// The rig is a base class, so router, core, prompts and dataModule can be used unqualified. Bases
// are destroyed after members, so the rig also outlives the page that is built on its data module.
struct WireViewFixture : ::testing::Test, RoutingPageRig
{
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, where
        // resetting a page that was never built does nothing.
        ASSERT_NE (gainType(), nullptr) << "the test plug-ins are not built";
        page = std::make_unique<WireView> (dataModule.get());
        page->setSize (1000, 700);
    }

    void TearDown() override
    {
        // The page goes first, since its zoom buttons use the command manager that the next line
        // releases.
        page.reset();
        CommandManager::release(); // the zoom buttons made it
    }

    GraphView& view() { return page->getGraphView(); }

    // Looks a pin up by channel, not by index. The two differ for MIDI: a stereo chain has its
    // MIDI pin at index 2, while the pin's channel is midiChannel. Gives nullptr if the node has
    // no box or the box has no such pin.
    IOpinComp* pinOf (juce::uint32 node, int channel, bool isInput)
    {
        auto* box = view().findNode ((int) node);
        if (box == nullptr)
            return nullptr;
        const int count = isInput ? box->getNumInputPins() : box->getNumOutputPins();
        for (int i = 0; i < count; ++i)
            if (auto* pin = isInput ? box->getInputPin (i) : box->getOutputPin (i); pin->getChannel() == channel)
                return pin;
        return nullptr;
    }

    // The pin's centre in canvas coordinates, the space in which wires keep their end points and
    // in which pressDragRelease takes its positions.
    juce::Point<float> centreOf (IOpinComp& pin)
    {
        return view().getLocalPoint (&pin, pin.getLocalBounds().getCentre().toFloat());
    }

    /** A press on the component at a canvas point, then a drag and a release
        at another canvas point, the events going to the component. */
    void pressDragRelease (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
    {
        // Positions are taken afresh for every event: a dragged wire moves.
        const auto event = [&] (juce::Point<float> at)
        { return dragEvent (component, component.getLocalPoint (&view(), from), component.getLocalPoint (&view(), at)); };
        // A SafePointer turns null when its component is deleted, so the check after the release
        // can tell without touching a component that may be gone.
        juce::Component::SafePointer<juce::Component> target (&component);
        component.mouseDown (event (from));
        // Two drag steps, halfway and then the end. With a wire, the first step already pulls it
        // off, so the second reaches a component whose bounds may have changed.
        component.mouseDrag (event ((from + to) * 0.5f));
        component.mouseDrag (event (to));
        // The wire handling its own release must still exist afterwards.
        component.mouseUp (event (to));
        EXPECT_NE (target.getComponent(), nullptr) << "deleted inside its own mouse handler";
    }

    /** The view has taken the router's change (it arrives asynchronously). */
    bool settle()
    {
        // Compares both ways while the message loop runs: each connection that ought to be drawn
        // has its wire, each wire has its connection, and no loose wire is left. Checking one
        // direction alone would miss either a wire not yet made or one not yet removed. Gives
        // false after 2 s.
        return TestHelpers::runMessageLoopUntil (
            [this]
            {
                for (int i = 0; i < router->getNumConnections(); ++i)
                {
                    const auto* c = router->getConnection (i);
                    // A connection is passed over if an end has no box, or if it goes into the
                    // listen bus, for which the view draws no wire. Without these exceptions the
                    // wait could never succeed while such a connection exists.
                    if (c->destNodeId != Router::listenBusNodeId && view().findNode ((int) c->sourceNodeId) != nullptr
                        && view().findNode ((int) c->destNodeId) != nullptr
                        && view().findWire ((int) c->sourceNodeId, c->sourceChannelIndex, (int) c->destNodeId,
                                            c->destChannelIndex)
                               == nullptr)
                        return false;
                }
                for (int i = 0; i < view().getNumWires(); ++i)
                {
                    auto* w = view().getWire (i);
                    if (router->getConnectionBetween ((juce::uint32) w->getSourceNode(), w->getSourceChannel(),
                                                      (juce::uint32) w->getDestinationNode(), w->getDestinationChannel())
                        == nullptr)
                        return false;
                }
                return view().getDraggedWire() == nullptr;
            },
            2000);
    }

    std::unique_ptr<WireView> page;
};
} // namespace

TEST (WireViewGeometry, PinPlacesAndBoxHeightsFollowThePinCount)
{
    // The steps are 17 px except for one of 16 between pins 4 and 5, so the places are not plain
    // multiples of 17: pin 5 is at 101, where 6 * 17 would give 102.
    const int pinY[] = { 17, 34, 51, 68, 85, 101, 118, 135, 152, 169 };
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (NodeBase::getPinY (i), pinY[i]) << "pin " << i;

    // From two pins on, the height is the last pin's y plus 41: three pins give 51 + 41 = 92, six
    // give 101 + 41 = 142. Below two pins it stays at 34 + 41 = 75.
    const int heights[] = { 75, 75, 75, 92, 109, 126, 142, 159, 176 }; // 0 .. 8 pins, at least 2 counted
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ (NodeBase::heightForPins (n), heights[n]) << n << " pins";

    // Audio labels count from 1 while channels count from 0, so channel 11 reads "12". The MIDI
    // channel gets a letter instead of a number.
    EXPECT_EQ (NodeBase::getPinLabel (midiChannel), "M");
    EXPECT_EQ (NodeBase::getPinLabel (0), "1");
    EXPECT_EQ (NodeBase::getPinLabel (11), "12");
}

TEST_F (WireViewFixture, FixedBoxesChainsAndStandAlonePluginsGetBoxesWithTheirPinsAndButtons)
{
    // The fixed boxes, in their places.
    struct Fixed
    {
        juce::uint32 id;
        const char* typeText;
    };
    // The order matters: the loop below compares by index, so these four must be the view's first
    // nodes, in this sequence.
    const Fixed fixed[] = { { hwIn, "Audio Hardware" }, { hwOut, "Audio Hardware" },
                            { Router::audioCueEngineNodeId, "From Audio Cues" },
                            { Router::listenBusNodeId, "From the Listen Bus" } };
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ (view().getNode (i)->getNodeId(), (int) fixed[i].id);
        EXPECT_EQ (view().getNode (i)->getTypeText(), fixed[i].typeText);
        EXPECT_EQ (dynamic_cast<HardwareNode*> (view().getNode (i)) != nullptr, true);
    }
    EXPECT_EQ (view().getNode (0)->getPosition(), juce::Point<int> (5, 5));
    EXPECT_EQ (view().getNode (1)->getPosition(), juce::Point<int> (700, 5));
    // The left column is stacked from the real heights with 5 px between boxes, because the height
    // of the interface's box depends on its number of pins.
    EXPECT_EQ (view().getNode (2)->getPosition(), juce::Point<int> (5, view().getNode (0)->getBottom() + 5));
    EXPECT_EQ (view().getNode (3)->getPosition(), juce::Point<int> (5, view().getNode (2)->getBottom() + 5));

    auto* gain = addGain();
    auto* chain = addChain ("Bass");
    auto* inside = addGain (chain);
    ASSERT_NE (inside, nullptr);
    EXPECT_EQ (view().findNode (inside->getProcessorId()), nullptr); // inside a chain: no box

    auto* gainBox = dynamic_cast<ProcessorView*> (view().findNode (gain->getProcessorId()));
    auto* chainBox = dynamic_cast<ProcessorView*> (view().findNode (chain->getProcessorId()));
    ASSERT_NE (gainBox, nullptr);
    ASSERT_NE (chainBox, nullptr);
    EXPECT_EQ (chainBox->getTypeText(), "Chain");
    EXPECT_TRUE (gainBox->getTypeText().startsWith ("VelarionTestGain by")) << gainBox->getTypeText();

    // New boxes go below their predecessor.
    EXPECT_EQ (chainBox->getPosition(), juce::Point<int> (gainBox->getX(), gainBox->getBottom() + 25));

    // A chain: stereo audio and MIDI each way, three pins a side, 92 px high.
    EXPECT_EQ (chainBox->getNumInputPins(), 3);
    EXPECT_EQ (chainBox->getNumOutputPins(), 3);
    EXPECT_EQ (chainBox->getInputPin (2)->getChannel(), midiChannel);
    EXPECT_EQ (chainBox->getHeight(), 92);
    // The output pins sit at the right edge of the 160 px box: 160 - 26 = 134. The y of 34 is
    // getPinY (1).
    EXPECT_EQ (chainBox->getOutputPin (1)->getBounds(), juce::Rectangle<int> (134, 34, 26, 26));

    // Buttons 21 px square; a chain has no editor button and its isolate
    // button moves one place left.
    EXPECT_FALSE (chainBox->viewPluginButton.isVisible());
    // The chain's isolate button takes the place that the editor button has in a plug-in's box.
    // Places are one button width apart, so the plug-in's isolate button is at 60 + 21 = 81 and
    // the next column at 102.
    EXPECT_EQ (chainBox->isolateButton.getBounds(), juce::Rectangle<int> (60, 50, 21, 21));
    EXPECT_TRUE (gainBox->viewPluginButton.isVisible());
    EXPECT_EQ (gainBox->viewPluginButton.getBounds(), juce::Rectangle<int> (60, 50, 21, 21));
    EXPECT_EQ (gainBox->isolateButton.getBounds(), juce::Rectangle<int> (81, 50, 21, 21));
    EXPECT_EQ (gainBox->midiMuteButton.getBounds(), juce::Rectangle<int> (102, 29, 21, 21));

    // The buttons act on the processor and mirror it.
    gainBox->buttonClicked (&gainBox->bypassButton);
    // buttonClicked is called directly, without a mouse event, and both the processor and the
    // button's toggle state must have changed by the time it returns.
    EXPECT_TRUE (gain->isBypassed());
    EXPECT_TRUE (gainBox->bypassButton.getToggleState());
    chainBox->buttonClicked (&chainBox->isolateButton);
    EXPECT_TRUE (chain->isIsolated());
    // Isolating a chain reaches the plug-in inside it, which has no box of its own to show the
    // state.
    EXPECT_TRUE (inside->isIsolated());

    // The canvas is never smaller than 800 x 600 and reaches 100 px past the furthest box.
    EXPECT_GE (view().getWidth(), 800);
    EXPECT_GE (view().getHeight(), 600);
    // Moving a box resizes the canvas within the call: no message loop runs before the sizes are
    // read. The width becomes 1200 + 160 + 100 = 1460.
    view().getNode (1)->setTopLeftPosition (1200, 900);
    EXPECT_EQ (view().getWidth(), 1200 + 160 + 100);
    EXPECT_EQ (view().getHeight(), 900 + view().getNode (1)->getHeight() + 100);
    // The container has to end where the canvas ends, or part of the canvas could not be scrolled
    // into view.
    EXPECT_EQ (page->getContainer().getBounds().getBottomRight(), view().getBoundsInParent().getBottomRight());
}

TEST_F (WireViewFixture, NewBoxesStartANewColumnOnceThePredecessorReachesTheBottom)
{
    // The two cases lie on either side of the limit. With the predecessor's bottom at 875 the new
    // box goes below it at y = 900; one pixel further down, it starts a new column at x = 40 + 160
    // + 35 = 235, y = 5.
    for (const auto [bottom, expectNewColumn] : { std::pair { 875, false }, { 876, true } })
    {
        // In the second round this is the box added in the first one, so the position always
        // depends on the newest box, not on the lowest.
        auto* last = view().getNode (view().getNumNodes() - 1);
        last->setTopLeftPosition (40, bottom - last->getHeight());

        // A box for a node the graph does not have keeps 160 x 160 and no pins.
        auto* box = new HardwareNode (4000 + bottom, router, &view());
        // The box is handed over to the view here; the test never deletes it.
        view().addNode (box);
        EXPECT_EQ (box->getHeight(), 160);
        EXPECT_EQ (box->getNumInputPins() + box->getNumOutputPins(), 0);
        if (expectNewColumn)
            EXPECT_EQ (box->getPosition(), juce::Point<int> (40 + 160 + 35, 5));
        else
            EXPECT_EQ (box->getPosition(), juce::Point<int> (40, bottom + 25));
    }

    // Boxes without a graph node leave at the next check.
    const int before = view().getNumNodes();
    // Both boxes made in the loop go, hence the 2 below, while the fixed boxes have graph nodes
    // and stay.
    view().removeStaleNodes();
    EXPECT_EQ (view().getNumNodes(), before - 2);
    EXPECT_EQ (view().findNode (4875), nullptr);
}

TEST_F (WireViewFixture, WiresAreDrawnBetweenFittingPinsOnly)
{
    auto* gain = addGain();
    auto* second = addGain();
    const auto g = idOf (gain), s = idOf (second);
    // Both gains start without connections, so that the wires and counts below come from known
    // connections.
    router->disconnectNode (g);
    router->disconnectNode (s);
    // addConnection takes the two nodes first and then the two channels, whereas isConnected and
    // findWire take each node together with its channel.
    ASSERT_TRUE (router->addConnection (hwIn, g, 0, 0, 1));
    ASSERT_TRUE (settle());
    EXPECT_NE (view().findWire ((int) hwIn, 0, (int) g, 0), nullptr);

    // Output pin to input pin: connected; the wire stays as the connection's wire.
    auto* from = pinOf (g, 0, false);
    auto* to = pinOf (s, 1, true);
    ASSERT_NE (from, nullptr);
    ASSERT_NE (to, nullptr);
    // The events go to the output pin for the whole gesture, as JUCE sends drags and the release
    // to the component that was pressed. The input pin under the release point has to be found by
    // position.
    pressDragRelease (*from, centreOf (*from), centreOf (*to));
    EXPECT_TRUE (isConnected (g, 0, s, 1));
    ASSERT_TRUE (settle());
    auto* wire = view().findWire ((int) g, 0, (int) s, 1);
    ASSERT_NE (wire, nullptr);
    // The comparison is exact: a wire runs from pin centre to pin centre in canvas coordinates,
    // with the output pin as its start whatever direction it was drawn in.
    EXPECT_EQ (wire->getLastEndPoints().getStart(), centreOf (*from));
    EXPECT_EQ (wire->getLastEndPoints().getEnd(), centreOf (*to));

    // Dropped on another output pin, on empty canvas, or so that it closes
    // a loop: nothing is connected and the loose wire goes.
    const int connections = router->getNumConnections();
    // The drop points are worked out once, before the loop. That holds because no box moves while
    // wires are being drawn.
    const std::pair<juce::Point<float>, const char*> drops[] = {
        { centreOf (*pinOf (s, 0, false)), "an output pin" },
        { { 600.0f, 580.0f }, "empty canvas" },
        { centreOf (*pinOf (g, 1, true)), "a loop back into the gain" },
    };
    for (const auto& [drop, what] : drops)
    {
        // The gain already feeds the second plug-in, so a wire from the second one back into the
        // gain would close a cycle. The other two drops start at the gain's output 1, which has no
        // wire yet.
        auto* start = juce::String (what) == "a loop back into the gain" ? pinOf (s, 1, false) : pinOf (g, 1, false);
        pressDragRelease (*start, centreOf (*start), drop);
        EXPECT_EQ (router->getNumConnections(), connections) << what;
        EXPECT_TRUE (settle()) << what;
        // The router's count alone would not notice a loose wire left on the canvas; comparing the
        // number of wires does.
        EXPECT_EQ (view().getNumWires(), connections) << what;
    }

    // An audio pin does not take a MIDI wire: the chain's MIDI out to the gain's audio input.
    auto* chain = addChain ("Keys");
    auto* midiOut = pinOf (idOf (chain), midiChannel, false);
    ASSERT_NE (midiOut, nullptr);
    pressDragRelease (*midiOut, centreOf (*midiOut), centreOf (*pinOf (s, 0, true)));
    // The count was taken before the chain was added, so this also expects that adding a chain
    // makes no connections by itself.
    EXPECT_EQ (router->getNumConnections(), connections);

    // No wire into the listen bus, whatever the graph holds.
    if (router->addConnection (g, Router::listenBusNodeId, 0, 0, 1))
    {
        // settle() leaves connections into the listen bus out of its comparison, so it can succeed
        // here although this one has no wire. If the router refuses the connection, there is
        // nothing to check.
        ASSERT_TRUE (settle());
        EXPECT_EQ (view().findWire ((int) g, 0, (int) Router::listenBusNodeId, 0), nullptr);
    }
}

TEST_F (WireViewFixture, AWirePulledOffIsDisconnectedAtOnceAndReconnectsOnAFittingPin)
{
    auto* gain = addGain();
    const auto g = idOf (gain);
    router->disconnectNode (g);
    ASSERT_TRUE (router->addConnection (g, hwOut, 0, 0, 1));
    ASSERT_TRUE (settle());
    auto* wire = view().findWire ((int) g, 0, (int) hwOut, 0);
    ASSERT_NE (wire, nullptr);

    // Grabbed near its destination end and dropped on empty canvas: the
    // connection is gone as soon as the wire moves, and stays gone.
    const auto ends = wire->getLastEndPoints();
    // Proportions run from the source (0) to the destination (1). At 0.8 the destination is the
    // nearer end, so that end comes loose and the source stays attached.
    const auto grab = ends.getPointAlongLineProportionally (0.8f);
    juce::Component::SafePointer<ConnectorComponent> pulled (wire);
    const auto down = wire->getLocalPoint (&view(), grab);
    // All three positions are the wire's own coordinates, which is why the canvas point is
    // converted first.
    wire->mouseDown (dragEvent (*wire, down, down));
    wire->mouseDrag (dragEvent (*wire, down, down + juce::Point<float> (5.0f, 40.0f)));
    // Checked before the release: the router loses the connection during the drag, not when the
    // wire is dropped.
    EXPECT_FALSE (isConnected (g, 0, hwOut, 0));
    EXPECT_EQ (view().getDraggedWire(), wire);
    // Node 0 stands for an end that is attached to nothing.
    EXPECT_EQ (wire->getDestinationNode(), 0);
    // The drag has changed the wire's bounds, so the local positions from the press no longer fit.
    // The release is converted afresh from canvas points.
    const auto release = wire->getLocalPoint (&view(), grab + juce::Point<float> (5.0f, 40.0f));
    wire->mouseUp (dragEvent (*wire, wire->getLocalPoint (&view(), grab), release));
    EXPECT_NE (pulled.getComponent(), nullptr) << "deleted inside its own mouse handler";
    EXPECT_TRUE (settle());
    // The wire is deleted later, from the message loop, because it is still running its own
    // mouseUp when it finds no pin. Deleting it there would leave the handler working on a
    // destroyed object.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return pulled.getComponent() == nullptr; }, 2000));
    EXPECT_FALSE (isConnected (g, 0, hwOut, 0));

    // Pulled off and dropped on the other output: connected there.
    ASSERT_TRUE (router->addConnection (g, hwOut, 0, 0, 1));
    ASSERT_TRUE (settle());
    // Looked up again, since the earlier wire was deleted and its pointer must not be used.
    wire = view().findWire ((int) g, 0, (int) hwOut, 0);
    ASSERT_NE (wire, nullptr);
    pressDragRelease (*wire, wire->getLastEndPoints().getPointAlongLineProportionally (0.8f),
                      centreOf (*pinOf (hwOut, 1, true)));
    // Moving a wire is a disconnect followed by a new connection, so the old channel has to be
    // free as well as the new one taken.
    EXPECT_FALSE (isConnected (g, 0, hwOut, 0));
    EXPECT_TRUE (isConnected (g, 0, hwOut, 1));
    EXPECT_TRUE (settle());

    // Near an end the press belongs to the pin under it, not to the wire.
    wire = view().findWire ((int) g, 0, (int) hwOut, 1);
    ASSERT_NE (wire, nullptr);
    const auto nearEnd = wire->getLocalPoint (&view(), wire->getLastEndPoints().getEnd()).roundToInt();
    // Three pixels above the destination end still counts as the pin's area. If the wire took the
    // press there, no new wire could be started from a pin that already has one.
    EXPECT_FALSE (wire->hitTest (nearEnd.x, nearEnd.y - 3));
    const auto middle = wire->getLocalPoint (&view(), wire->getLastEndPoints().getPointAlongLineProportionally (0.5f));
    EXPECT_TRUE (wire->hitTest (juce::roundToInt (middle.x), juce::roundToInt (middle.y)));
}

TEST_F (WireViewFixture, ZoomStaysWithinItsLimitsAndAltWheelZooms)
{
    // Far more steps than the range needs, so the scale has to stop at the limit instead of
    // growing with each call.
    for (int i = 0; i < 300; ++i)
        view().zoomIn();
    EXPECT_FLOAT_EQ (view().getScale(), GraphView::maxScale);
    EXPECT_EQ (page->getContainer().getWidth(), view().getBoundsInParent().getWidth());
    // The container grows with the zoomed canvas, at most eightfold; the extra pixel allows for
    // rounding.
    EXPECT_LE (page->getContainer().getWidth(), 8 * view().getWidth() + 1);

    for (int i = 0; i < 300; ++i)
        view().zoomOut();
    EXPECT_FLOAT_EQ (view().getScale(), GraphView::minScale);

    view().setTransform ({});
    struct Wheel
    {
        float dx, dy;
        bool alt;
        float expected;
    };
    // A vertical wheel movement upwards zooms in, while a positive horizontal one zooms out: 0.5
    // in deltaY gives 1.1, but 0.5 in deltaX gives 0.9. Without Alt the scale stays at 1.
    const Wheel wheels[] = { { 0.0f, 0.5f, true, 1.1f }, { 0.5f, 0.0f, true, 0.9f }, { 0.0f, -0.5f, true, 0.9f },
                             { 0.0f, 0.5f, false, 1.0f } };
    for (const auto& w : wheels)
    {
        // Back to scale 1 for each row; otherwise the steps would multiply, and the second row
        // would end at 1.1 * 0.9 = 0.99.
        view().setTransform ({});
        juce::MouseWheelDetails details {};
        details.deltaX = w.dx;
        details.deltaY = w.dy;
        const auto mods = w.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        view().mouseWheelMove (UiTestSupport::mouseEventAt (view(), { 50.0f, 50.0f }, mods), details);
        EXPECT_NEAR (view().getScale(), w.expected, 1e-5) << w.dx << " " << w.dy << " alt " << w.alt;
    }
}

TEST_F (WireViewFixture, LassoSelectsWhollyEnclosedBoxesThatThenMoveTogether)
{
    auto* cueBox = view().findNode ((int) Router::audioCueEngineNodeId);
    auto* listenBox = view().findNode ((int) Router::listenBusNodeId);
    auto* inputs = view().findNode ((int) hwIn);

    // A lasso around the two lower boxes on the left.
    const juce::Point<float> from (2.0f, (float) cueBox->getY() - 2.0f);
    const juce::Point<float> to ((float) cueBox->getRight() + 2.0f, (float) listenBox->getBottom() + 2.0f);
    view().mouseDown (dragEvent (view(), from, from));
    view().mouseDrag (dragEvent (view(), from, to));
    view().mouseUp (dragEvent (view(), from, to));
    auto& selection = view().getNodeSelection();
    EXPECT_EQ (selection.getNumSelected(), 2);
    EXPECT_TRUE (selection.isSelected (cueBox));
    EXPECT_TRUE (selection.isSelected (listenBox));
    // The selection itself is up to date at once, but the boxes learn of it through a change
    // message, so their own flag needs the message loop.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return cueBox->isNodeSelected(); }, 2000));

    // Pressing a selected box keeps the selection and dragging moves both.
    const auto cueStart = cueBox->getPosition(), listenStart = listenBox->getPosition();
    cueBox->mouseDown (dragEvent (*cueBox, { 80.0f, 10.0f }, { 80.0f, 10.0f }));
    cueBox->mouseDrag (dragEvent (*cueBox, { 80.0f, 10.0f }, { 130.0f, 40.0f }));
    EXPECT_EQ (selection.getNumSelected(), 2);
    // The pointer moves from (80, 10) to (130, 40) within the box, a distance of (50, 30), which
    // is applied to both boxes although only one receives the events.
    EXPECT_EQ (cueBox->getPosition(), cueStart + juce::Point<int> (50, 30));
    EXPECT_EQ (listenBox->getPosition(), listenStart + juce::Point<int> (50, 30));

    // Pressing an unselected box selects it alone.
    inputs->mouseDown (dragEvent (*inputs, { 80.0f, 10.0f }, { 80.0f, 10.0f }));
    EXPECT_EQ (selection.getNumSelected(), 1);
    EXPECT_TRUE (selection.isSelected (inputs));
}

TEST_F (WireViewFixture, ArrangeVerticalStacksTheSelectionAndLayoutOutputsFollowsTheWires)
{
    auto* gain = addGain();
    auto* second = addGain();
    router->disconnectNode (idOf (gain));
    router->disconnectNode (idOf (second));
    ASSERT_TRUE (router->addConnection (idOf (gain), idOf (second), 0, 0, 1));

    auto* first = view().findNode (gain->getProcessorId());
    auto* next = view().findNode (second->getProcessorId());
    first->setTopLeftPosition (300, 400);
    next->setTopLeftPosition (250, 100);

    // Arrange Vertical (9001): the first selected box's x, the smallest y, 5 px apart.
    auto& selection = view().getNodeSelection();
    // The order of selecting matters: the first box selected gives the x and goes on top, although
    // the other one starts higher up.
    selection.selectOnly (first);
    selection.addToSelection (next);
    first->handleMenuResult (NodeBase::arrangeVerticalItem);
    // x = 300 is the first box's own, y = 100 comes from the other box, being the smaller of 400
    // and 100.
    EXPECT_EQ (first->getPosition(), juce::Point<int> (300, 100));
    EXPECT_EQ (next->getPosition(), juce::Point<int> (300, 100 + first->getHeight() + 5));

    // Layout outputs (9002): the destination 50 px right of its source, moved
    // below whatever it would overlap.
    first->setTopLeftPosition (5, 5); // over the interface's inputs
    selection.selectOnly (view().findNode ((int) Router::audioCueEngineNodeId));
    first->setTopLeftPosition (400, 300);
    selection.selectOnly (first);
    // The interface's outputs are put exactly where the destination would land, 50 px right of the
    // source and at the same height. This forces the layout to move the destination down, 10 px
    // below the obstacle.
    view().findNode ((int) hwOut)->setTopLeftPosition (first->getRight() + 50, first->getY());
    first->handleMenuResult (NodeBase::layoutOutputsItem);
    const auto hardwareOut = view().findNode ((int) hwOut)->getBoundsInParent();
    EXPECT_EQ (next->getX(), first->getRight() + 50);
    EXPECT_EQ (next->getY(), hardwareOut.getBottom() + 10);

    // Any other result, a dismissed menu, changes nothing.
    const auto before = next->getPosition();
    // 0 is what a JUCE menu returns when it is dismissed without a choice.
    first->handleMenuResult (0);
    EXPECT_EQ (next->getPosition(), before);
}

TEST_F (WireViewFixture, PositionsAreSavedAndRestoredAndBadEntriesChangeNothingElse)
{
    auto* gain = addGain();
    auto* box = view().findNode (gain->getProcessorId());
    box->setTopLeftPosition (321, 123);

    juce::ValueTree saved ("WireView");
    view().saveNodePositions (saved);
    const auto nodesTree = saved.getChildWithName ("Nodes");
    ASSERT_EQ (nodesTree.getNumChildren(), view().getNumNodes());
    EXPECT_EQ (nodesTree.getChild (0).getType().toString(), "WireViewNode");
    // Entries follow the order of the boxes, so the last one belongs to the gain, the newest box.
    const auto entry = nodesTree.getChild (view().getNumNodes() - 1);
    // The id is written as a 64-bit value. Node ids are unsigned 32-bit numbers, and the upper
    // half of their range does not fit a signed 32-bit integer.
    EXPECT_TRUE (entry["NodeId"].isInt64());
    EXPECT_EQ ((int) entry["NodeId"], gain->getProcessorId());
    EXPECT_EQ ((int) entry["XPos"], 321);
    EXPECT_EQ ((int) entry["YPos"], 123);

    // Moved away, then restored.
    box->setTopLeftPosition (10, 10);
    view().restoreNodePositions (saved);
    EXPECT_EQ (box->getPosition(), juce::Point<int> (321, 123));

    // Unknown ids are ignored, boxes without an entry stay, and values a
    // damaged file may hold leave the canvas a size a component can have.
    const auto inputsAt = view().findNode ((int) hwIn)->getPosition();
    juce::ValueTree damaged ("WireView");
    juce::ValueTree entries ("Nodes");
    const auto add = [&entries] (juce::var id, juce::var x, juce::var y)
    {
        // The type name differs from the saved "WireViewNode" on purpose: restoring goes by the
        // properties and does not look at the type.
        juce::ValueTree e ("Anything");
        e.setProperty ("NodeId", id, nullptr);
        e.setProperty ("XPos", x, nullptr);
        e.setProperty ("YPos", y, nullptr);
        entries.appendChild (e, nullptr);
    };
    add ((juce::int64) 99999, 50, 50);
    // A huge number is limited to 100000 and text that is no number becomes 0, so the box ends up
    // at (100000, 0). Unlimited, 1.0e12 would not fit an int coordinate.
    add (gain->getProcessorId(), 1.0e12, "nan");
    // A number stored as text is still read, and a small negative position is kept, so this box
    // goes to (77, -20).
    add ((int) Router::listenBusNodeId, "77", -20);
    damaged.appendChild (entries, nullptr);
    view().restoreNodePositions (damaged);
    view().restoreNodePositions (juce::ValueTree()); // an invalid tree: nothing
    EXPECT_EQ (view().findNode ((int) hwIn)->getPosition(), inputsAt);
    EXPECT_EQ (view().findNode ((int) Router::listenBusNodeId)->getPosition(), juce::Point<int> (77, -20));
    EXPECT_EQ (box->getPosition(), juce::Point<int> (100000, 0));
    // The canvas still reaches past the furthest box, so its width has to exceed 100000 and yet
    // stay a valid positive size for the container.
    EXPECT_GT (view().getWidth(), 100000);
    EXPECT_GT (page->getContainer().getWidth(), 0);
}

TEST_F (WireViewFixture, RightClickOnTheCanvasAddsAPluginWhereThePressWas)
{
    // Replaces the plug-in chooser with one that answers at once with the test gain, so no dialog
    // waits for a user. It is taken out again at the end of the test.
    dataModule->getPluginSlots().setPluginChooser ([] (juce::Rectangle<int>, juce::Point<int>)
                                  { return std::make_unique<juce::PluginDescription> (*gainType()); });
    const int before = view().getNumNodes();

    // Dismissed: nothing is added.
    prompts.replyMenu (0);
    const juce::Point<float> at (420.0f, 260.0f);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    view().mouseDown (dragEvent (view(), at, at, right));
    view().mouseUp (dragEvent (view(), at, at, right));
    EXPECT_EQ (view().getNumNodes(), before);

    prompts.replyMenu (GraphView::addPluginItem);
    view().mouseDown (dragEvent (view(), at, at, right));
    view().mouseUp (dragEvent (view(), at, at, right));
    ASSERT_EQ (view().getNumNodes(), before + 1);
    EXPECT_EQ (prompts.getAsked().back().buttons, juce::StringArray ("Add new plugin"));
    // New boxes are appended, so the index equal to the old count is the added one.
    auto* added = dynamic_cast<ProcessorView*> (view().getNode (before));
    ASSERT_NE (added, nullptr);
    EXPECT_NE (added->getPlugin(), nullptr);
    // The press position replaces the usual place below the predecessor.
    EXPECT_EQ (added->getPosition(), at.roundToInt());
    dataModule->getPluginSlots().setPluginChooser ({});
}

TEST_F (WireViewFixture, BoxesAndWiresGoWithTheirProcessorsAndNothingReadsWhatWasDeleted)
{
    auto* gain = addGain();
    auto* chain = addChain ("Bass");
    const int chainId = chain->getProcessorId();
    router->disconnectNode (idOf (gain));
    ASSERT_TRUE (router->addConnection (idOf (gain), (juce::uint32) chainId, 0, 0, 1));
    ASSERT_TRUE (router->addConnection ((juce::uint32) chainId, hwOut, 0, 0, 1));
    ASSERT_TRUE (settle());
    // The chain's box is selected so that its removal also has to clear it from the selection; an
    // entry left there would point to a deleted box.
    view().getNodeSelection().selectOnly (view().findNode (chainId));

    // The chain's own menu removes it while its box handles the click.
    auto* chainBox = dynamic_cast<ProcessorView*> (view().findNode (chainId));
    ASSERT_NE (chainBox, nullptr);
    juce::Component::SafePointer<ProcessorView> boxWatch (chainBox);
    // Two answers are prepared: the menu's remove item and then the alert that asks for
    // confirmation.
    prompts.replyMenu (ChainManager::removeItem);
    prompts.replyAlert (1);
    chainBox->buttonClicked (&chainBox->optionsButton);
    EXPECT_EQ (core->getChainManager().getNumChains(), 0);
    // No message loop has run since the click, so the box, its selection entry and its wires must
    // have left the view within the call.
    EXPECT_EQ (view().findNode (chainId), nullptr);
    EXPECT_EQ (view().getNodeSelection().getNumSelected(), 0);
    for (int i = 0; i < view().getNumWires(); ++i)
        EXPECT_TRUE (view().getWire (i)->getSourceNode() != chainId && view().getWire (i)->getDestinationNode() != chainId);
    EXPECT_TRUE (settle());
    // The box was still inside buttonClicked when the chain went, so the object may outlive its
    // removal from the view for a moment. It has to be gone once settle() has run the message
    // loop.
    EXPECT_EQ (boxWatch.getComponent(), nullptr);

    // Painting and a router change after the removal touch nothing that went.
    router->sendChangeMessage();
    EXPECT_TRUE (settle());
    UiTestSupport::paintImage (view().getWidth(), view().getHeight(), [this] (juce::Graphics& g) { view().paintEntireComponent (g, false); });

    // A plug-in deleted behind the data module's back: a call naming nothing
    // drops its box.
    const int gainId = gain->getProcessorId();
    // From here on gain points to a deleted object, which is why its id was read beforehand. The
    // node leaves the graph next, and only then can the view see that the box has no node left.
    dataModule->getPluginManager().getLoadedPlugins().removeAllInstancesOf (gain);
    router->removeNode ((juce::uint32) gainId);
    router->rebuildRenderingOrder();
    view().processorRemoved (nullptr);
    EXPECT_EQ (view().findNode (gainId), nullptr);
    EXPECT_EQ (view().findNode ((int) hwIn) != nullptr, true);
}

TEST_F (WireViewFixture, MidiDevicesGetBoxesWhileTheyAreEnabled)
{
    auto& midi = core->getMidiHandler();
    auto* keys = midi.addInputDevice (-1, -1, "Keys", true);
    ASSERT_NE (keys, nullptr);
    const int keysId = (int) keys->getDeviceId();
    // The change message is delivered from the message loop, so the box can't be expected before
    // waiting for it.
    midi.sendChangeMessage();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return view().findNode (keysId) != nullptr; }, 2000));
    auto* box = view().findNode (keysId);
    EXPECT_EQ (box->getTypeText(), "MIDI Input");
    // An input device is a source only: one MIDI output pin and nothing to connect into.
    ASSERT_EQ (box->getNumOutputPins(), 1);
    EXPECT_EQ (box->getOutputPin (0)->getChannel(), midiChannel);
    EXPECT_EQ (box->getNumInputPins(), 0);

    keys->setEnabled (false);
    midi.sendChangeMessage();
    // Disabling removes the box, so the pointer held in box must not be used after this. The
    // device object stays and keeps its id, under which the new box is found below.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return view().findNode (keysId) == nullptr; }, 2000));

    keys->setEnabled (true);
    midi.sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return view().findNode (keysId) != nullptr; }, 2000));
}

TEST_F (WireViewFixture, BoxesPinsAndWiresPaintInTheirColours)
{
    auto* chain = addChain ("Keys");
    auto* synthChain = addChain ("Pads");
    const auto c = idOf (chain), p = idOf (synthChain);
    ASSERT_TRUE (router->addConnection (c, p, 0, 0, 1));
    auto* box = view().findNode ((int) c);
    auto* below = view().findNode ((int) p);

    // The destination's input pins straight below the source's output pins:
    // a vertical wire, 8 px wide, its arrow pointing down.
    box->setTopLeftPosition (100, 100);
    // Both pin columns begin at x = 234: the output pins at 100 + 134, the lower box at 100 + 160
    // - 26. Any offset would slant the wire and make it wider than the 8 px checked below.
    below->setTopLeftPosition (100 + 160 - 26, 400);
    view().updateConnectorPositions();
    ASSERT_TRUE (settle());
    auto* audioWire = view().findWire ((int) c, 0, (int) p, 0);
    ASSERT_NE (audioWire, nullptr);
    EXPECT_EQ (audioWire->getWidth(), 8);

    const auto paintView = [this]
    {
        return UiTestSupport::paintImage (view().getWidth(), view().getHeight(),
                                          [this] (juce::Graphics& g) { view().paintEntireComponent (g, false); });
    };
    const auto at = [&] (juce::Component& component, juce::Point<int> local)
    { return view().getLocalPoint (&component, local); };
    const auto pinCentre = [&] (IOpinComp* pin) { return at (*pin, pin->getLocalBounds().getCentre()); };

    struct Sample
    {
        const char* what;
        juce::Point<int> point;
        juce::Colour colour;
    };
    auto image = paintView();
    // The three pins chosen are not ends of the wire made above, which would cover their colour.
    // The body points lie 4 px above the bottom edge, y = 88 in a 92 px box, clear of the last
    // pin, which ends at 51 + 26 = 77. The wire is sampled at 0.3 to miss the arrow at its middle.
    const Sample samples[] = {
        { "audio input pin", pinCentre (box->getInputPin (0)), colourInputBlue },
        { "audio output pin", pinCentre (below->getOutputPin (1)), colourOutputOrange },
        { "MIDI pin", pinCentre (below->getOutputPin (2)), colourPurple },
        { "box body", at (*box, { 40, box->getHeight() - 4 }), juce::Colour (175, 175, 175) },
        { "output strip", at (*box, { 160 - 20, box->getHeight() - 4 }), juce::Colour (125, 125, 125) },
        { "audio wire", audioWire->getLastEndPoints().getPointAlongLineProportionally (0.3f).roundToInt(),
          juce::Colour (ConnectorComponent::audioWireColour) },
        { "canvas", { 700, 580 }, colourRowDark },
    };
    // The last argument is the tolerance allowed for the colour, since drawing can blend values
    // slightly.
    for (const auto& s : samples)
        EXPECT_TRUE (UiTestSupport::pixelIs (image, s.point.x, s.point.y, s.colour, 3)) << s.what;

    // The arrow at the middle points down: wider above its tip than below.
    const auto tip = audioWire->getLastEndPoints().getPointAlongLineProportionally (0.5f).roundToInt();
    const auto wireColour = juce::Colour (ConnectorComponent::audioWireColour);
    // Compares two strips 11 px wide and 1 px high, three pixels above and below the tip. Above it
    // the arrowhead adds to the wire's width; below it there is only the line, so fewer pixels
    // match.
    EXPECT_GT (UiTestSupport::countPixels (image, { tip.x - 5, tip.y - 3, 11, 1 }, wireColour, 30),
               UiTestSupport::countPixels (image, { tip.x - 5, tip.y + 3, 11, 1 }, wireColour, 30));

    // A MIDI wire is purple; a box selected in the view is the lighter grey.
    below->setTopLeftPosition (600, 300);
    ASSERT_TRUE (router->addConnection (c, p, midiChannel, midiChannel, 1));
    view().getNodeSelection().selectOnly (box);
    ASSERT_TRUE (settle());
    // The box draws the lighter grey from its own flag, which follows the selection by message;
    // painting earlier could still show 175 instead of 212.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box->isNodeSelected(); }, 2000));
    auto* midiWire = view().findWire ((int) c, midiChannel, (int) p, midiChannel);
    ASSERT_NE (midiWire, nullptr);
    image = paintView();
    const auto middle = midiWire->getLastEndPoints().getPointAlongLineProportionally (0.5f).roundToInt();
    EXPECT_TRUE (UiTestSupport::pixelIs (image, middle.x, middle.y, colourPurple, 3));
    const auto body = at (*box, { 40, box->getHeight() - 4 });
    EXPECT_TRUE (UiTestSupport::pixelIs (image, body.x, body.y, juce::Colour (212, 212, 212), 3));
}

TEST_F (WireViewFixture, AReplacedPluginKeepsItsBoxAndItsGridHeadersInPlace)
{
    // The grid works on the same data module as the page, so one replacement has to update both
    // views.
    PatchGridView grid (dataModule.get());
    auto* first = addGain();
    auto* second = addGain();
    const int id = first->getProcessorId();
    view().findNode (id)->setTopLeftPosition (333, 222);
    // The two gains were added last, so the first of them is second from the end. The place is
    // noted to show later that the new header is not simply appended.
    const int sourcePlace = grid.getSourceArea().getNumNodes() - 2;
    ASSERT_EQ (grid.getSourceArea().getNode (sourcePlace)->getNodeId(), id);

    prompts.replyAlert (1); // "Do you want to replace the selected plugin?"
    dataModule->getPluginSlots().replacePlugin (first, gainType());
    // The replacement takes over the node id of the plug-in it replaces; positions, connections
    // and headers that refer to the id therefore remain usable.
    auto* replacement = dynamic_cast<PluginContainer*> (router->getNodeForId ((juce::uint32) id)->getProcessor());
    ASSERT_NE (replacement, nullptr);
    ASSERT_NE (replacement, first);

    // Looked up again by id, because the replacement may have given the node a new box object;
    // what has to survive is the position.
    auto* box = dynamic_cast<ProcessorView*> (view().findNode (id));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getPosition(), juce::Point<int> (333, 222));
    // A box that kept the old processor would act on a plug-in that is no longer in the graph.
    EXPECT_EQ (box->getPlugin(), replacement);

    auto* header = dynamic_cast<PatchGirdProcessorNode*> (grid.getSourceArea().getNode (sourcePlace));
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getNodeId(), id);
    EXPECT_EQ (header->getProcessor(), replacement);
    // The neighbour has not moved either, so the header was exchanged in place and none was left
    // over or added in between.
    EXPECT_EQ (grid.getSourceArea().getNode (sourcePlace + 1)->getNodeId(), second->getProcessorId());
    EXPECT_NE (grid.getDestinationArea().findNode (id), nullptr);
}
