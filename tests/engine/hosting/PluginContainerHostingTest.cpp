// The test plug-ins of both formats hosted in plug-in slots: the processed
// audio and MIDI checked sample for sample, the plug-in's parameters driven
// by controls, its latency taken over, and a slot switched while a real
// JACK device plays it.
#include "engine/support/JackDummyServer.h"
#include "engine/support/ProcessorTestSupport.h"
#include "control/ControlTestDoubles.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/graph/PlainAudioProcessor.h"
#include "library/DataModule.h"
#include "plugins/TestPlugins.h"
#include "support/TestHelpers.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <tuple>

namespace
{
constexpr double sampleRate = 48000.0;
// The plug-ins, the slots and the JACK server all use this size and rate, and the expected fade
// below is one such block long.
constexpr int blockSize = 256;

juce::String formatName (int index) { return PluginFormatList::getFormatName (index); }

using TestPlugins::MidiAt;
using TestPlugins::testSignal;

TestPlugins::Run process (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                          const std::vector<MidiAt>& events = {})
{
    // Event positions count from the start of the whole input, not of a block: one at 300 falls 44
    // samples into the second block of 256.
    return TestPlugins::processInBlocks (processor, input, blockSize, events);
}

/** The index under which the slot offers a plug-in parameter. */
int parameterIndex (PluginContainer& slot, const juce::String& name)
{
    juce::ValueTree parent ("Parent");
    slot.getParameterTree (parent);
    // The plug-in's parameters are looked up in the second child that the slot adds to the tree.
    // If that child is missing, getChild gives an invalid tree without children and the search
    // ends in -1.
    const auto group = parent.getChild (1);
    for (int i = 0; i < group.getNumChildren(); ++i)
        if (group.getChild (i).getProperty ("ctrl_ParameterName").toString() == name)
            return group.getChild (i).getProperty ("ctrl_ParameterId");
    return -1;
}

// Runs each test once per plug-in format, the test parameter being the format's index. The slots
// belong to the test bodies; the fixture owns the data module and the controller they work with.
class HostedSlot : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        PluginFormatList::addFormatsTo (formats);
        manager->setActiveMap (&map);
    }

    // The list holds plain pointers to slots that the test body owned and has destroyed by now, so
    // they are dropped before the fixture's members go.
    void TearDown() override { manager->known.clear(); }

    // Creates the plug-in in the tested format and returns it in a prepared slot. A failure is
    // recorded with EXPECT, since ASSERT cannot be used in a function that returns a value;
    // callers must check for null before they go on.
    std::unique_ptr<PluginContainer> load (const juce::String& name)
    {
        juce::String error;
        auto plugin = TestPlugins::create (formats, GetParam(), name, sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << name << " (" << formatName (GetParam()) << "): " << error;
        if (plugin == nullptr)
            return {};

        auto slot = std::make_unique<PluginContainer> (std::move (plugin), dataModule.get());
        // The gain test assigns its control to "Processor700", so this id and that name must
        // change together.
        slot->setProcessorId (700);
        slot->prepareToPlay (sampleRate, blockSize);
        manager->known.add (slot.get());
        return slot;
    }

    juce::AudioPluginFormatManager formats;
    // The order of these members matters: the manager is taken from the data module, the map from
    // the manager, and the controller is built on the data module.
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore (&TestControllerManager::make);
    TestControllerManager* manager = &TestControllerManager::of (*dataModule);
    ControllerMap& map = manager->addMap();
    TestController controller { *dataModule };
};
} // namespace

TEST_P (HostedSlot, GainFollowsAControlSampleForSampleAndFadesWhenDisabled)
{
    auto slot = load ("VelarionTestGain");
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getName(), "VelarionTestGain");
    EXPECT_EQ (slot->getControllableTypeId(), "plugin-UID" + juce::String (slot->getPluginDescription().uniqueId));
    EXPECT_TRUE (pluginTypesMatch (slot->getPluginIdentifier(),
                                   formatName (GetParam()) + "-VelarionTestGain-0-0"));

    const int gain = parameterIndex (*slot, "Gain");
    ASSERT_GE (gain, 0);
    VrControl knob (&controller);
    OutputRecorder heard;
    // The recorder is declared after the knob and so destroyed before it; it has to be removed
    // again at the end, or the knob would keep a dangling listener.
    knob.addListener (&heard);
    ASSERT_NE (map.addAssignment (&knob, "Processor700", gain), nullptr);

    knob.setValueFromInput (0.3f);
    EXPECT_NEAR (slot->getParameterValue (gain), 0.3f, 1.0e-6f);

    // 785 samples: three full blocks and 17 more, so the gain is also checked on a length that is
    // no multiple of the block size.
    const auto input = testSignal (3 * blockSize + 17);
    auto out = process (*slot, input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (out.audio.getSample (ch, i), 0.3f * input.getSample (ch, i), 1.0e-6f)
                << "channel " << ch << ", sample " << i;

    // Disabled: one block faded out from the processed signal, then silence.
    slot->setProcessingEnabled (false, false);
    out = process (*slot, input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // The fade starts at full level and falls linearly: sample 128 is at half the
            // processed level, sample 255 at 1/256 of it, and from sample 256 on the output is
            // zero.
            const float expected = i < blockSize ? 0.3f * input.getSample (ch, i) * (1.0f - (float) i / blockSize)
                                                 : 0.0f;
            ASSERT_NEAR (out.audio.getSample (ch, i), expected, 1.0e-5f) << "channel " << ch << ", sample " << i;
        }

    // The plug-in moving its own parameter on another thread: the control
    // hears it through the message thread.
    heard.outputs.clear();
    // The index found in the slot's tree is used here as the plug-in's own parameter index, so the
    // test also relies on the two being equal.
    auto* parameter = slot->getPlugin()->getParameters()[gain];
    std::thread pluginThread ([parameter] { parameter->setValueNotifyingHost (0.6f); });
    // Joined before the message loop runs, so the plug-in's thread is finished by the time the
    // condition below starts reading the recorder.
    pluginThread.join();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! heard.outputs.empty(); }, 2000));
    EXPECT_NEAR (heard.lastOutput(), 0.6f, 1.0e-6f);

    knob.removeListener (&heard);
}

TEST_P (HostedSlot, TransposedNotesLeaveAtTheirSamples)
{
    auto slot = load ("VelarionTestTranspose");
    ASSERT_NE (slot, nullptr);
    EXPECT_TRUE (slot->hasRoutableMidiInput());
    EXPECT_TRUE (slot->hasRoutableMidiOutput());

    // The slot's own rules move notes up 2, the plug-in another 12.
    auto& rules = slot->getMidiProperties();
    rules.modifiers.modifiersEnabled = true;
    rules.modifiers.transpose = 2;

    const auto input = testSignal (2 * blockSize);
    // The note-off lies in the second block, which shows that positions are kept across a block
    // boundary.
    auto out = process (*slot, input,
                        { { 10, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                          { 300, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64) } });

    ASSERT_EQ (out.midi.size(), 2u);
    EXPECT_EQ (out.midi[0].sample, 10);
    EXPECT_TRUE (out.midi[0].message.isNoteOn());
    // 60 + 2 from the slot's rules + 12 from the plug-in = 74. Either transposition missing would
    // give 72 or 62.
    EXPECT_EQ (out.midi[0].message.getNoteNumber(), 74);
    EXPECT_EQ (out.midi[0].message.getVelocity(), 100);
    EXPECT_EQ (out.midi[1].sample, 300);
    EXPECT_TRUE (out.midi[1].message.isNoteOff());
    EXPECT_EQ (out.midi[1].message.getNoteNumber(), 74);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.audio.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << ", sample " << i;

    // Thru: the MIDI after the slot's rules goes out, the plug-in's is dropped.
    rules.midiThru = true;
    out = process (*slot, input, { { 20, juce::MidiMessage::noteOn (1, 50, (juce::uint8) 90) } });
    ASSERT_EQ (out.midi.size(), 1u);
    EXPECT_EQ (out.midi[0].sample, 20);
    // 50 + 2 = 52: the rules still apply, while the plug-in's 12 do not. The single event above
    // shows that its note at 64 was not sent as well.
    EXPECT_EQ (out.midi[0].message.getNoteNumber(), 52);
}

TEST_P (HostedSlot, LatencyIsTakenOverAndShown)
{
    auto slot = load ("VelarionTestLatency");
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getLatencySamples(), 441);
    // 441 samples at 48 kHz are 9.1875 ms, shown rounded to one decimal.
    EXPECT_EQ (slot->getDescriptionText(), "VelarionTestLatency by Velarion T.. Latency: 9.2ms");

    const auto input = testSignal (4 * blockSize);
    // The delay is longer than one block, so the plug-in must carry samples from block to block.
    // It only moves them, hence the exact comparison.
    auto out = process (*slot, input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.audio.getSample (ch, i), i < 441 ? 0.0f : input.getSample (ch, i - 441))
                << "channel " << ch << ", sample " << i;
}

TEST_P (HostedSlot, SynthPlaysTheNoteOfItsMidi)
{
    auto slot = load ("VelarionTestSynth");
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getTotalNumInputChannels(), 0);
    EXPECT_EQ (slot->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (slot->hasRoutableAudioInputs());
    EXPECT_TRUE (slot->hasRoutableAudioOutputs());

    // The note starts in the first block and ends 188 samples into the third, so it is held over
    // two block boundaries.
    const int noteOn = 100, noteOff = 700, length = 4 * blockSize;
    auto out = process (*slot, juce::AudioBuffer<float> (2, length),
                        { { noteOn, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) },
                          { noteOff, juce::MidiMessage::noteOff (1, 69) } });

    EXPECT_TRUE (TestPlugins::playsHeldNote (out.audio, noteOn, noteOff, sampleRate));
}

// The instantiation covers the whole suite, including the JACK test defined further down. The
// format names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Formats, HostedSlot,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return formatName (info.param).toStdString(); });

//==============================================================================
namespace
{
/** Plays a slot on a device and keeps the first channel of what it sent.
    The recording is sized beforehand; the audio thread only writes. */
class SlotRecorder : public PlainAudioProcessor<>
{
public:
    explicit SlotRecorder (PluginContainer& slotToPlay)
        : PlainAudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())), slot (slotToPlay)
    {
        // Four seconds, 192000 samples. The test waits for 21504 in all, from the start to the
        // last switch, which leaves ample room for slow waits.
        recording.resize ((size_t) sampleRate * 4);
    }

    const juce::String getName() const override { return "Recorder"; }
    // Prepares the slot again, now with the rate and block size the player passes on from the
    // device.
    void prepareToPlay (double rate, int block) override { slot.prepareToPlay (rate, block); }
    void releaseResources() override { slot.releaseResources(); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        slot.processBlock (buffer, midi);

        const auto written = recorded.load();
        // Once the recording is full the count is 0 and recorded stands still, so a longer test
        // would see its waits time out.
        const auto count = juce::jmin ((size_t) buffer.getNumSamples(), recording.size() - written);
        std::copy_n (buffer.getReadPointer (0), count, recording.begin() + (std::ptrdiff_t) written);
        // Stored after the copy, so a thread that reads this count finds the samples below it
        // written. A plain load and store are enough because only the audio thread writes it.
        recorded.store (written + count);
    }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    PluginContainer& slot;
    std::vector<float> recording;
    std::atomic<size_t> recorded { 0 };
};
} // namespace

// A synth slot played by a real JACK device while it is muted and unmuted:
// its output never jumps.  (Disabling would also release the held note,
// which this synth cuts off at once.)
TEST_P (HostedSlot, SwitchingWhilePlayingOnAJackDeviceNeverJumps)
{
    JackDummyServer server;
    ASSERT_TRUE (server.start ((int) sampleRate, blockSize)) << server.getError();

    juce::AudioDeviceManager devices;
    auto* device = server.openDevice (devices, 0, 2);
    ASSERT_NE (device, nullptr) << server.getError();

    auto slot = load ("VelarionTestSynth");
    ASSERT_NE (slot, nullptr);
    SlotRecorder recorder (*slot);
    juce::AudioProcessorPlayer player;
    player.setProcessor (&recorder);
    devices.addAudioCallback (&player);

    auto waitForSamples = [&] (size_t samples)
    {
        // Counts from the moment of the call. The message loop keeps running during the wait,
        // which gives up after five seconds.
        const auto target = recorder.recorded.load() + samples;
        return TestHelpers::runMessageLoopUntil ([&] { return recorder.recorded.load() >= target; }, 5000);
    };

    // The device must be playing before the note is queued: the player's MIDI collector needs the
    // sample rate, which it gets when the device starts.
    ASSERT_TRUE (waitForSamples (1024));
    // The collector places a message by its time stamp, which has to be in seconds on the clock of
    // getMillisecondCounterHiRes.
    player.getMidiMessageCollector().addMessageToQueue (
        juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127).withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));
    ASSERT_TRUE (waitForSamples (4096));

    const std::function<void()> switches[] = {
        [&] { slot->setAudioMuted (true, false); },
        [&] { slot->setAudioMuted (false, false); },
        [&] { slot->setAudioMuted (true, false); },
        [&] { slot->setAudioMuted (false, false); },
    };
    for (auto& change : switches)
    {
        change();
        // 4096 samples are 16 blocks, about 85 ms: long enough for a fade to end and the new state
        // to last before the next switch.
        ASSERT_TRUE (waitForSamples (4096)) << "the device stopped playing";
    }

    // The callback goes first, so that the audio thread no longer calls the player while its
    // processor is taken away. After this the recording has no writer and can be read freely.
    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();
    server.stop();

    const auto length = recorder.recorded.load();
    // Ends at the last recorded sample: the rest of the vector still holds the zeros from resize
    // and would count as a long silence below.
    const auto begin = recorder.recording.begin(), end = begin + (std::ptrdiff_t) length;

    // The tone played (amplitude 0.5), was silenced and came back.
    const float loudest = *std::max_element (begin, end);
    EXPECT_NEAR (loudest, 0.5f, 0.01f);

    // A 440 Hz sine of amplitude 0.5 moves by at most 0.029 a sample; a
    // switch without a fade would jump by up to 0.5.
    float maxStep = 0.0f;
    size_t at = 0;
    for (size_t i = 1; i < length; ++i)
        if (const float step = std::abs (recorder.recording[i] - recorder.recording[i - 1]); step > maxStep)
            std::tie (maxStep, at) = std::make_pair (step, i);
    // The limit leaves a little room above the sine's own 0.029: a fade over one block of 256, for
    // instance, adds at most 0.5 / 256, about 0.002, to a step.
    EXPECT_LT (maxStep, 0.035f) << "from " << recorder.recording[at - 1] << " to " << recorder.recording[at]
                                << " at sample " << at;

    // Once the tone began, muting silenced it for a while.
    const auto toneStart = std::find_if (begin, end, [] (float x) { return std::abs (x) > 0.1f; });
    // Counting starts at the tone, because the silence before the note would otherwise pass for a
    // muted spell. A sine that touches zero exactly makes only a very short run.
    size_t silentRun = 0, longestSilentRun = 0;
    for (auto it = toneStart; it != end; ++it)
    {
        silentRun = *it == 0.0f ? silentRun + 1 : 0;
        longestSilentRun = juce::jmax (longestSilentRun, silentRun);
    }
    // Each muted spell lasts at least 4096 samples; half of that is asked for, which leaves the
    // rest for the fade and for the switch to take effect.
    EXPECT_GT (longestSilentRun, 2048u);
}
