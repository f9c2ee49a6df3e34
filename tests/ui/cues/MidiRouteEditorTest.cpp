// The two pages of a MIDI route cue on the real engine: the connection and
// channel menus write the cue's stored patch and properties (never the live
// graph), a processor's present MIDI state is copied in on demand, and the
// cue fired on the tick puts the stored routing on the processor.
#include "CuePageRig.h"
#include "cues/actions/MidiRouteCue.h"
#include "engine/chains/ChainManager.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "ui/cues/MidiRouteEditor.h"
#include "ui/cues/MidiRouteKeyFilter.h"
#include "ui/plugins/MidiFilterEditor.h"
#include <set>

namespace
{
// The channel number that marks a MIDI connection at both of its ends, in the live graph as well
// as in the stored patch.
constexpr int midi = AudioProcessorGraphMultiThreaded::midiChannelIndex;

// Sets up the processor to be routed (target), two more plug-ins and an input device as possible
// partners, and an empty route cue. The tests compare two things throughout: what the cue stores,
// read by sources() and destinations(), and what the live graph holds, read through the router.
class MidiRoutePages : public CuePageRig
{
protected:
    void SetUp() override
    {
        CuePageRig::SetUp();
        target = addMidiOnly();
        a = addMidiOnly();
        b = addMidiOnly();
        // A fatal failure in SetUp() keeps the test body from running, so t() never meets a null
        // target.
        ASSERT_NE (target, nullptr) << "VelarionTestMidiOnly is not built";
        keys = midiHandler().addInputDevice (-1, -1, "Keys", true);
        ASSERT_NE (keys, nullptr);
        cue = add (new MidiRouteCue());
    }

    // The patch names its nodes by unsigned ids while processors answer with int. The cast lets
    // plug-ins and devices sit in one set.
    juce::uint32 t() const { return (juce::uint32) target->getProcessorId(); }
    juce::uint32 idOf (VrProcessorBase* p) const { return (juce::uint32) p->getProcessorId(); }

    /** The stored sources of the target. */
    std::set<juce::uint32> sources() const
    {
        // The patch is kept by output, so the sources are found by walking every output and
        // keeping the points that end at the target's MIDI input. A set makes the order
        // irrelevant.
        std::set<juce::uint32> found;
        for (auto* output : cue->midiPatch.getOutputs())
            for (auto* point : output->points)
                if (point->inputNodeId == t() && point->inputChannelId == midi)
                    found.insert (point->outputNodeId);
        return found;
    }

    /** The stored destinations of the target. */
    std::set<juce::uint32> destinations() const
    {
        std::set<juce::uint32> found;
        // Outgoing connections hang on the target's own output, so one lookup is enough. No stored
        // output means no destinations.
        if (auto* output = cue->midiPatch.findOutput (t(), midi))
            for (auto* point : output->points)
                found.insert (point->inputNodeId);
        return found;
    }

    PluginContainer* target = nullptr;
    PluginContainer* a = nullptr;
    PluginContainer* b = nullptr;
    MidiInputDevice* keys = nullptr;
    MidiRouteCue* cue = nullptr;
};

// JUCE's commandModifier is the Ctrl key everywhere but on Apple systems.
const juce::ModifierKeys plain {}, shift { juce::ModifierKeys::shiftModifier },
    command { juce::ModifierKeys::commandModifier };
} // namespace

TEST_F (MidiRoutePages, WithoutATargetTheLabelsAreDisabledAndOpenNoMenu)
{
    MidiRouteEditor page (*cue, *dataModule);
    EXPECT_FALSE (page.midiInputLabel.isEnabled());
    EXPECT_FALSE (page.midiOutputLabel.isEnabled());

    // The channel label is clicked too, although only the two connection labels are checked for
    // being disabled.
    for (auto* label : { &page.midiInputLabel, &page.midiOutputLabel, &page.chLabel })
        clickLabel (page, *label);
    EXPECT_TRUE (prompts.getAsked().empty());
}

TEST_F (MidiRoutePages, ChoosingAProcessorCopiesItsMidiStateAndConnections)
{
    auto& live = target->getMidiProperties();
    // The live state is set before the page exists, so that choosing the processor has something
    // to copy.
    live.setChannel (2, true, false);
    live.midiThru = true;
    live.midiMute = true;
    live.modifiers.modifiersEnabled = true;
    live.modifiers.transpose = 7;
    // The two sources are of different kinds, a plug-in and an input device, and both must end up
    // in the stored patch.
    router->connectMidi (idOf (a), t(), true, 0);
    router->connectMidi (keys->getDeviceId(), t(), false, 0);

    MidiRouteEditor page (*cue, *dataModule);
    // The combo box uses processor ids as its item ids.
    choose (page.getProcessorCombo(), (int) t());

    EXPECT_EQ (cue->getPluginId(), (int) t());
    EXPECT_EQ (cue->midiProps.getChannels(), juce::Array<int> { 2 });
    EXPECT_TRUE (page.midiThruCheck.getToggleState());
    EXPECT_TRUE (page.midiMuteButton.getToggleState());
    EXPECT_EQ (page.chLabel.getText(), "2");
    EXPECT_DOUBLE_EQ (page.modifiersTab.transposeSlider.getValue(), 7.0);
    EXPECT_EQ (sources(), (std::set<juce::uint32> { idOf (a), keys->getDeviceId() }));
    EXPECT_TRUE (page.midiInputLabel.isEnabled());
    EXPECT_TRUE (page.midiOutputLabel.isEnabled());

    // The live state moves on; "Get Current Settings" copies it again.
    live.setChannel (99, true, false);
    router->disconnectMidiInput (t(), false);
    // Until this click the cue still holds the channel and the two sources copied earlier; it does
    // not follow the processor.
    click (page.btnGetSettings);
    EXPECT_TRUE (cue->midiProps.getChannels().isEmpty());
    EXPECT_TRUE (sources().empty());
    EXPECT_EQ (page.chLabel.getText(), "All");
}

TEST_F (MidiRoutePages, InputMenuReplacesAPlainChoiceAndTogglesWithAModifierOrSeveralSources)
{
    MidiRouteEditor page (*cue, *dataModule);
    choose (page.getProcessorCombo(), (int) t());
    ASSERT_TRUE (sources().empty());

    const auto k = keys->getDeviceId();
    struct Step
    {
        juce::uint32 choice;
        juce::ModifierKeys keys;
        std::set<juce::uint32> stored;
    };
    // The steps run on one cue, each starting from the set that the step before left. A choice
    // with a modifier always toggles. A plain choice replaces while at most one source is stored
    // and toggles once there are two or more.
    const std::vector<Step> steps {
        { idOf (a), plain, { idOf (a) } },
        { idOf (b), plain, { idOf (b) } },              // one source: a plain choice replaces it
        { idOf (a), shift, { idOf (a), idOf (b) } },    // a modifier adds beside it
        { idOf (a), plain, { idOf (b) } },              // two sources: a plain choice toggles
        { idOf (b), command, {} },                      // a modifier toggles the only source off
        { idOf (b), plain, { idOf (b) } },
        { idOf (b), plain, { idOf (b) } },              // the present single source stays
        { k, shift, { idOf (b), k } },
        { idOf (a), shift, { idOf (a), idOf (b), k } },
        { (juce::uint32) -1, plain, {} },               // "Not Connected"
    };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        // The reply is queued before the click, since the menu that the click opens takes it. The
        // cast turns the unsigned form of -1 back into the -1 that the menu returns.
        replyMenuHolding ((int) steps[i].choice, steps[i].keys);
        clickLabel (page, page.midiInputLabel);
        EXPECT_EQ (sources(), steps[i].stored) << "step " << i;
    }

    // Every step opened the menu anew; this is the list from the last one.
    const auto items = lastMenu();
    EXPECT_EQ (items[0], "Not Connected");
    EXPECT_TRUE (items.contains ("Keys"));
    EXPECT_TRUE (router->getConnectionBetween (idOf (a), midi, t(), midi) == nullptr) << "the live graph is untouched";
}

TEST_F (MidiRoutePages, OutputMenuWritesTheStoredDestinations)
{
    auto* outPort = midiHandler().addOutputDevice (-1, -1, "Synth Port", true);
    ASSERT_NE (outPort, nullptr);
    // A device id goes into the same patch as the processor ids.
    const auto d = outPort->getDeviceId();

    MidiRouteEditor page (*cue, *dataModule);
    choose (page.getProcessorCombo(), (int) t());

    struct Step
    {
        juce::uint32 choice;
        juce::ModifierKeys keys;
        std::set<juce::uint32> stored;
    };
    // The rules of the input menu hold here too. After the third step d and b are stored, so the
    // plain d of the fourth takes d out and leaves b, where with a single destination it would
    // have replaced it.
    for (const auto& step : std::vector<Step> { { idOf (a), plain, { idOf (a) } },
                                                { d, plain, { d } },
                                                { idOf (b), shift, { d, idOf (b) } },
                                                { d, plain, { idOf (b) } },
                                                { idOf (a), shift, { idOf (a), idOf (b) } },
                                                { (juce::uint32) -1, plain, {} } })
    {
        replyMenuHolding ((int) step.choice, step.keys);
        clickLabel (page, page.midiOutputLabel);
        EXPECT_EQ (destinations(), step.stored) << "choice " << (int) step.choice;
    }
    EXPECT_TRUE (lastMenu().contains ("Synth Port"));
    // The last step chose -1, so the label has to follow the emptied patch.
    EXPECT_EQ (page.midiOutputLabel.getText(), "Not Connected");
}

TEST_F (MidiRoutePages, ChannelMenuAndMuteWriteTheStoredProperties)
{
    MidiRouteEditor page (*cue, *dataModule);
    choose (page.getProcessorCombo(), (int) t());

    // The menu's results are the channel numbers themselves, with 99 for all.
    replyMenuHolding (3, plain);
    clickLabel (page, page.chLabel);
    EXPECT_EQ (cue->midiProps.getChannels(), juce::Array<int> { 3 });
    EXPECT_EQ (page.chLabel.getText(), "3");

    // A modifier adds to the channel already stored, giving 3 and 5.
    replyMenuHolding (5, command);
    clickLabel (page, page.chLabel);
    EXPECT_EQ (cue->midiProps.getChannels(), (juce::Array<int> { 3, 5 }));

    replyMenuHolding (99, plain);
    clickLabel (page, page.chLabel);
    EXPECT_TRUE (cue->midiProps.getChannels().isEmpty());
    EXPECT_EQ (page.chLabel.getText(), "All");

    // The list is empty at this point, so the five choices with shift add one channel each and
    // leave five stored.
    for (int channel : { 1, 2, 3, 4, 5 })
    {
        replyMenuHolding (channel, shift);
        clickLabel (page, page.chLabel);
    }
    EXPECT_EQ (page.chLabel.getText(), "Multiple");

    prompts.replyCancel();
    clickLabel (page, page.chLabel);
    EXPECT_EQ (cue->midiProps.getChannels().size(), 5) << "a dismissed menu changes nothing";
    EXPECT_TRUE (target->getMidiProperties().getChannels().isEmpty()) << "the live processor is untouched";

    // Read first, because the value came from the processor; the test then asks for a change
    // rather than for a fixed state.
    const bool muted = cue->midiProps.midiMute.load();
    click (page.midiMuteButton);
    EXPECT_NE (cue->midiProps.midiMute.load(), muted);
    EXPECT_EQ (page.midiMuteButton.getToggleState(), cue->midiProps.midiMute.load());
    // The button wrote the cue's copy alone; the processor follows only when the cue fires.
    EXPECT_FALSE (target->isMidiMuted());

    click (page.midiThruCheck);
    // Checks that the box and the cue agree after the click, whichever state that is.
    EXPECT_EQ (cue->midiProps.midiThru.load(), page.midiThruCheck.getToggleState());
}

TEST_F (MidiRoutePages, APluginInsideAChainSupportsNoConnectionsButGivesItsProperties)
{
    auto* strings = core->getChainManager().createChain ("Strings", {}, false, {}, false);
    auto* inChain = addGain (strings);
    ASSERT_NE (inChain, nullptr);
    // Set on the live plug-in before it is chosen, to show that properties are copied even where
    // connections are not offered.
    inChain->getMidiProperties().setChannel (9, true, false);

    MidiRouteEditor page (*cue, *dataModule);
    choose (page.getProcessorCombo(), inChain->getProcessorId());
    EXPECT_EQ (page.midiInputLabel.getText(), "Not supported");
    EXPECT_EQ (page.midiOutputLabel.getText(), "Not supported");
    EXPECT_FALSE (page.midiInputLabel.isEnabled());
    EXPECT_FALSE (page.midiOutputLabel.isEnabled());
    EXPECT_EQ (cue->midiProps.getChannels(), juce::Array<int> { 9 });

    // Clicks the disabled label all the same: no menu may open.
    clickLabel (page, page.midiInputLabel);
    EXPECT_TRUE (prompts.getAsked().empty());
}

TEST_F (MidiRoutePages, RecallTogglesOnBothPagesEditTheSameFlags)
{
    // Both pages work on one cue at the same time, so a click on either has to show on the other.
    MidiRouteEditor routing (*cue, *dataModule);
    MidiRouteKeyFilter keyFilter (*cue, *dataModule);
    // The first click must turn the flag off, so the start value is made certain.
    ASSERT_TRUE (cue->recallFilters);

    click (keyFilter.recallFilterBtn);
    EXPECT_FALSE (cue->recallFilters);
    EXPECT_FALSE (routing.recallFilterBtn.getToggleState()) << "the other page follows the change message";

    click (routing.recallZonesBtn);
    EXPECT_FALSE (cue->recallZones);
    EXPECT_FALSE (keyFilter.recallZonesBtn.getToggleState());

    // A single click each has to turn these off, so they start switched on as well.
    for (auto* toggle : { &routing.recallPatchBtn, &routing.recallMuteBtn, &routing.recallModBtn })
        click (*toggle);
    EXPECT_FALSE (cue->recallPatch);
    EXPECT_FALSE (cue->recallMute);
    EXPECT_FALSE (cue->recallModifiers);

    // The panels are bound to the stored properties.
    EXPECT_EQ (keyFilter.filterTab.midiProperties, &cue->midiProps);
    EXPECT_EQ (keyFilter.keyZoneTab.midiProperties, &cue->midiProps);
    EXPECT_TRUE (keyFilter.keyZoneTab.learnFromMidiInputs);
}

TEST_F (MidiRoutePages, TheCueFiredOnTheTickPutsTheStoredRoutingOnTheProcessor)
{
    MidiRouteEditor page (*cue, *dataModule);
    choose (page.getProcessorCombo(), (int) t());

    // Three things are stored for the firing: a source, a channel and the mute.
    replyMenuHolding ((int) idOf (a), plain);
    clickLabel (page, page.midiInputLabel);
    replyMenuHolding (4, plain);
    clickLabel (page, page.chLabel);
    click (page.midiMuteButton);
    // Nothing is connected yet, so the connection found after the firing can only come from the
    // cue.
    ASSERT_EQ (router->getConnectionBetween (idOf (a), midi, t(), midi), nullptr);

    ASSERT_TRUE (fireAndWait (cue));
    EXPECT_NE (router->getConnectionBetween (idOf (a), midi, t(), midi), nullptr);
    EXPECT_EQ (target->getMidiProperties().getChannels(), juce::Array<int> { 4 });
    EXPECT_TRUE (target->isMidiMuted());
}

TEST_F (MidiRoutePages, PagesOfADeletedCueShowDashesAndWriteNothing)
{
    // The raw pointers are for use in the test; the two owners let it destroy the pages at a
    // chosen moment, after the cue has gone.
    auto* page = new MidiRouteEditor (*cue, *dataModule);
    auto* keyFilter = new MidiRouteKeyFilter (*cue, *dataModule);
    std::unique_ptr<MidiRouteEditor> pageOwner (page);
    std::unique_ptr<MidiRouteKeyFilter> keyFilterOwner (keyFilter);
    // Fills the page with real values first, so that the dashes below are a change.
    choose (page->getProcessorCombo(), (int) t());

    list->removeCue (cue, true);
    // The fixture's pointer would otherwise name a deleted cue.
    cue = nullptr;
    // The panels let go at once; the pages find out on their own.
    EXPECT_TRUE (page->modifiersTab.midiProperties == nullptr && keyFilter->filterTab.midiProperties == nullptr
                 && keyFilter->keyZoneTab.midiProperties == nullptr);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page->chLabel.getText() == "--"; }))
        << "the page never showed that its cue went";
    EXPECT_EQ (page->midiInputLabel.getText(), "--");
    EXPECT_EQ (page->chLabel.getText(), "--");
    // The slider still works on screen but has no properties to write to.
    page->modifiersTab.transposeSlider.setValue (5.0, juce::sendNotificationSync);

    click (page->btnGetSettings);
    click (page->midiMuteButton);
    clickLabel (*page, page->chLabel);
    // The click on the channel label must not open a menu for a cue that is gone.
    EXPECT_TRUE (prompts.getAsked().empty());

    // Destroying the pages touches no freed properties.
    keyFilterOwner.reset();
    pageOwner.reset();
}

// The panels hold the cue's properties weakly: a cue deleted while the
// filter editor's dialog or the channel menu is open, or a page deleted
// meanwhile, is neither read nor written once the dialog or menu closes.
TEST_F (MidiRoutePages, ACueOrPageDeletedUnderAnOpenDialogOrMenuIsNotTouched)
{
    // The weak reference proves that the cue was really deleted and not just taken out of the
    // list. The assertion returns from the lambda alone, so the caller carries on.
    const auto removeCue = [this] {
        juce::WeakReference<Cue> watch (cue);
        list->removeCue (cue, true);
        cue = nullptr;
        ASSERT_EQ (watch.get(), nullptr);
    };

    // The filter editor open on the cue's filter: the cue goes.
    {
        // Gives the filter editor a row to select. The selected entry belongs to the cue's filter
        // and goes with it.
        cue->midiProps.filter.addEntry ({ MidiFilterType::noteOn, MidiFilterMode::single, 0, 127, 60 });
        MidiRouteKeyFilter keyFilter (*cue, *dataModule);
        // Only queued here. The callback runs while the dialog is open, inside the call to
        // buttonClicked() further down.
        prompts.replyDialog ([&] (juce::Component& content) {
            auto& editor = dynamic_cast<MidiFilterEditor&> (content);
            editor.listBox.selectRow (0);
            EXPECT_NE (editor.getSelectedEntry(), nullptr);
            removeCue();
            // Both answers have to turn to null at once: the editor is still open, and the edits
            // that follow would otherwise reach the deleted filter.
            EXPECT_EQ (editor.getFilter(), nullptr);
            EXPECT_EQ (editor.getSelectedEntry(), nullptr);
            editor.sliderMessageNr.setValue (61.0, juce::sendNotificationSync);
            editor.buttonClicked (&editor.addButton);
            editor.buttonClicked (&editor.removeButton);
            return 1;
        });
        keyFilter.filterTab.buttonClicked (&keyFilter.filterTab.editFilterButton);
        // The dialog has closed and the tab's handler has finished. The panels must now hold null,
        // and further clicks on them must do nothing.
        EXPECT_EQ (keyFilter.filterTab.midiProperties.get(), nullptr);
        EXPECT_EQ (keyFilter.keyZoneTab.midiProperties.get(), nullptr);
        keyFilter.filterTab.buttonClicked (&keyFilter.filterTab.filterButton);
        keyFilter.keyZoneTab.buttonClicked (&keyFilter.keyZoneTab.keyZoneClearButton);
    }

    // The filter editor open: the page goes (its cue editor was rebuilt).
    {
        // removeCue() left the fixture without a cue, so each later part adds its own.
        cue = add (new MidiRouteCue());
        auto keyFilter = std::make_unique<MidiRouteKeyFilter> (*cue, *dataModule);
        // Taken only to start the click: once the callback has destroyed the page, this reference
        // must not be used again.
        auto& tab = keyFilter->filterTab;
        prompts.replyDialog ([&] (juce::Component&) {
            keyFilter.reset();
            return 1;
        });
        // The page, and the tab with it, is destroyed while this handler is still running, so what
        // follows the dialog in the handler must not touch the tab's members.
        tab.buttonClicked (&tab.editFilterButton);
        EXPECT_EQ (keyFilter, nullptr);
    }

    // The channel menu of the modifiers open: the cue goes, then the page.
    for (const bool pageGoes : { false, true })
    {
        SCOPED_TRACE (pageGoes ? "page" : "cue");
        cue = add (new MidiRouteCue());
        auto page = std::make_unique<MidiRouteEditor> (*cue, *dataModule);
        auto& tab = page->modifiersTab;
        // The reply is 3, but the callback first removes the cue or the page. The chosen channel
        // then has nowhere to go.
        prompts.replyMenu (3, [&] {
            if (pageGoes)
                page.reset();
            else
                removeCue();
        });
        tab.mouseDown (UiTestSupport::mouseEventAt (tab.channelChangeLabel, { 5.0f, 5.0f }));
        // When the cue went, the page still stands, and its controls are tried without properties.
        if (! pageGoes)
        {
            EXPECT_EQ (tab.midiProperties.get(), nullptr);
            tab.transposeSlider.setValue (5.0, juce::sendNotificationSync);
            tab.buttonClicked (&tab.modifiersButton);
        }
        else
        {
            // When the page went, the cue still stands. A 0 shows that the menu's 3 was not
            // written into it after the page had gone.
            EXPECT_EQ (cue->midiProps.modifiers.channelChange.load(), 0);
        }
    }
    // Delivers what is still queued while the fixture is alive, so that a late message to a
    // deleted page or cue would show in this test and not in a later one.
    TestHelpers::runMessageLoopFor (20);
}
