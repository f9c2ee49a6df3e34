/*
 * Checks the processor base class through a test double: its defaults, setters, listener calls,
 * parameter ids, fade cues and the way controllers reach it. The fixture lets two listeners and
 * six bound controls write into one string vector, so comparing a single list shows both what a
 * call sets off and in which order. Tests therefore empty that log before the step they measure.
 * Selection, exclusive listening and controller feedback run through the data module, which is why
 * those tests use the fixture, while the plain ones work on a processor without a module.
 */
#include "engine/support/ProcessorTestSupport.h"
#include "control/ControlTestDoubles.h"
#include "cues/actions/CueAction.h"
#include "engine/ids/ControllableIds.h"
#include "library/DataModule.h"
#include "engine/ListenSoloMute.h"
#include "support/ScriptedPrompts.h"
#include <gtest/gtest.h>
#include <functional>

namespace
{
// Feedback that reaches a control is written into the same log as the
// listeners' notifications, so the order of both can be checked.
struct FeedbackLogger : ControlListener
{
    // In the initialisers the name in brackets is the parameter, not the member. The log is kept
    // by reference, so the vector has to outlive the logger.
    FeedbackLogger (std::string name, std::vector<std::string>& log) : name (std::move (name)), log (log) {}
    // Movements of the control stay out of the log; the value sent back to it is what counts here.
    void controlValueChanged (VrControl*, float) override {}
    void controlOutputChanged (float value) override
    {
        // The tests compare this text exactly, so a switched-on flag has to come out as "=1" and a
        // switched-off one as "=0".
        log.push_back ("feedback:" + name + "=" + juce::String (value).toStdString());
    }
    std::string name;
    std::vector<std::string>& log;
};

// A processor in a data module with a controller map whose controls are
// bound to the processor's on/off parameters; every notification and every
// feedback value goes into one log.
struct ProcessorFixture : ::testing::Test
{
    // The order of these members matters, because C++ initialises them from top to bottom: the
    // manager is looked up in the data module, the processor is given the module, the listeners
    // take a reference to the log, and the map comes from the manager. Destruction runs the other
    // way, so this hold on the data module is dropped last.
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore (&TestControllerManager::make);
    TestControllerManager* manager = &TestControllerManager::of (*dataModule);
    // The id 7 makes the controllable id "Processor7", the text SetUp binds the controls to.
    // Changing one means changing the other.
    TestProcessor processor { dataModule.get(), 7 };
    std::vector<std::string> log;
    LoggingListener first { "first", log }, second { "second", log };

    TestController controller { *dataModule };
    ControllerMap& map = manager->addMap();
    juce::OwnedArray<VrControl> controls;
    juce::OwnedArray<FeedbackLogger> feedback;

    void SetUp() override
    {
        manager->known.add (&processor);
        manager->setActiveMap (&map);

        // The names become the text after "feedback:" in the log, so they have to match the names
        // in the setter test's cases.
        const std::pair<int, const char*> bound[] = { { ProcessorParameterId::enableProcessing, "enable" },
                                                       { ProcessorParameterId::bypassProcessing, "bypass" },
                                                       { ProcessorParameterId::audioMute, "audioMute" },
                                                       { ProcessorParameterId::midiMute, "midiMute" },
                                                       { ProcessorParameterId::isolate, "isolate" },
                                                       { ProcessorParameterId::pflSolo, "listen" } };
        for (const auto& [id, name] : bound)
        {
            auto* control = controls.add (new VrControl (&controller));
            control->addListener (feedback.add (new FeedbackLogger (name, log)));
            // A fatal failure here keeps the test body from running. Without the check, a control
            // that was not bound would make tests that expect no feedback pass for the wrong
            // reason.
            ASSERT_NE (map.addAssignment (control, "Processor7", id), nullptr);
        }

        // Listeners are called last to first, so this order of registration is why the expected
        // lists name "second" before "first".
        processor.addProcessorListener (&first);
        processor.addProcessorListener (&second);
        // Drops whatever the binding above may have logged, so a test starts from an empty list.
        log.clear();
    }

    // The list holds a plain pointer to a member of the fixture, so it is emptied while that
    // processor still exists.
    void TearDown() override { manager->known.clear(); }
};

// Removes itself, or another listener, when it hears processorChanged.
struct RemovingListener : vrProcessorListener
{
    RemovingListener (std::string who, std::vector<std::string>& log) : who (std::move (who)), log (log) {}
    void processorChanged (VrProcessorBase* p) override
    {
        // Logged before the removal, so a listener that removes itself still leaves its entry.
        log.push_back (who);
        // The exchange clears victim before the removal starts, so one setting of victim leads to
        // one removal and a later notification does not try again.
        if (victim != nullptr)
            p->removeProcessorListener (std::exchange (victim, nullptr));
    }
    std::string who;
    std::vector<std::string>& log;
    vrProcessorListener* victim = nullptr;
};
} // namespace

TEST (VrProcessorBase, NewProcessorHasTheDefaults)
{
    TestProcessor processor;

    EXPECT_TRUE (processor.isProcessingEnabled());
    EXPECT_FALSE (processor.isBypassed());
    EXPECT_FALSE (processor.isAudioMuted());
    EXPECT_FALSE (processor.isMidiMuted());
    EXPECT_FALSE (processor.isIsolated());
    EXPECT_FALSE (processor.isListening());
    EXPECT_FALSE (processor.isSelected());
    // Building a processor does not count as a state change; the mark has to come from a setter.
    EXPECT_FALSE (processor.isStateChanged());
    EXPECT_EQ (processor.getInputGain(), 1.0f);
    EXPECT_EQ (processor.getOutputGain(), 1.0f);
    EXPECT_EQ (processor.getAppliedInputGain(), 1.0f);
    EXPECT_EQ (processor.getAppliedOutputGain(), 1.0f);
    // Zero in all four channels is transparent black, the value of a default juce::Colour.
    EXPECT_EQ (processor.getColour().getARGB(), 0u);
    EXPECT_TRUE (processor.getName().isEmpty());
    EXPECT_EQ (processor.getActiveFadeCue(), nullptr);

    auto& midi = processor.getMidiProperties();
    EXPECT_FALSE (midi.midiThru.load());
    EXPECT_FALSE (midi.allNotesOffPending.load());
    EXPECT_FALSE (midi.thruReleased.load());
    EXPECT_TRUE (midi.getChannels().isEmpty());
    EXPECT_FALSE (midi.modifiers.modifiersEnabled.load());
    EXPECT_EQ (midi.modifiers.transpose.load(), 0);
    EXPECT_EQ (midi.modifiers.channelChange.load(), 0);
    EXPECT_FALSE (midi.keyZone.keyZoneEnabled.load());
    // The bounds 0 and 127 span the whole MIDI note range, so the zone starts out as wide as it
    // can be, though switched off.
    EXPECT_EQ (midi.keyZone.lowerNote.load(), 0);
    EXPECT_EQ (midi.keyZone.upperNote.load(), 127);
    EXPECT_FALSE (midi.filter.filterEnabled.load());
    EXPECT_EQ (midi.filter.getNumEntries(), 0);
}

TEST (VrProcessorBase, ControllableIdIsTheWordProcessorAndTheId)
{
    TestProcessor listenBus (nullptr, 158);
    EXPECT_EQ (listenBus.getControllableId(), "Processor158");

    // The string follows the current number, so it changes along with the id, and a negative
    // number keeps its minus sign. The lookup below has to match the new text.
    listenBus.setProcessorId (-3);
    EXPECT_EQ (listenBus.getControllableId(), "Processor-3");
    EXPECT_EQ (listenBus.findControllable ("Processor-3"), &listenBus);
}

TEST_F (ProcessorFixture, EverySetterStoresThenAnnouncesThenSendsFeedback)
{
    struct Case
    {
        const char* name;
        // Sets the opposite of the default; the bool passed in is the feedback flag, not the new
        // value.
        std::function<void (VrProcessorBase&, bool)> set;
        std::function<bool (VrProcessorBase&)> get;
        bool value;
        bool marksStateChange;
        bool armsAllNotesOff;
    };

    const Case cases[] = {
        { "enable", [] (auto& p, bool n) { p.setProcessingEnabled (false, n); }, [] (auto& p) { return p.isProcessingEnabled(); }, false, true, true },
        { "bypass", [] (auto& p, bool n) { p.setBypassed (true, n); }, [] (auto& p) { return p.isBypassed(); }, true, true, true },
        { "audioMute", [] (auto& p, bool n) { p.setAudioMuted (true, n); }, [] (auto& p) { return p.isAudioMuted(); }, true, true, false },
        { "midiMute", [] (auto& p, bool n) { p.setMidiMuted (true, n); }, [] (auto& p) { return p.isMidiMuted(); }, true, false, false },
        { "isolate", [] (auto& p, bool n) { p.setIsolated (true, n); }, [] (auto& p) { return p.isIsolated(); }, true, false, false },
        { "listen", [] (auto& p, bool n) { p.setListening (true, n); }, [] (auto& p) { return p.isListening(); }, true, false, false },
    };

    for (const auto& c : cases)
    {
        for (const bool notifyControllers : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (notifyControllers ? " with feedback" : " without feedback"));
            // Called for its effect, the result is dropped. The resets that end a round use the
            // same setters and can leave the state mark and the pending all-notes-off behind.
            // Without clearing both, the midiMute round, which expects neither mark, would see
            // those of earlier rounds.
            processor.takeProcessingState();
            processor.getMidiProperties().allNotesOffPending = false;
            log.clear();

            // The flag is already stored when the first listener hears of it.
            bool seenByListener = ! c.value;
            struct Peek : vrProcessorListener
            {
                std::function<void()> onChange;
                void processorChanged (VrProcessorBase*) override { onChange(); }
            } peek;
            // seenByListener starts as the opposite of the expected value, so the check below also
            // fails if the listener is not called at all.
            peek.onChange = [&] { seenByListener = c.get (processor); };
            // Added last and therefore called first, so it reads the flag at the earliest moment a
            // listener can.
            processor.addProcessorListener (&peek);

            c.set (processor, notifyControllers);
            // peek lives on the stack of this round and has to be off the list before it goes
            // away; this also keeps it out of the resets below.
            processor.removeProcessorListener (&peek);

            EXPECT_EQ (c.get (processor), c.value);
            EXPECT_EQ (seenByListener, c.value);
            EXPECT_EQ (processor.isStateChanged(), c.marksStateChange);
            EXPECT_EQ (processor.getMidiProperties().allNotesOffPending.load(), c.armsAllNotesOff);

            // The change notification reaches both listeners before the state notification starts,
            // and feedback comes after both. Bypass with feedback gives five lines ending in
            // "feedback:bypass=1"; without feedback it gives the first four.
            std::vector<std::string> expected { "second:changed", "first:changed", "second:state", "first:state" };
            if (notifyControllers)
                expected.push_back ("feedback:" + std::string (c.name) + "=" + (c.value ? "1" : "0"));
            EXPECT_EQ (log, expected);

            // Back to the defaults, quietly.
            processor.setProcessingEnabled (true, false);
            // The second argument holds back feedback but not the listeners, whose lines are
            // cleared at the start of the next round.
            processor.setBypassed (false, false);
            processor.setAudioMuted (false, false);
            processor.setMidiMuted (false, false);
            processor.setIsolated (false, false);
            processor.setListening (false, false);
        }
    }
}

TEST_F (ProcessorFixture, WithBypassWhenEnabledADisabledProcessorIsBypassedAndSaysSo)
{
    dataModule->getProjectOptions().setBypassWhenEnabled = true;

    // Two flags change in this call, yet the listeners get one round of notifications: the bypass
    // that comes along is not announced separately.
    processor.setProcessingEnabled (false, false);
    EXPECT_FALSE (processor.isProcessingEnabled());
    EXPECT_TRUE (processor.isBypassed());
    EXPECT_TRUE (processor.getMidiProperties().allNotesOffPending.load());
    // Bypass feedback goes out even though the caller asked for none.
    EXPECT_EQ (log, (std::vector<std::string> { "second:changed", "first:changed", "second:state", "first:state",
                                                "feedback:bypass=1" }));

    log.clear();
    // Enabling lifts the bypass again. Feedback is asked for this time, so the enable control gets
    // its value too, after the bypass control.
    processor.setProcessingEnabled (true, true);
    EXPECT_TRUE (processor.isProcessingEnabled());
    EXPECT_FALSE (processor.isBypassed());
    EXPECT_EQ (log, (std::vector<std::string> { "second:changed", "first:changed", "second:state", "first:state",
                                                "feedback:bypass=0", "feedback:enable=1" }));
}

TEST_F (ProcessorFixture, ListenersAreCalledLastToFirstAndMayLeaveDuringTheWalk)
{
    std::vector<std::string> calls;
    RemovingListener a ("a", calls), b ("b", calls), c ("c", calls), d ("d", calls);
    // The fixture's own listeners leave first, so the counts below refer to the four local ones.
    processor.removeProcessorListener (&first);
    processor.removeProcessorListener (&second);

    for (auto* l : { &a, &b, &c, &d })
        processor.addProcessorListener (l);

    // Adding a listener twice must neither raise the count nor move it: b keeps its place between
    // a and c in the calls below.
    processor.addProcessorListener (&b); // already there
    processor.addProcessorListener (nullptr);
    EXPECT_EQ (processor.getNumProcessorListeners(), 4);

    // d removes itself, b removes a listener that was already called.
    d.victim = &d;
    // The list is a, b, c, d. After d has left, c is called, then b takes out c, which lies behind
    // the walk. The walk must still reach a, once, and a and b remain.
    b.victim = &c;
    processor.notifyProcessorChanged();
    EXPECT_EQ (calls, (std::vector<std::string> { "d", "c", "b", "a" }));
    EXPECT_EQ (processor.getNumProcessorListeners(), 2);

    // c removes the one that would come next, which is then not called,
    // and nobody is told twice.
    calls.clear();
    // Re-added at the end, so the list is a, b, c and c is called first. It removes b, and the
    // walk goes on with a.
    processor.addProcessorListener (&c);
    c.victim = &b;
    processor.notifyProcessorChanged();
    EXPECT_EQ (calls, (std::vector<std::string> { "c", "a" }));

    processor.removeProcessorListener (&d); // not registered: nothing happens
    EXPECT_EQ (processor.getNumProcessorListeners(), 2);
}

TEST_F (ProcessorFixture, NotifiersReachEveryListener)
{
    // The expected text shows this change type as 3, so renumbering the enum would break the
    // check.
    processor.notifyContentChanged (ProcessorChangeType::chainOrderChanged);
    processor.notifyRenamed();
    processor.notifyStateChanged();
    EXPECT_EQ (log, (std::vector<std::string> { "second:content3", "first:content3", "second:renamed", "first:renamed",
                                                "second:state", "first:state" }));

    // A change of the channel layout reaches the listeners through the
    // audio processor.
    log.clear();
    // The arguments are inputs, outputs, sample rate and block size. The whole call may give each
    // listener one line, not one per changed count.
    processor.setPlayConfigDetails (2, 1, 48000.0, 256);
    EXPECT_EQ (log, (std::vector<std::string> { "second:channels", "first:channels" }));
}

TEST_F (ProcessorFixture, RenamesNotifyThenCallTheHook)
{
    // With false the name is stored silently: neither the listeners nor the hook hear of it.
    processor.setProcessorName ("Lead", false);
    EXPECT_EQ (processor.getName(), "Lead");
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (processor.nameChanges, 0);

    // nameChanges counts the hook calls. It was still 0 after the silent rename, so the 1 below
    // comes from this call.
    processor.setProcessorName ("Lead Vocal", true);
    EXPECT_EQ (processor.getName(), "Lead Vocal");
    EXPECT_EQ (log, (std::vector<std::string> { "second:changed", "first:changed", "second:renamed", "first:renamed" }));
    EXPECT_EQ (processor.nameChanges, 1);
}

TEST_F (ProcessorFixture, RenameDialogAsksAndTakesWhatIsTyped)
{
    ScriptedPrompts prompts;
    processor.setProcessorName ("Keys", false);

    // The reply is set up before the dialog opens, because the outcome is checked as soon as
    // showRenameDialog returns.
    prompts.replyCancel();
    processor.showRenameDialog();
    EXPECT_EQ (processor.getName(), "Keys");
    EXPECT_TRUE (log.empty());

    prompts.replyName ("Keys 2");
    processor.showRenameDialog();
    EXPECT_EQ (processor.getName(), "Keys 2");
    EXPECT_EQ (processor.nameChanges, 1);

    // An empty text is an answer and clears the name, unlike cancelling, which kept "Keys".
    prompts.replyName ("");
    processor.showRenameDialog();
    EXPECT_EQ (processor.getName(), "");

    // The cancelled box counts as asked too. This has to be a fatal check, as the lines below
    // index the three entries.
    ASSERT_EQ (prompts.getAsked().size(), 3u);
    EXPECT_EQ (prompts.getAsked()[0].kind, "name");
    EXPECT_EQ (prompts.getAsked()[0].title, "Rename Plugin");
    EXPECT_EQ (prompts.getAsked()[0].message, "New name:");
    // Each box opened with the name of the moment.
    EXPECT_EQ (prompts.getAsked()[0].initialText, "Keys");
    EXPECT_EQ (prompts.getAsked()[1].initialText, "Keys");
    EXPECT_EQ (prompts.getAsked()[2].initialText, "Keys 2");
}

TEST (VrProcessorBase, ParameterTreeIsOneGroupInTheOrderOfTheMenu)
{
    TestProcessor processor (nullptr, 42);
    juce::ValueTree parent ("Root");
    processor.getParameterTree (parent);

    ASSERT_EQ (parent.getNumChildren(), 1);
    const auto group = parent.getChild (0);
    EXPECT_EQ (group[ControllableIds::ctrl_ParameterName].toString(), "Processing State");
    // The group carries -1 in place of a parameter id; the usable ids sit on its children.
    EXPECT_EQ ((int) group[ControllableIds::ctrl_ParameterId], -1);
    EXPECT_EQ (group[ControllableIds::ctrl_ControllableId].toString(), "Processor42");

    // The order is fixed by this list and is not numeric: 0x3007 comes first, and 0x3006 stands
    // before the two gains.
    const std::pair<int, const char*> expected[] = { { 0x3007, "Select" },     { 0x3000, "Enable Processing" },
                                                     { 0x3001, "Bypass Processing" }, { 0x3002, "Audio Mute" },
                                                     { 0x3003, "Midi Mute" },  { 0x3006, "Isolate" },
                                                     { 0x3004, "Input Gain" }, { 0x3005, "Output Gain" } };
    // Fatal, so the loop cannot read past the end of expected when there are more children than
    // rows.
    ASSERT_EQ (group.getNumChildren(), (int) std::size (expected));
    for (int i = 0; i < group.getNumChildren(); ++i)
    {
        EXPECT_EQ ((int) group.getChild (i)[ControllableIds::ctrl_ParameterId], expected[i].first);
        EXPECT_EQ (group.getChild (i)[ControllableIds::ctrl_ParameterName].toString(), expected[i].second);
    }

    // A default-constructed ValueTree is invalid and cannot hold children; the call has to cope
    // with it and leave it as it is.
    juce::ValueTree invalid;
    processor.getParameterTree (invalid);
    EXPECT_FALSE (invalid.isValid());
}

TEST_F (ProcessorFixture, ControlMovementsDriveTheStateWithoutEcho)
{
    struct Case
    {
        int parameterId;
        bool toggle;
        float controlValue;
        std::function<float (VrProcessorBase&)> read; // the parameter as the controller sees it
        float expected;
    };

    // Builds a reader for one id, so a row can check either the parameter value, as here, or the
    // gain itself.
    auto value = [] (int id) { return [id] (VrProcessorBase& p) { return p.getParameterValue (id); }; };

    // The rows share one processor with no reset in between, so their order matters. Bypass starts
    // off, the first toggle row turns it on, 0.5 leaves it on, and the third row turns it off.
    const Case cases[] = {
        { 0x3000, false, 0.0f, value (0x3000), 0.0f },  // a value above the input minimum switches on,
        { 0x3000, false, 0.6f, value (0x3000), 1.0f },  // anything else off
        { 0x3001, true, 1.0f, value (0x3001), 1.0f },   // toggle: the top of the output range flips,
        { 0x3001, true, 0.5f, value (0x3001), 1.0f },   // other values keep the state
        { 0x3001, true, 1.0f, value (0x3001), 0.0f },
        { 0x3002, false, 1.0f, value (0x3002), 1.0f },
        { 0x3003, false, 1.0f, value (0x3003), 1.0f },
        { 0x3006, false, 1.0f, value (0x3006), 1.0f },
        { 0x3004, false, 1.0f, [] (auto& p) { return p.getInputGain(); }, 4.0f },   // control 0..1 = gain 0..4
        { 0x3005, false, 0.25f, [] (auto& p) { return p.getOutputGain(); }, 1.0f },
        { 0x3005, false, 0.0f, value (0x3005), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("parameter " + juce::String::toHexString (c.parameterId).toStdString() + " value "
                      + std::to_string (c.controlValue));
        ControllerTransformOptions transform;
        transform.toggle = c.toggle;
        log.clear();

        EXPECT_TRUE (processor.setParameterFromControl (c.parameterId, transform, nullptr, c.controlValue));
        EXPECT_FLOAT_EQ (c.read (processor), c.expected);

        // Listeners hear of it; the controls get no echo of their own movement.
        for (const auto& line : log)
            EXPECT_EQ (line.rfind ("feedback", 0), std::string::npos) << line;
        // Without this an empty log would pass the loop above. It also holds for the bypass row
        // with 0.5: listeners are told although the flag keeps its value.
        EXPECT_FALSE (log.empty());
    }

    // A gain moved by a control is no state change.
    log.clear();
    ControllerTransformOptions identity;
    // The control value 0.5 sets a gain of 2 and reads back as 0.5, since the parameter value is
    // in control units. The setters for the flags would have logged "state" lines as well.
    processor.setParameterFromControl (0x3004, identity, nullptr, 0.5f);
    EXPECT_EQ (log, (std::vector<std::string> { "second:changed", "first:changed" }));
    EXPECT_FLOAT_EQ (processor.getParameterValue (0x3004), 0.5f);

    // A relative transform that runs past the range stops at gain 4.
    ControllerTransformOptions relative;
    relative.relative = true;
    // A gain of 3.6 sits at 0.9 of the control range, which leaves little room above it.
    processor.setInputGain (3.6f);
    processor.setParameterFromControl (0x3004, relative, nullptr, 0.8f);
    EXPECT_FLOAT_EQ (processor.getInputGain(), 4.0f);

    // Ids that are not the processor's.
    EXPECT_FALSE (processor.setParameterFromControl (0x3008, identity, nullptr, 1.0f));
    EXPECT_FALSE (processor.setParameterFromControl (17, identity, nullptr, 1.0f));
    // -1 lies outside the 0 to 1 that the parameters above read back, so an unknown id can be told
    // from a parameter at zero.
    EXPECT_EQ (processor.getParameterValue (0x3008), -1.0f);
    EXPECT_EQ (processor.getParameterValue (17), -1.0f);
}

TEST_F (ProcessorFixture, SelectModeActsOnTheSelectedProcessorOnly)
{
    // Shares the data module with the fixture's processor, because selecting one can release the
    // other only through it.
    TestProcessor other (dataModule.get(), 8);
    ControllerTransformOptions selectMode;
    selectMode.selectMode = true;

    // Not selected: handled, and nothing changes, for its own ids and for others.
    EXPECT_TRUE (processor.setParameterFromControl (0x3001, selectMode, nullptr, 1.0f));
    // The same id gives false without select mode. Here the selection is tested before the id is
    // looked at, so an unselected processor reports even a foreign id as handled.
    EXPECT_TRUE (processor.setParameterFromControl (17, selectMode, nullptr, 1.0f));
    EXPECT_FALSE (processor.isBypassed());
    EXPECT_TRUE (log.empty());

    // "Select" still selects it, through the data module: the other one is released.
    other.setParameterFromControl (0x3007, selectMode, nullptr, 1.0f);
    EXPECT_TRUE (other.isSelected());
    EXPECT_TRUE (processor.setParameterFromControl (0x3007, selectMode, nullptr, 1.0f));
    EXPECT_TRUE (processor.isSelected());
    EXPECT_FALSE (other.isSelected());
    EXPECT_EQ (processor.getParameterValue (0x3007), 1.0f);
    EXPECT_EQ (other.getParameterValue (0x3007), 0.0f);
    // The module's record and the processors' own flags have to agree, so they must change
    // together.
    EXPECT_EQ (dataModule->getListenSoloMute().getSelectedProcessor(), &processor);

    // The same call as at the start of the test; it takes effect now because the processor is
    // selected.
    EXPECT_TRUE (processor.setParameterFromControl (0x3001, selectMode, nullptr, 1.0f));
    EXPECT_TRUE (processor.isBypassed());
}

TEST_F (ProcessorFixture, ListeningIsExclusiveThroughTheDataModule)
{
    TestProcessor other (dataModule.get(), 8);

    processor.setListening (true, false);
    // processor is not called here, yet it loses its flag: the module releases the earlier
    // listening one.
    other.setListening (true, false);
    EXPECT_FALSE (processor.isListening());
    EXPECT_TRUE (other.isListening());
    EXPECT_TRUE (dataModule->getListenSoloMute().isListening (&other));

    // Releasing one that does not listen leaves the listening one alone.
    processor.setListening (false, false);
    EXPECT_TRUE (other.isListening());

    // Without a data module there is nobody to release, but the flag must still be stored, so the
    // setter has to allow for a null module.
    TestProcessor loose;
    loose.setListening (true, false);
    EXPECT_TRUE (loose.isListening());
}

TEST (VrProcessorBase, AProcessorIsFadedByOneCueAtATime)
{
    TestProcessor processor;
    // Held by pointer so that it can be deleted while the processor still refers to it.
    auto first = std::make_unique<CueAction> (20);
    CueAction second (20);

    processor.setActiveFadeCue (first.get());
    processor.setActiveFadeCue (first.get()); // the same cue again: not stopped
    EXPECT_FALSE (first->isStopRequested());
    EXPECT_EQ (processor.getActiveFadeCue(), first.get());

    // The cue being replaced ends up both finished and asked to stop; the new one is left
    // untouched.
    processor.setActiveFadeCue (&second);
    EXPECT_TRUE (first->isActionFinished());
    EXPECT_TRUE (first->isStopRequested());
    EXPECT_FALSE (second.isActionFinished());
    EXPECT_FALSE (second.isStopRequested());
    EXPECT_EQ (processor.getActiveFadeCue(), &second);

    // Clearing stops nobody; a deleted cue reads as none.
    processor.setActiveFadeCue (nullptr);
    EXPECT_FALSE (second.isStopRequested());
    processor.setActiveFadeCue (first.get());
    // Deleted without telling the processor, which therefore needs a reference that turns null by
    // itself; a plain pointer would dangle here.
    first.reset();
    EXPECT_EQ (processor.getActiveFadeCue(), nullptr);
    // Replacing looks at the former cue first. That one is gone, so this step must treat it as
    // none rather than try to stop it.
    processor.setActiveFadeCue (&second);
    EXPECT_FALSE (second.isStopRequested());
}

TEST_F (ProcessorFixture, DeletingAProcessorClearsItsReferencesAndAssignments)
{
    auto doomed = std::make_unique<TestProcessor> (dataModule.get(), 99);
    manager->known.add (doomed.get());
    VrControl knob (&controller);
    ASSERT_NE (map.addAssignment (&knob, "Processor99", 0x3004), nullptr);
    // A second map, which this test does not make active, so the clean-up is also checked outside
    // the map SetUp activated.
    ASSERT_NE (manager->addMap().addAssignment (&knob, "Processor99", 0x3005), nullptr);

    juce::WeakReference<VrProcessorBase> reference (doomed.get());
    EXPECT_EQ (reference.get(), doomed.get());

    // Taken out by hand before the deletion, since the list holds a plain pointer.
    manager->known.removeFirstMatchingValue (doomed.get());
    doomed.reset();

    EXPECT_EQ (reference.get(), nullptr);
    for (auto* m : manager->getMaps())
        EXPECT_EQ (m->findAssignmentForParameter ("Processor99", 0x3004), nullptr);
    // The last map is the one added above and held just the 0x3005 assignment, which the loop does
    // not look for. An empty list shows that it went too.
    EXPECT_EQ (manager->getMaps().getLast()->getAssignments().size(), 0);
}
