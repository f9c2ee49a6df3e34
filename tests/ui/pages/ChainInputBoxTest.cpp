// The chain header box: its controls mirror the chain and change it, its
// meters and badge follow the chain's buses, its paint shows selection,
// colour and delay, and in solo-in-place mode its listen button shows the
// solo and goes back when the solo ends.
#include "look/ColourPalette.h"
#include "ui/pages/ChainPageRig.h"
#include "ui/pages/DelayCompSelector.h"
#include "library/project/VrProject.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Bus order is kept: the first set on either side becomes bus 0, the main bus, and further ones
// follow as side buses.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<juce::AudioChannelSet> inputs,
                                            std::vector<juce::AudioChannelSet> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (auto& set : inputs)
        layout.inputBuses.add (set);
    for (auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}

/** The open call-out box that holds a delay selector, or null. */
juce::CallOutBox* findDelayCallOut()
{
    // Call-out boxes are searched among the desktop's top-level windows. Checking for a delay
    // selector inside keeps some other call-out from being taken for this one.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (dynamic_cast<DelayCompSelector*> (child) != nullptr)
                    return box;
    return nullptr;
}
} // namespace

TEST (ChainInputBox, ControlsHaveTheirNamesPlacesAndTooltips)
{
    ChainPageRig rig;
    // No chain is set, so the texts below are the ones an unbound box starts with. A bound box
    // without latency shows "0.0ms" instead of "00 ms".
    ChainInputBox box (rig.chains, &rig.windows);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 130, 111));
    EXPECT_EQ (box.nameLabel.getText(), "Chain Name");
    EXPECT_EQ (box.delayLabel.getText(), "00 ms");

    struct Case
    {
        juce::Component* component;
        const char* name;
        juce::Rectangle<int> bounds;
        const char* tooltip;
    };
    const Case cases[] = {
        { &box.nameLabel, "chainNameLabel", { 0, 0, 130, 24 }, "" },
        { &box.powerButton, "powerButton", { 1, 29, 24, 24 },
          "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU" },
        { &box.bypassButton, "bypassButton", { 27, 29, 24, 24 },
          "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs" },
        { &box.audioMuteButton, "audioMuteButton", { 53, 29, 24, 24 }, "Mute the audio output of this plugin" },
        { &box.midiMuteButton, "midiMuteButton", { 79, 29, 24, 24 },
          "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin" },
        { &box.isolateButton, "isolateButton", { 105, 29, 24, 24 }, "" },
        { &box.listenButton, "ListenButton", { 53, 55, 24, 24 },
          "Listen/SOLO \n Function can be set in program options:Listen to this chain on the Listen bus, or Solo in place (muting others)" },
        { &box.optionsButton, "optionsButton", { 79, 55, 24, 24 }, "Show options menu" },
        { &box.delayButton, "delayButton", { 27, 83, 24, 24 }, "Enable / Disable delay on this chain's output" },
        { &box.delayLabel, "labelDelay", { 50, 84, 40, 24 }, "This shows the total delay in this chain." },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.component->getName(), c.name);
        EXPECT_EQ (c.component->getComponentID(), c.name);
        EXPECT_EQ (c.component->getBounds(), c.bounds) << c.name;
        // A component that cannot carry a tooltip skips this check instead of failing it.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c.component))
            EXPECT_EQ (client->getTooltip(), c.tooltip) << c.name;
    }
}

TEST (ChainInputBox, BadgeAndMetersFollowTheChainsBuses)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    // A second box on the same chain, beside the one the page made in its own row. The meter
    // totals at the end of the loop count both.
    ChainInputBox box (rig.chains, &rig.windows);
    box.setProcessor (chain);
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        const char* badge;
        std::vector<int> inputX;
        int inputWidth;
        std::vector<int> outputX;
        int outputWidth;
    };
    // The channels of one side share 24 pixels in whole numbers: 8 inputs get 3 each, 5 outputs
    // get 4. Five outputs fill just 20 pixels and still end at 127, so they begin at 107 and not
    // at 103. The side chain starts at 9: the main bus ends at 7 and a gap of 2 pixels parts the
    // buses.
    const Case cases[] = {
        { "mono in", layoutOf ({ mono }, { stereo }), "M", { 1 }, 24, { 103, 115 }, 12 },
        { "stereo in", layoutOf ({ stereo }, { mono }), "St", { 1, 13 }, 12, { 103 }, 24 },
        { "stereo main with a 6 channel side chain", layoutOf ({ stereo, juce::AudioChannelSet::discreteChannels (6) }, { stereo }),
          "St", { 1, 4, 9, 12, 15, 18, 21, 24 }, 3, { 103, 115 }, 12 },
        { "5 outputs", layoutOf ({ juce::AudioChannelSet::discreteChannels (3) }, { juce::AudioChannelSet::discreteChannels (5) }),
          "3", { 1, 9, 17 }, 8, { 107, 111, 115, 119, 123 }, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // No message loop runs between this call and the checks, so the box has to rebuild its
        // meters before the call returns.
        chain->setBusesLayoutAndRebuild (c.layout);
        // The chain tells its listeners; the box makes its meters again.
        EXPECT_EQ (chain->getTotalNumInputChannels(), (int) c.inputX.size());
        // The badge counts the main input bus alone: with the 6 channel side chain the chain has 8
        // inputs, yet it reads "St".
        EXPECT_EQ (ChainInputBox::channelBadgeText (chain->getChannelCountOfBus (true, 0)), c.badge);
        // The sizes must match before the loops below index the meters by the expected positions.
        ASSERT_EQ (box.meters.inputs.size(), (int) c.inputX.size());
        ASSERT_EQ (box.meters.outputs.size(), (int) c.outputX.size());
        for (size_t i = 0; i < c.inputX.size(); ++i)
        {
            auto* meter = box.meters.inputs[(int) i];
            EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (c.inputX[i], 54, c.inputWidth, 55)) << "input " << i;
            // Channels are numbered on across the buses, so the first meter of the side chain is
            // channel 2.
            EXPECT_EQ (meter->getChannel(), (int) i);
            EXPECT_EQ (meter->getBarColour(), colourInputBlue);
            EXPECT_EQ (meter->getSegmentCount(), 17);
        }
        for (size_t i = 0; i < c.outputX.size(); ++i)
        {
            auto* meter = box.meters.outputs[(int) i];
            EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (c.outputX[i], 54, c.outputWidth, 55)) << "output " << i;
            EXPECT_EQ (meter->getBarColour(), colourOutputOrange);
        }
        // This box's and the page's header meters, each once.
        EXPECT_EQ (chain->getNumInputMeters(), 2 * (int) c.inputX.size());
        EXPECT_EQ (chain->getNumOutputMeters(), 2 * (int) c.outputX.size());
    }

    const std::pair<int, const char*> badges[] = { { 0, "0" }, { 1, "M" }, { 2, "St" }, { 6, "6" } };
    for (const auto& [channels, text] : badges)
        EXPECT_EQ (ChainInputBox::channelBadgeText (channels), text);
}

TEST (ChainInputBox, ButtonsChangeTheChainAndTheChainsChangesShowOnTheButtons)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    auto* plugin = rig.addPlugin (chain);
    ASSERT_NE (plugin, nullptr);
    // The page's own header is used here, already bound to the chain by the page.
    auto& box = rig.row (0).header;
    ASSERT_EQ (box.getChain(), chain);

    // Ties a button to the chain flag it stands for, with one way to read the flag and one to set
    // it without the button.
    struct Case
    {
        IconButton* button;
        std::function<bool()> flag;
        std::function<void (bool)> set;
    };
    const Case cases[] = {
        { &box.powerButton, [&] { return chain->isProcessingEnabled(); }, [&] (bool on) { chain->setProcessingEnabled (on, false); } },
        { &box.bypassButton, [&] { return chain->isBypassed(); }, [&] (bool on) { chain->setBypassed (on, false); } },
        { &box.audioMuteButton, [&] { return chain->isAudioMuted(); }, [&] (bool on) { chain->setAudioMuted (on, false); } },
        { &box.midiMuteButton, [&] { return chain->isMidiMuted(); }, [&] (bool on) { chain->setMidiMuted (on, false); } },
        { &box.isolateButton, [&] { return chain->isIsolated(); }, [&] (bool on) { chain->setIsolated (on, false); } },
        { &box.listenButton, [&] { return chain->isListening(); }, [&] (bool on) { chain->setListening (on, false); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getName().toStdString());
        // Read from the chain instead of assumed, so the same steps serve flags that start on and
        // flags that start off.
        const bool before = c.flag();
        EXPECT_EQ (c.button->getToggleState(), before);

        // The click is posted, not carried out here, hence the wait for the flag.
        c.button->triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return c.flag() != before; }));
        EXPECT_EQ (c.button->getToggleState(), ! before);

        // The model changed elsewhere: the toggle follows, without a click.
        c.set (before);
        // Checked without running the message loop: the button has to follow the chain by the time
        // the setter returns. Setting the old value also leaves the chain as it was for the next
        // case.
        EXPECT_EQ (c.button->getToggleState(), before);
        EXPECT_EQ (c.flag(), before);
    }

    // Isolate takes the chain's plug-ins along.
    box.isolateButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return chain->isIsolated(); }));
    EXPECT_TRUE (plugin->isIsolated());

    // The name: shown, and an edit (even to nothing) renames the chain.
    chain->setProcessorName ("Vocals", true);
    EXPECT_EQ (box.nameLabel.getText(), "Vocals");
    // The synchronous notification makes the label report the edit as if it had been typed, so the
    // chain is renamed when the call returns.
    box.nameLabel.setText ("", juce::sendNotificationSync);
    EXPECT_EQ (chain->getName(), "");

    // The delay label shows the chain's latency; the delay toggle its delay.
    EXPECT_EQ (box.delayLabel.getText(), "0.0ms");
    ASSERT_NE (rig.addPlugin (chain, "VelarionTestLatency"), nullptr);
    // The plug-in reports 441 samples. Taking the rate from the chain keeps this check free of the
    // rate the rig runs at; the two fixed cases below check the arithmetic.
    EXPECT_EQ (box.delayLabel.getText(), ChainInputBox::delayText (441, chain->getSampleRate()));
    EXPECT_EQ (ChainInputBox::delayText (441, 44100.0), "10.0ms");
    EXPECT_EQ (ChainInputBox::delayText (600, 48000.0), "12.5ms");
    chain->setDelayMode (ProcessorChain::manualDelay);
    EXPECT_TRUE (box.delayButton.getToggleState());

    // The menu button shows the chain menu (dismissed here).
    rig.prompts.replyMenu (0);
    box.optionsButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.prompts.getNumPending() == 0; }));
    EXPECT_TRUE (rig.prompts.getAsked().back().buttons.contains ("Settings"));

    // The delay button opens the delay selector in a call-out box.
    juce::Component window;
    window.setBounds (100, 100, 300, 200);
    window.addAndMakeVisible (box);
    window.addToDesktop (0);
    window.setVisible (true);
    box.delayButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return findDelayCallOut() != nullptr; }));
    // dismiss() only posts a message, so the box is still there until the loop has run.
    findDelayCallOut()->dismiss();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return findDelayCallOut() == nullptr; }));
    // The window merely borrowed the box, which belongs to the page, so it is handed back before
    // the window goes.
    window.removeChildComponent (&box);
}

// Every switch of the header is a change to the rig: the project is marked
// changed, so closing or quitting asks to save it.  A gain set from another
// thread marks it as well.
TEST (ChainInputBox, SwitchesMarkTheProjectChangedSoClosingAsksToSave)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    auto& box = rig.row (0).header;
    ASSERT_EQ (box.getChain(), chain);
    auto& project = rig.dataModule->getProject();
    const juce::TemporaryFile file (".rack2");

    // Saving clears the changed mark, which gives the next step a clean start; the result tells
    // whether it really did.
    const auto saved = [&] {
        EXPECT_TRUE (project.doSaveProject (file.getFile(), true, false).wasOk());
        return ! project.hasChanged();
    };
    const auto closingAsks = [&] {
        rig.prompts.replyAlert (0); // "Cancel": the project stays open
        EXPECT_FALSE (project.closeProject (true, {}, false));
        const auto& asked = rig.prompts.getAsked();
        // The title alone could stem from an earlier round. That no answer is left pending shows
        // that this attempt to close did ask.
        return ! asked.empty() && asked.back().title == "Save Project?" && rig.prompts.getNumPending() == 0;
    };

    for (auto* button : { &box.powerButton, &box.bypassButton, &box.audioMuteButton, &box.midiMuteButton,
                          &box.isolateButton })
    {
        SCOPED_TRACE (button->getName().toStdString());
        ASSERT_TRUE (saved());
        // The changed mark and the change count are checked apart: the mark must be set once the
        // button has switched, while the count may follow later through the message loop.
        const auto count = project.getChangeCount();
        const bool before = button->getToggleState();
        button->triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return button->getToggleState() != before; }))
            << "waited for the button to switch";
        EXPECT_TRUE (project.hasChanged());
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return project.getChangeCount() > count; }))
            << "waited for the change to be counted (auto-save follows the count)";
        EXPECT_TRUE (closingAsks());
    }

    ASSERT_TRUE (saved());
    // Joining at once means the gain is set when the next line runs. No message loop runs in
    // between, so the mark has to be set from within the setter, on whichever thread calls it.
    std::thread ([chain] { chain->setOutputGain (0.5f, false); }).join();
    EXPECT_TRUE (project.hasChanged());
    EXPECT_TRUE (closingAsks());

    // Setting what is already set changes nothing.
    ASSERT_TRUE (saved());
    // The same 0.5 as the thread set above, and in the next line the bypass state the chain
    // already has. Cancelling the close kept the project open, so the saved state still stands.
    chain->setOutputGain (0.5f);
    chain->setBypassed (chain->isBypassed(), true);
    EXPECT_FALSE (project.hasChanged());
}

// Solo in place: the soloed chain's listen button turns green, every other
// chain's is backed pink, and everything goes back when the solo ends or
// moves to another chain.
TEST (ChainInputBox, SoloInPlaceColoursTheListenButtonsAndRestoresThem)
{
    ChainPageRig rig;
    // With this flag on, a click on the listen button solos the chain instead of sending it to the
    // listen bus.
    rig.dataModule->getProjectOptions().useSIPmode = true;
    auto* a = rig.addChain ("A");
    auto* b = rig.addChain ("B");
    auto& boxA = rig.row (0).header;
    auto& boxB = rig.row (1).header;
    // Taken before any solo, from a button of the same box that the solo leaves alone, so the
    // expected colour follows the look in use and is not fixed here.
    const auto lookOff = boxA.bypassButton.findColour (IconButton::buttonColourId);

    // The listen button has two colours, one for on and one for off. Both are checked whatever the
    // button's state, because a wrong one would show up only at the next switch.
    const auto onColour = [] (ChainInputBox& box) { return box.listenButton.findColour (IconButton::buttonOnColourId); };
    const auto offColour = [] (ChainInputBox& box) { return box.listenButton.findColour (IconButton::buttonColourId); };

    boxA.listenButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return a->isSoloed(); }));
    EXPECT_TRUE (boxA.listenButton.getToggleState());
    EXPECT_EQ (onColour (boxA), colourActiveGreen);
    EXPECT_FALSE (boxB.listenButton.getToggleState());
    // B is off, so its off colour is the one on view. The soloed A keeps its normal off colour.
    EXPECT_EQ (offColour (boxB), colourAlertPink);
    EXPECT_EQ (offColour (boxA), lookOff);

    // The solo moves to B.
    boxB.listenButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return b->isSoloed(); }));
    // A was not clicked: soloing B has to end A's solo and switch A's button off by itself.
    EXPECT_FALSE (boxA.listenButton.getToggleState());
    // Pink is also the button's ordinary on colour, so the green of the solo has to be taken back
    // and not just hidden by the off state.
    EXPECT_EQ (onColour (boxA), colourAlertPink);
    EXPECT_EQ (offColour (boxA), colourAlertPink);
    EXPECT_EQ (onColour (boxB), colourActiveGreen);
    EXPECT_EQ (offColour (boxB), lookOff);

    // The solo ends: both buttons look as before it.
    boxB.listenButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! b->isSoloed(); }));
    // The restore must reach both boxes: A, whose solo was taken away, and B, whose solo was ended
    // by its own click.
    for (auto* box : { &boxA, &boxB })
    {
        EXPECT_FALSE (box->listenButton.getToggleState());
        EXPECT_EQ (onColour (*box), colourAlertPink);
        EXPECT_EQ (offColour (*box), lookOff);
    }
}

TEST (ChainInputBox, PaintsSelectionColourStripDelayAreaAndBadge)
{
    ChainPageRig rig;
    auto* chain = rig.addChain ("A");
    chain->setColour (juce::Colour (0xff3060c0));
    ChainInputBox box (rig.chains, &rig.windows);
    // Gives the colour expected where black at alpha 45 of 255 lies over the background: 0x36 is
    // 54, and 54 * 210 / 255 is about 44. The cast picks the overload that takes alpha as 0 to
    // 255; the float one expects 0 to 1.
    const auto backdrop = [] (juce::Colour under) { return under.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x2d)); };

    struct Probe
    {
        int x, y;
        juce::Colour colour;
    };
    // Each case sets the binding, selection, delay mode and group afresh, so nothing carries over
    // from the case before.
    struct Case
    {
        const char* what;
        bool bound, selected;
        int delayMode, group;
        std::vector<Probe> probes;
    };
    const juce::Colour dark (0xff363636), light (0xff565656);
    // The box is 130 wide, so x 0 and 129 are its outermost columns, where the selection frame
    // shows. The delay label covers x 50 to 89; the group colour is looked for just right of it,
    // at 90, while 60 keeps the plain backdrop. The last case keeps group 3 but changes the delay
    // mode, and the group colour must be gone.
    const std::vector<Case> cases {
        { "unbound", false, false, 0, 0, { { 60, 100, dark }, { 0, 50, dark } } },
        { "unselected", true, false, 0, 0,
          { { 2, 27, dark }, { 125, 22, juce::Colour (0xff3060c0) }, { 95, 85, backdrop (dark) }, { 38, 75, juce::Colour (0xff2d2d2d) } } },
        { "selected", true, true, 0, 0,
          { { 2, 27, light }, { 0, 50, colourHighlightBlue }, { 129, 100, colourHighlightBlue }, { 38, 75, juce::Colour (0xff484848) } } },
        { "group 3", true, false, 1, 3, { { 90, 85, juce::Colour (0xff11a8ab) }, { 60, 85, backdrop (dark) } } },
        { "group 10", true, false, 1, 10, { { 90, 85, juce::Colour (0xfffcb150) } } },
        { "manual", true, false, 2, 3, { { 95, 85, backdrop (dark) } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Null unbinds the box. The chain itself lives on, so the settings below can be made in
        // the unbound case too.
        box.setProcessor (c.bound ? chain : nullptr);
        chain->setTimeAlignGroup (c.group);
        chain->setDelayMode (c.delayMode);
        if (c.selected)
            rig.windows.pluginSelection.selectOnly (chain);
        else
            rig.windows.pluginSelection.deselectAll();
        // Gives selection and chain changes that travel through the message loop time to reach the
        // box before it is drawn.
        TestHelpers::runMessageLoopFor (20);

        // Draws the box into an image directly, so it need not be on screen.
        const auto image = box.createComponentSnapshot (box.getLocalBounds());
        for (const auto& p : c.probes)
            EXPECT_TRUE (UiTestSupport::pixelIs (image, p.x, p.y, p.colour, 2)) << p.x << "," << p.y;
    }
}
