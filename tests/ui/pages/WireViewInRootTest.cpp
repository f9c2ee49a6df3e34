// The wire page inside the root component: its node positions go into the
// project file and come back when the project is loaded, and double-clicking
// a plug-in's box shows and hides the plug-in's window in the active view set.
#include "engine/chains/ChainManager.h"
#include "engine/hosting/PluginContainer.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include "support/HostedRig.h"
#include "ui/pages/WireView.h"
#include "ui/pages/routing/ProcessorView.h"
#include "ui/plugins/PluginNavigatorList.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponentRig.h"
#include "library/plugins/PluginSlots.h"

namespace
{
// Opens the root component through UiComponentTestBase, which supplies ui, dataModule and folder;
// the tests here reach the wire page's canvas through view().
class WireViewInRoot : public UiComponentTestBase
{
protected:
    GraphView& view() { return ui->getWirePage().getGraphView(); }
};
} // namespace

TEST_F (WireViewInRoot, NodePositionsRoundTripThroughASavedProject)
{
    ASSERT_NE (HostedRig::gainType(), nullptr) << "the test plug-ins are not built";
    dataModule->getPluginManager().getKnownList().addType (*HostedRig::gainType()); // found again on load
    auto* gain = dataModule->getPluginSlots().addPlugin (*HostedRig::gainType(), true, nullptr);
    ASSERT_NE (gain, nullptr);
    // The id is kept rather than the pointer, because closing the project below takes the plug-in
    // away and the box has to be found again after loading.
    const int gainId = gain->getProcessorId();

    view().findNode (gainId)->setTopLeftPosition (510, 333);
    view().findNode ((int) Router::hardwareInputNodeId)->setTopLeftPosition (40, 60);

    auto& project = dataModule->getProject();
    const auto file = folder.getHome().getChildFile ("Wires.rack2");
    ASSERT_TRUE (project.doSaveProject (file, true, false).wasOk());
    // The tree is built a second time from the live state instead of being read from the file. It
    // must hold one entry per box, so the fixed boxes count as well as the plug-in's.
    const auto stored = project.createProjectTree (false).getChildWithName ("WireView").getChildWithName ("Nodes");
    EXPECT_EQ (stored.getNumChildren(), view().getNumNodes());

    ASSERT_TRUE (project.closeProject (false, {}, false));
    EXPECT_EQ (view().findNode (gainId), nullptr);
    // The interface's box outlives the closed project. Moving it to (5, 5) makes sure that the
    // (40, 60) expected below can only come from the file.
    view().findNode ((int) Router::hardwareInputNodeId)->setTopLeftPosition (5, 5);

    ASSERT_TRUE (project.loadProject (file));
    // Finding the box under the old id also shows that loading gives the plug-in its former
    // processor id; a saved position is matched to its box by that id.
    auto* restored = view().findNode (gainId);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getPosition(), juce::Point<int> (510, 333));
    EXPECT_EQ (view().findNode ((int) Router::hardwareInputNodeId)->getPosition(), juce::Point<int> (40, 60));
}

TEST_F (WireViewInRoot, DoubleClickingAPluginsBoxTogglesItsWindowAndAChainsDoesNothing)
{
    ASSERT_NE (HostedRig::gainType(), nullptr) << "the test plug-ins are not built";
    auto* gain = dataModule->getPluginSlots().addPlugin (*HostedRig::gainType(), true, nullptr);
    ASSERT_NE (gain, nullptr);
    auto* box = dynamic_cast<ProcessorView*> (view().findNode (gain->getProcessorId()));
    ASSERT_NE (box, nullptr);
    auto& windows = ui->getPluginWindowManager();

    box->mouseDoubleClick (UiTestSupport::mouseEventAt (*box, { 80.0f, 10.0f }, {}, 2));
    EXPECT_TRUE (PluginNavigatorList::isPluginWindowShowing (windows, gain));
    // The window shows as soon as the double click returns, but the box's button may follow later,
    // so its state is waited for with the message loop running.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box->viewPluginButton.getToggleState(); }, 2000));

    // Pressing the box selects its plug-in; the box then draws its frame.
    box->mouseDown (UiTestSupport::mouseEventAt (*box, { 80.0f, 10.0f }));
    EXPECT_EQ (windows.pluginSelection.getFirst(), gain);

    box->mouseDoubleClick (UiTestSupport::mouseEventAt (*box, { 80.0f, 10.0f }, {}, 2));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! PluginNavigatorList::isPluginWindowShowing (windows, gain); },
                                                   3000));

    auto* chain = dataModule->getAudioCore()->getChainManager().createChain ("Keys", {}, false, {}, false);
    auto* chainBox = dynamic_cast<ProcessorView*> (view().findNode (chain->getProcessorId()));
    ASSERT_NE (chainBox, nullptr);
    // Only the difference counts: the view set may hold items already, and double-clicking a
    // chain's box must not add or remove one.
    const auto shownBefore = windows.getActiveViewSet()->getNumItems();
    chainBox->mouseDoubleClick (UiTestSupport::mouseEventAt (*chainBox, { 80.0f, 10.0f }, {}, 2));
    EXPECT_EQ (windows.getActiveViewSet()->getNumItems(), shownBefore);
}
