// The settings of a processor taken off it, stored, read back and put onto
// another processor, whole or aspect by aspect under a snapshot filter.
#include "engine/support/ProcessorTestSupport.h"
#include "control/ControlTestDoubles.h"
#include "engine/midi/MidiFilterEntry.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/processors/processorSettingsContainer.h"
#include "library/DataModule.h"
#include "engine/processors/SnapshotFilter.h"
#include "base/AppUndoManager.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
using namespace MidiTest;

/** Gives the processor settings that differ from the defaults everywhere. */
void makeEverythingNonDefault (VrProcessorBase& p)
{
    // The values matter to the tests below: they compare a processor filled here with a fresh one,
    // so a setting that kept its default would look the same whether it had been applied or left
    // alone.
    p.setProcessorName ("Lead Vocal", false);
    p.setProcessingEnabled (false, false);
    p.setBypassed (true, false);
    p.setAudioMuted (true, false);
    p.setMidiMuted (true, false);
    p.setIsolated (true, false);
    // The two gains differ from each other as well, so input and output exchanged on the way would
    // show as "2/0.5" instead of "0.5/2".
    p.setInputGain (0.5f, false);
    p.setOutputGain (2.0f, false);

    auto& rules = p.getMidiProperties();
    rules.setChannel (3, true, false);
    rules.setChannel (11, false, false);
    rules.midiThru.store (true);
    rules.modifiers.modifiersEnabled.store (true);
    rules.modifiers.transpose.store (-5);
    rules.modifiers.channelChange.store (9);
    rules.filter.filterEnabled.store (true);
    rules.filter.addEntry (MidiFilterEntry (MidiFilterType::controlChange, MidiFilterMode::range, 20, 30, 0));
    rules.keyZone.keyZoneEnabled.store (true);
    rules.keyZone.setLowerNote (40);
    rules.keyZone.setUpperNote (70);
}

/** What a processor shows of one aspect of its settings. */
std::string aspectState (VrProcessorBase& p, const juce::Identifier& aspect)
{
    // An identifier without a branch below gives an empty text, and two empty texts compare equal.
    // A new aspect in processorAspects therefore needs its own branch here, or its checks pass
    // without testing anything.
    auto& rules = p.getMidiProperties();
    juce::String s;
    if (aspect == SnapshotFilterIds::pluginGain)
        s << p.getInputGain() << "/" << p.getOutputGain();
    else if (aspect == SnapshotFilterIds::bypassProcessing)
        s << (int) p.isBypassed() << "/" << (int) p.isProcessingEnabled();
    else if (aspect == SnapshotFilterIds::audioMute)
        s << (int) p.isAudioMuted();
    else if (aspect == SnapshotFilterIds::midiMute)
        s << (int) p.isMidiMuted();
    else if (aspect == SnapshotFilterIds::midiModifers)
        s << (int) rules.modifiers.modifiersEnabled.load() << "/" << rules.modifiers.transpose.load() << "/"
          << rules.modifiers.channelChange.load();
    else if (aspect == SnapshotFilterIds::midiFilter)
    {
        // The entries follow the flag in list order, each as type, mode, start and end, so the
        // entry made above ends in ":20:30". A lost, doubled or reordered entry changes the text.
        s << (int) rules.filter.filterEnabled.load();
        for (auto* e : rules.filter.getEntries())
            s << "/" << e->messageType.load() << ":" << e->filterMode.load() << ":" << e->rangeStart.load() << ":"
              << e->rangeEnd.load();
    }
    else if (aspect == SnapshotFilterIds::midiKeyZone)
        s << (int) rules.keyZone.keyZoneEnabled.load() << "/" << rules.keyZone.lowerNote.load() << "/"
          << rules.keyZone.upperNote.load();
    else if (aspect == SnapshotFilterIds::midiPatch)
        s << (int) rules.midiThru.load() << "/" << rules.getChannelsText();
    return s.toStdString();
}

// Held as pointers to the identifiers themselves, because the loops below pick out one aspect by
// comparing addresses, not names. A copy of an identifier put in here would not be recognised
// there.
const juce::Identifier* const processorAspects[] = {
    &SnapshotFilterIds::pluginGain, &SnapshotFilterIds::bypassProcessing, &SnapshotFilterIds::audioMute,
    &SnapshotFilterIds::midiMute,   &SnapshotFilterIds::midiModifers,     &SnapshotFilterIds::midiFilter,
    &SnapshotFilterIds::midiKeyZone, &SnapshotFilterIds::midiPatch
};

/** A parent holding one stored processor settings node. */
juce::ValueTree storedTree (const juce::NamedValueSet& stateProperties, juce::var idValue = (juce::int64) 5)
{
    // Builds Plugin > settings node (name, id) > state node. The state node is added even for an
    // empty set, and there is no MIDI node. The id is a var so that a test can also store one of
    // the wrong type.
    juce::ValueTree parent ("Plugin");
    juce::ValueTree settings (ProjectIds::ProcessorSettingsContainer);
    settings.setProperty (ProjectIds::name, "Stored", nullptr);
    settings.setProperty (ProjectIds::id, idValue, nullptr);
    juce::ValueTree state (ProjectIds::processorState);
    for (const auto& p : stateProperties)
        state.setProperty (p.name, p.value, nullptr);
    settings.appendChild (state, nullptr);
    parent.appendChild (settings, nullptr);
    return parent;
}

/** Building a snapshot filter records steps in the application's undo
    history; each test leaves it empty. */
struct ProcessorSettingsContainer : ::testing::Test
{
    // Runs after a failed ASSERT too, which a clean-up at the end of a test body would not, so
    // steps left in the shared history cannot reach the next test.
    void TearDown() override { AppUndoManager::get().clearUndoHistory(); }
};
} // namespace

TEST_F (ProcessorSettingsContainer, RoundTripThroughTheBinaryStreamRestoresEverythingOntoAnotherProcessor)
{
    // The source has id 321 and the target below 999, so finding 321 at the end shows that the id
    // was carried over.
    TestProcessor source (nullptr, 321);
    makeEverythingNonDefault (source);

    processorSettingsContainer captured;
    captured.captureFrom (&source);

    juce::ValueTree parent ("Plugin");
    captured.writeToValueTree (parent);
    const auto restored = throughBinaryStream (parent);

    const auto settings = restored.getChildWithName (ProjectIds::ProcessorSettingsContainer);
    // The checks below read from this node. On an invalid tree they would see only void values and
    // fail without showing the cause.
    ASSERT_TRUE (settings.isValid());
    // Pins the stored types, not just the values: a var holding a 32-bit int answers false to
    // isInt64, and one holding text answers false to isDouble.
    EXPECT_TRUE (settings[ProjectIds::id].isInt64());
    EXPECT_TRUE (settings.getChildWithName (ProjectIds::processorState)[ProjectIds::inputGain].isDouble());
    EXPECT_TRUE (settings.getChildWithName (ProjectIds::midi).isValid());

    processorSettingsContainer read;
    ASSERT_TRUE (read.readFromValueTree (restored).wasOk());

    TestProcessor target (nullptr, 999);
    // The second argument makes the target take over the stored identity, here the id and the
    // isolate flag. With false both stay as they were, as the isolate test further down shows.
    read.applyTo (&target, true);

    EXPECT_EQ (target.getProcessorId(), 321);
    EXPECT_EQ (target.getName(), "Lead Vocal");
    EXPECT_EQ (target.nameChanges, 0); // a plain write, no rename notification
    EXPECT_TRUE (target.isIsolated());
    for (auto* aspect : processorAspects)
        EXPECT_EQ (aspectState (target, *aspect), aspectState (source, *aspect)) << aspect->toString();
}

TEST_F (ProcessorSettingsContainer, EachExcludedAspectIsLeftAloneAndEveryOtherOneIsSet)
{
    TestProcessor source;
    makeEverythingNonDefault (source);
    processorSettingsContainer stored;
    stored.captureFrom (&source);

    for (auto* excluded : processorAspects)
    {
        // A new target for each round. One reused from the round before would already carry the
        // source's value for the aspect now excluded, and leaving it alone could not be told from
        // setting it.
        TestProcessor target (nullptr, 77);
        TestProcessor untouched (nullptr, 77);
        SnapshotFilter filter;
        // True takes the aspect out of the apply. The filter is new in each round too, so exactly
        // one aspect is excluded at a time.
        filter.setAspectFiltered (*excluded, true);

        stored.applyStateTo (&target, filter, false);

        for (auto* aspect : processorAspects)
        {
            // With the gains excluded, for instance, the target must show the gains of the
            // untouched processor but "0.5/2" never, while the other seven aspects must match the
            // source.
            const auto& expected = aspect == excluded ? untouched : source;
            // The cast is needed because aspectState takes a non-const reference. It is well
            // defined, as both processors were declared non-const.
            EXPECT_EQ (aspectState (target, *aspect), aspectState (const_cast<TestProcessor&> (expected), *aspect))
                << aspect->toString() << " with " << excluded->toString() << " excluded";
        }
        EXPECT_FALSE (target.isIsolated()) << "a filtered apply never touches isolate";
        EXPECT_EQ (target.getProcessorId(), 77);
    }
}

TEST_F (ProcessorSettingsContainer, IsolateIsRestoredOnlyWithTheIdentity)
{
    TestProcessor source (nullptr, 5);
    source.setIsolated (true, false);
    processorSettingsContainer stored;
    stored.captureFrom (&source);

    TestProcessor keepsIdentity (nullptr, 6);
    stored.applyTo (&keepsIdentity, false);
    EXPECT_FALSE (keepsIdentity.isIsolated());
    EXPECT_EQ (keepsIdentity.getProcessorId(), 6);

    TestProcessor takesIdentity (nullptr, 6);
    stored.applyTo (&takesIdentity, true);
    EXPECT_TRUE (takesIdentity.isIsolated());
    EXPECT_EQ (takesIdentity.getProcessorId(), 5);

    // And the other way round: a stored "not isolated" lifts the flag.
    source.setIsolated (false, false);
    // Captured anew because the container still carries the flag from the first capture. The
    // target was isolated by the apply above, so the false expected below has to be written by
    // this one.
    stored.captureFrom (&source);
    stored.applyTo (&takesIdentity, true);
    EXPECT_FALSE (takesIdentity.isIsolated());
}

TEST_F (ProcessorSettingsContainer, IsolateIsReadFromTheOlderSpellingOnlyWhenTheNewOneIsAbsent)
{
    struct Case
    {
        const char* what;
        juce::NamedValueSet state;
        bool expected;
    };
    // The second case lets the two spellings disagree, which shows which one is preferred. The
    // last has a state node with neither key, and that reads as false rather than as "keep".
    const Case cases[] = {
        { "only isloate", { { ProjectIds::isloate, true } }, true },
        { "isolate wins", { { ProjectIds::isolate, false }, { ProjectIds::isloate, true } }, false },
        { "only isolate", { { ProjectIds::isolate, true } }, true },
        { "neither", { { ProjectIds::enabled, true } }, false },
    };

    for (const auto& c : cases)
    {
        processorSettingsContainer container;
        // Starts from the opposite of the expected result, so a read that left the field alone
        // would fail. In the "neither" case it starts true and has to become false.
        container.isolate = ! c.expected;
        ASSERT_TRUE (container.readFromValueTree (storedTree (c.state)).wasOk()) << c.what;
        EXPECT_EQ (container.isolate, c.expected) << c.what;
    }
}

TEST_F (ProcessorSettingsContainer, MissingNodesKeepTheirFieldsAndMissingKeysReadAsZero)
{
    // Starts with values other than zero and false, so that a field reset by the read can be told
    // from one that was kept.
    processorSettingsContainer container;
    container.inputGain = 0.7f;
    container.outputGain = 0.8f;
    container.enabled = true;
    container.getMidi().midiThru.store (true);

    // A "processorState" without gains or flags: gain 0, flags false; the
    // absent "midi" node keeps the stored MIDI rules.
    ASSERT_TRUE (container.readFromValueTree (storedTree ({ { ProjectIds::bypassed, true } })).wasOk());
    EXPECT_EQ (container.inputGain, 0.0f);
    EXPECT_EQ (container.outputGain, 0.0f);
    EXPECT_FALSE (container.enabled);
    EXPECT_TRUE (container.bypassed);
    EXPECT_TRUE (container.getMidi().midiThru.load());
    EXPECT_EQ (container.name, "Stored");
    EXPECT_EQ (container.id, 5);

    // Without a "processorState" node the flags and gains stay.
    auto parent = storedTree ({});
    // Child 0 of the parent is the settings node, and its own child 0 is the state node. A
    // ValueTree is a handle to shared data, so removing through these temporaries changes the
    // parent's tree.
    parent.getChild (0).removeChild (0, nullptr);
    // The read before left 0 here. With 0.3 a gain that is kept differs from a missing one read as
    // zero.
    container.inputGain = 0.3f;
    ASSERT_TRUE (container.readFromValueTree (parent).wasOk());
    EXPECT_EQ (container.inputGain, 0.3f);
    EXPECT_TRUE (container.bypassed);

    // Without a settings node at all nothing changes, and the container
    // then holds no processor part: applying it leaves a processor alone.
    container.name = "Kept";
    EXPECT_TRUE (container.holdsProcessorPart());
    // A tree without a settings node is a successful read, not an error. Callers learn from
    // holdsProcessorPart, not from the result, that there was nothing to take.
    ASSERT_TRUE (container.readFromValueTree (juce::ValueTree ("Chain")).wasOk());
    EXPECT_EQ (container.name, "Kept");
    EXPECT_EQ (container.id, 5);
    EXPECT_FALSE (container.holdsProcessorPart());

    TestProcessor target (nullptr, 9);
    target.setProcessorName ("Target", false);
    target.setInputGain (0.5f, false);
    // The container still has id 5, the name "Kept" and bypass on, so any of them appearing on the
    // target would mean that one of the two applies had not stopped at the missing part.
    container.applyTo (&target, true);
    container.applyStateTo (&target, SnapshotFilter(), true);
    EXPECT_EQ (target.getProcessorId(), 9);
    EXPECT_EQ (target.getName(), "Target");
    EXPECT_EQ (target.getInputGain(), 0.5f);
    EXPECT_FALSE (target.isBypassed());

    // The answer follows the latest read: a settings node makes the container hold a processor
    // part again, even when its state node is empty.
    ASSERT_TRUE (container.readFromValueTree (storedTree ({})).wasOk());
    EXPECT_TRUE (container.holdsProcessorPart());
}

TEST_F (ProcessorSettingsContainer, UnusableStoredValuesAreRefusedAndNothingIsTaken)
{
    struct Case
    {
        const char* what;
        juce::NamedValueSet state;
        juce::var id;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // The id cases carry a valid gain of 0.5, so only the id can cause the refusal. In the shift
    // the cast binds first, so it is done in 64 bits and gives 1099511627776, far above the int
    // limit of 2147483647.
    const Case cases[] = {
        { "input gain NaN", { { ProjectIds::inputGain, nan } }, (juce::int64) 5 },
        { "output gain infinite", { { ProjectIds::outputGain, -inf } }, (juce::int64) 5 },
        { "gain as text", { { ProjectIds::inputGain, "loud" } }, (juce::int64) 5 },
        { "gain as binary", { { ProjectIds::inputGain, juce::var (juce::MemoryBlock (4, true)) } }, (juce::int64) 5 },
        { "id beyond int", { { ProjectIds::inputGain, 0.5 } }, (juce::int64) 1 << 40 },
        { "id not a number", { { ProjectIds::inputGain, 0.5 } }, "chain" },
    };

    for (const auto& c : cases)
    {
        processorSettingsContainer container;
        container.name = "Before";
        container.id = 12;
        container.inputGain = 0.25f;
        container.bypassed = false;

        // A copy, since the cases are const. The valid bypass flag is added next to the bad value:
        // a read that assigned fields as it went, before finding the bad one, would leave bypass
        // or the name "Stored" behind.
        auto state = c.state;
        state.set (ProjectIds::bypassed, true);
        const auto result = container.readFromValueTree (storedTree (state, c.id));

        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_EQ (container.name, "Before") << c.what;
        EXPECT_EQ (container.id, 12) << c.what;
        EXPECT_EQ (container.inputGain, 0.25f) << c.what;
        EXPECT_FALSE (container.bypassed) << c.what;
    }
}

TEST_F (ProcessorSettingsContainer, StoredMidiValuesOutOfRangeAreClampedOnReading)
{
    TestProcessor source;
    makeEverythingNonDefault (source);
    processorSettingsContainer stored;
    stored.captureFrom (&source);
    juce::ValueTree parent ("Plugin");
    stored.writeToValueTree (parent);

    // Another handle to the node inside the parent, so the edits below are what the read sees.
    // Unlike a bad gain or id, these values do not make it fail: 300 becomes 127 and 40 becomes
    // 16.
    auto midi = parent.getChild (0).getChildWithName (ProjectIds::midi);
    midi.getChildWithName (ProjectIds::keyzone).setProperty (ProjectIds::upperNote, 300, nullptr);
    midi.getChildWithName (ProjectIds::modifiers).setProperty (ProjectIds::channelChange, 40, nullptr);

    processorSettingsContainer read;
    ASSERT_TRUE (read.readFromValueTree (parent).wasOk());
    EXPECT_EQ (read.getMidi().keyZone.upperNote.load(), 127);
    EXPECT_EQ (read.getMidi().modifiers.channelChange.load(), 16);
}

TEST_F (ProcessorSettingsContainer, WithBypassWhenEnabledTheStoredEnableDecides)
{
    // Declared before the target, which is given its raw pointer, so the module is destroyed after
    // it.
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore (&TestControllerManager::make);
    dataModule->getProjectOptions().setBypassWhenEnabled = true;

    // Stored: bypassed but enabled (as a processor of a project without the
    // option could be).  Bypass is set first, enable second, so it ends
    // enabled and therefore not bypassed.
    processorSettingsContainer stored;
    stored.bypassed = true;
    stored.enabled = true;

    TestProcessor target (dataModule.get(), 8);
    stored.applyStateTo (&target, SnapshotFilter(), false);
    EXPECT_TRUE (target.isProcessingEnabled());
    EXPECT_FALSE (target.isBypassed());
}

TEST_F (ProcessorSettingsContainer, SwitchingThruOffReleasesTheNotesItPassedAtTheNextBlock)
{
    TestProcessor target;
    target.prepareToPlay (48000.0, 64);
    target.getMidiProperties().midiThru.store (true);

    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    auto block = makeBlock ({ noteOn (1, 60) });
    target.processBlock (audio, block);
    // An ASSERT because the rest depends on it: if the note had not passed through, there would be
    // none to release.
    ASSERT_EQ (eventsOf (block), (std::vector<Event> { noteOn (1, 60) }));

    processorSettingsContainer stored; // thru off, all channels
    SnapshotFilter onlyPatch;
    // Excludes each aspect except midiPatch, so the note off expected below comes from switching
    // thru off and not from a mute or bypass applied along with it.
    for (auto* aspect : processorAspects)
        onlyPatch.setAspectFiltered (*aspect, aspect != &SnapshotFilterIds::midiPatch);
    stored.applyStateTo (&target, onlyPatch, false);

    EXPECT_FALSE (target.getMidiProperties().midiThru.load());
    // The second block goes in empty, so the note off found in it must have been added by the
    // processor.
    block.clear();
    target.processBlock (audio, block);
    EXPECT_EQ (eventsOf (block), (std::vector<Event> { noteOff (1, 60) }));
}
