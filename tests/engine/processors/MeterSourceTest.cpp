/*
 * Pushes levels into a MeterSource and reads back what the registered meters show: which channel
 * and list a push reaches, what registration accepts, and how pushes fare while another thread
 * edits the lists. The source is declared before the meters, so the meters die first, and each
 * registered one is removed while it still exists.
 */
#include "engine/processors/MeterSource.h"
#include "ui/options/BarMeter.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
struct MeterSourceMeter : BarMeter
{
    explicit MeterSourceMeter (int channelToShow) { setChannel (channelToShow); }
};
} // namespace

TEST (MeterSource, PushesReachEveryMeterOfTheirChannelAndListOnly)
{
    MeterSource source;
    // The output meter shares channel 0 with first and second, so only the list it sits in can
    // keep an input push away from it.
    MeterSourceMeter first (0), second (0), other (1), beyond (3), output (0), light (midiActivityChannel);
    for (auto* m : { &first, &second, &other, &beyond, &light })
        source.addInputMeter (m);
    source.addOutputMeter (&output);

    source.setInputLevel (0, 0.5f);
    EXPECT_FLOAT_EQ (first.getLevel(), 0.5f);
    EXPECT_FLOAT_EQ (second.getLevel(), 0.5f);
    EXPECT_FLOAT_EQ (other.getLevel(), 0.0f);
    EXPECT_FLOAT_EQ (output.getLevel(), 0.0f);

    source.setInputLevel (0, 0.2f); // before the meters' timer runs, the larger level stays
    EXPECT_FLOAT_EQ (first.getLevel(), 0.5f);

    source.setOutputLevel (0, 0.25f);
    EXPECT_FLOAT_EQ (output.getLevel(), 0.25f);

    source.setInputLevel (midiActivityChannel, 1.0f); // a block that carried MIDI
    EXPECT_FLOAT_EQ (light.getLevel(), 1.0f);
    EXPECT_FLOAT_EQ (beyond.getLevel(), 0.0f); // a two-channel processor never pushes channel 3

    for (auto* m : { &first, &second, &other, &beyond, &light, &output })
        source.removeMeter (m);
}

TEST (MeterSource, RegistrationIgnoresNullDuplicatesAndStrangers)
{
    MeterSource source;
    MeterSourceMeter a (0), b (0);
    source.addInputMeter (nullptr);
    source.addOutputMeter (nullptr);
    source.addInputMeter (&a);
    // Adding the same meter again leaves the count at 1, so the single removal below is enough to
    // bring it to 0.
    source.addInputMeter (&a);
    source.addOutputMeter (&b);
    EXPECT_EQ (source.getNumInputMeters(), 1);
    EXPECT_EQ (source.getNumOutputMeters(), 1);

    MeterSourceMeter stranger (0);
    source.removeMeter (&stranger);
    EXPECT_EQ (source.getNumInputMeters(), 1);

    source.removeMeter (&a);
    source.removeMeter (&b);
    EXPECT_EQ (source.getNumInputMeters(), 0);
    EXPECT_EQ (source.getNumOutputMeters(), 0);

    source.setInputLevel (0, 0.9f); // nobody listens any more
    EXPECT_FLOAT_EQ (a.getLevel(), 0.0f);
}

TEST (MeterSource, PushesKeepGoingWhileTheMessageThreadEditsTheList)
{
    // The audio side pushes without pause while meters come and go; pushes
    // may be dropped while the list is being edited, never blocked, and a
    // removed meter is never touched again.
    MeterSource source;
    MeterSourceMeter steady (0);
    source.addInputMeter (&steady);

    std::atomic<bool> running { true };
    std::atomic<int> pushes { 0 };
    std::thread audio ([&] {
        while (running)
        {
            source.setInputLevel (0, 0.5f);
            source.setOutputLevel (0, 0.5f);
            ++pushes;
        }
    });

    for (int round = 0; round < 2000; ++round)
    {
        auto meter = std::make_unique<MeterSourceMeter> (0);
        source.addInputMeter (meter.get());
        source.addOutputMeter (meter.get());
        // One call has to take the meter out of both lists, because the meter is destroyed at the
        // end of this round while the audio thread keeps pushing.
        source.removeMeter (meter.get());
    }
    // The rounds may finish before the audio thread has done much, so this waits for enough
    // pushes.
    while (pushes < 1000)
        std::this_thread::yield();
    running = false;
    audio.join();

    EXPECT_GE (pushes.load(), 1000);
    // Every push carries 0.5, so the level is exact however many were dropped.
    EXPECT_FLOAT_EQ (steady.getLevel(), 0.5f);
    EXPECT_EQ (source.getNumInputMeters(), 1);
    EXPECT_EQ (source.getNumOutputMeters(), 0);
    source.removeMeter (&steady);
}
