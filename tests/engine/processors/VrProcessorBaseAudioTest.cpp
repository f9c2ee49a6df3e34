/*
 * Drives a processor's audio side through TestProcessor and checks gain ramps, the flags a block
 * takes, level meters and memory use. The setters store a target or a flag, and the next ramp or
 * processBlock call applies it, so the tests change a setting first and then run a block. The gain
 * actually applied is kept apart from its target and carries over from block to block. Passing
 * false as a setter's second argument keeps listeners from being told. One test runs a second
 * thread in the role of the audio callback, and the last counts allocations around processBlock.
 */
#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/ProcessorTestSupport.h"
#include "ui/options/BarMeter.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
using MidiTest::constantBlock;

// Fixes the channel at construction, so a test can declare one meter per channel in a single
// statement. The MIDI light is such a meter too, built with midiActivityChannel.
struct VrProcessorBaseAudioMeter : BarMeter
{
    explicit VrProcessorBaseAudioMeter (int channelToShow) { setChannel (channelToShow); }
};
} // namespace

TEST (VrProcessorBaseAudio, AGainChangeRampsLinearlyOverExactlyOneBlock)
{
    struct Case
    {
        float from, to;
        int blockSize;
    };

    // The lengths include an odd one and a single sample. In the one-sample case the only sample
    // still has the old gain 1.0, and 0.25 is first heard in the next block.
    const Case cases[] = { { 1.0f, 0.0f, 64 }, { 0.0f, 1.0f, 64 }, { 0.5f, 2.0f, 257 },
                           { 1.0f, 0.25f, 1 }, { 4.0f, 1.0f, 1000 } };

    for (const auto& c : cases)
    {
        for (const bool input : { true, false })
        {
            SCOPED_TRACE ((input ? "input " : "output ") + std::to_string (c.from) + " -> " + std::to_string (c.to)
                          + " over " + std::to_string (c.blockSize));
            TestProcessor processor;
            // Both gains go through the same checks; the two lambdas pick the input or the output
            // side.
            auto setGain = [&] (float g) { input ? processor.setInputGain (g, false) : processor.setOutputGain (g, false); };
            auto ramp = [&] (juce::AudioBuffer<float>& b) { input ? processor.applyInputGainRamp (b) : processor.applyOutputGainRamp (b); };

            // Settle on the starting gain.
            setGain (c.from);
            // A ramp starts from the gain last applied, not from the last target. This first block
            // uses up the ramp to the starting gain, so that the measured one begins there.
            auto settle = constantBlock (2, 16, 1.0f);
            ramp (settle);

            setGain (c.to);
            auto block = constantBlock (2, c.blockSize, 1.0f);
            ramp (block);

            // With an input of 1.0 the samples are the gain itself. For 1.0 to 0.0 over 64
            // samples, sample 32 is 0.5 and sample 63 is 1/64: the target is not reached inside
            // the block.
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < c.blockSize; ++k)
                    ASSERT_NEAR (block.getSample (ch, k), c.from + (c.to - c.from) * (float) k / (float) c.blockSize, 1.0e-4f)
                        << "channel " << ch << " sample " << k;

            // Compared exactly: the applied gain must land on the target itself, without rounding
            // left over from the ramp, or the next block would not be constant.
            EXPECT_EQ (input ? processor.getAppliedInputGain() : processor.getAppliedOutputGain(), c.to);

            // The next block has the new gain throughout.
            auto next = constantBlock (2, c.blockSize, 1.0f);
            ramp (next);
            for (int k = 0; k < c.blockSize; ++k)
                ASSERT_EQ (next.getSample (1, k), c.to);
        }
    }
}

TEST (VrProcessorBaseAudio, FadingToSilenceClearsTheFollowingBlocksAndUnityLeavesThemAlone)
{
    TestProcessor processor;
    // The fixed seed gives the same noise in every run.
    juce::Random random (7);
    auto noise = [&random] (int samples)
    {
        juce::AudioBuffer<float> b (2, samples);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < samples; ++k)
                b.setSample (c, k, random.nextFloat() * 2.0f - 1.0f);
        return b;
    };

    // At unity the signal passes bit for bit.
    auto block = noise (128);
    // The ramp works in place, so the comparison needs a copy taken beforehand.
    const juce::AudioBuffer<float> original (block);
    processor.applyOutputGainRamp (block);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ (block.getSample (0, k), original.getSample (0, k));

    // 1.0 -> 0.0: one block fades linearly (the last sample at 1/n of the
    // signal), the next is cleared outright.
    processor.setOutputGain (0.0f, false);
    block = noise (128);
    const juce::AudioBuffer<float> faded (block);
    processor.applyOutputGainRamp (block);
    EXPECT_EQ (block.getSample (0, 0), faded.getSample (0, 0));
    // Sample 127 of 128 has the gain 1 - 127/128, which is 1/128.
    EXPECT_NEAR (block.getSample (1, 127), faded.getSample (1, 127) / 128.0f, 1.0e-6f);

    block = noise (128);
    processor.applyOutputGainRamp (block);
    EXPECT_EQ (block.getMagnitude (0, 128), 0.0f);

    // An empty block does not use up the ramp.
    processor.setOutputGain (1.0f, false);
    juce::AudioBuffer<float> empty (2, 0);
    processor.applyOutputGainRamp (empty);
    // The target is already 1.0 here, but with no samples to spread the change over, the applied
    // gain stays at 0.0 and the ramp waits for the next block.
    EXPECT_EQ (processor.getAppliedOutputGain(), 0.0f);
    block = constantBlock (2, 4, 1.0f);
    processor.applyOutputGainRamp (block);
    // From 0.0 to 1.0 over four samples, sample 2 is at 2/4.
    EXPECT_FLOAT_EQ (block.getSample (0, 2), 0.5f);
}

TEST (VrProcessorBaseAudio, GainTargetsRefuseNonsense)
{
    TestProcessor processor;
    std::vector<std::string> log;
    LoggingListener listener ("l", log);
    processor.addProcessorListener (&listener);

    processor.setInputGain (2.0f);
    EXPECT_EQ (log, (std::vector<std::string> { "l:changed" }));

    // Values that are not finite leave the old target in place, while the negative gain further
    // down is taken as 0.0.
    processor.setInputGain (std::numeric_limits<float>::quiet_NaN());
    processor.setInputGain (std::numeric_limits<float>::infinity());
    EXPECT_EQ (processor.getInputGain(), 2.0f);

    processor.setOutputGain (-1.0f, false);
    EXPECT_EQ (processor.getOutputGain(), 0.0f);
    // The two refused calls had notification on, so an unchanged log also shows that a refused
    // value tells no listener.
    EXPECT_EQ (log.size(), 1u);
}

TEST (VrProcessorBaseAudio, ABlockTakesTheStateAndItsChangeMarkOnce)
{
    TestProcessor processor;

    auto state = processor.takeProcessingState();
    EXPECT_TRUE (state.enabled);
    EXPECT_FALSE (state.stateChanged);

    // Every flag the processing reads marks the next block; the others do not.
    processor.setAudioMuted (true, false);
    state = processor.takeProcessingState();
    EXPECT_TRUE (state.audioMuted);
    EXPECT_TRUE (state.stateChanged);
    // Taking the state clears the mark, so one change is reported to one block only.
    EXPECT_FALSE (processor.takeProcessingState().stateChanged);

    // Two changes before the same block share one mark; the block then sees both new flags
    // together.
    processor.setBypassed (true, false);
    processor.setProcessingEnabled (false, false);
    state = processor.takeProcessingState();
    EXPECT_TRUE (state.bypassed);
    EXPECT_FALSE (state.enabled);
    EXPECT_TRUE (state.stateChanged);

    processor.setIsolated (true, false);
    processor.setMidiMuted (true, false);
    processor.setListening (true, false);
    EXPECT_FALSE (processor.takeProcessingState().stateChanged);

    processor.markStateChanged();
    // Asking with isStateChanged leaves the mark set; only takeProcessingState uses it up.
    EXPECT_TRUE (processor.isStateChanged());
    EXPECT_TRUE (processor.takeProcessingState().stateChanged);
    EXPECT_FALSE (processor.isStateChanged());
}

// The message thread switches the mute while an audio thread takes the state
// block after block: every block that sees a new flag value also sees the
// change mark, and the last switch always reaches a block.
TEST (VrProcessorBaseAudio, NoBlockSeesANewFlagWithoutItsChangeMark)
{
    TestProcessor processor;
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, unmarked { 0 };

    std::thread audio ([&]
    {
        bool lastMuted = false;
        while (running.load())
        {
            const auto state = processor.takeProcessingState();
            // Only a new value without a mark counts. A mark without a new value is legitimate,
            // since the mute can be switched on and off again between two blocks.
            if (state.audioMuted != lastMuted && ! state.stateChanged)
                ++unmarked;
            lastMuted = state.audioMuted;
            ++blocks;
        }
    });

    for (int i = 0; i < 20000; ++i)
        processor.setAudioMuted ((i & 1) == 0, false);

    // The loop ends on an odd index and so leaves the mute off, which makes this last switch a
    // real change.
    processor.setAudioMuted (true, false);
    const auto blocksAtEnd = blocks.load();
    // Two more blocks are needed: the first to be counted may have taken its state before the last
    // switch, but the second began after it.
    while (blocks.load() < blocksAtEnd + 2)
        std::this_thread::yield();

    running = false;
    audio.join();

    EXPECT_EQ (unmarked.load(), 0);
    EXPECT_TRUE (processor.takeProcessingState().audioMuted);
}

TEST (VrProcessorBaseAudio, MetersShowLevelsAfterTheInputGainAndTheMidiLight)
{
    TestProcessor processor;
    VrProcessorBaseAudioMeter in0 (0), in1 (1), in3 (3), out0 (0), light (midiActivityChannel);
    for (auto* m : { &in0, &in1, &in3, &light })
        processor.addInputMeter (m);
    processor.addOutputMeter (&out0);

    auto block = constantBlock (2, 32, 0.5f);
    // Levels are absolute peaks: the single sample at -0.8 outweighs the 0.5 around it and gives
    // 0.8 * 0.5 = 0.4 on channel 1.
    block.setSample (1, 3, -0.8f);
    processor.setInputGain (0.5f, false);
    processor.setOutputGain (0.5f, false);

    juce::MidiBuffer noMidi;
    processor.processBlock (block, noMidi);
    EXPECT_FLOAT_EQ (in0.getLevel(), 0.25f); // the input level times the input gain target
    EXPECT_FLOAT_EQ (in1.getLevel(), 0.4f);
    EXPECT_EQ (in3.getLevel(), 0.0f);        // a two-channel processor never feeds channel 3
    EXPECT_EQ (light.getLevel(), 0.0f);
    // The output meter sees the block after both ramps (from 1.0 to 0.5 each).
    EXPECT_FLOAT_EQ (out0.getLevel(), 0.5f);

    auto midi = MidiTest::makeBlock ({ MidiTest::noteOn (1, 60) });
    processor.processBlock (block, midi);
    EXPECT_EQ (light.getLevel(), 1.0f);

    // The meters were declared after the processor and are destroyed before it, so they are taken
    // out while they still exist. removeMeter serves input and output meters alike.
    for (auto* m : { &in0, &in1, &in3, &light, &out0 })
        processor.removeMeter (m);
}

TEST (VrProcessorBaseAudio, LevelsAreMeasuredWhileAMeterIsRegisteredFromItsFirstBlock)
{
    TestProcessor processor;
    auto block = constantBlock (2, 32, 0.5f);
    auto midi = MidiTest::makeBlock ({ MidiTest::noteOn (1, 60) });

    processor.processBlock (block, midi); // nobody looks: nothing is measured
    EXPECT_FALSE (processor.hasInputMeters());
    EXPECT_FALSE (processor.hasOutputMeters());

    VrProcessorBaseAudioMeter in0 (0), out1 (1), light (midiActivityChannel);
    processor.addInputMeter (&in0);
    processor.addInputMeter (&light);
    processor.addOutputMeter (&out1);
    EXPECT_TRUE (processor.hasInputMeters());
    EXPECT_TRUE (processor.hasOutputMeters());

    // Both buffers are processed in place, so fresh ones keep the expected levels independent of
    // the first pass.
    block = constantBlock (2, 32, 0.5f);
    midi = MidiTest::makeBlock ({ MidiTest::noteOn (1, 62) });
    processor.processBlock (block, midi);
    EXPECT_FLOAT_EQ (in0.getLevel(), 0.5f);
    EXPECT_FLOAT_EQ (out1.getLevel(), 0.5f);
    EXPECT_EQ (light.getLevel(), 1.0f);

    processor.removeMeter (&in0);
    processor.removeMeter (&light);
    // The MIDI light counts as an input meter, so this turns false only after both are gone. The
    // output side is tracked separately.
    EXPECT_FALSE (processor.hasInputMeters());
    EXPECT_TRUE (processor.hasOutputMeters());
    processor.removeMeter (&out1);
    EXPECT_FALSE (processor.hasOutputMeters());
}

// The whole audio side of a processor, on a busy block with every rule on,
// a release of every note on every channel and the thru copy, allocates
// nothing.
TEST (VrProcessorBaseAudio, TheAudioSideAllocatesNothing)
{
    TestProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& rules = processor.getMidiProperties();

    rules.setChannel (1, false, false);
    rules.setChannel (2, false, false);
    rules.filter.filterEnabled = true;
    // These entries match the controller 25 and the program change added below. Program entries
    // count from 1, so 5 matches the program byte 4.
    rules.filter.addEntry ({ MidiFilterType::controlChange, MidiFilterMode::range, 20, 30, 0 });
    rules.filter.addEntry ({ MidiFilterType::programChange, MidiFilterMode::single, 0, 0, 5 });
    rules.keyZone.keyZoneEnabled = true;
    rules.keyZone.setUpperNote (120);
    rules.modifiers.modifiersEnabled = true;
    rules.modifiers.transpose = 7;
    rules.modifiers.channelChange = 3;
    rules.midiThru = true;

    // Hold every note on both channels first.
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    for (int note = 0; note < 128; ++note)
        for (int channel = 1; channel <= 2; ++channel)
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90), note);
    // With the zone on, notes 121 to 127 would be dropped and never be held. It is off for this
    // block only, so that the later release has every note to end.
    rules.keyZone.keyZoneEnabled = false;
    rules.processMidiBuffer (midi);
    rules.keyZone.keyZoneEnabled = true;

    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();

    juce::MidiBuffer busy;
    // Room is reserved before counting starts, because the outgoing MIDI is written back into this
    // same buffer and must not make it grow.
    busy.ensureSize (64 * 1024);
    long allocations = 0;

    for (int round = 0; round < 3; ++round)
    {
        busy.clear();
        for (int i = 0; i < 400; ++i)
        {
            // Status bytes cycle through channels 1 to 3, of which channel 3 is not listed. Even
            // notes are played with velocity 100; odd ones have velocity 0 and so act as releases.
            const juce::uint8 event[3] = { (juce::uint8) (0x90 | (i % 3)), (juce::uint8) (i % 128), (juce::uint8) (i % 2 == 0 ? 100 : 0) };
            busy.addEvent (event, 3, i);
        }
        busy.addEvent (juce::MidiMessage::controllerEvent (1, 25, 10), 5);
        busy.addEvent (juce::MidiMessage::programChange (2, 4), 6);
        busy.addEvent (juce::MidiMessage::midiClock(), 7);
        const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xf7 };
        busy.addEvent (sysex, (int) sizeof (sysex), 8);

        processor.setProcessingEnabled (round != 1, false); // arms the release of every note
        // The targets 0.0, 0.5 and 1.0 differ from the gain before them, so each round runs a
        // ramp.
        processor.setOutputGain (round * 0.5f, false);

        // The count starts after the setters and the filling of the buffer, so it covers
        // processBlock alone.
        ScopedAllocationCount count;
        processor.processBlock (audio, busy);
        allocations += count.get();
    }

    EXPECT_EQ (allocations, 0);

    // The count itself works.
    ScopedAllocationCount count;
    // This buffer has no reserved room, so its first event has to allocate. Without this check, a
    // counter that never counts would also give the zero above.
    juce::MidiBuffer grown;
    grown.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 0);
    EXPECT_GT (count.get(), 0);
}
