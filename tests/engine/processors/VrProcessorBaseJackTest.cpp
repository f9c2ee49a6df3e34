#include "engine/support/JackDummyServer.h"
#include "engine/support/ProcessorTestSupport.h"
#include "support/TestHelpers.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>
#include <atomic>

namespace
{
// Plays a constant 1.0 through the output gain ramp and keeps what it sent
// to the device.  The recording is sized beforehand; the audio thread only
// writes into it.
class RampProbe : public TestProcessor
{
public:
    RampProbe() { recording.resize (48000 * 4); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        getMidiProperties().processIncomingMidi (midi);
        const auto state = takeProcessingState();
        juce::ignoreUnused (state);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, buffer.getNumSamples());

        applyOutputGainRamp (buffer);
        getMidiProperties().finishOutgoingMidi (midi);

        auto written = recorded.load();
        const auto count = juce::jmin ((size_t) buffer.getNumSamples(), recording.size() - written);
        std::copy_n (buffer.getReadPointer (0), count, recording.begin() + (std::ptrdiff_t) written);
        recorded.store (written + count);
        ++blocks;
    }

    std::vector<float> recording;
    std::atomic<size_t> recorded { 0 };
    std::atomic<int> blocks { 0 };
};
} // namespace

// Gain changes made on the message thread while a real JACK device plays
// reach the output as ramps over one block: the signal never jumps.
TEST (VrProcessorBaseJack, GainChangesWhilePlayingNeverJump)
{
    JackDummyServer server;
    ASSERT_TRUE (server.start (48000, 256)) << server.getError();

    juce::AudioDeviceManager devices;
    auto* device = server.openDevice (devices, 0, 2);
    ASSERT_NE (device, nullptr) << server.getError();
    ASSERT_EQ (device->getCurrentBufferSizeSamples(), 256);

    RampProbe probe;
    juce::AudioProcessorPlayer player;
    player.setProcessor (&probe);
    devices.addAudioCallback (&player);

    auto waitForSamples = [&] (size_t samples)
    {
        const auto target = probe.recorded.load() + samples;
        return TestHelpers::runMessageLoopUntil ([&] { return probe.recorded.load() >= target; }, 5000);
    };

    const float gains[] = { 0.25f, 1.5f, 0.0f, 1.0f, 4.0f, 0.5f };
    ASSERT_TRUE (waitForSamples (2048));
    for (auto gain : gains)
    {
        probe.setOutputGain (gain, false);
        ASSERT_TRUE (waitForSamples (2048)) << "the device stopped playing";
    }

    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    devices.closeAudioDevice();
    server.stop();

    const auto length = probe.recorded.load();
    ASSERT_GT (length, 14000u);

    // The largest change, 4.0 to 0.5, spread over 256 samples.
    const float largestStep = 3.5f / 256.0f;
    float maxStep = 0.0f;
    for (size_t i = 1; i < length; ++i)
        maxStep = juce::jmax (maxStep, std::abs (probe.recording[i] - probe.recording[i - 1]));
    EXPECT_LE (maxStep, largestStep * 1.01f);
    EXPECT_GT (maxStep, largestStep * 0.9f); // the last change did happen within one block

    // Every gain was reached and held.
    for (auto gain : gains)
        EXPECT_NE (std::find (probe.recording.begin(), probe.recording.begin() + (std::ptrdiff_t) length, gain),
                   probe.recording.begin() + (std::ptrdiff_t) length)
            << gain;
    EXPECT_EQ (probe.recording[length - 1], 0.5f);
}
