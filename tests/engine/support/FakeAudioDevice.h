/*
 * Answers a device's queries from four values fixed at construction, so opening, starting or
 * stopping it changes nothing it reports. It counts as open and playing from the moment it exists,
 * and start drops the callback it is given. Channel names and active channel sets are worked out
 * from the channel counts on each request, which keeps the two in step.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** An audio device that only announces its rate, block size and channels:
    whoever uses it calls the callback itself. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (double rate, int blockSize, int ins, int outs)
        : juce::AudioIODevice ("Fake", "Fake"), rate (rate), blockSize (blockSize), ins (ins), outs (outs)
    {
    }

    juce::StringArray getOutputChannelNames() override { return names ("out", outs); }
    juce::StringArray getInputChannelNames() override { return names ("in", ins); }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    /* The requested channels, rate and block size are ignored: the device keeps the ones it was
       built with. */
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return bits (outs); }
    juce::BigInteger getActiveInputChannels() const override { return bits (ins); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    const double rate;
    const int blockSize, ins, outs;

private:
    /* Numbers from 1, so "out" with 2 gives "out1" and "out2"; a count of 0 gives an empty list. */
    static juce::StringArray names (const juce::String& prefix, int count)
    {
        juce::StringArray result;
        for (int i = 0; i < count; ++i)
            result.add (prefix + juce::String (i + 1));
        return result;
    }

    /* Sets bits 0 to count - 1, so every channel is active: 2 gives binary 11, and 0 leaves no bit
       set. */
    static juce::BigInteger bits (int count)
    {
        juce::BigInteger result;
        result.setRange (0, count, true);
        return result;
    }
};
