#pragma once

// Audio files that the audio-cue tests write for themselves, and an engine
// without a device whose blocks a test renders by hand.

#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCueEngine.h"
#include "cues/audio/AudioCuePlayer.h"
#include "library/DataModule.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace AudioCueTestFiles
{
/** Writes a file of numChannels channels and numFrames frames whose
    sample (channel, frame) is value (channel, frame); the format follows
    the extension (".wav", ".aiff", ".flac", ".ogg"). */
inline juce::File write (const juce::File& file, int numChannels, int numFrames, double sampleRate,
                         const std::function<float (int, int)>& value, int bitsPerSample = 32)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return {};

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return {};

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) numChannels, bitsPerSample,
                                                                              {}, format->getQualityOptions().size() > 0 ? 5 : 0));
    if (writer == nullptr)
        return {};
    stream.release();

    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (c, i, value (c, i));
    writer->writeFromAudioSampleBuffer (buffer, 0, numFrames);
    return file;
}
} // namespace AudioCueTestFiles

/** An engine of a data module without an audio core, prepared at 48 kHz
    with 256-sample blocks; render() plays one block as the graph would. */
struct AudioCueEngineFixture : ::testing::Test
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 256;

    AudioCueEngineFixture()
    {
        engine = std::make_unique<AudioCueEngine> (*dataModule, nullptr);
        dataModule->setAudioCueEngine (engine.get());
        engine->prepareToPlay (rate, blockSize);
    }

    ~AudioCueEngineFixture() override
    {
        dataModule->setAudioCueEngine (nullptr);
    }

    /** One block of the engine's 16 outputs, cleared first as the graph does. */
    juce::AudioBuffer<float>& render (int numSamples = blockSize)
    {
        output.setSize (16, numSamples, false, false, true);
        output.clear();
        juce::MidiBuffer midi;
        engine->processBlock (output, midi);
        return output;
    }

    /** A cue on file, started through the engine (its player loaded). */
    std::unique_ptr<AudioCue> makeCue (const juce::File& file)
    {
        auto cue = std::make_unique<AudioCue>();
        cue->setAudioFileName (file.getFullPathName());
        return cue;
    }

    juce::File folder { juce::File::createTempFile ("audiocues") };
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    std::unique_ptr<AudioCueEngine> engine;
    juce::AudioBuffer<float> output;

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};
