// Following an external MIDI clock: the tempo it measures, start, stop and
// continue from the clock device, and the clock device across changes of
// the MIDI set-up.
#include "engine/support/GraphTestSupport.h"
#include "engine/player/GraphProcessor.h"
#include "engine/midi/MidiHandler.h"
#include "engine/ids/ProjectIds.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestMidiPortSystem.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** Ticks in runs: count ticks, each interval ms after the one before. */
struct TickRun
{
    int count;
    double intervalMs;
};

/** Feeds the runs to the player's clock, the first tick at 1000 ms. */
void feed (GraphProcessor& player, const std::vector<TickRun>& runs)
{
    double now = 1000.0;
    bool first = true;

    for (const auto& run : runs)
    {
        for (int i = 0; i < run.count; ++i)
        {
            if (! first)
                now += run.intervalMs;
            first = false;
            player.handleMidiClockMessage (juce::MidiMessage::midiClock(), now);
        }
    }
}

constexpr double tickAt (double bpm) { return 60000.0 / bpm / 24.0; }
} // namespace

TEST (GraphProcessorClock, TheClockSetsTheTempoEverySixteenthAndIgnoresAbsurdMeasurements)
{
    struct Case
    {
        const char* what;
        bool sync, averaging;
        std::vector<TickRun> ticks;
        double tempo;
    };

    const Case cases[] = {
        { "120 BPM after the sixth tick", true, false, { { 7, tickAt (120.0) } }, 120.0 },
        { "nothing before the sixth tick", true, false, { { 6, tickAt (120.0) } }, 100.0 },
        { "every sixteenth measures anew", true, false, { { 7, tickAt (120.0) }, { 6, tickAt (90.0) } }, 90.0 },
        { "averaged and rounded", true, true, { { 7, tickAt (120.0) }, { 6, tickAt (126.0) } }, 123.0 },
        { "a jump restarts the average", true, true,
          { { 19, tickAt (120.0) }, { 6, tickAt (140.0) } }, 140.0 },
        { "off without sync", false, false, { { 7, tickAt (120.0) } }, 100.0 },
        // faults: no time at all, a stalled clock, a flood of ticks
        { "ticks in one burst", true, false, { { 7, 0.0 } }, 100.0 },
        { "ticks in one burst, averaging", true, true, { { 7, 0.0 } }, 100.0 },
        { "a clock that stalled", true, false, { { 7, 2000.0 } }, 100.0 },
        { "a flood of ticks", true, true, { { 7, 1.0 } }, 100.0 },
        { "measuring goes on after an ignored measurement", true, false,
          { { 7, 0.0 }, { 6, tickAt (120.0) } }, 120.0 },
    };

    TemporaryAppDataFolder appData;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GraphProcessor player;
        player.setTempo (100.0);
        player.setMidiClockSync (c.sync);
        player.setMidiClockAveraging (c.averaging);

        feed (player, c.ticks);

        EXPECT_NEAR (player.getTempo(), c.tempo, 1.0e-6);
    }
}

TEST (GraphProcessorClock, TheAverageKeepsTheLast21Measurements)
{
    TemporaryAppDataFolder appData;
    GraphProcessor player;
    player.setMidiClockSync (true);
    player.setMidiClockAveraging (true);

    // 30 measurements swinging between 118 and 122 (no jump).
    std::vector<TickRun> runs { { 1, 0.0 } };
    for (int i = 0; i < 30; ++i)
        runs.push_back ({ 6, tickAt (i % 2 == 0 ? 118.0 : 122.0) });
    feed (player, runs);

    const auto history = player.getMidiClockFollower().getHistory();
    EXPECT_EQ (history.size(), MidiClockFollower::maxHistorySize);
    EXPECT_GE (player.getTempo(), 118.0);
    EXPECT_LE (player.getTempo(), 122.0);
    EXPECT_EQ (player.getTempo(), std::round (player.getTempo()));

    // Switching sync on again starts from ten measurements of 120.
    player.setMidiClockSync (true);
    EXPECT_EQ (player.getMidiClockFollower().getHistory(), juce::Array<double> ({ 120.0, 120.0, 120.0, 120.0, 120.0,
                                                                                   120.0, 120.0, 120.0, 120.0, 120.0 }));
}

// The clock arrives through the clock device's port: start and continue
// play without moving, stop stops and returns to the offset; other devices
// and a clock without sync change nothing.
TEST (GraphProcessorClock, StartStopAndContinueComeFromTheClockDeviceOnly)
{
    TemporaryAppDataFolder appData;
    TestMidiPortSystem ports ({ "Clock", "Keys" }, {});
    GraphTesting::GraphRig rig;
    MidiHandler handler (rig.graph);
    auto* clock = handler.addInputDevice (0, -1, {}, true);
    auto* keys = handler.addInputDevice (1, -1, {}, true);

    GraphProcessor player;
    player.setMidiHandler (&handler);
    player.setMidiClockInputDevice ((int) clock->getDeviceId());
    EXPECT_TRUE (clock->hasMidiListener (&player));
    EXPECT_FALSE (keys->hasMidiListener (&player));

    player.setMidiClockSync (true);
    player.setMidiClockOffset (4410);

    ports.inject (0, juce::MidiMessage::midiStart());
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.getPositionInSamples(), 0); // start does not move

    ports.inject (1, juce::MidiMessage::midiStop()); // not the clock device
    EXPECT_TRUE (player.isPlaying());

    ports.inject (0, juce::MidiMessage::midiStop());
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPositionInSamples(), 4410);

    ports.inject (0, juce::MidiMessage::midiContinue());
    EXPECT_TRUE (player.isPlaying());

    player.setMidiClockSync (false);
    ports.inject (0, juce::MidiMessage::midiStop());
    EXPECT_TRUE (player.isPlaying());
    player.resetPosition();
    EXPECT_EQ (player.getPositionInSamples(), 0); // without sync a reset goes to 0

    // Another clock device: the listener moves with it.
    player.setMidiClockInputDevice ((int) keys->getDeviceId());
    EXPECT_FALSE (clock->hasMidiListener (&player));
    EXPECT_TRUE (keys->hasMidiListener (&player));

    // The set-up is rebuilt (a project closes): the new device with the
    // clock's id is followed.
    const int clockId = (int) keys->getDeviceId();
    handler.resetToDefaultDevices();
    auto* newClock = handler.getInputList().findDeviceById (clockId);
    ASSERT_NE (newClock, nullptr);
    EXPECT_TRUE (newClock->hasMidiListener (&player));

    player.setMidiClockSync (true);
    ports.inject (1, juce::MidiMessage::midiStop());
    EXPECT_FALSE (player.isPlaying());

    player.setMidiHandler (nullptr);
    EXPECT_FALSE (newClock->hasMidiListener (&player));
}

// A stored set-up names its clock device by id; -1 (none) survives.
TEST (GraphProcessorClock, TheProjectTreeChoosesTheClockDevice)
{
    TemporaryAppDataFolder appData;
    TestMidiPortSystem ports ({ "Clock" }, {});
    GraphTesting::GraphRig rig;
    MidiHandler handler (rig.graph);
    auto* clock = handler.addInputDevice (0, -1, {}, true);

    GraphProcessor player;
    player.setMidiHandler (&handler);

    juce::ValueTree tree (ProjectIds::TempoAndSync);
    tree.setProperty (ProjectIds::MidiClockDevice, (juce::int64) clock->getDeviceId(), nullptr);
    tree.setProperty (ProjectIds::MidiClockActive, true, nullptr);
    player.readTransportFromValueTree (tree);
    EXPECT_TRUE (clock->hasMidiListener (&player));
    EXPECT_TRUE (player.isMidiClockSyncOn());

    tree.setProperty (ProjectIds::MidiClockDevice, (juce::int64) 4294967295, nullptr);
    player.readTransportFromValueTree (tree);
    EXPECT_EQ (player.getMidiClockInputDevice(), -1);
    EXPECT_FALSE (clock->hasMidiListener (&player));

    player.setMidiHandler (nullptr);
}

// The MIDI thread measures while the message thread switches sync and
// averaging and empties the history: the history is guarded, and every
// tempo set stays usable.
TEST (GraphProcessorClock, TheHistoryIsSafeWhileTheMessageThreadChangesIt)
{
    TemporaryAppDataFolder appData;
    GraphProcessor player;
    player.setMidiClockSync (true);
    player.setMidiClockAveraging (true);

    std::atomic<bool> done { false };
    std::thread midiThread ([&]
    {
        double now = 1000.0;
        int tick = 0;
        while (! done.load())
        {
            now += tickAt ((tick++ / 6) % 2 == 0 ? 100.0 : 130.0);
            player.handleMidiClockMessage (juce::MidiMessage::midiClock(), now);
        }
    });

    juce::ValueTree tree (ProjectIds::TempoAndSync);
    tree.setProperty (ProjectIds::MidiClockActive, true, nullptr);
    tree.setProperty (ProjectIds::MidiClockAverage, true, nullptr);

    for (int i = 0; i < 3000; ++i)
    {
        player.setMidiClockSync (true);
        player.readTransportFromValueTree (tree);
        player.setMidiClockAveraging (i % 3 != 0);
        EXPECT_TRUE (TempoTapper::isUsableTempo (player.getTempo())) << player.getTempo();
    }

    done.store (true);
    midiThread.join();
    EXPECT_LE (player.getMidiClockFollower().getHistory().size(), MidiClockFollower::maxHistorySize);
}
