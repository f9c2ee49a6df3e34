// The plug-in box of a chain row and the strip around it: controls that
// mirror and change the plug-in, meters, the editor window, the context
// menu, adding plug-ins through the chooser, and drops that move and copy
// plug-ins within a chain and across chains (heard through the rig).
#include "look/ColourPalette.h"
#include "look/ModalPromptService.h"
#include "ui/options/PluginWindowMeter.h"
#include "ui/pages/ChainPageRig.h"
#include "ui/shell/VelarionProcess.h"
#include <gtest/gtest.h>
#include "ui/FakeMouse.h"
#include "library/plugins/PluginSlots.h"

namespace
{
/** A chain of gain plug-ins named P0, P1, ... (or with the given prefix). */
juce::Array<PluginContainer*> fillChain (ChainPageRig& rig, ProcessorChain* chain, int count, const juce::String& prefix)
{
    juce::Array<PluginContainer*> made;
    for (int i = 0; i < count; ++i)
    {
        auto* slot = rig.addPlugin (chain);
        if (slot == nullptr)
            return made;
        slot->setProcessorName (prefix + juce::String (i), true);
        made.add (slot);
    }
    TestHelpers::runMessageLoopFor (20);
    return made;
}

/** The centre of a component in the coordinates of another. */
juce::Point<int> centreIn (juce::Component& target, juce::Component& c)
{
    return target.getLocalPoint (&c, c.getLocalBounds().getCentre());
}
} // namespace

TEST (ChainPlugBox, ControlsHaveTheirNamesPlacesAndTooltips)
{
    ChainPageRig rig;
    ChainPlugBox box (&rig.windows);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 188, 100));
    box.setSize (188, 111);

    struct Case
    {
        juce::Component* component;
        const char* name;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    };
    const Case cases[] = {
        { &box.nameLabel, "plugNameLabel", { 0, 0, 188, 20 }, "Double click to change name of plugin" },
        { &box.typeLabel, "typeLabel", { 0, 16, 188, 10 }, "" },
        { &box.powerButton, "powerButton", { 2, 29, 24, 24 },
          "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU" },
        { &box.bypassButton, "bypassButton", { 25, 29, 24, 24 },
          "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs" },
        { &box.audioMuteButton, "audioMuteButton", { 48, 29, 24, 24 }, "Mute the audio output of this plugin" },
        { &box.midiMuteButton, "midiMuteButton", { 71, 29, 24, 24 },
          "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin" },
        { &box.isolateButton, "isolateButton", { 94, 29, 24, 24 }, "Exclude plugin from all automation" },
        { &box.viewPluginButton, "viewPluginButton", { 117, 29, 24, 24 }, "View / Hide the plugins editor window" },
        { &box.listenButton, "listenButton", { 140, 29, 24, 24 }, "Listen to the output of this plugin on the Listen Bus" },
        { &box.optionsButton, "optionsButton", { 163, 29, 24, 24 }, "Show options menu" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.component->getName(), c.name);
        EXPECT_EQ (c.component->getComponentID(), c.name);
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c.component))
            EXPECT_EQ (client->getTooltip(), c.tooltip) << c.name;
    }
    // Presses on the name and clicks on the type line reach the box.
    EXPECT_FALSE (box.nameLabel.forwardToGrandparent);
    EXPECT_TRUE (box.nameLabel.isEditableOnDoubleClick());
    bool typeTakesClicks = true, typeChildrenTakeClicks = true;
    box.typeLabel.getInterceptsMouseClicks (typeTakesClicks, typeChildrenTakeClicks);
    EXPECT_FALSE (typeTakesClicks);
    EXPECT_FALSE (typeChildrenTakeClicks);

    // Meters: a width of at most 15, inputs from the left, outputs ending
    // 2 pixels from the right.
    struct MeterCase
    {
        int inputs, outputs, width;
        int firstInput, lastInput, firstOutput, lastOutput;
    };
    const MeterCase meterCases[] = { { 2, 2, 15, 4, 19, 156, 171 }, { 16, 16, 5, 4, 79, 106, 181 } };
    for (const auto& m : meterCases)
    {
        box.meters.update (box, nullptr, m.inputs, m.outputs);
        box.resized();
        EXPECT_EQ (box.meters.inputs.getFirst()->getBounds(), juce::Rectangle<int> (m.firstInput, 54, m.width, 55));
        EXPECT_EQ (box.meters.inputs.getLast()->getX(), m.lastInput);
        EXPECT_EQ (box.meters.outputs.getFirst()->getX(), m.firstOutput);
        EXPECT_EQ (box.meters.outputs.getLast()->getBounds(), juce::Rectangle<int> (m.lastOutput, 54, m.width, 55));
    }
    box.meters.release (nullptr);
}

TEST (ChainPlugBox, ButtonsChangeThePluginAndThePluginsChangesShowOnTheButtons)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    auto* plugin = rig.addPlugin (chain);
    ASSERT_NE (plugin, nullptr);
    TestHelpers::runMessageLoopFor (20);
    auto& box = rig.box (0, 0);
    ASSERT_EQ (box.getPlugin(), plugin);
    EXPECT_EQ (box.nameLabel.getText(), plugin->getName());
    EXPECT_EQ (box.typeLabel.getText(), plugin->getDescriptionText());
    EXPECT_EQ (box.meters.inputs.size(), 2);
    EXPECT_EQ (box.meters.outputs.size(), 2);

    struct Case
    {
        IconButton* button;
        std::function<bool()> flag;
        std::function<void (bool)> set;
    };
    const Case cases[] = {
        { &box.powerButton, [&] { return plugin->isProcessingEnabled(); }, [&] (bool on) { plugin->setProcessingEnabled (on, false); } },
        { &box.bypassButton, [&] { return plugin->isBypassed(); }, [&] (bool on) { plugin->setBypassed (on, false); } },
        { &box.audioMuteButton, [&] { return plugin->isAudioMuted(); }, [&] (bool on) { plugin->setAudioMuted (on, false); } },
        { &box.midiMuteButton, [&] { return plugin->isMidiMuted(); }, [&] (bool on) { plugin->setMidiMuted (on, false); } },
        { &box.isolateButton, [&] { return plugin->isIsolated(); }, [&] (bool on) { plugin->setIsolated (on, false); } },
        { &box.listenButton, [&] { return plugin->isListening(); }, [&] (bool on) { plugin->setListening (on, false); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getName().toStdString());
        const bool before = c.flag();
        EXPECT_EQ (c.button->getToggleState(), before);
        c.button->triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return c.flag() != before; }));
        EXPECT_EQ (c.button->getToggleState(), ! before);
        c.set (before);
        EXPECT_EQ (c.button->getToggleState(), before);
    }
    EXPECT_FALSE (chain->isIsolated()); // the box isolates its plug-in only

    // In solo-in-place mode the listen button does nothing.
    rig.dataModule->getProjectOptions().useSIPmode = true;
    box.listenButton.triggerClick();
    TestHelpers::runMessageLoopFor (50);
    EXPECT_FALSE (plugin->isListening());
    EXPECT_FALSE (box.listenButton.getToggleState());

    // A name edit renames the plug-in.
    box.nameLabel.setText ("Lead", juce::sendNotificationSync);
    EXPECT_EQ (plugin->getName(), "Lead");
}

TEST (ChainPlugBox, PressesSelectRightPressesOpenTheMenuDoubleClicksToggleTheEditor)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    auto* plugin = rig.addPlugin (chain);
    ASSERT_NE (plugin, nullptr);
    TestHelpers::runMessageLoopFor (20);
    auto& box = rig.box (0, 0);

    const auto selectionAfter = [&] {
        TestHelpers::runMessageLoopFor (30);
        return rig.windows.pluginSelection.getFirst();
    };
    box.mouseDown (UiTestSupport::mouseEventAt (box, { 100.0f, 90.0f }));
    EXPECT_EQ (selectionAfter(), plugin);
    EXPECT_EQ (rig.prompts.getAsked().size(), 0u);

    // A selected box is lighter and framed in blue.
    auto image = box.createComponentSnapshot (box.getLocalBounds());
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 0, 60, colourHighlightBlue));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 100, 27, juce::Colour (0xff565656)));

    rig.windows.pluginSelection.selectOnly (chain);
    EXPECT_EQ (selectionAfter(), chain);
    image = box.createComponentSnapshot (box.getLocalBounds());
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 0, 60, juce::Colour (0xff363636)));

    // A right press selects; its release opens the plug-in's menu (dismissed).
    rig.prompts.replyMenu (0);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    box.mouseDown (UiTestSupport::mouseEventAt (box, { 100.0f, 90.0f }, right));
    EXPECT_EQ (selectionAfter(), plugin);
    EXPECT_EQ (rig.prompts.getAsked().size(), 0u);
    box.mouseUp (UiTestSupport::mouseEventAt (box, { 100.0f, 90.0f }, right));
    ASSERT_EQ (rig.prompts.getAsked().size(), 1u);
    EXPECT_TRUE (rig.prompts.getAsked().back().buttons.contains ("Remove plugin from chain"));

    // The menu button opens it too; its choices act on the plug-in.
    rig.prompts.replyMenu (PluginContainer::removeItem);
    rig.prompts.replyAlert (1);
    box.optionsButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return chain->getNumPlugins() == 0; }));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.row (0).area.getNumBoxes() == 0; }));

    // A double click (on the type line or elsewhere but the name) shows the
    // editor through the active view set, and hides it again.
    auto* wide = rig.addPlugin (chain, "VelarionTestWideEditor");
    ASSERT_NE (wide, nullptr);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.row (0).area.getNumBoxes() == 1; }));
    auto& wideBox = rig.box (0, 0);
    wideBox.mouseDoubleClick (UiTestSupport::mouseEventAt (wideBox, { 50.0f, 20.0f }, {}, 2));
    auto* item = rig.windows.getActiveViewSet()->findItem (wide);
    ASSERT_NE (item, nullptr);
    EXPECT_NE (item->getWindow(), nullptr);
    EXPECT_TRUE (wide->isPluginWindowShown());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return wideBox.viewPluginButton.getToggleState(); }));

    wideBox.viewPluginButton.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! wide->isPluginWindowShown(); }));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! wideBox.viewPluginButton.getToggleState(); }));
    EXPECT_EQ (item->getWindow(), nullptr);
}

TEST (ChainPlugBox, AMidiOnlyPluginHasNoMetersAndARefusedLayoutShowsTheWarning)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    ASSERT_NE (rig.addPlugin (chain, "VelarionTestMidiOnly"), nullptr);
    auto* gain = rig.addPlugin (chain);
    ASSERT_NE (gain, nullptr);
    TestHelpers::runMessageLoopFor (20);
    auto& midiBox = rig.box (0, 0);
    auto& gainBox = rig.box (0, 1);
    EXPECT_EQ (midiBox.meters.inputs.size() + midiBox.meters.outputs.size(), 0);
    EXPECT_EQ (gainBox.meters.inputs.size(), 2);

    const juce::Rectangle<int> warning (188 - 20, 2, 15, 15);
    const auto warningPixels = [&] (ChainPlugBox& box) {
        const auto image = box.createComponentSnapshot (box.getLocalBounds());
        return warning.getWidth() * warning.getHeight()
               - UiTestSupport::countPixels (image, warning, juce::Colour (0xff363636), 2);
    };
    EXPECT_EQ (warningPixels (gainBox), 0);

    // The gain plug-in takes stereo only: a mono chain leaves it on its own
    // layout, flagged, and its box shows the warning.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    chain->setBusesLayoutAndRebuild (mono);
    ASSERT_TRUE (gain->isLayoutRefused());
    TestHelpers::runMessageLoopFor (20);
    EXPECT_GT (warningPixels (gainBox), 20);
}

TEST (ChainPlugBox, AddButtonsInsertTheChosenPluginAtTheirPlace)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    fillChain (rig, chain, 2, "P");
    auto& area = rig.row (0).area;
    ASSERT_EQ (area.getNumBoxes(), 2);

    juce::Array<juce::Rectangle<int>> askedAt;
    bool choose = true;
    rig.dataModule->getPluginSlots().setPluginChooser ([&] (juce::Rectangle<int> screenArea, juce::Point<int>) {
        askedAt.add (screenArea);
        return choose ? std::make_unique<juce::PluginDescription> (*ChainPageRig::type ("VelarionTestGain"))
                      : std::unique_ptr<juce::PluginDescription>();
    });

    // Before the first box, between the two, after the last.
    const std::pair<int, const char*> cases[] = { { 1, "P0 X P1" }, { 0, "X P0 X P1" }, { 4, "X P0 X P1 X" } };
    for (const auto& [k, expected] : cases)
    {
        auto* button = area.getAddButton (k);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), "add" + juce::String (k));
        const auto anchor = button->getScreenBounds();
        const int asked = askedAt.size();
        button->triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return askedAt.size() > asked && area.getNumBoxes() == askedAt.size() + 2; }));
        EXPECT_EQ (askedAt.getLast(), anchor);
        for (int i = 0; i < chain->getNumPlugins(); ++i)
            if (! chain->getPlugin (i)->getName().startsWith ("P"))
                chain->getPlugin (i)->setProcessorName ("X", true);
        EXPECT_EQ (ChainPageRig::orderOf (chain), expected);
    }

    // Nothing chosen: nothing changes.
    choose = false;
    area.getAddButton (0)->triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return askedAt.size() == 4; }));
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (chain->getNumPlugins(), 5);
    rig.dataModule->getPluginSlots().setPluginChooser ({});
}

// Drops on boxes and rows: a box onto another box of its chain moves it
// there (Alt: a copy); onto a box of another chain it goes there too; onto
// a row outside the boxes it lands at the gap under the pointer; the
// output follows every change.
TEST (ChainPlugBox, DropsMoveAndCopyPluginsWithinAndAcrossChainsAndTheOutputFollows)
{
    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    auto* b = rig.addChain ("B", false);
    fillChain (rig, a, 4, "P");
    fillChain (rig, b, 2, "Q");
    ASSERT_EQ (a->getNumPlugins(), 4);
    ASSERT_EQ (b->getNumPlugins(), 2);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto settle = [] { TestHelpers::runMessageLoopFor (20); };

    // Within a chain, box on box.
    rig.drop (rig.box (0, 0), rig.box (0, 3), { 50, 50 });
    EXPECT_EQ (ChainPageRig::orderOf (a), "P3 P0 P1 P2");
    settle();
    EXPECT_EQ (rig.box (0, 0).nameLabel.getText(), "P3");
    rig.drop (rig.box (0, 3), rig.box (0, 0), { 50, 50 });
    EXPECT_EQ (ChainPageRig::orderOf (a), "P0 P1 P2 P3");
    settle();

    rig.drop (rig.box (0, 0), rig.box (0, 3), { 50, 50 }, alt);
    ASSERT_EQ (a->getNumPlugins(), 5);
    EXPECT_EQ (a->getPlugin (4)->getName(), "P3");
    EXPECT_EQ (a->getPlugin (0)->getPluginIdentifier(), a->getPlugin (4)->getPluginIdentifier());
    rig.dataModule->getPluginSlots().removePlugin (a->getPlugin (0), false);
    settle();

    // A box is not offered to itself.
    juce::DragAndDropTarget::SourceDetails self ("chainPlugin", &rig.box (0, 1), { 5, 5 });
    EXPECT_FALSE (rig.box (0, 1).isInterestedInDragSource (self));

    // Onto a box of another chain: into that chain, at that box's place.
    rig.drop (rig.box (1, 1), rig.box (0, 0), { 50, 50 });
    EXPECT_EQ (ChainPageRig::orderOf (a), "P1 P2 P3");
    EXPECT_EQ (ChainPageRig::orderOf (b), "Q0 P0 Q1");
    settle();
    rig.drop (rig.box (0, 0), rig.box (1, 1), { 50, 50 }, ctrl);
    EXPECT_EQ (ChainPageRig::orderOf (b), "Q0 P0 Q1");
    ASSERT_EQ (a->getNumPlugins(), 4);
    EXPECT_EQ (a->getPlugin (0)->getPluginIdentifier(), b->getPlugin (1)->getPluginIdentifier());
    rig.dataModule->getPluginSlots().removePlugin (a->getPlugin (0), false);
    rig.dataModule->getPluginSlots().removePlugin (b->getPlugin (1), false);
    settle();
    ASSERT_EQ (ChainPageRig::orderOf (a), "P1 P2 P3");
    ASSERT_EQ (ChainPageRig::orderOf (b), "Q0 Q1");

    // Onto the header of another chain: to its end (Ctrl: a copy).
    auto& rowB = rig.row (1);
    rig.drop (rowB, rig.box (0, 0), centreIn (rowB, rowB.header));
    EXPECT_EQ (ChainPageRig::orderOf (a), "P2 P3");
    EXPECT_EQ (ChainPageRig::orderOf (b), "Q0 Q1 P1");
    settle();
    rig.drop (rowB, rig.box (0, 1), centreIn (rowB, rowB.header), ctrl);
    EXPECT_EQ (ChainPageRig::orderOf (a), "P2 P3");
    ASSERT_EQ (b->getNumPlugins(), 4);
    rig.dataModule->getPluginSlots().removePlugin (b->getPlugin (3), false);
    settle();

    // Onto empty space of its own row: nothing without a modifier; with Alt
    // a copy lands in the gap under the pointer, here the one between the
    // second and the third box.
    auto& rowA = rig.row (0);
    rig.drop (rowA, rig.box (0, 0), centreIn (rowA, *rowA.area.getAddButton (2)));
    EXPECT_EQ (ChainPageRig::orderOf (a), "P2 P3");
    fillChain (rig, a, 1, "R");
    ASSERT_EQ (ChainPageRig::orderOf (a), "P2 P3 R0");
    rig.drop (rowA, rig.box (0, 0), centreIn (rowA, *rowA.area.getAddButton (2)), alt);
    ASSERT_EQ (a->getNumPlugins(), 4);
    EXPECT_EQ (a->getPlugin (0)->getName(), "P2");
    EXPECT_EQ (a->getPlugin (1)->getName(), "P3");
    EXPECT_EQ (a->getPlugin (3)->getName(), "R0");
    EXPECT_EQ (a->getPlugin (2)->getPluginIdentifier(), a->getPlugin (0)->getPluginIdentifier());
    // Dropped back on itself (offered to the row): a copy with Alt, else nothing.
    rig.drop (rowA, rig.box (0, 3), centreIn (rowA, rig.box (0, 3)));
    EXPECT_EQ (a->getNumPlugins(), 4);
    settle();
}

TEST (ChainPlugBox, TheOutputFollowsMovesAndCopies)
{
    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    auto* b = rig.addChain ("B", false);
    auto* half = rig.addPlugin (a, "VelarionTestGain", 0.5f);
    ASSERT_NE (half, nullptr);
    ASSERT_NE (rig.addPlugin (b, "VelarionTestGain", 0.5f), nullptr);
    TestHelpers::runMessageLoopFor (20);
    const auto heard = [&] { return rig.render (8).first; };
    EXPECT_NEAR (heard(), 0.25f, 1.0e-4f);

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    auto& rowA = rig.row (0);

    // A copy in the heard chain halves the output again.
    rig.drop (rowA, rig.box (0, 0), centreIn (rowA, *rowA.area.getAddButton (1)), ctrl);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_NEAR (heard(), 0.125f, 1.0e-4f);

    // Both halving plug-ins move to the unheard chain: full level.
    auto& rowB = rig.row (1);
    rig.drop (rowB, rig.box (0, 0), centreIn (rowB, rowB.header));
    TestHelpers::runMessageLoopFor (20);
    rig.drop (rig.box (1, 0), rig.box (0, 0), { 50, 50 });
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (a->getNumPlugins(), 0);
    EXPECT_EQ (b->getNumPlugins(), 3);
    EXPECT_NEAR (heard(), 0.5f, 1.0e-4f);

    // A copy back into the heard chain (onto its header).
    rig.drop (rowA, rig.box (1, 0), centreIn (rowA, rowA.header), ctrl);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (a->getNumPlugins(), 1);
    EXPECT_NEAR (heard(), 0.25f, 1.0e-4f);
}

TEST (ChainPlugBox, MetersRegisterOnceAndLeaveWithTheirBoxes)
{
    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    auto* b = rig.addChain ("B");
    auto* pa = rig.addPlugin (a);
    auto* pb = rig.addPlugin (b, "VelarionTestMidiOnly");
    ASSERT_NE (pa, nullptr);
    ASSERT_NE (pb, nullptr);
    TestHelpers::runMessageLoopFor (20);

    // Two headers (2 in, 2 out each) and one gain box (2 in, 2 out).
    const int meters = 4 + 4 + 4;
    EXPECT_EQ (rig.updater.getNumMeters(), meters);

    for (int i = 0; i < 100; ++i)
    {
        const int ia = a->getOrderIndex();
        a->setOrderIndex (b->getOrderIndex());
        b->setOrderIndex (ia);
        rig.chains->sendSynchronousChangeMessage();
    }
    EXPECT_EQ (rig.row (0).getChain(), a);
    EXPECT_EQ (rig.updater.getNumMeters(), meters);
    for (auto* p : { static_cast<VrProcessorBase*> (a), static_cast<VrProcessorBase*> (b) })
    {
        EXPECT_EQ (p->getNumInputMeters(), 2) << p->getName();
        EXPECT_EQ (p->getNumOutputMeters(), 2) << p->getName();
    }
    EXPECT_EQ (pa->getNumInputMeters(), 2);
    EXPECT_EQ (pa->getNumOutputMeters(), 2);
    EXPECT_EQ (pb->getNumInputMeters() + pb->getNumOutputMeters(), 0);

    // The plug-in's window meters stay when the page goes.
    auto windowMeters = std::make_unique<PluginWindowMeter> (pa);
    const int windowInputs = pa->getNumInputMeters() - 2;
    rig.page.reset();
    EXPECT_EQ (pa->getNumInputMeters(), windowInputs);
    EXPECT_EQ (pa->getNumOutputMeters(), 2);
    EXPECT_EQ (a->getNumInputMeters() + a->getNumOutputMeters(), 0);
    EXPECT_EQ (rig.updater.getNumMeters(), windowMeters->getNumInputMeters() + windowMeters->getNumOutputMeters()
                                               + (windowMeters->getMidiLight() != nullptr ? 1 : 0));
    windowMeters.reset();
    EXPECT_EQ (rig.updater.getNumMeters(), 0);
}

// One real drag through the X server: a press on a box that moves 20
// pixels starts nothing; at 21 pixels the drag starts, and releasing it
// over another chain's header moves the plug-in there.
TEST (ChainPlugBox, ARealDragStartsAtTwentyOnePixelsAndMovesThePlugin)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension (libxtst6)";

    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    auto* b = rig.addChain ("B");
    auto* plugin = rig.addPlugin (a);
    ASSERT_NE (plugin, nullptr);
    TestHelpers::runMessageLoopFor (20);

    XWindows::KeyboardLock inputLock;
    auto& page = *rig.page;
    // Low on the right, out of the way of the windows other tests open.
    page.setBounds (1010, 770, 900, 300);
    page.addToDesktop (0);
    page.setVisible (true);
    page.toFront (true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.isShowing() && page.getPeer() != nullptr; }));
    TestHelpers::runMessageLoopFor (100);

    auto& box = rig.box (0, 0);
    page.toFront (false);
    const auto press = box.localPointToGlobal (juce::Point<int> (60, 90));
    const auto target = rig.row (1).header.getScreenBounds().getCentre();

    mouse.moveTo (press);
    TestHelpers::runMessageLoopFor (50);
    mouse.setButton (true);
    TestHelpers::runMessageLoopFor (50);
    for (int step = 1; step <= 20; ++step)
    {
        mouse.moveTo (press + juce::Point<int> (step, 0));
        TestHelpers::runMessageLoopFor (10);
    }
    TestHelpers::runMessageLoopFor (50);
    EXPECT_FALSE (box.isDragAndDropActive()) << "a drag started before 21 pixels";

    mouse.moveTo (press + juce::Point<int> (21, 0));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box.isDragAndDropActive(); }));
    EXPECT_EQ (box.getCurrentDragDescription().toString(), "chainPlugin");

    for (int step = 1; step <= 10; ++step)
    {
        mouse.moveTo (press + juce::Point<int> (21, 0) + (target - press - juce::Point<int> (21, 0)) * step / 10);
        TestHelpers::runMessageLoopFor (20);
    }
    mouse.setButton (false);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return b->getNumPlugins() == 1; }));
    EXPECT_EQ (a->getNumPlugins(), 0);
    EXPECT_EQ (b->getPlugin (0), plugin);
    TestHelpers::runMessageLoopFor (200); // the drag image fades out
    page.removeFromDesktop();
}

// A right click held a moment through the X server, its release a few
// pixels down and right (over the first item, "Rename plugin", of a menu
// opened by the press): the menu stays open and nothing is picked; the
// plug-in is never renamed behind the musician's back.
TEST (ChainPlugBox, ASlowRightClickOpensTheMenuAndPicksNothing)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "needs the XTest extension (libxtst6)";

    /** Real menus; a rename question is noted and cancelled. */
    struct RealMenus : ModalPromptService
    {
        RealMenus() : previous (PromptService::get()) { install (this); }
        ~RealMenus() override { install (&previous); }
        bool askForName (const juce::String& title, const juce::String&, juce::String&) override
        {
            asked.add (title);
            return false;
        }
        PromptService& previous;
        juce::StringArray asked;
    };

    ChainPageRig rig;
    auto* a = rig.addChain ("A");
    auto* plugin = rig.addPlugin (a);
    ASSERT_NE (plugin, nullptr);
    const auto name = plugin->getName();
    TestHelpers::runMessageLoopFor (20);

    XWindows::KeyboardLock inputLock;
    auto& page = *rig.page;
    // In the screen's upper left quarter, where a menu opens to the right
    // of and below the pointer, its first item right under it.
    page.setBounds (100, 100, 900, 300);
    page.addToDesktop (0);
    page.setVisible (true);
    page.toFront (true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.isShowing() && page.getPeer() != nullptr; }));
    TestHelpers::runMessageLoopFor (100);
    const auto press = rig.box (0, 0).localPointToGlobal (juce::Point<int> (60, 90));

    RealMenus menus;
    bool menuWasOpen = false, done = false;
    const auto started = juce::Time::getMillisecondCounter();
    int step = 0;
    // The steps run from a timer, as a menu opened by the press runs its
    // own modal loop inside the press.
    struct Steps : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    } steps;
    steps.tick = [&] {
        const auto elapsed = juce::Time::getMillisecondCounter() - started;
        if (step == 0)
        {
            mouse.moveTo (press);
            step = 1;
        }
        else if (step == 1 && elapsed > 100)
        {
            mouse.setButton (true, 3);
            step = 2;
        }
        else if (step == 2 && elapsed > 400)
        {
            mouse.moveTo (press + juce::Point<int> (6, 6));
            step = 3;
        }
        else if (step == 3 && elapsed > 700)
        {
            mouse.setButton (false, 3);
            step = 4;
        }
        else if (step == 4 && elapsed > 1500) // a pick would have come by now
        {
            menuWasOpen = juce::PopupMenu::dismissAllActiveMenus();
            steps.stopTimer();
            done = true;
        }
    };
    steps.startTimer (20);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return done; }, 10000));
    steps.stopTimer();

    EXPECT_TRUE (menuWasOpen) << "no menu, or it closed with a pick";
    EXPECT_TRUE (menus.asked.isEmpty()) << menus.asked.joinIntoString (", ");
    EXPECT_EQ (plugin->getName(), name);
    EXPECT_EQ (rig.windows.pluginSelection.getFirst(), plugin);
    TestHelpers::runMessageLoopFor (100);
    page.removeFromDesktop();
}
