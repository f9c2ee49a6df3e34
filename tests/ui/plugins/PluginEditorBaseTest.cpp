/*
 * Checks how panels built on PluginEditorBase follow the shared plug-in selection, and how
 * IOBandSeperator lays out and paints itself. The panel test changes the selection of one window
 * manager, delivers the change message by hand, and reads the hooks each recording panel ran as a
 * string of letters. Since nothing arrives until that message is dispatched, each selection change
 * needs a broadcast before its expectations. The band test needs no rig and judges pixels painted
 * over a known grey.
 */
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/support/FakePlugin.h"
#include "ui/UiTestSupport.h"
#include "ui/plugins/IOBandSeperator.h"
#include "ui/plugins/PluginEditorBase.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/PanelTestRig.h"
#include <gtest/gtest.h>

namespace
{
/** Records the calls the base makes, as one letter each: A attached,
    D detached, U updateContent, E showEmpty. */
struct RecordingPanel : PluginEditorBase, juce::Component
{
    RecordingPanel (PluginWindowManager& manager, bool anyProcessor) : PluginEditorBase (manager, nullptr)
    {
        acceptsAnyProcessor = anyProcessor;
    }

    // Detaches while this class and its string still exist; by the time the base destructor runs,
    // a virtual call would no longer reach these overrides.
    ~RecordingPanel() override { detachProcessor(); }

    void updateContent() override { calls << "U"; }
    void showEmpty() override { calls << "E"; }
    void processorAttached() override { calls << "A"; }
    void processorDetached() override { calls << "D"; }

    // Reading also empties the record, so letters left untaken stay in front of those from later
    // steps.
    juce::String take() { return std::exchange (calls, {}); }

    juce::String calls;
};

class PluginEditorBaseTest : public ::testing::Test
{
protected:
    /** Delivers the selection's pending change message now. */
    void broadcast() { windows.pluginSelection.dispatchPendingMessages(); }
    /** The same selection broadcast again. */
    void rebroadcast() { windows.pluginSelection.sendSynchronousChangeMessage(); }

    // Declaration order matters: the members below are built from the rig's data module, and are
    // destroyed before it.
    PanelTestRig rig;
    PluginWindowManager windows { rig.dataModule.get() };
    ProcessorChain* chain = rig.dataModule->getAudioCore()->getChainManager().createChain ("Strings", {}, false, {}, false);
    PluginContainer first { std::make_unique<FakePlugin>(), rig.dataModule.get() };
    PluginContainer second { std::make_unique<FakePlugin>(), rig.dataModule.get() };
};
} // namespace

TEST_F (PluginEditorBaseTest, FollowsTheFirstSelectedProcessorAndChainsOnlyWhenAccepted)
{
    RecordingPanel plugInsOnly (windows, false), any (windows, true);

    windows.pluginSelection.selectOnly (chain);
    broadcast();
    // For a chain the attached hook still runs in a panel that takes plug-ins only, but showEmpty
    // follows in place of updateContent.
    EXPECT_EQ (plugInsOnly.take(), "AE");
    EXPECT_EQ (any.take(), "AU");
    EXPECT_EQ (any.getProcessor(), chain);

    // The same selection again: detach, attach and refresh once more.
    rebroadcast();
    EXPECT_EQ (any.take(), "DAU");

    windows.pluginSelection.selectOnly (&first);
    windows.pluginSelection.addToSelection (&second);
    broadcast();
    // Only the ending is compared, because this panel's letters from the rebroadcast were never
    // taken.
    EXPECT_TRUE (plugInsOnly.take().endsWith ("DAU"));
    EXPECT_EQ (plugInsOnly.getProcessor(), &first);
    // Both panels listen to the first plug-in.
    EXPECT_EQ (first.getNumProcessorListeners(), 2);

    // Content changes of type 0 update; the others are ignored.
    first.notifyContentChanged (ProcessorChangeType::pluginListChanged);
    EXPECT_EQ (plugInsOnly.take(), "");
    first.notifyContentChanged (ProcessorChangeType::pluginCreated);
    EXPECT_EQ (plugInsOnly.take(), "U");

    windows.pluginSelection.deselectAll();
    broadcast();
    EXPECT_TRUE (plugInsOnly.take().endsWith ("DE"));
    EXPECT_TRUE (any.take().endsWith ("DE"));
    EXPECT_EQ (any.getProcessor(), nullptr);
    EXPECT_EQ (first.getNumProcessorListeners(), 0);
}

TEST (IOBandSeperator, AnUncolouredBandIsTransparentWithABlackOutlineAndTitle)
{
    IOBandSeperator band;
    band.setBounds (0, 0, 100, 16);
    EXPECT_EQ (band.title.getBounds(), juce::Rectangle<int> (6, 0, 150, 16));
    EXPECT_EQ (band.title.getText(), "Inputs");

    const auto grey = juce::Colour (0xff808080);
    const auto image = UiTestSupport::paintImage (100, 16, [&] (juce::Graphics& g) { band.paint (g); }, grey);
    EXPECT_TRUE (UiTestSupport::near (image.getPixelAt (50, 8), grey));
    // The grey's brightness is about 0.5, so the edge pixel must be below about 0.3.
    EXPECT_LT (image.getPixelAt (50, 0).getBrightness(), grey.getBrightness() - 0.2f); // the outline

    band.bandColour = juce::Colour (0xff25a7fc);
    const auto blue = UiTestSupport::paintImage (100, 16, [&] (juce::Graphics& g) { band.paint (g); }, grey);
    const auto middle = blue.getPixelAt (50, 8);
    // An even mix of the band's blue (252) and the grey (128) would give only 190, so the fill
    // must be nearly opaque to pass.
    EXPECT_GT (middle.getBlue(), 230) << UiTestSupport::hex (middle);
    EXPECT_LT (middle.getRed(), 90) << UiTestSupport::hex (middle);
}
