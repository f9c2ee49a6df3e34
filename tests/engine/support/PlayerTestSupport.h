#pragma once

// Stand-ins for the graph player tests: the fake audio device, and a node
// that asks the play head for the position the way a hosted plug-in does,
// recording what it saw without allocating.

#include "engine/support/FakeAudioDevice.h"
#include "engine/support/GraphTestSupport.h"
#include "engine/player/GraphProcessor.h"
#include <array>
#include <atomic>
#include <functional>

namespace PlayerTesting
{
/** Passes its audio through and asks the play head twice per block: once at
    the start and once after the optional mid-block action. */
class PlayHeadProbe : public PlainAudioProcessor<>
{
public:
    explicit PlayHeadProbe (int channels = 2)
        : PlainAudioProcessor (BusesProperties()
                                    .withInput ("In", juce::AudioChannelSet::discreteChannels (channels), true)
                                    .withOutput ("Out", juce::AudioChannelSet::discreteChannels (channels), true))
    {
    }

    struct Seen
    {
        juce::int64 samples = -1;
        double bpm = 0.0;
        bool playing = false;
        bool sameAfterAction = true; // the second read gave the same as the first
        int numSamples = 0;
    };

    static constexpr int capacity = 256;

    /** Runs between the two reads of a block (on the rendering thread). */
    std::function<void (int blockIndex)> midBlock;

    int getNumSeen() const noexcept { return juce::jmin (numSeen.load(), capacity); }
    const Seen& getSeen (int index) const noexcept { return seen[(size_t) index]; }

    std::atomic<int> prepareCalls { 0 }, releaseCalls { 0 };
    std::atomic<void*> releaseThread { nullptr };

    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int) override { ++prepareCalls; }
    void releaseResources() override
    {
        ++releaseCalls;
        releaseThread.store (juce::Thread::getCurrentThreadId());
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const int index = numSeen.load();
        if (index >= capacity)
            return;

        Seen s;
        s.numSamples = buffer.getNumSamples();

        if (auto* playHead = getPlayHead())
        {
            const auto first = playHead->getPosition();
            if (midBlock)
                midBlock (index);
            const auto second = playHead->getPosition();

            if (first.hasValue())
            {
                s.samples = first->getTimeInSamples().orFallback (-1);
                s.bpm = first->getBpm().orFallback (0.0);
                s.playing = first->getIsPlaying();
            }

            s.sameAfterAction = first.hasValue() && second.hasValue()
                                && first->getTimeInSamples() == second->getTimeInSamples()
                                && first->getBpm() == second->getBpm()
                                && first->getIsPlaying() == second->getIsPlaying()
                                && first->getTimeSignature() == second->getTimeSignature();
        }

        seen[(size_t) index] = s;
        numSeen.store (index + 1);
    }

    using juce::AudioProcessor::processBlock;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

private:
    std::array<Seen, capacity> seen {};
    std::atomic<int> numSeen { 0 };
};

/** Counts the change messages of a broadcaster. */
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace PlayerTesting
