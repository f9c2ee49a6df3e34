// The plug-in slot around a plug-in made in the test (FakePlugin.h): its
// switching, MIDI, gains and meters, listen copy, controller parameters,
// callbacks from other threads, identity texts, context menu and the
// forwarding layer.  The slot around real plug-ins of both formats is in
// PluginContainerHostingTest.cpp.
#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/FakePlugin.h"
#include "engine/support/ProcessorTestSupport.h"
#include "control/ControlTestDoubles.h"
#include "engine/ids/ControllableIds.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/processors/SnapshotFilter.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/ids/ProjectIds.h"
#include "library/DataModule.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/options/BarMeter.h"
#include "ui/plugins/PluginContextMenu.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
using MidiTest::constantBlock;

constexpr int pluginContainerBlockSize = 64;

struct Meter : BarMeter
{
    explicit Meter (int channelToShow) { setChannel (channelToShow); }
};

/** A chain as far as its slots see it: a name, and a count of the latency
    updates they asked for. */
class TestChain : public ProcessorChain
{
public:
    TestChain() : ProcessorChain (nullptr) { setProcessorName ("Vocals", false); }

    void updateLatency() override { ++latencyUpdates; }

    int latencyUpdates = 0;
};

/** A slot around a fake plug-in, in a data module with a controller map. */
struct SlotFixture : ::testing::Test
{
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore (&TestControllerManager::make);
    TestControllerManager* manager = &TestControllerManager::of (*dataModule);
    ControllerMap& map = manager->addMap();
    TestController controller { *dataModule };
    FakePlugin* plugin = nullptr;
    std::unique_ptr<PluginContainer> slot;

    void SetUp() override
    {
        manager->setActiveMap (&map);
        make();
    }

    void TearDown() override
    {
        manager->known.clear();
        slot.reset();
    }

    void make (FakePlugin::Options options = {})
    {
        manager->known.clear();
        slot.reset();
        auto instance = std::make_unique<FakePlugin> (options);
        plugin = instance.get();
        slot = std::make_unique<PluginContainer> (std::move (instance), dataModule.get());
        slot->setProcessorId (500);
        slot->prepareToPlay (48000.0, pluginContainerBlockSize);
        manager->known.add (slot.get());
    }

    /** One block of constant 1.0 through the slot; returns the output. */
    juce::AudioBuffer<float> runBlock (juce::MidiBuffer& midi)
    {
        auto block = constantBlock (2, pluginContainerBlockSize, 1.0f);
        slot->processBlock (block, midi);
        return block;
    }

    juce::AudioBuffer<float> runBlock()
    {
        juce::MidiBuffer midi;
        return runBlock (midi);
    }
};

// What a block of constant 1.0 becomes (the fake plug-in halves the signal
// in its normal processing and passes it in its bypassed processing).
enum class Shape
{
    normal,  // 0.5
    input,   // 1.0
    silence, // 0
    fadeOut, // 0.5 * (1 - k/n)
    fadeIn   // 0.5 * k/n
};

const char* nameOf (Shape s)
{
    switch (s)
    {
        case Shape::normal:  return "normal";
        case Shape::input:   return "input";
        case Shape::silence: return "silence";
        case Shape::fadeOut: return "fade out";
        case Shape::fadeIn:  return "fade in";
    }
    return "?";
}

float expectedSample (Shape shape, int k, int n)
{
    switch (shape)
    {
        case Shape::normal:  return 0.5f;
        case Shape::input:   return 1.0f;
        case Shape::silence: return 0.0f;
        case Shape::fadeOut: return 0.5f * (1.0f - (float) k / (float) n);
        case Shape::fadeIn:  return 0.5f * (float) k / (float) n;
    }
    return -1.0f;
}

::testing::AssertionResult hasShape (const juce::AudioBuffer<float>& block, Shape shape)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int k = 0; k < block.getNumSamples(); ++k)
            if (std::abs (block.getSample (c, k) - expectedSample (shape, k, block.getNumSamples())) > 1.0e-5f)
                return ::testing::AssertionFailure()
                       << "expected " << nameOf (shape) << ", channel " << c << " sample " << k << " is "
                       << block.getSample (c, k);
    return ::testing::AssertionSuccess();
}
} // namespace

//==============================================================================
// Each step changes the state, then two blocks run: the block of the change
// and the one after it.
TEST_F (SlotFixture, SwitchingFadesWhereTheSignalWouldJumpAndNowhereElse)
{
    struct Step
    {
        const char* what;
        std::function<void (PluginContainer&)> change;
        Shape first, then;
    };

    const Step steps[] = {
        { "playing", [] (auto&) {}, Shape::normal, Shape::normal },
        { "disable", [] (auto& s) { s.setProcessingEnabled (false, false); }, Shape::fadeOut, Shape::silence },
        { "enable", [] (auto& s) { s.setProcessingEnabled (true, false); }, Shape::fadeIn, Shape::normal },
        { "mute", [] (auto& s) { s.setAudioMuted (true, false); }, Shape::fadeOut, Shape::silence },
        { "unmute", [] (auto& s) { s.setAudioMuted (false, false); }, Shape::fadeIn, Shape::normal },
        // Entering bypass: one last normal block, then bypassed processing.
        { "bypass", [] (auto& s) { s.setBypassed (true, false); }, Shape::normal, Shape::input },
        // A bypassed slot takes mute and enable after one normal block, unfaded.
        { "mute while bypassed", [] (auto& s) { s.setAudioMuted (true, false); }, Shape::silence, Shape::silence },
        { "unmute while bypassed", [] (auto& s) { s.setAudioMuted (false, false); }, Shape::normal, Shape::input },
        { "disable while bypassed", [] (auto& s) { s.setProcessingEnabled (false, false); }, Shape::normal,
          Shape::input },
        { "enable while bypassed", [] (auto& s) { s.setProcessingEnabled (true, false); }, Shape::normal,
          Shape::input },
        // Leaving bypass fades the processed signal in.
        { "leave bypass", [] (auto& s) { s.setBypassed (false, false); }, Shape::fadeIn, Shape::normal },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change (*slot);
        EXPECT_TRUE (hasShape (runBlock(), step.first));
        EXPECT_TRUE (hasShape (runBlock(), step.then));
    }

    // An instrument (its bypassed processing is silence) fades out what it
    // played, too.
    FakePlugin::Options instrument;
    instrument.hasInput = false;
    make (instrument);
    EXPECT_TRUE (hasShape (runBlock(), Shape::normal));
    slot->setAudioMuted (true, false);
    EXPECT_TRUE (hasShape (runBlock(), Shape::fadeOut));
    slot->setAudioMuted (false, false);
    slot->setProcessingEnabled (false, false);
    EXPECT_TRUE (hasShape (runBlock(), Shape::fadeOut));

    // With "set bypass when enabled" a disabled slot passes its input.
    make();
    dataModule->getProjectOptions().setBypassWhenEnabled = true;
    slot->setProcessingEnabled (false, false);
    EXPECT_TRUE (slot->isBypassed());
    EXPECT_TRUE (hasShape (runBlock(), Shape::normal));
    EXPECT_TRUE (hasShape (runBlock(), Shape::input));
}

TEST_F (SlotFixture, ASilentSlotDoesNotRunItsPluginAndAClearedBlockStaysUnfaded)
{
    slot->setProcessingEnabled (false, false);
    runBlock();
    const int calls = plugin->processCalls.load();
    runBlock();
    runBlock();
    EXPECT_EQ (plugin->processCalls.load(), calls);

    // Only the slot's output channels are switched: a wider buffer (a
    // chain's work buffer) keeps its other channels.
    auto wide = constantBlock (4, pluginContainerBlockSize, 1.0f);
    juce::MidiBuffer midi;
    slot->processBlock (wide, midi);
    EXPECT_EQ (wide.getMagnitude (0, 0, pluginContainerBlockSize), 0.0f);
    EXPECT_EQ (wide.getMagnitude (1, 0, pluginContainerBlockSize), 0.0f);
    EXPECT_EQ (wide.getSample (2, 7), 1.0f);
    EXPECT_EQ (wide.getSample (3, 7), 1.0f);

    // A buffer marked clear is left as it is by the fade.
    slot->setProcessingEnabled (true, false);
    juce::AudioBuffer<float> cleared (2, pluginContainerBlockSize);
    cleared.clear();
    slot->processBlock (cleared, midi);
    EXPECT_TRUE (cleared.hasBeenCleared());
}

// Nothing makes the audio thread wait for the plug-in or hand it less than
// it needs: a suspended plug-in (its slot is going) or a buffer narrower
// than its buses leaves the slot silent for that block.
TEST_F (SlotFixture, APluginThatCannotRunNowIsNotRun)
{
    const int calls = plugin->processCalls.load();

    juce::AudioBuffer<float> mono (1, pluginContainerBlockSize);
    for (int k = 0; k < pluginContainerBlockSize; ++k)
        mono.setSample (0, k, 1.0f);
    juce::MidiBuffer midi;
    slot->processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 0, pluginContainerBlockSize), 0.0f);

    plugin->suspendProcessing (true);
    EXPECT_TRUE (hasShape (runBlock(), Shape::silence));
    EXPECT_EQ (plugin->processCalls.load(), calls);

    plugin->suspendProcessing (false);
    EXPECT_TRUE (hasShape (runBlock(), Shape::normal));
}

TEST_F (SlotFixture, GainsMetersAndThePreFaderCopy)
{
    slot->setInputGain (2.0f, false);
    slot->setOutputGain (0.5f, false);
    runBlock(); // the ramps to the new gains

    // The bus plays the first block written after its last one.
    ListenProcessor bus (dataModule.get());
    slot->setListenBus (&bus);
    slot->setListening (true, false);

    Meter in0 (0), out1 (1), light (midiActivityChannel);
    slot->addInputMeter (&in0);
    slot->addInputMeter (&light);
    slot->addOutputMeter (&out1);

    auto midi = MidiTest::makeBlock ({ MidiTest::noteOn (1, 60) });
    const auto out = runBlock (midi);
    // 1.0 x input gain 2 x plug-in 0.5 x output gain 0.5
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (1, pluginContainerBlockSize - 1), 0.5f);
    EXPECT_FLOAT_EQ (in0.getLevel(), 2.0f); // after the input gain
    EXPECT_FLOAT_EQ (out1.getLevel(), 0.5f);
    EXPECT_FLOAT_EQ (light.getLevel(), 1.0f);

    // The listen bus got the signal before the output gain: 1.0.
    juce::AudioBuffer<float> listened (2, pluginContainerBlockSize);
    listened.clear();
    juce::MidiBuffer none;
    bus.processBlock (listened, none);
    EXPECT_FLOAT_EQ (listened.getSample (0, 5), 1.0f);
    EXPECT_FLOAT_EQ (listened.getSample (1, 5), 1.0f);

    for (auto* m : { &in0, &out1, &light })
        slot->removeMeter (m);
    slot->setListenBus (nullptr);
}

TEST_F (SlotFixture, MidiPassesTheRulesThenThePluginOrThruInstead)
{
    // The rules run before the plug-in: a transposed note reaches it, and
    // what it adds (the marker) goes out.
    auto& rules = slot->getMidiProperties();
    rules.modifiers.modifiersEnabled = true;
    rules.modifiers.transpose = 2;

    auto midi = MidiTest::makeBlock ({ MidiTest::noteOn (1, 60, 100, 3) });
    runBlock (midi);
    EXPECT_EQ (MidiTest::eventsOf (midi),
               (std::vector<MidiTest::Event> { MidiTest::cc (1, FakePlugin::markerController, 1, 0),
                                               MidiTest::noteOn (1, 62, 100, 3) }));

    // Thru: the incoming MIDI after the rules goes out, the plug-in's is dropped.
    rules.midiThru = true;
    midi = MidiTest::makeBlock ({ MidiTest::cc (1, 7, 10, 1) });
    runBlock (midi);
    EXPECT_EQ (MidiTest::eventsOf (midi), (std::vector<MidiTest::Event> { MidiTest::cc (1, 7, 10, 1) }));
    rules.midiThru = false;

    // Disabling releases the held note before the slot falls silent.
    slot->setProcessingEnabled (false, false);
    midi.clear();
    runBlock (midi);
    bool released = false;
    for (const auto m : midi)
        released = released || (m.getMessage().isNoteOff() && m.getMessage().getNoteNumber() == 62);
    EXPECT_TRUE (released);
}

TEST_F (SlotFixture, TheAudioSideAllocatesNothing)
{
    ListenProcessor bus (dataModule.get());
    slot->setListenBus (&bus);
    slot->setListening (true, false);
    slot->getMidiProperties().midiThru = true;

    auto block = constantBlock (2, pluginContainerBlockSize, 1.0f);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    long allocations = 0;

    const std::function<void()> changes[] = {
        [] {},
        [this] { slot->setProcessingEnabled (false, false); },
        [this] { slot->setProcessingEnabled (true, false); },
        [this] { slot->setBypassed (true, false); },
        [this] { slot->setAudioMuted (true, false); },
        [this] { slot->setAudioMuted (false, false); },
        [this] { slot->setBypassed (false, false); },
        [this] { slot->setOutputGain (0.3f, false); },
    };

    for (auto& change : changes)
    {
        change();
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 2);
        ScopedAllocationCount count;
        slot->processBlock (block, midi);
        bus.processBlock (block, midi);
        allocations += count.get();
    }

    EXPECT_EQ (allocations, 0);
    slot->setListenBus (nullptr);
}

//==============================================================================
TEST (PluginContainer, ASlotWithoutAPluginPassesEverythingAndAnswersTheDefaults)
{
    PluginContainer slot (nullptr, nullptr);
    slot.prepareToPlay (48000.0, pluginContainerBlockSize);

    auto block = constantBlock (2, pluginContainerBlockSize, 0.7f);
    auto midi = MidiTest::makeBlock ({ MidiTest::noteOn (1, 60, 100, 5) });
    slot.setOutputGain (0.0f, false);
    slot.processBlock (block, midi);
    EXPECT_EQ (block.getSample (1, 9), 0.7f);
    EXPECT_EQ (MidiTest::eventsOf (midi), (std::vector<MidiTest::Event> { MidiTest::noteOn (1, 60, 100, 5) }));

    EXPECT_EQ (slot.getControllableTypeId(), "no plugin");
    EXPECT_EQ (slot.getDescriptionText(), "");
    EXPECT_EQ (slot.getName(), "");
    EXPECT_EQ (slot.getPluginIdentifier(), "");
    EXPECT_FALSE (slot.hasRoutableAudioInputs() || slot.hasRoutableAudioOutputs() || slot.hasRoutableMidiInput()
                  || slot.hasRoutableMidiOutput());

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_TRUE (slot.canAddBus (true));
    EXPECT_FALSE (slot.canRemoveBus (true));
    EXPECT_FALSE (slot.acceptsMidi() || slot.producesMidi() || slot.supportsMPE() || slot.isMidiEffect()
                  || slot.hasEditor() || slot.supportsDoublePrecisionProcessing());
    EXPECT_EQ (slot.createEditor(), nullptr);
    EXPECT_EQ (slot.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (slot.getNumParameters(), 0);
    EXPECT_EQ (slot.getCurrentProgram(), 0);
    EXPECT_EQ (slot.getParameterNumSteps (0), 0);
    EXPECT_EQ (slot.getParameterDefaultValue (0), 0.0f);
    EXPECT_EQ (slot.getParameterName (0), "");
    EXPECT_EQ (slot.getParameterName (0, 10), "");
    EXPECT_EQ (slot.getParameterText (0), "");
    EXPECT_EQ (slot.getProgramName (0), "");
    EXPECT_EQ (slot.getParameterID (0), "not found");
    EXPECT_EQ (slot.getParameterLabel (0), "not found");
    EXPECT_FALSE (slot.isMetaParameter (0) || slot.isParameterOrientationInverted (0));
    EXPECT_FALSE (slot.isBusesLayoutSupported (slot.getBusesLayout()));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // No plug-in parameters for controller maps, and none taken.
    juce::ValueTree parent ("Parent");
    slot.getParameterTree (parent);
    ASSERT_EQ (parent.getNumChildren(), 2);
    EXPECT_EQ (parent.getChild (1).getNumChildren(), 0);
    ControllerTransformOptions identity;
    EXPECT_FALSE (slot.setParameterFromControl (0, identity, nullptr, 1.0f));
    EXPECT_EQ (slot.getParameterValue (0), -1.0f);
}

TEST (PluginContainer, TheSlotCopiesThePluginsBusesAndTakesItsWidestLayout)
{
    FakePlugin::Options options;
    options.defaultLayout = juce::AudioChannelSet::mono();
    options.maxChannels = 4;
    auto instance = std::make_unique<FakePlugin> (options);
    auto* plugin = instance.get();
    PluginContainer slot (std::move (instance), nullptr);

    ASSERT_EQ (slot.getBusCount (true), 1);
    ASSERT_EQ (slot.getBusCount (false), 1);
    EXPECT_EQ (slot.getBus (true, 0)->getName(), "Main In");
    EXPECT_EQ (slot.getBus (false, 0)->getName(), "Main Out");
    EXPECT_EQ (slot.getTotalNumInputChannels(), 4);
    EXPECT_EQ (slot.getTotalNumOutputChannels(), 4);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 4);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 4);

    // An instrument without inputs: outputs only.
    options = {};
    options.hasInput = false;
    PluginContainer synth (std::make_unique<FakePlugin> (options), nullptr);
    EXPECT_EQ (synth.getBusCount (true), 0);
    EXPECT_EQ (synth.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (synth.hasRoutableAudioInputs());
    EXPECT_TRUE (synth.hasRoutableAudioOutputs());
    EXPECT_TRUE (synth.hasRoutableMidiInput());
    EXPECT_TRUE (synth.hasRoutableMidiOutput());
}

TEST (PluginContainer, TheForwardingLayerKeepsSlotAndPluginInStep)
{
    FakePlugin::Options options;
    options.canChangeBusCount = true;
    options.latency = 32;
    auto instance = std::make_unique<FakePlugin> (options);
    auto* plugin = instance.get();
    const int deletedBefore = FakePlugin::deletions().load();

    {
        PluginContainer slot (std::move (instance), nullptr);
        EXPECT_EQ (slot.getLatencySamples(), 32);
        std::vector<std::string> log;
        LoggingListener listener ("slot", log);
        slot.addProcessorListener (&listener);

        // A bus added to the slot is added to the plug-in, with its properties.
        ASSERT_TRUE (slot.addBus (true));
        EXPECT_EQ (plugin->getBusCount (true), 2);
        EXPECT_EQ (slot.getBusCount (true), 2);
        ASSERT_TRUE (slot.removeBus (true));
        EXPECT_EQ (plugin->getBusCount (true), 1);

        // Layouts: only with the plug-in's bus count, and only what it takes.
        auto layout = slot.getBusesLayout();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
        layout.getChannelSet (true, 0) = juce::AudioChannelSet::mono();
        EXPECT_TRUE (slot.canApplyBusesLayout (layout));
        auto tooWide = layout;
        tooWide.getChannelSet (false, 0) = juce::AudioChannelSet::create5point1();
        EXPECT_FALSE (slot.isBusesLayoutSupported (tooWide));
        auto tooMany = layout;
        tooMany.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_FALSE (slot.isBusesLayoutSupported (tooMany));

        log.clear();
        slot.setBusesLayoutOnBoth (layout);
        EXPECT_EQ (slot.getTotalNumOutputChannels(), 1);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
        EXPECT_EQ (log, (std::vector<std::string> { "slot:channels" }));

        // Preparing gives the plug-in the slot's rate, buses and layout.
        plugin->addBus (false);
        auto pluginLayout = plugin->getBusesLayout();
        pluginLayout.getChannelSet (true, 0) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (plugin->setBusesLayout (pluginLayout));
        slot.prepareToPlay (44100.0, 128);
        EXPECT_EQ (plugin->getBusCount (false), 1);
        EXPECT_EQ (plugin->getBusesLayout(), slot.getBusesLayout());
        EXPECT_EQ (plugin->getSampleRate(), 44100.0);
        EXPECT_EQ (plugin->getBlockSize(), 128);
        EXPECT_EQ (plugin->prepareCalls, 1);

        // State, programs and parameters go to the plug-in.
        juce::MemoryBlock state;
        slot.getStateInformation (state);
        EXPECT_EQ (state.toString(), "fake");
        slot.setStateInformation ("abc", 3);
        EXPECT_EQ (plugin->lastStateSize, 3);
        slot.setCurrentProgram (2);
        EXPECT_EQ (plugin->program, 2);
        EXPECT_EQ (slot.getProgramName (1), "Program 1");
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        EXPECT_EQ (slot.getNumParameters(), 2);
        EXPECT_EQ (slot.getParameterName (1), "Param 1");
        EXPECT_EQ (slot.getParameterID (1), "p1");
        slot.setParameter (1, 0.25f);
        EXPECT_FLOAT_EQ (plugin->getParameters()[1]->getValue(), 0.25f);
        EXPECT_EQ (slot.getParameterID (7), "not found");
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        slot.removeProcessorListener (&listener);
    }

    // Deleting the slot releases and deletes its plug-in.
    EXPECT_EQ (FakePlugin::deletions().load(), deletedBefore + 1);
}

//==============================================================================
TEST (PluginContainer, NamesAndDescriptionText)
{
    struct Case
    {
        const char* manufacturer;
        int latency;
        double sampleRate; // 0: never prepared
        const char* expected;
    };

    const Case cases[] = {
        { "Acme", 441, 44100.0, "Reverb by Acme. Latency: 10.0ms" },
        { "Acme", 0, 48000.0, "Reverb by Acme. Latency: 0.0ms" },
        { "Acme", 441, 0.0, "Reverb by Acme." },
        { "TenLetters", 0, 0.0, "Reverb by TenLetters." },       // exactly 10: whole
        { "ElevenChars", 0, 0.0, "Reverb by ElevenChar.." },     // 11: cut to 10, then two points
        { "Velarion Tests", 441, 48000.0, "Reverb by Velarion T.. Latency: 9.2ms" },
    };

    for (const auto& c : cases)
    {
        FakePlugin::Options options;
        options.name = "Reverb";
        options.manufacturer = c.manufacturer;
        options.latency = c.latency;
        PluginContainer slot (std::make_unique<FakePlugin> (options), nullptr);
        if (c.sampleRate > 0.0)
            slot.prepareToPlay (c.sampleRate, pluginContainerBlockSize);
        EXPECT_EQ (slot.getDescriptionText(), c.expected);
    }

    PluginContainer slot (std::make_unique<FakePlugin>(), nullptr);
    EXPECT_EQ (slot.getName(), "FakeVerb");
    EXPECT_EQ (slot.getDisplayName(), "FakeVerb");
    slot.setProcessorName ("Hall", false);
    EXPECT_EQ (slot.getName(), "Hall");

    TestChain chain;
    slot.setOwnerChain (&chain);
    EXPECT_TRUE (slot.isInsideChain());
    EXPECT_EQ (slot.getDisplayName(), "Vocals - Hall");
    slot.setOwnerChain (nullptr);
    EXPECT_FALSE (slot.isInsideChain());

    EXPECT_EQ (slot.getControllableTypeId(), "plugin-UID4321");
    EXPECT_EQ (slot.getPluginIdentifier(),
               slot.getPlugin()->getPluginDescription().createIdentifierString());
}

// Asking a live VST3 instance for its description hands its host context
// to the plug-in's factory, which may keep it past the slot's life: a slot
// made from a description keeps that one and never asks the instance.
TEST (PluginContainer, SlotMadeFromADescriptionNeverAsksTheInstanceForIt)
{
    auto plugin = std::make_unique<FakePlugin>();
    auto* instance = plugin.get();
    juce::PluginDescription loadedFrom;
    instance->fillInPluginDescription (loadedFrom);
    loadedFrom.version = "scanned";
    instance->descriptionRequests = 0;

    PluginContainer slot (std::move (plugin), nullptr, loadedFrom);
    juce::ValueTree tree ("PLUGIN");
    slot.writeToValueTree (tree);
    PluginSettingsContainer settings (&slot);
    settings.recall (&slot, SnapshotFilter());

    EXPECT_EQ (instance->descriptionRequests.load(), 0);
    EXPECT_EQ (slot.getPluginDescription().version, "scanned");
    EXPECT_EQ (slot.getPluginIdentifier(), loadedFrom.createIdentifierString());
    EXPECT_EQ (tree.getProperty (ProjectIds::pluginTypeId).toString(), loadedFrom.createIdentifierString());
}

TEST (PluginContainer, PluginTypesMatchByFormatAndNameOnly)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool match;
    };

    const Case cases[] = {
        { "VST3-Reverb-1a2b3c-77", "VST3-Reverb-ffff-99", true }, // the hash and id may differ
        { "VST3-Reverb-1a2b3c-77", "vst3-REVERB-1a2b3c-77", true },
        { "VST3-Reverb-1a2b3c-77", "VST3-Delay-1a2b3c-77", false },
        { "VST3-Reverb-1a2b3c-77", "VST-Reverb-1a2b3c-77", false },
        { "VST3-Reverb", "VST3-Reverb-1-2", true },
        { "VST3Reverb", "VST3Reverb", false }, // no "-" at all
        { "VST3-Reverb", "", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (pluginTypesMatch (c.a, c.b), c.match) << c.a << " / " << c.b;
        EXPECT_EQ (pluginTypesMatch (c.b, c.a), c.match) << c.b << " / " << c.a;
    }
}

TEST (PluginContainer, TheTreeNamesThePluginAndTheSlot)
{
    PluginContainer slot (std::make_unique<FakePlugin>(), nullptr);
    slot.setProcessorId (123456);

    juce::ValueTree tree (ProjectIds::Plugin);
    slot.writeToValueTree (tree);
    EXPECT_EQ (tree.getProperty (ProjectIds::pluginTypeId).toString(),
               slot.getPluginIdentifier());
    EXPECT_EQ (tree.getProperty (ProjectIds::pluginTypeName).toString(), "FakeVerb");
    EXPECT_TRUE (tree.getProperty (ProjectIds::pluginUid).isInt());
    EXPECT_EQ ((int) tree.getProperty (ProjectIds::pluginUid), 123456);
    EXPECT_EQ (tree.getPropertyName (0), ProjectIds::pluginTypeId); // in this order
    EXPECT_EQ (tree.getPropertyName (2), ProjectIds::pluginUid);

    juce::ValueTree invalid;
    slot.writeToValueTree (invalid);
    EXPECT_FALSE (invalid.isValid());
}

//==============================================================================
TEST_F (SlotFixture, PluginParametersAreOfferedToControllerMapsUpTo2500)
{
    FakePlugin::Options options;
    options.numParameters = 3000;
    make (options);

    juce::ValueTree parent ("Parent");
    slot->getParameterTree (parent);
    ASSERT_EQ (parent.getNumChildren(), 2);
    EXPECT_EQ (parent.getChild (0).getProperty (ControllableIds::ctrl_ParameterName).toString(), "Processing State");
    const auto group = parent.getChild (1);
    EXPECT_EQ (group.getProperty (ControllableIds::ctrl_ParameterName).toString(), "Plugin Parameters");
    EXPECT_EQ ((int) group.getProperty (ControllableIds::ctrl_ParameterId), -1);
    ASSERT_EQ (group.getNumChildren(), 2500);
    EXPECT_EQ ((int) group.getChild (2499).getProperty (ControllableIds::ctrl_ParameterId), 2499);
    EXPECT_EQ (group.getChild (17).getProperty (ControllableIds::ctrl_ParameterName).toString(), "Param 17");
    EXPECT_EQ (group.getChild (17).getProperty (ControllableIds::ctrl_ControllableId).toString(), "Processor500");

    ControllerTransformOptions identity;
    EXPECT_FALSE (slot->setParameterFromControl (2500, identity, nullptr, 1.0f));
    EXPECT_TRUE (slot->setParameterFromControl (2499, identity, nullptr, 1.0f));
}

TEST_F (SlotFixture, ControlsDriveParametersClampedAndTheOthersHearIt)
{
    VrControl mover (&controller), follower (&controller), stateControl (&controller);
    OutputRecorder moverHeard, followerHeard;
    mover.addListener (&moverHeard);
    follower.addListener (&followerHeard);
    ASSERT_NE (map.addAssignment (&mover, "Processor500", 1), nullptr);
    ASSERT_NE (map.addAssignment (&follower, "Processor500", 1), nullptr);
    ASSERT_NE (map.addAssignment (&stateControl, "Processor500", ProcessorParameterId::bypassProcessing), nullptr);
    moverHeard.outputs.clear();
    followerHeard.outputs.clear();

    auto* parameter = plugin->getParameters()[1];
    mover.setValueFromInput (0.8f);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.8f);
    EXPECT_FLOAT_EQ (slot->getParameterValue (1), 0.8f);
    EXPECT_TRUE (moverHeard.outputs.empty()); // no echo to the moving control
    EXPECT_FLOAT_EQ (followerHeard.lastOutput(), 0.8f);

    // A relative transform that runs past the range stops at 1.
    ControllerTransformOptions relative;
    relative.relative = true;
    slot->setParameterFromControl (1, relative, nullptr, 0.9f);
    EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f);

    // The processor's own ids still work, and keep their ids.
    stateControl.setValueFromInput (1.0f);
    EXPECT_TRUE (slot->isBypassed());
    EXPECT_EQ (slot->getParameterValue (ProcessorParameterId::bypassProcessing), 1.0f);

    // Select mode: an unselected slot takes plug-in parameters as handled, unchanged.
    ControllerTransformOptions selectMode;
    selectMode.selectMode = true;
    EXPECT_TRUE (slot->setParameterFromControl (1, selectMode, nullptr, 0.1f));
    EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f);

    // A parameter moved in the plug-in reaches every bound control.
    moverHeard.outputs.clear();
    parameter->setValueNotifyingHost (0.3f);
    EXPECT_FLOAT_EQ (moverHeard.lastOutput(), 0.3f);
    EXPECT_FLOAT_EQ (followerHeard.lastOutput(), 0.3f);

    // A gesture makes the parameter the "Touch'n Turn" target.
    parameter->beginChangeGesture();
    parameter->endChangeGesture();
    EXPECT_EQ (manager->getTouchAndTurnTarget(), slot.get());
    EXPECT_EQ (manager->getTouchAndTurnParameterId(), 1);

    mover.removeListener (&moverHeard);
    follower.removeListener (&followerHeard);
}

// Plug-ins call their listeners on any thread; hosted VST2 plug-ins call
// them from their process call.  Nothing of the model is touched there: it
// happens on the message thread.
TEST_F (SlotFixture, PluginCallsFromOtherThreadsAreHandledOnTheMessageThread)
{
    TestChain chain;
    slot->setOwnerChain (&chain);

    VrControl control (&controller);
    OutputRecorder heard;
    control.addListener (&heard);
    ASSERT_NE (map.addAssignment (&control, "Processor500", 0), nullptr);
    heard.outputs.clear();

    struct ThreadCheck : vrProcessorListener
    {
        void processorChanged (VrProcessorBase*) override
        {
            ++changes;
            offThread = offThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        int changes = 0;
        bool offThread = false;
    } listener;
    slot->addProcessorListener (&listener);

    std::thread audio ([this]
                       {
                           plugin->setLatencySamples (256);               // audioProcessorChanged
                           plugin->getParameters()[0]->setValueNotifyingHost (0.75f); // a parameter moved
                       });
    audio.join();

    // Recorded, not yet handled.
    EXPECT_EQ (slot->getLatencySamples(), 0);
    EXPECT_EQ (listener.changes, 0);
    EXPECT_TRUE (heard.outputs.empty());

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return slot->getLatencySamples() == 256 && ! heard.outputs.empty(); }, 2000));
    EXPECT_EQ (chain.latencyUpdates, 1);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_FALSE (listener.offThread);
    EXPECT_FLOAT_EQ (heard.lastOutput(), 0.75f);

    // A parameter touched on another thread becomes the "Touch'n Turn"
    // target on the message thread.
    std::thread gesture ([this]
                         {
                             plugin->getParameters()[1]->beginChangeGesture();
                             plugin->getParameters()[1]->endChangeGesture();
                         });
    gesture.join();
    EXPECT_NE (manager->getTouchAndTurnParameterId(), 1);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return manager->getTouchAndTurnParameterId() == 1; }, 2000));
    EXPECT_EQ (manager->getTouchAndTurnTarget(), slot.get());

    // On the message thread the same calls are handled at once; an
    // unchanged latency asks the chain for nothing.
    plugin->setLatencySamples (512);
    EXPECT_EQ (slot->getLatencySamples(), 512);
    EXPECT_EQ (chain.latencyUpdates, 2);
    plugin->updateHostDisplay();
    EXPECT_EQ (chain.latencyUpdates, 2);
    EXPECT_EQ (listener.changes, 3);

    slot->removeProcessorListener (&listener);
    control.removeListener (&heard);
}

//==============================================================================
TEST_F (SlotFixture, TheContextMenuOffersWhatFitsWhereTheSlotIs)
{
    auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, std::string>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().text.toStdString() });
        return items;
    };

    using Items = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ (itemsOf (PluginContextMenu::create (*slot)), (Items { { 1, "Rename plugin" },
                                                             { 4, "Insert new effect before plugin" },
                                                             { 3, "Insert new effect after plugin" },
                                                             { 5, "Replace plugin" },
                                                             { 6, "Duplicate Plugin" },
                                                             { 2, "Remove plugin from project" },
                                                             { 7, "Show buttons in plugin window" } }));

    TestChain chain;
    slot->setOwnerChain (&chain);
    EXPECT_FALSE (slot->hasRoutableAudioInputs() || slot->hasRoutableAudioOutputs()
                  || slot->hasRoutableMidiInput() || slot->hasRoutableMidiOutput());
    EXPECT_EQ (itemsOf (PluginContextMenu::create (*slot)), (Items { { 1, "Rename plugin" },
                                                             { 5, "Replace plugin" },
                                                             { 6, "Duplicate Plugin" },
                                                             { 2, "Remove plugin from chain" },
                                                             { 7, "Show buttons in plugin window" } }));
    slot->setOwnerChain (nullptr);
    EXPECT_TRUE (slot->hasRoutableAudioInputs() && slot->hasRoutableAudioOutputs()
                 && slot->hasRoutableMidiInput() && slot->hasRoutableMidiOutput());

    auto buttonsTicked = [&]
    {
        const auto menu = PluginContextMenu::create (*slot);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == 7)
                return it.getItem().isTicked;
        return false;
    };

    std::vector<std::string> log;
    LoggingListener listener ("slot", log);
    slot->addProcessorListener (&listener);
    ScriptedPrompts prompts;

    // Dismissed: nothing.
    prompts.replyMenu (0);
    PluginContextMenu::show (*slot, nullptr);
    EXPECT_TRUE (log.empty());

    // The buttons flag flips, ticked while the buttons show.
    EXPECT_TRUE (buttonsTicked());
    prompts.replyMenu (7);
    PluginContextMenu::show (*slot, nullptr);
    EXPECT_TRUE (slot->areWindowButtonsHidden());
    EXPECT_FALSE (buttonsTicked());
    EXPECT_EQ (log, (std::vector<std::string> { "slot:changed" }));

    // Rename through the rename dialog, which opens with the name shown:
    // the type's until the plug-in has a name of its own.
    const auto typeName = slot->getName();
    ASSERT_TRUE (typeName.isNotEmpty());
    prompts.replyMenu (1);
    prompts.replyName ("Plate");
    PluginContextMenu::show (*slot, nullptr);
    EXPECT_EQ (slot->getName(), "Plate");
    EXPECT_EQ (prompts.getAsked().back().title, "Rename Plugin");
    EXPECT_EQ (prompts.getAsked().back().initialText, typeName);
    prompts.replyMenu (1);
    prompts.replyCancel();
    PluginContextMenu::show (*slot, nullptr);
    EXPECT_EQ (prompts.getAsked().back().initialText, "Plate");
    EXPECT_EQ (prompts.getNumPending(), 0);

    slot->removeProcessorListener (&listener);

    // The menu is modal: the component it was opened from, and the slot
    // itself, can go while it is open (a closed project, a cue).  A pick
    // then reaches no freed memory.
    {
        auto anchor = std::make_unique<juce::Component>();
        prompts.replyMenu (7, [&] { anchor.reset(); });
        PluginContextMenu::show (*slot, anchor.get());
        EXPECT_FALSE (slot->areWindowButtonsHidden());
    }
    {
        juce::Component anchor;
        prompts.replyMenu (2, [&] { manager->known.clear(); slot.reset(); });
        PluginContextMenu::show (*slot, &anchor);
        EXPECT_EQ (prompts.getNumPending(), 0);
    }
}
