#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/ProcessorTestSupport.h"
#include "control/ControlTestDoubles.h"
#include "engine/processors/ListenProcessor.h"
#include "library/DataModule.h"
#include <gtest/gtest.h>

namespace
{
constexpr int listenProcessorBlockSize = 128;

/** A block whose channel c holds, at sample k, (c + 1) * 0.1 + k * 0.001. */
juce::AudioBuffer<float> rampBlock (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < samples; ++k)
            buffer.setSample (c, k, (float) (c + 1) * 0.1f + (float) k * 0.001f);
    return buffer;
}

juce::AudioBuffer<float> runBus (ListenProcessor& bus, int samples = listenProcessorBlockSize)
{
    juce::AudioBuffer<float> out (2, samples);
    out.clear();
    juce::MidiBuffer midi;
    bus.processBlock (out, midi);
    return out;
}
} // namespace

TEST (ListenProcessor, IsNode158WithItsFixedAnswers)
{
    ListenProcessor bus (nullptr);
    EXPECT_EQ (bus.getProcessorId(), 158);
    EXPECT_EQ (bus.getControllableId(), "Processor158");
    EXPECT_EQ (bus.getName(), "Listen Bus");
    EXPECT_EQ (bus.getControllableTypeId(), "Listen-Bus-Processor");
    EXPECT_EQ (bus.getTotalNumInputChannels(), 2);
    EXPECT_EQ (bus.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (bus.hasRoutableAudioInputs());
    EXPECT_TRUE (bus.hasRoutableAudioOutputs());
    EXPECT_FALSE (bus.hasRoutableMidiInput() || bus.hasRoutableMidiOutput());
    EXPECT_FALSE (bus.acceptsMidi() || bus.producesMidi() || bus.hasEditor());
    EXPECT_EQ (bus.getNumPrograms(), 0);

    juce::ValueTree parent ("Parent");
    bus.getParameterTree (parent);
    ASSERT_EQ (parent.getNumChildren(), 1);
    EXPECT_EQ (parent.getChild (0).getNumChildren(), 8); // "Processing State", without "PFL/Solo"
}

// What the bus plays for what was written before its block.
TEST (ListenProcessor, PlaysTheFirstChannelOfEachWrittenBlockOnBothOutputsOnce)
{
    struct Case
    {
        const char* what;
        int channels, samples; // of the written block; 0 channels: nothing written
        int played;            // samples of the bus block that carry the signal
    };

    const Case cases[] = {
        { "nothing listened", 0, 0, 0 },
        { "mono", 1, listenProcessorBlockSize, listenProcessorBlockSize },
        { "stereo: its left channel", 2, listenProcessorBlockSize, listenProcessorBlockSize },
        { "wide chain", 6, listenProcessorBlockSize, listenProcessorBlockSize },
        { "shorter than the block", 2, 50, 50 },
        { "longer than the block", 1, 3 * listenProcessorBlockSize, listenProcessorBlockSize },
    };

    ListenProcessor bus (nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        long allocations = 0;

        if (c.channels > 0)
        {
            const auto signal = rampBlock (c.channels, c.samples);
            ScopedAllocationCount count;
            bus.writeListenedSignal (signal);
            allocations += count.get();
            EXPECT_TRUE (bus.hasData());
        }

        juce::AudioBuffer<float> out (2, listenProcessorBlockSize);
        out.clear();
        juce::MidiBuffer midi;
        {
            ScopedAllocationCount count;
            bus.processBlock (out, midi);
            allocations += count.get();
        }
        EXPECT_EQ (allocations, 0);
        EXPECT_FALSE (bus.hasData());

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < listenProcessorBlockSize; ++k)
                ASSERT_FLOAT_EQ (out.getSample (ch, k), k < c.played ? 0.1f + (float) k * 0.001f : 0.0f)
                    << "output " << ch << ", sample " << k;

        // A block without new data plays nothing again.
        EXPECT_EQ (runBus (bus).getMagnitude (0, listenProcessorBlockSize), 0.0f);
    }
}

// A controller bound to the bus's gain or mute acts on what it plays.
TEST (ListenProcessor, OutputGainAndMuteAct)
{
    ListenProcessor bus (nullptr);
    const auto signal = rampBlock (1, listenProcessorBlockSize);
    auto playOnce = [&]
    {
        bus.writeListenedSignal (signal);
        return runBus (bus);
    };

    ControllerTransformOptions identity;
    EXPECT_TRUE (bus.setParameterFromControl (ProcessorParameterId::outputGain, identity, nullptr, 0.125f)); // gain 0.5
    auto out = playOnce(); // the ramp from 1 to 0.5
    EXPECT_NEAR (out.getSample (1, listenProcessorBlockSize - 1), 0.5f * (0.1f + (listenProcessorBlockSize - 1) * 0.001f), 0.01f);
    out = playOnce();
    EXPECT_FLOAT_EQ (out.getSample (1, 10), 0.5f * 0.11f);

    // Muting fades the block out, then the bus is silent; unmuting fades in.
    bus.setParameterFromControl (ProcessorParameterId::audioMute, identity, nullptr, 1.0f);
    EXPECT_TRUE (bus.isAudioMuted());
    out = playOnce();
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.5f * 0.1f);
    EXPECT_NEAR (out.getSample (0, listenProcessorBlockSize - 1), 0.5f * (0.1f + (listenProcessorBlockSize - 1) * 0.001f) / listenProcessorBlockSize, 1.0e-6f);
    EXPECT_EQ (playOnce().getMagnitude (0, listenProcessorBlockSize), 0.0f);

    bus.setParameterFromControl (ProcessorParameterId::audioMute, identity, nullptr, 0.0f);
    out = playOnce();
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_NEAR (out.getSample (0, listenProcessorBlockSize / 2), 0.5f * 0.5f * (0.1f + (listenProcessorBlockSize / 2) * 0.001f), 1.0e-6f);
    EXPECT_FLOAT_EQ (playOnce().getSample (0, 10), 0.5f * 0.11f);

    // Disabled (and not bypassed) it is silent as well.
    bus.setProcessingEnabled (false, false);
    playOnce();
    EXPECT_EQ (playOnce().getMagnitude (0, listenProcessorBlockSize), 0.0f);
}

// While the listen flag passes from one processor to another, both may
// write in one block: the first keeps it, the second's is dropped, and the
// next block is the second's alone.  (The two threads of a graph are
// covered by ListenBusGraphTest, also under ThreadSanitizer.)
TEST (ListenProcessor, TheFirstWriterOfABlockKeepsIt)
{
    ListenProcessor bus (nullptr);
    const auto first = rampBlock (1, listenProcessorBlockSize);
    auto second = rampBlock (1, listenProcessorBlockSize);
    second.applyGain (2.0f);

    bus.writeListenedSignal (first);
    bus.writeListenedSignal (second);
    EXPECT_FLOAT_EQ (runBus (bus).getSample (0, 7), 0.107f);

    bus.writeListenedSignal (second);
    EXPECT_FLOAT_EQ (runBus (bus).getSample (1, 7), 0.214f);
    EXPECT_EQ (runBus (bus).getMagnitude (0, listenProcessorBlockSize), 0.0f);
}

// Processors feed the bus they were given, only while listening.
TEST (ListenProcessor, AProcessorFeedsItsBusWhileListening)
{
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    ListenProcessor bus (dataModule.get());
    const auto signal = rampBlock (2, listenProcessorBlockSize);

    TestProcessor listened (dataModule.get());

    ListenProcessor::feedIfListening (listened, signal); // no bus yet, not listening
    listened.setListenBus (&bus);
    ListenProcessor::feedIfListening (listened, signal); // not listening
    EXPECT_FALSE (bus.hasData());

    listened.setListening (true, false);
    ListenProcessor::feedIfListening (listened, signal);
    EXPECT_TRUE (bus.hasData());
    EXPECT_FLOAT_EQ (runBus (bus).getSample (1, 3), 0.103f);
    listened.setListenBus (nullptr);
}
