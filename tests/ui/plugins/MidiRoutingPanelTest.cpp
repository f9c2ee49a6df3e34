/*
 * Drives the MIDI routing panel and its key zone, modifiers and filter tabs, and checks that edits
 * reach the router's connections and the selected processor's MIDI rules. The fixture builds three
 * chains and three MIDI devices. A test selects a processor through the window manager, waits for
 * the panel to follow, and then clicks fields whose menu answers were queued beforehand. Stored
 * values are mostly checked right after a click, while labels and the project's changed flag are
 * polled through the message loop because they may follow later. A processor owned by a test
 * itself must be deselected before it goes away.
 */
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/midi/MidiHandler.h"
#include "engine/routing/Router.h"
#include "engine/support/FakePlugin.h"
#include "library/plugins/PluginManager.h"
#include "plugins/TestPlugins.h"
#include "library/project/VrProject.h"
#include "support/TestMidiPortSystem.h"
#include "ui/UiTestSupport.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/edPluginMidiRouting.h"
#include "ui/shell/PanelTestRig.h"
#include "library/plugins/PluginSlots.h"
#include <gtest/gtest.h>
#include <set>
#include <thread>

using TestHelpers::runMessageLoopUntil;

namespace
{
// The channel index that means MIDI: connections carry it at both ends, and levels set on it light
// the MIDI indicator.
constexpr int midi = 4096;
// Each set includes the left button, as the modifiers of a real click would.
constexpr int shift = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier;
// JUCE's command modifier is the same bit as ctrl on Windows and Linux, but a separate one on
// macOS.
constexpr int ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
constexpr int plain = juce::ModifierKeys::leftButtonModifier;

class MidiRoutingPanelTest : public ::testing::Test
{
protected:
    MidiRoutingPanelTest()
    {
        auto& chains = core().getChainManager();
        strings = chains.createChain ("Strings", {}, false, {}, false);
        brass = chains.createChain ("Brass", {}, false, {}, false);
        pads = chains.createChain ("Pads", {}, false, {}, false);
        keys = handler().addInputDevice (0, -1, "Keys", true);
        drums = handler().addInputDevice (1, -1, "Drums", true);
        synthOut = handler().addOutputDevice (0, -1, "Synth Out", true);
        // Lets messages posted during set-up arrive now, so that they don't mark the project or
        // refresh the panel in the middle of a test.
        TestHelpers::runMessageLoopFor (50);
    }

    AudioCore& core() { return *rig.dataModule->getAudioCore(); }
    Router& router() { return core().getRouter(); }
    MidiHandler& handler() { return core().getMidiHandler(); }

    // Processors and devices are both nodes of the router, so either overload gives an id that
    // fits both ends of a connection; the input and output menus use the same numbers as item ids.
    static juce::uint32 idOf (const VrProcessorBase* p) { return (juce::uint32) p->getProcessorId(); }
    static juce::uint32 idOf (const MidiDeviceProcessor* d) { return d->getDeviceId(); }

    /** Selects the processor (null: nothing) and waits until the panel shows it. */
    void select (VrProcessorBase* p)
    {
        if (p != nullptr)
            windows.pluginSelection.selectOnly (p);
        else
            windows.pluginSelection.deselectAll();
        // The panel learns of a selection later, through the message loop. A failed ASSERT leaves
        // only this helper, not the calling test.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getProcessor() == p; }));
    }

    /** Clicks the component with the modifiers, answering the menu with item. */
    void choose (juce::Component& field, int item, int mods = plain)
    {
        // Queued first, because the menu is answered while mouseDown runs; a reply still pending
        // afterwards means that no menu opened.
        rig.prompts.replyMenu (item);
        panel.mouseDown (UiTestSupport::mouseEventAt (field, { 5.0f, 5.0f }, juce::ModifierKeys (mods)));
        EXPECT_EQ (rig.prompts.getNumPending(), 0) << "no menu was shown";
    }

    std::set<juce::uint32> sourcesOf (const VrProcessorBase* p)
    {
        // A set makes the comparison independent of the router's order; audio connections into the
        // same processor are left out.
        std::set<juce::uint32> result;
        for (int i = 0; i < router().getNumConnections(); ++i)
            if (auto* c = router().getConnection (i); c->isMidi() && c->destNodeId == idOf (p))
                result.insert (c->sourceNodeId);
        return result;
    }

    // The mirror of sourcesOf(): here the processor is the source end and the other ends are
    // collected.
    std::set<juce::uint32> targetsOf (const VrProcessorBase* p)
    {
        std::set<juce::uint32> result;
        for (int i = 0; i < router().getNumConnections(); ++i)
            if (auto* c = router().getConnection (i); c->isMidi() && c->sourceNodeId == idOf (p))
                result.insert (c->destNodeId);
        return result;
    }

    /** The note ons (channel, note) that leave the processor's rules for a
        block of note ons on channel 1; the notes are let go again after. */
    static std::vector<std::pair<int, int>> notesThrough (VrProcessorBase* p, std::initializer_list<int> notes)
    {
        auto& rules = p->getMidiProperties();
        juce::MidiBuffer buffer;
        int time = 0;
        for (auto note : notes)
            buffer.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), time++);
        rules.processMidiBuffer (buffer);

        std::vector<std::pair<int, int>> result;
        // The channel is kept along with the note because the modifiers can move a note to another
        // channel.
        for (const auto event : buffer)
            if (const auto m = event.getMessage(); m.isNoteOn())
                result.emplace_back (m.getChannel(), m.getNoteNumber());

        rules.releaseAllHeldNotes();
        // As the release may produce events of its own, an empty block collects them here, away
        // from the next call's result.
        juce::MidiBuffer flush;
        rules.processMidiBuffer (flush);
        return result;
    }

    bool projectChangedBy (const std::function<void()>& edit)
    {
        // Cleared right before the edit so that an earlier change can't count as this one, then
        // polled for up to two seconds since the mark may come with a later message.
        rig.dataModule->getProject().setChanged (false);
        edit();
        return runMessageLoopUntil ([&] { return rig.dataModule->getProject().hasChanged(); }, 2000);
    }

    // The order of these members matters: the port system is there before the rig is built, the
    // windows and the panel take pointers from the rig, and destruction runs the other way, panel
    // first.
    TestMidiPortSystem ports { { "Keys", "Drums" }, { "Synth" } };
    PanelTestRig rig;
    PluginWindowManager windows { rig.dataModule.get() };
    edPluginMidiRouting panel { &windows, rig.dataModule.get(), &rig.dataModule->getAudioCore()->getRouter() };
    // Borrowed pointers: the chains come from the chain manager and the devices from the MIDI
    // handler, and the fixture deletes none of them.
    ProcessorChain* strings = nullptr;
    ProcessorChain* brass = nullptr;
    ProcessorChain* pads = nullptr;
    MidiInputDevice* keys = nullptr;
    MidiInputDevice* drums = nullptr;
    MidiOutputDevice* synthOut = nullptr;
};
} // namespace

TEST_F (MidiRoutingPanelTest, FollowsTheSelectionAndShowsDashesWithoutOne)
{
    EXPECT_EQ (panel.getWidth(), 233);
    EXPECT_EQ (panel.getHeight(), 362);
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_EQ (panel.midiInputLabel.getText(), "--");
    EXPECT_EQ (panel.midiOutputLabel.getText(), "--");
    EXPECT_EQ (panel.chLabel.getText(), "--");

    // Thru, mute and the connection are set before the selection, so the panel has to read the
    // existing state when it switches to the processor.
    strings->getMidiProperties().midiThru.store (true);
    strings->setMidiMuted (true, false);
    ASSERT_TRUE (router().addConnection (idOf (keys), idOf (strings), midi, midi, 0));
    select (strings);

    EXPECT_TRUE (panel.isEnabled());
    EXPECT_EQ (panel.midiInputLabel.getText(), "Keys");
    EXPECT_EQ (panel.midiOutputLabel.getText(), "Not Connected");
    // An empty channel list means that no channel is singled out, and is shown as "All".
    EXPECT_EQ (panel.chLabel.getText(), "All");
    EXPECT_TRUE (panel.midiThruCheck.getToggleState());
    EXPECT_TRUE (panel.midiMuteButton.getToggleState());
    EXPECT_EQ (panel.filterTab.midiProperties, &strings->getMidiProperties());
    EXPECT_EQ (panel.getHeight(), 362);
    // The tab ends at 286 + 66 = 352, within the panel's height of 362, which is the same with and
    // without a selection.
    EXPECT_EQ (panel.filterTab.getBounds(), juce::Rectangle<int> (2, 286, 229, 66));

    select (nullptr);
    EXPECT_FALSE (panel.isEnabled());
    EXPECT_EQ (panel.midiInputLabel.getText(), "--");
    EXPECT_EQ (panel.chLabel.getText(), "--");
    // The tab has to let go of the properties together with the panel, or its buttons would go on
    // editing a processor that is no longer shown.
    EXPECT_EQ (panel.filterTab.midiProperties, nullptr);
    EXPECT_EQ (panel.getHeight(), 362);
}

TEST_F (MidiRoutingPanelTest, InputMenuReplacesASingleSourceAndTogglesWithModifiers)
{
    select (strings);
    const auto k = idOf (keys), d = idOf (drums), b = idOf (brass);

    // The steps form one sequence: each starts from the connections the step before it left
    // behind.
    struct Step
    {
        int item;
        int mods;
        std::set<juce::uint32> after;
    };

    // Plain clicks depend on how many sources there are. With { d, k, b } choosing k takes it away
    // and leaves { d, b }; with { d } alone choosing d changes nothing, so a plain click on a
    // device never empties the list by accident. Only item -1 clears it.
    const Step steps[] = {
        { (int) k, plain, { k } },       // first source
        { (int) d, plain, { d } },       // a plain choice replaces the single source
        { (int) k, shift, { d, k } },    // shift adds
        { (int) b, ctrl, { d, k, b } },  // command adds a processor
        { (int) k, plain, { d, b } },    // with two or more, a connected one is taken away
        { (int) b, plain, { d } },
        { (int) d, plain, { d } },       // the single source chosen again stays
        { 0, plain, { d } },             // dismissed
        { -1, plain, {} },               // "Not Connected"
    };

    for (const auto& step : steps)
    {
        choose (panel.midiInputLabel, step.item, step.mods);
        EXPECT_EQ (sourcesOf (strings), step.after) << "after choosing " << step.item;
    }

    // For a menu, the recorded prompt lists the item texts as its buttons.
    EXPECT_TRUE (rig.prompts.getAsked().back().buttons.contains ("Keys"));
    // The steps ended with no source at all, so this choice adds a connection and must mark the
    // project.
    EXPECT_TRUE (projectChangedBy ([&] { choose (panel.midiInputLabel, (int) k); }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.midiInputLabel.getText() == "Keys"; }));
}

TEST_F (MidiRoutingPanelTest, OutputMenuFollowsTheSameRulesForTargets)
{
    select (strings);
    const auto out = idOf (synthOut), b = idOf (brass), p = idOf (pads);

    choose (panel.midiOutputLabel, (int) b);
    EXPECT_TRUE (rig.prompts.getAsked().back().buttons.contains ("Synth Out"));
    EXPECT_EQ (targetsOf (strings), (std::set<juce::uint32> { b }));

    choose (panel.midiOutputLabel, (int) p);
    EXPECT_EQ (targetsOf (strings), (std::set<juce::uint32> { p }));

    choose (panel.midiOutputLabel, (int) out, shift);
    EXPECT_EQ (targetsOf (strings), (std::set<juce::uint32> { p, out }));

    // Two targets are connected, so a plain choice of one of them removes it rather than replacing
    // the list.
    choose (panel.midiOutputLabel, (int) p);
    EXPECT_EQ (targetsOf (strings), (std::set<juce::uint32> { out }));

    // Now it is the only target, and choosing it again must not disconnect it.
    choose (panel.midiOutputLabel, (int) out);
    EXPECT_EQ (targetsOf (strings), (std::set<juce::uint32> { out }));

    choose (panel.midiOutputLabel, -1);
    EXPECT_TRUE (targetsOf (strings).empty());
}

TEST_F (MidiRoutingPanelTest, ChannelMenuReplacesOrAddsChannelsAndReleasesHeldNotes)
{
    select (strings);
    auto& props = strings->getMidiProperties();

    struct Step
    {
        // Items 3, 5, 7 and 9 are the channels themselves; 99 empties the list and 0 stands for a
        // dismissed menu.
        int item;
        int mods;
        juce::Array<int> after;
        // A single channel is shown bare, while several are each followed by a space, hence the
        // trailing one in "5 7 ".
        juce::String text;
    };

    const Step steps[] = {
        { 5, plain, { 5 }, "5" },
        { 7, ctrl, { 5, 7 }, "5 7 " },
        { 5, ctrl, { 5, 7 }, "5 7 " }, // a listed channel stays listed
        { 3, plain, { 3 }, "3" },      // a plain choice replaces the whole list
        { 99, plain, {}, "All" },
    };

    for (const auto& step : steps)
    {
        // Reset for each step, so the flag seen afterwards was raised by this choice, including
        // the one that leaves the list as it was.
        props.allNotesOffPending.store (false);
        choose (panel.chLabel, step.item, step.mods);
        EXPECT_EQ (props.getChannels(), step.after) << step.item;
        EXPECT_TRUE (props.allNotesOffPending.load());
        EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.chLabel.getText() == step.text; }))
            << panel.chLabel.getText();
    }

    props.allNotesOffPending.store (false);
    // A dismissed menu must not cut off notes that are sounding.
    choose (panel.chLabel, 0);
    EXPECT_FALSE (props.allNotesOffPending.load());
    EXPECT_TRUE (projectChangedBy ([&] { choose (panel.chLabel, 9); }));
}

TEST_F (MidiRoutingPanelTest, ThruOffAfterOnFlushesOnceAndEveryToggleMarksTheProject)
{
    select (strings);
    auto& props = strings->getMidiProperties();

    EXPECT_TRUE (projectChangedBy ([&] { panel.midiThruCheck.setToggleState (true, juce::sendNotificationSync); }));
    EXPECT_TRUE (props.midiThru.load());
    EXPECT_FALSE (props.thruReleased.load());

    EXPECT_TRUE (projectChangedBy ([&] { panel.midiThruCheck.setToggleState (false, juce::sendNotificationSync); }));
    EXPECT_FALSE (props.midiThru.load());
    // Set only on the way from on to off, which is when notes passed on by thru may still be held.
    EXPECT_TRUE (props.thruReleased.load());

    // Off when it was already off: nothing to flush.
    props.thruReleased.store (false);
    // Runs the handler without moving the toggle, so it meets a check box and a stored value that
    // are both off already.
    panel.buttonClicked (&panel.midiThruCheck);
    EXPECT_FALSE (props.thruReleased.load());

    EXPECT_TRUE (projectChangedBy ([&] { panel.buttonClicked (&panel.midiMuteButton); }));
    EXPECT_TRUE (strings->isMidiMuted());
    // The click changes the processor first; the button's lit state follows through the message
    // loop.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return panel.midiMuteButton.getToggleState(); }));
}

TEST_F (MidiRoutingPanelTest, APlugInWithoutMidiShowsNotSupportedAndItsFieldOpensNoMenu)
{
    FakePlugin::Options options;
    options.midi = false;
    PluginContainer plugin (std::make_unique<FakePlugin> (options), rig.dataModule.get());
    select (&plugin);

    EXPECT_EQ (panel.midiInputLabel.getText(), "Not supported");
    EXPECT_EQ (panel.midiOutputLabel.getText(), "Not supported");
    EXPECT_FALSE (panel.midiInputLabel.isEnabled());

    // No reply queued: a menu would fail the test.
    panel.mouseDown (UiTestSupport::mouseEventAt (panel.midiInputLabel, { 5.0f, 5.0f }));
    panel.mouseDown (UiTestSupport::mouseEventAt (panel.midiOutputLabel, { 5.0f, 5.0f }));
    // Neither disabled field may have asked for anything.
    EXPECT_TRUE (rig.prompts.getAsked().empty());

    // Channels stay editable.
    choose (panel.chLabel, 4);
    EXPECT_EQ (plugin.getMidiProperties().getChannels(), juce::Array<int> { 4 });

    // The plug-in is a local of this test and the panel outlives it, so the selection must be
    // dropped before it is destroyed.
    select (nullptr);
}

TEST_F (MidiRoutingPanelTest, KeyZoneLearnsFromTheNextNoteAndTheTabsMarkTheProject)
{
    select (strings);
    auto& props = strings->getMidiProperties();
    auto& tab = panel.keyZoneTab;
    // The untouched zone 0 to 127 reads "C-1 - G9", which puts note 60 at C4 and note 48 at C3 in
    // the texts below.
    EXPECT_EQ (tab.labelActiveZone.getText(), "C-1 - G9");

    // Hands one message straight to the processor's learn sender, without the router or a device.
    auto feed = [&] (const juce::MidiMessage& message)
    {
        juce::MidiBuffer buffer;
        buffer.addEvent (message, 0);
        props.learnSender.processMidiBuffer (buffer);
    };

    // Learning moves from one button to the other.
    tab.buttonClicked (&tab.keyZoneStartButton);
    EXPECT_TRUE (tab.keyZoneStartButton.getToggleState());
    tab.buttonClicked (&tab.keyZoneEndButton);
    // Arming the second button has to put the first one back to its idle text and state, since one
    // note can answer only one of them.
    EXPECT_EQ (tab.keyZoneStartButton.getButtonText(), "Set Lower");
    EXPECT_FALSE (tab.keyZoneStartButton.getToggleState());
    EXPECT_TRUE (tab.keyZoneEndButton.getToggleState());

    // A controller is not a note: learning goes on.
    feed (juce::MidiMessage::controllerEvent (1, 7, 100));
    // Neither channel nor velocity matters for learning; the learnt note is stored later, from the
    // message loop, which is why it is polled.
    feed (juce::MidiMessage::noteOn (3, 48, (juce::uint8) 90));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return props.keyZone.upperNote.load() == 48; }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tab.labelActiveZone.getText() == "C-1 - C3"; }))
        << tab.labelActiveZone.getText();
    EXPECT_FALSE (tab.keyZoneEndButton.getToggleState());
    EXPECT_EQ (tab.keyZoneEndButton.getButtonText(), "Set Upper");

    // A lower note above the upper one takes the upper one along.
    tab.buttonClicked (&tab.keyZoneStartButton);
    // A note off teaches a note as well. Note 60 lies above the upper end of 48, so both ends
    // become 60 and the zone never turns upside down.
    feed (juce::MidiMessage::noteOff (1, 60));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return props.keyZone.lowerNote.load() == 60; }));
    EXPECT_EQ (props.keyZone.upperNote.load(), 60);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tab.labelActiveZone.getText() == "C4 - C4"; }));

    // Clicking the lit button again ends learning with nothing learnt.
    tab.buttonClicked (&tab.keyZoneEndButton);
    tab.buttonClicked (&tab.keyZoneEndButton);
    EXPECT_FALSE (props.keyZone.isLearning());
    EXPECT_EQ (tab.keyZoneEndButton.getButtonText(), "Set Upper");

    EXPECT_TRUE (projectChangedBy ([&] { tab.buttonClicked (&tab.keyZoneClearButton); }));
    EXPECT_EQ (props.keyZone.lowerNote.load(), 0);
    EXPECT_EQ (props.keyZone.upperNote.load(), 127);

    EXPECT_TRUE (projectChangedBy ([&] { tab.buttonClicked (&tab.keyZoneButton); }));
    EXPECT_TRUE (props.keyZone.keyZoneEnabled.load());

    // Learn a zone of C4..E4 and play across it.
    tab.buttonClicked (&tab.keyZoneStartButton);
    // The zone was cleared to 0 to 127 above, so a lower note of 60 leaves the upper one alone
    // this time.
    feed (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return props.keyZone.lowerNote.load() == 60; }));
    tab.buttonClicked (&tab.keyZoneEndButton);
    feed (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 1));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return props.keyZone.upperNote.load() == 64; }));
    // Both ends belong to the zone: 60 and 64 pass, while 59 and 65 just outside are dropped.
    EXPECT_EQ (notesThrough (strings, { 59, 60, 64, 65 }), (std::vector<std::pair<int, int>> { { 1, 60 }, { 1, 64 } }));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tab.keyZoneButton.getToggleState(); }));
    EXPECT_EQ (tab.getHeight(), 80); // the panel keeps its tabs at fixed heights

    EXPECT_TRUE (projectChangedBy ([&] { panel.filterTab.buttonClicked (&panel.filterTab.filterButton); }));
    EXPECT_TRUE (props.filter.filterEnabled.load());
}

TEST_F (MidiRoutingPanelTest, KeyZoneTabOfACueLearnsFromTheMidiInputDevices)
{
    // Declared outside the block because the tab points at it and is destroyed at the block's end,
    // still learning.
    VrProcessorBase::MidiProperties cueProperties;
    {
        MidiKeyZoneTab tab;
        tab.midiProperties = &cueProperties;
        // Makes the tab arm the MIDI handler's learn sender, which hears the input devices, since
        // a cue's properties get no MIDI of their own here.
        tab.learnFromMidiInputs = true;
        tab.dataModule = rig.dataModule.get();
        tab.refresh();
        EXPECT_EQ (tab.getHeight(), 30);

        tab.buttonClicked (&tab.keyZoneEndButton);
        EXPECT_TRUE (handler().getLearnSender().isArmed());

        // The note arrives on the MIDI thread, where the system delivers it.
        std::thread midiThread ([&] { ports.inject (1, juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100)); });
        // The join makes sure the note has been delivered; the learnt value itself still arrives
        // through the message loop.
        midiThread.join();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return cueProperties.keyZone.upperNote.load() == 38; }));

        // Destroyed while learning: the sender is disarmed.
        tab.buttonClicked (&tab.keyZoneStartButton);
        EXPECT_TRUE (handler().getLearnSender().isArmed());
    }
    // A sender left armed would still have a learner that no longer exists.
    EXPECT_FALSE (handler().getLearnSender().isArmed());
    EXPECT_FALSE (cueProperties.keyZone.isLearning());
}

TEST_F (MidiRoutingPanelTest, ModifiersTabClampsTransposeAndOffersTheChannelFromBothLabels)
{
    select (strings);
    auto& props = strings->getMidiProperties();
    auto& tab = panel.modifiersTab;
    EXPECT_EQ (tab.channelChangeLabel.getText(), "--");

    // Transpose stops at 48 semitones either way, and fractions end up as whole semitones: 7.4 is
    // stored as 7.
    for (const auto& [asked, stored] : std::vector<std::pair<double, int>> { { 60.0, 48 }, { -60.0, -48 }, { 7.4, 7 } })
    {
        // Cleared for each value so that every change has to ask for held notes to be released
        // again.
        props.allNotesOffPending.store (false);
        tab.transposeSlider.setValue (asked, juce::sendNotificationSync);
        EXPECT_EQ (props.modifiers.transpose.load(), stored);
        EXPECT_TRUE (props.allNotesOffPending.load());
    }

    // The caption and the value field open the same menu; the calls below use one, then the other.
    auto clickOn = [&] (juce::Component& label, int item)
    {
        rig.prompts.replyMenu (item);
        tab.mouseDown (UiTestSupport::mouseEventAt (label, { 3.0f, 3.0f }));
        EXPECT_EQ (rig.prompts.getNumPending(), 0);
    };

    clickOn (tab.channelChangeLabelLabel, 12);
    EXPECT_EQ (props.modifiers.channelChange.load(), 12);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return tab.channelChangeLabel.getText() == "12"; }));

    // Item 99 switches the channel change off, which is stored as 0.
    clickOn (tab.channelChangeLabel, 99);
    EXPECT_EQ (props.modifiers.channelChange.load(), 0);

    props.allNotesOffPending.store (false);
    EXPECT_TRUE (projectChangedBy ([&] { tab.buttonClicked (&tab.modifiersButton); }));
    EXPECT_TRUE (props.modifiers.modifiersEnabled.load());
    EXPECT_TRUE (props.allNotesOffPending.load());

    // What leaves the processor follows each change.
    tab.transposeSlider.setValue (7.0, juce::sendNotificationSync);
    // With transpose at 7, note 60 leaves as 67; the channel change is 0, so it stays on channel
    // 1.
    EXPECT_EQ (notesThrough (strings, { 60 }), (std::vector<std::pair<int, int>> { { 1, 67 } }));
    clickOn (tab.channelChangeLabel, 3);
    EXPECT_EQ (notesThrough (strings, { 60 }), (std::vector<std::pair<int, int>> { { 3, 67 } }));
    tab.buttonClicked (&tab.modifiersButton);
    // Switched off, the modifiers apply neither the transposition nor the channel, and the note
    // leaves as it came.
    EXPECT_EQ (notesThrough (strings, { 60 }), (std::vector<std::pair<int, int>> { { 1, 60 } }));

    // Without properties every click is ignored.
    MidiModifiersTab loose;
    loose.buttonClicked (&loose.modifiersButton);
    loose.mouseDown (UiTestSupport::mouseEventAt (loose.channelChangeLabel, { 3.0f, 3.0f }));
    EXPECT_FALSE (loose.modifiersButton.getToggleState());
}

TEST_F (MidiRoutingPanelTest, TheActivityLightShowsTheSelectedProcessorsMidi)
{
    select (strings);
    EXPECT_EQ (panel.midiIndicator.getChannel(), 4096);

    strings->setInputLevel (4096, 1.0f);
    // No message loop is needed here: the level reaches the light as soon as it is set.
    EXPECT_GT (panel.midiIndicator.getLevel(), 0.1f);

    // Another processor's MIDI no longer reaches it once the selection moved.
    select (brass);
    // Drains what the first chain left behind, so that the zero checked below proves its new level
    // didn't arrive. The loop relies on decay() reaching exactly zero.
    while (panel.midiIndicator.getLevel() > 0.0f)
        panel.midiIndicator.decay();
    strings->setInputLevel (4096, 1.0f);
    EXPECT_EQ (panel.midiIndicator.getLevel(), 0.0f);
    brass->setInputLevel (4096, 1.0f);
    EXPECT_GT (panel.midiIndicator.getLevel(), 0.1f);
}

TEST_F (MidiRoutingPanelTest, APlugInInsideAChainRoutesNoMidiButKeepsItsRules)
{
    auto description = TestPlugins::describe (rig.dataModule->getPluginManager().getFormatManager(),
                                              PluginFormatList::vst3Index, "VelarionTestSynth");
    ASSERT_NE (description, nullptr);
    // Loaded with the chain as its owner and then added to it, so the panel meets a plug-in that
    // sits inside a chain.
    auto* synth = rig.dataModule->getPluginSlots().loadPlugin (*description, 0, false, strings);
    ASSERT_NE (synth, nullptr);
    strings->addPlugin (synth, -1);
    // The plug-in does take MIDI, so the "Not supported" below comes from its place in a chain and
    // not from the plug-in itself.
    ASSERT_TRUE (synth->acceptsMidi());

    select (synth);
    EXPECT_EQ (panel.midiInputLabel.getText(), "Not supported");
    EXPECT_EQ (panel.midiOutputLabel.getText(), "Not supported");
    EXPECT_FALSE (panel.midiOutputLabel.isEnabled());
    // Only the routing fields are closed; channels and thru belong to the plug-in's own rules and
    // stay editable.
    EXPECT_TRUE (panel.chLabel.isEnabled());

    choose (panel.chLabel, 2);
    EXPECT_EQ (synth->getMidiProperties().getChannels(), juce::Array<int> { 2 });
    panel.midiThruCheck.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (synth->getMidiProperties().midiThru.load());

    // Refreshes after the router's messages keep saying so.
    router().sendChangeMessage();
    // A fixed wait, because the expected text is already there and polling for it would return
    // before any refresh had run.
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (panel.midiInputLabel.getText(), "Not supported");

    // Drops the selection while the plug-in still exists, before the fixture is torn down.
    select (nullptr);
}
