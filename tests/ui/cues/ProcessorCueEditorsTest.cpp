// The pages of the cues that act on one processor (audio route, gain, state)
// on the real engine: choosing a processor fills the cue with its present
// settings, the controls write the cue and not the processor, and the cue
// fired on the tick then sets the processor.
#include "CuePageRig.h"
#include "cues/actions/AudioRouteCue.h"
#include "cues/list/CueFactory.h"
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/PluginStateCue.h"
#include "engine/chains/ChainManager.h"
#include "ui/cues/AudioRouteEditor.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/GainCueEditor.h"
#include "ui/cues/MidiMuteCueEditor.h"
#include "ui/cues/MidiRouteEditor.h"
#include "ui/cues/MidiRouteKeyFilter.h"
#include "ui/cues/MidiSendCueEditor.h"
#include "ui/cues/StateChangeEditor.h"
#include "library/plugins/PluginSlots.h"

namespace
{
using ProcessorCuePages = CuePageRig;

// The ids are returned as text because the tests look for one of them with StringArray::contains,
// comparing against juce::String (id (p)).
juce::StringArray itemIds (juce::ComboBox& combo)
{
    juce::StringArray ids;
    for (int i = 0; i < combo.getNumItems(); ++i)
        ids.add (juce::String (combo.getItemId (i)));
    return ids;
}

// The pickers use the processor's own id as the item id, so this one number chooses an entry in
// the selector and is also what the cue is expected to store.
int id (VrProcessorBase* p)
{
    return p->getProcessorId();
}
} // namespace

// Each cue type is built through the factory, as a number and not as a class, so the test ties the
// type number to the page that the frame puts on its first tab. The MIDI route cue, type 24, is
// checked once more because it has a second tab.
TEST_F (ProcessorCuePages, TheEditorFrameShowsThePageOfEachCueType)
{
    struct Case
    {
        int cueType;
        // The dynamic_cast gives null for a page of another class and also for a missing page, so
        // either mistake ends as a failed expectation and not as a crash.
        std::function<bool (juce::Component*)> isPage;
    };
    const std::vector<Case> cases {
        { 19, [] (juce::Component* c) { return dynamic_cast<AudioRouteEditor*> (c) != nullptr; } },
        { 20, [] (juce::Component* c) { return dynamic_cast<GainCueEditor*> (c) != nullptr; } },
        { 21, [] (juce::Component* c) { return dynamic_cast<StateChangeEditor*> (c) != nullptr; } },
        { 23, [] (juce::Component* c) { return dynamic_cast<MidiSendCueEditor*> (c) != nullptr; } },
        { 24, [] (juce::Component* c) { return dynamic_cast<MidiRouteEditor*> (c) != nullptr; } },
        { 25, [] (juce::Component* c) { return dynamic_cast<MidiMuteCueEditor*> (c) != nullptr; } },
    };

    for (const auto& c : cases)
    {
        // The cue is declared before the frame, so at the end of each round the frame is destroyed
        // first and its cue is still alive while that happens.
        std::unique_ptr<Cue> cue (CueFactory::createCueOfType (c.cueType));
        CueEditorBase frame (*cue, *dataModule);
        // One expectation serves every round of the loop, so the cue type in the message is what
        // tells which case failed.
        EXPECT_TRUE (c.isPage (frame.getTabContentComponent (0))) << "cue type " << c.cueType;
    }

    std::unique_ptr<Cue> route (CueFactory::createCueOfType (24));
    CueEditorBase frame (*route, *dataModule);
    EXPECT_NE (dynamic_cast<MidiRouteKeyFilter*> (frame.getTabContentComponent (1)), nullptr);
}

// Follows a gain cue through its whole life: settings copied from one processor, then from
// another, then copied again from the same one, edited with the controls, and at last fired. Later
// steps depend on the values left by earlier ones, so the order matters.
TEST_F (ProcessorCuePages, GainPageCopiesTheProcessorAndItsKnobsWriteTheCueWithoutAChangeMessage)
{
    auto* first = addWiredGain();
    auto* second = addGain();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // The two processors differ in input gain, output gain and mute, so a setting that was left
    // over from the first choice shows up after the second.
    first->setInputGain (0.5f);
    first->setOutputGain (2.0f);
    first->setAudioMuted (true, false);
    second->setInputGain (1.0f);
    second->setOutputGain (0.25f);

    auto* cue = add (new GainChangeCue());
    GainCueEditor page (*cue, *dataModule);

    choose (page.getProcessorCombo(), id (first));
    EXPECT_EQ (cue->getPluginId(), id (first));
    EXPECT_FLOAT_EQ (cue->inputGain, 0.5f);
    EXPECT_FLOAT_EQ (cue->outputGain, 2.0f);
    EXPECT_TRUE (cue->audioMute);
    EXPECT_DOUBLE_EQ (page.inputGainSlider.getValue(), 0.5);
    EXPECT_DOUBLE_EQ (page.outputGainSlider.getValue(), 2.0);
    EXPECT_TRUE (page.audioMuteButton.getToggleState());
    // The text is 20 * log10 of the gain: 0.5 gives -6.0206, shown as -6.02dB, and 2.0 gives the
    // same amount with a positive sign.
    EXPECT_EQ (page.labelInputGainValue.getText(), "-6.02dB");
    EXPECT_EQ (page.labelOutputGainValue.getText(), "6.02dB");

    // The new choice must overwrite everything the first one copied. Mute goes from true to false
    // here, which shows that a setting that is off is copied as well.
    choose (page.getProcessorCombo(), id (second));
    EXPECT_FLOAT_EQ (cue->inputGain, 1.0f);
    EXPECT_FLOAT_EQ (cue->outputGain, 0.25f);
    EXPECT_FALSE (cue->audioMute);
    EXPECT_FALSE (page.audioMuteButton.getToggleState());

    // The processor changes; the same processor picked again from the
    // selector's menu is copied again.
    second->setOutputGain (0.5f);
    // A ComboBox reports no change when the id it is given is already selected, so setting the id
    // again would not test this. The helper goes through the opened menu, as a user would.
    ASSERT_TRUE (pickChosenItemAgain (page.getProcessorCombo())) << "the selector's menu did not open and close";
    EXPECT_FLOAT_EQ (cue->outputGain, 0.5f);
    EXPECT_DOUBLE_EQ (page.outputGainSlider.getValue(), 0.5);

    // The knob's travel: 1.0 at the middle, 0 and 4 at the ends.
    auto& knob = page.inputGainSlider;
    // The travel is skewed: on a linear scale from 0 to 4 the middle would be 2.0, but unity gain
    // has to sit there.
    EXPECT_NEAR (knob.proportionOfLengthToValue (0.5), 1.0, 1.0e-9);
    EXPECT_DOUBLE_EQ (knob.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 4.0);
    EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 1.0);

    // A ChangeBroadcaster delivers its messages later, from the message loop. Those caused by the
    // choices above must arrive before the count is set to zero, or they would be counted against
    // the knobs.
    ChangeCounter changes (*cue);
    TestHelpers::runMessageLoopFor (50); // the choices' own change messages
    changes.count = 0;
    // The last entry matters beyond the loop: it leaves 0.5 in the cue, and that is the input gain
    // expected of the processor after firing.
    for (const auto& [value, text] : std::vector<std::pair<double, juce::String>> {
             { 0.0, "-oodB" }, { 1.0, "0.00dB" }, { 4.0, "12.04dB" }, { 0.5, "-6.02dB" } })
    {
        // With sendNotificationSync the slider's listeners run before setValue returns, so the cue
        // and the label can be checked at once.
        knob.setValue (value, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (cue->inputGain, (float) value);
        EXPECT_EQ (page.labelInputGainValue.getText(), text);
    }
    page.outputGainSlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (cue->outputGain, 3.0f);
    // A change message sent by mistake would still be waiting in the queue, so the loop has to run
    // before a count of zero means anything.
    TestHelpers::runMessageLoopFor (30);
    EXPECT_EQ (changes.count, 0) << "moving a knob sends no change message";

    // Mute was left false by the copy from the second processor, so one click turns it on. Unlike
    // the knobs, the button is expected to send a change message.
    click (page.audioMuteButton);
    EXPECT_TRUE (cue->audioMute);
    EXPECT_GE (changes.count, 1);
    EXPECT_TRUE (page.audioMuteButton.getToggleState());

    // Fired on the tick, the cue sets the processor.
    ASSERT_TRUE (fireAndWait (cue));
    // The second processor is the target because it was chosen last. Before firing it had an input
    // gain of 1.0, an output gain of 0.5 and no mute, so the three values found now come from the
    // cue.
    EXPECT_FLOAT_EQ (second->getInputGain(), 0.5f);
    EXPECT_FLOAT_EQ (second->getOutputGain(), 3.0f);
    EXPECT_TRUE (second->isAudioMuted());
}

// The musician may rest on the open menu before picking: the menu waits for
// the key, however long the program (or a loaded machine) takes.
TEST_F (ProcessorCuePages, TheChosenProcessorPickedAgainAfterAPauseInItsMenuIsCopiedAgain)
{
    auto* gain = addWiredGain();
    ASSERT_NE (gain, nullptr);
    auto* cue = add (new GainChangeCue());
    GainCueEditor page (*cue, *dataModule);
    choose (page.getProcessorCombo(), id (gain));

    // The gain is set after the first choice, so the new value has to reach the cue through the
    // second pick.
    gain->setOutputGain (0.5f);
    ASSERT_TRUE (pickChosenItemAgain (page.getProcessorCombo(), 500)) << "the selector's menu did not open and close";
    EXPECT_FLOAT_EQ (cue->outputGain, 0.5f);
    // This test never puts the page on the desktop itself, so finding it there would mean that the
    // menu helper had left it behind.
    EXPECT_FALSE (page.isOnDesktop()) << "the page goes back where it was";
}

// The text has two decimals. Zero and negative gains have no logarithm and both read -oodB, while
// 0.1 is exactly -20.00dB.
TEST_F (ProcessorCuePages, DecibelTextOfLinearGains)
{
    for (const auto& [gain, text] : std::vector<std::pair<double, juce::String>> {
             { 1.0, "0.00dB" }, { 0.5, "-6.02dB" }, { 0.0, "-oodB" }, { -1.0, "-oodB" }, { 4.0, "12.04dB" },
             { 0.1, "-20.00dB" } })
        EXPECT_EQ (GainCueEditor::gainToDecibelText (gain), text) << gain;
}

TEST_F (ProcessorCuePages, StatePageFlipsTheCueNotTheProcessorUntilTheCueFires)
{
    auto* strings = core->getChainManager().createChain ("Strings", {}, false, {}, false);
    auto* standAlone = addGain();
    auto* inChain = addGain (strings);
    ASSERT_NE (inChain, nullptr);
    // Bypass and MIDI mute are switched on and audio mute is left off, so the copied flags are a
    // mixture and a page that set them all alike would fail.
    standAlone->setBypassed (true, false);
    standAlone->setMidiMuted (true, false);

    auto* cue = add (new PluginStateCue());
    StateChangeEditor page (*cue, *dataModule);
    EXPECT_TRUE (itemIds (page.getProcessorCombo()).contains (juce::String (id (inChain))))
        << "plug-ins inside chains are offered";

    choose (page.getProcessorCombo(), id (standAlone));
    EXPECT_TRUE (cue->enableProcessing);
    EXPECT_TRUE (cue->bypass);
    EXPECT_FALSE (cue->audioMute);
    EXPECT_TRUE (cue->midiMute);
    EXPECT_TRUE (page.powerButton.getToggleState());
    EXPECT_TRUE (page.bypassButton.getToggleState());
    EXPECT_TRUE (page.midiMuteButton.getToggleState());

    // Pairs a button with the cue flag it should flip. The pointer to member lets one loop read
    // the right flag of the cue through cue->*flag.
    struct Flip
    {
        IconButton* button;
        bool PluginStateCue::*flag;
    };
    // Each flag is flipped once, so the cue ends as the exact opposite of the processor:
    // processing off, bypass off, audio mute on, MIDI mute off. Those are the four values expected
    // after firing.
    for (const auto& flip : { Flip { &page.powerButton, &PluginStateCue::enableProcessing },
                              Flip { &page.bypassButton, &PluginStateCue::bypass },
                              Flip { &page.audioMuteButton, &PluginStateCue::audioMute },
                              Flip { &page.midiMuteButton, &PluginStateCue::midiMute } })
    {
        const bool before = cue->*flip.flag;
        click (*flip.button);
        EXPECT_NE (cue->*flip.flag, before) << flip.button->getName();
        EXPECT_EQ (flip.button->getToggleState(), cue->*flip.flag) << flip.button->getName();
    }

    // The processor still shows its old settings although the cue now holds the opposite ones, so
    // the clicks have touched the cue alone.
    EXPECT_TRUE (standAlone->isProcessingEnabled()) << "the processor waits for the cue";
    EXPECT_TRUE (standAlone->isBypassed());

    ASSERT_TRUE (fireAndWait (cue));
    EXPECT_FALSE (standAlone->isProcessingEnabled());
    EXPECT_FALSE (standAlone->isBypassed());
    EXPECT_TRUE (standAlone->isAudioMuted());
    EXPECT_FALSE (standAlone->isMidiMuted());
}

// The route page stores a processor's live connections as a patch in the cue. The test captures
// them twice, fires a patch that differs from the live routing, then deletes first the target and
// then the cue while the page stays open.
TEST_F (ProcessorCuePages, RoutePageCapturesTheStandAloneProcessorsConnectionsIntoTheCue)
{
    auto* strings = core->getChainManager().createChain ("Strings", {}, false, {}, false);
    auto* inChain = addGain (strings);
    auto* gain = addWiredGain();
    ASSERT_NE (inChain, nullptr);
    ASSERT_NE (gain, nullptr);

    auto* cue = add (new AudioRouteCue());
    AudioRouteEditor page (*cue, *dataModule);
    EXPECT_FALSE (itemIds (page.getProcessorCombo()).contains (juce::String (id (inChain))))
        << "plug-ins inside chains route nothing themselves";
    // The chain itself is offered even though the plug-in inside it is not.
    EXPECT_TRUE (itemIds (page.getProcessorCombo()).contains (juce::String (id (strings))));

    // The processor's id is also its node id in the router and in the patch, where it is used as
    // an unsigned number.
    const auto g = (juce::uint32) id (gain);
    choose (page.getProcessorCombo(), id (gain));
    // The patch names a source node and channel, then a destination node and channel. Only channel
    // 0 was wired by the rig, so the connection from channel 1 must be missing.
    EXPECT_TRUE (cue->audioPatch.containsConnection (Router::hardwareInputNodeId, 0, g, 0));
    EXPECT_TRUE (cue->audioPatch.containsConnection (g, 0, Router::hardwareOutputNodeId, 0));
    EXPECT_FALSE (cue->audioPatch.containsConnection (g, 1, Router::hardwareOutputNodeId, 1));
    EXPECT_TRUE (page.getPatchComponent().inputPatchComponent.isVisible());

    // The live routing changes; picking the chosen processor again from
    // the selector's menu captures anew.
    router->addConnection (g, Router::hardwareOutputNodeId, 1, 1, 0);
    // Here each node is followed by its own channel, whereas addConnection above takes both nodes
    // first and then the channels. Arguments cannot be carried over unchanged from one call to the
    // other.
    router->removeConnection (g, 0, Router::hardwareOutputNodeId, 0);
    ASSERT_TRUE (pickChosenItemAgain (page.getProcessorCombo())) << "the selector's menu did not open and close";
    EXPECT_EQ (page.getProcessorCombo().getSelectedId(), id (gain));
    EXPECT_TRUE (cue->audioPatch.containsConnection (g, 1, Router::hardwareOutputNodeId, 1));
    EXPECT_FALSE (cue->audioPatch.containsConnection (g, 0, Router::hardwareOutputNodeId, 0));

    // Back to the stored routing when the cue fires.
    cue->audioPatch.clear();
    // The live routing now uses output channel 1 and the patch asks for channel 0, so firing has
    // to add one connection and remove another.
    cue->audioPatch.addConnection (Router::hardwareInputNodeId, 0, g, 0);
    cue->audioPatch.addConnection (g, 0, Router::hardwareOutputNodeId, 0);
    ASSERT_TRUE (fireAndWait (cue));
    EXPECT_NE (router->getConnectionBetween (g, 0, Router::hardwareOutputNodeId, 0), nullptr);
    // The patch does not mention this connection; it just leaves it out. Its absence shows that
    // firing replaces the processor's routing and does not merely add to it.
    EXPECT_EQ (router->getConnectionBetween (g, 1, Router::hardwareOutputNodeId, 1), nullptr);

    // A deleted target leaves no selection and no columns; the cue keeps
    // its patch.
    dataModule->getPluginSlots().removePlugin (gain, false);
    page.refreshFromCue();
    // Zero is what a ComboBox returns when nothing is selected.
    EXPECT_EQ (page.getProcessorCombo().getSelectedId(), 0);
    EXPECT_FALSE (page.getPatchComponent().inputPatchComponent.isVisible());
    EXPECT_TRUE (cue->audioPatch.containsConnection (g, 0, Router::hardwareOutputNodeId, 0));

    // Once the cue is deleted the page lets its patch go on its own.
    auto* other = addWiredGain();
    ASSERT_NE (other, nullptr);
    // The page is refreshed first so that the selector can offer the processor that was just
    // added.
    page.refreshFromCue();
    choose (page.getProcessorCombo(), id (other));
    ASSERT_TRUE (page.getPatchComponent().inputPatchComponent.isVisible());
    // The cue is deleted by this call, so the pointer must not be used below. The page is left to
    // notice by itself, which is why the test waits and does not call refreshFromCue.
    list->removeCue (cue, true);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
        [&page] { return ! page.getPatchComponent().inputPatchComponent.isVisible(); }));
}
