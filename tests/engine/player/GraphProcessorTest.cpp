// The graph player's transport, play head, tap tempo and project tree, and
// the device callback driven block by block from the test.
#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/PlayerTestSupport.h"
#include "base/ProgramSettings.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>

using namespace PlayerTesting;

namespace
{
/** Puts the live position at the given sample (through the clock offset,
    the only way the transport jumps to an arbitrary place). */
void moveTo (GraphProcessor& player, juce::int64 samples)
{
    player.setMidiClockOffset ((int) samples);
    player.setMidiClockSync (true);
    player.setMidiClockSync (false);
    player.setMidiClockOffset (0);
}

/** A graph with the hardware nodes and a probe between them, played by the
    graph player through a device that the test calls back itself. */
struct PlayerRig
{
    explicit PlayerRig (int blockSize = 256, int ins = 2, int outs = 2)
        : device (48000.0, blockSize, ins, outs),
          inputs ((size_t) ins),
          outputs ((size_t) outs)
    {
        using IO = GraphTesting::TestGraph::AudioGraphIOProcessor;
        graph.addNode (new IO (IO::audioInputNode), GraphTesting::TestGraph::hardwareInputNodeId);
        graph.addNode (new IO (IO::audioOutputNode), GraphTesting::TestGraph::hardwareOutputNodeId);
        probe = new PlayHeadProbe (2);
        graph.addNode (probe, 300);

        // As the audio core does it: the graph's play head, then the player.
        graph.setPlayHead (&player);
        player.setProcessor (&graph);
        player.audioDeviceAboutToStart (&device);

        for (int ch = 0; ch < 2; ++ch)
        {
            graph.connect (1, ch, 300, ch);
            graph.connect (300, ch, 2, ch);
        }
        graph.startWorkers();

        inputBuffer.setSize (ins, 4096);
        outputBuffer.setSize (outs, 4096);
        for (int ch = 0; ch < ins; ++ch)
            for (int i = 0; i < 4096; ++i)
                inputBuffer.setSample (ch, i, (float) (i + 1) + 10000.0f * (float) ch);
    }

    ~PlayerRig()
    {
        player.audioDeviceStopped();
        player.setProcessor (nullptr);
        graph.stopWorkers();
    }

    /** One device block of numSamples, as the device would call back. */
    void render (int numSamples)
    {
        for (size_t ch = 0; ch < inputs.size(); ++ch)
            inputs[ch] = inputBuffer.getReadPointer ((int) ch);
        for (size_t ch = 0; ch < outputs.size(); ++ch)
            outputs[ch] = outputBuffer.getWritePointer ((int) ch);

        player.audioDeviceIOCallbackWithContext (inputs.data(), (int) inputs.size(), outputs.data(),
                                                 (int) outputs.size(), numSamples, {});
    }

    TemporaryAppDataFolder appData;
    GraphTesting::TestGraph graph;
    GraphProcessor player;
    FakeAudioDevice device;
    PlayHeadProbe* probe = nullptr;
    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    std::vector<const float*> inputs;
    std::vector<float*> outputs;
};
} // namespace

//==============================================================================
TEST (GraphProcessorTransport, SettersChangeTheTransportAndAlwaysAnnounceIt)
{
    struct Case
    {
        const char* what;
        std::function<void (GraphProcessor&)> action;
        double tempo;
        int numerator, denominator;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const Case cases[] = {
        { "a tempo", [] (GraphProcessor& p) { p.setTempo (140.0); }, 140.0, 4, 4 },
        { "tempo 0", [] (GraphProcessor& p) { p.setTempo (0.0); }, 120.0, 4, 4 },
        { "a negative tempo", [] (GraphProcessor& p) { p.setTempo (-90.0); }, 120.0, 4, 4 },
        { "tempo NaN", [=] (GraphProcessor& p) { p.setTempo (nan); }, 120.0, 4, 4 },
        { "an infinite tempo", [=] (GraphProcessor& p) { p.setTempo (inf); }, 120.0, 4, 4 },
        { "a numerator", [] (GraphProcessor& p) { p.setTimeSigNumerator (7); }, 120.0, 7, 4 },
        { "numerator 0", [] (GraphProcessor& p) { p.setTimeSigNumerator (0); }, 120.0, 4, 4 },
        { "a denominator", [] (GraphProcessor& p) { p.setTimeSigDenominator (8); }, 120.0, 4, 8 },
        { "a negative denominator", [] (GraphProcessor& p) { p.setTimeSigDenominator (-8); }, 120.0, 4, 4 },
        { "tempo and signature", [] (GraphProcessor& p) { p.setTempoAndTimeSignature (6, 8, 95.5); }, 95.5, 6, 8 },
        { "signature without a tempo", [] (GraphProcessor& p) { p.setTempoAndTimeSignature (6, 8, 0.0); }, 120.0, 4, 4 },
        { "a tempo with numerator 0", [] (GraphProcessor& p) { p.setTempoAndTimeSignature (0, 8, 90.0); }, 90.0, 4, 8 },
    };

    TemporaryAppDataFolder appData;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GraphProcessor player;
        ChangeCounter changes;
        player.addChangeListener (&changes);

        c.action (player);

        EXPECT_EQ (player.getTempo(), c.tempo);
        EXPECT_EQ (player.getTimeSigNumerator(), c.numerator);
        EXPECT_EQ (player.getTimeSigDenominator(), c.denominator);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count > 0; }, 1000));
        player.removeChangeListener (&changes);
    }
}

TEST (GraphProcessorTransport, PositionIsTheWholeTimelineAtTheCurrentTempo)
{
    struct Case
    {
        const char* what;
        double sampleRate;
        juce::int64 samples;
        double bpm;
        int numerator, denominator;
        double seconds, ppq, lastBarStart;
        juce::int64 bars;
    };

    const Case cases[] = {
        { "one second at 120", 48000.0, 48000, 120.0, 4, 4, 1.0, 2.0, 0.0, 0 },
        { "exactly on a bar line", 48000.0, 192000, 120.0, 4, 4, 4.0, 8.0, 8.0, 2 },
        { "six-eight bars are three quarters", 48000.0, 192000, 120.0, 6, 8, 4.0, 8.0, 6.0, 2 },
        { "three-four at 90", 44100.0, 441000, 90.0, 3, 4, 10.0, 15.0, 15.0, 5 },
        { "seven-eight", 48000.0, 192000, 120.0, 7, 8, 4.0, 8.0, 7.0, 2 },
        { "before the start (negative clock offset)", 48000.0, -24000, 120.0, 4, 4, -0.5, -1.0, -4.0, -1 },
    };

    TemporaryAppDataFolder appData;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GraphProcessor player;
        player.setSampleRate (c.sampleRate);
        player.setTempoAndTimeSignature (c.numerator, c.denominator, c.bpm);
        moveTo (player, c.samples);

        const auto position = player.getPosition();
        ASSERT_TRUE (position.hasValue());
        EXPECT_EQ (*position->getTimeInSamples(), c.samples);
        EXPECT_DOUBLE_EQ (*position->getTimeInSeconds(), c.seconds);
        EXPECT_DOUBLE_EQ (*position->getPpqPosition(), c.ppq);
        EXPECT_DOUBLE_EQ (*position->getPpqPositionOfLastBarStart(), c.lastBarStart);
        EXPECT_EQ (*position->getBarCount(), c.bars);
        EXPECT_EQ (*position->getBpm(), c.bpm);
        EXPECT_EQ (position->getTimeSignature()->numerator, c.numerator);
        EXPECT_EQ (position->getTimeSignature()->denominator, c.denominator);
    }

    // What a plug-in reads besides: no frame rate, no recording, no loop.
    GraphProcessor player;
    player.play();
    const auto position = player.getPosition();
    EXPECT_TRUE (position->getIsPlaying());
    EXPECT_FALSE (position->getIsRecording());
    EXPECT_FALSE (position->getIsLooping());
    EXPECT_EQ (position->getFrameRate()->getType(), juce::AudioPlayHead::fpsUnknown);
    EXPECT_EQ (position->getLoopPoints()->ppqStart, 0.0);
    EXPECT_EQ (position->getLoopPoints()->ppqEnd, 0.0);
    EXPECT_FALSE (player.canControlTransport());
}

// Taps at given times (ms); a time of -1 stands for the reset time-out
// passing (the series ends).
TEST (GraphProcessorTransport, TapTempoAveragesTheLastTapsOfASeries)
{
    struct Case
    {
        const char* what;
        int maxTapCount;
        std::vector<double> taps;
        double tempo;
        int tapTempos; // how many tempos the series holds afterwards
    };

    const Case cases[] = {
        { "one tap only records its time", 4, { 1000 }, 133.0, 0 },
        { "two taps 500 ms apart", 4, { 1000, 1500 }, 120.0, 1 },
        { "average of the series", 4, { 1000, 1500, 2100 }, 110.0, 2 },
        // 120, 100, 100, 100, 120: the fifth pushes out the first
        { "the fifth tempo pushes out the first", 4, { 1000, 1500, 2100, 2700, 3300, 3800 }, 105.0, 4 },
        { "a window of two", 2, { 1000, 1500, 2100, 2600 }, 110.0, 2 },
        { "a window of 0 still averages one", 0, { 1000, 1500, 2100 }, 100.0, 1 },
        { "a new series after the time-out", 4, { 1000, 1500, -1, 10000, 10400 }, 150.0, 1 },
        { "a new series' first tap keeps the tempo", 4, { 1000, 1500, -1, 10000 }, 120.0, 0 },
        // faults: two taps handled at once, a bouncing switch, a held-up time-out
        { "two taps in the same millisecond", 4, { 1000, 1500, 1500 }, 120.0, 1 },
        { "a tap 10 ms after the last is a bounce", 4, { 1000, 1500, 1510, 2000 }, 120.0, 2 },
        { "a tap long after the last starts a new series", 4, { 1000, 1400, 5400, 5900 }, 120.0, 1 },
        { "a tap earlier than the last", 4, { 1000, 1500, 1200 }, 120.0, 1 },
    };

    TemporaryAppDataFolder appData;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, c.maxTapCount);
        GraphProcessor player;
        player.setTempo (133.0);

        for (auto time : c.taps)
        {
            if (time < 0)
                player.timerCallback();
            else
                player.tapTempoAt (time);

            EXPECT_TRUE (std::isfinite (player.getTempo()));
        }

        EXPECT_NEAR (player.getTempo(), c.tempo, 1.0e-9);
        EXPECT_EQ (player.getTapTempos().size(), c.tapTempos);
        EXPECT_TRUE (player.isTapping());
    }
}

TEST (GraphProcessorTransport, ATapSeriesEndsTwoSecondsAfterTheLastTap)
{
    TemporaryAppDataFolder appData;
    GraphProcessor player;

    player.tapTempo();
    EXPECT_TRUE (player.isTapping());
    EXPECT_TRUE (player.isTimerRunning());
    EXPECT_EQ (player.getTimerInterval(), TempoTapper::resetTimeoutMs);

    player.timerCallback(); // as the timer does after 2000 ms
    EXPECT_FALSE (player.isTapping());
    EXPECT_FALSE (player.isTimerRunning());
    EXPECT_EQ (player.getTapCount(), 0);
}

//==============================================================================
TEST (GraphProcessorTree, TransportSurvivesTheProjectTree)
{
    TemporaryAppDataFolder appData;
    GraphProcessor saved;
    saved.setTempoAndTimeSignature (7, 8, 97.25);
    saved.setMidiClockInputDevice (-1);
    saved.setMidiClockOffset (4410);
    saved.setMidiClockSync (true);
    saved.setMidiClockAveraging (false);
    saved.play();

    juce::ValueTree tree (ProjectIds::TempoAndSync);
    saved.writeTransportToValueTree (tree);

    // In the stored order and types; the device id as an unsigned 32-bit number.
    const juce::Identifier order[] = { ProjectIds::Tempo, ProjectIds::Playing, ProjectIds::TimeSigNum,
                                       ProjectIds::TimeSigDenum, ProjectIds::MidiClockActive,
                                       ProjectIds::MidiClockDevice, ProjectIds::MidiClockOffset,
                                       ProjectIds::MidiClockAverage };
    ASSERT_EQ (tree.getNumProperties(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (tree.getPropertyName (i), order[i]);
    EXPECT_TRUE (tree[ProjectIds::MidiClockDevice].isInt64());
    EXPECT_EQ ((juce::int64) tree[ProjectIds::MidiClockDevice], (juce::int64) 4294967295);
    EXPECT_TRUE (tree[ProjectIds::Tempo].isDouble());

    // Through the binary stream the project file uses.
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    const auto reread = juce::ValueTree::readFromData (stream.getData(), stream.getDataSize());

    GraphProcessor loaded;
    loaded.setMidiClockInputDevice (12);
    loaded.readTransportFromValueTree (reread);

    EXPECT_EQ (loaded.getTempo(), 97.25);
    EXPECT_EQ (loaded.getTimeSigNumerator(), 7);
    EXPECT_EQ (loaded.getTimeSigDenominator(), 8);
    EXPECT_EQ (loaded.getMidiClockInputDevice(), -1);
    EXPECT_EQ (loaded.getMidiClockOffset(), 4410);
    EXPECT_TRUE (loaded.isMidiClockSyncOn());
    EXPECT_FALSE (loaded.isMidiClockAveraging());
    EXPECT_TRUE (loaded.isPlaying());
    EXPECT_EQ (loaded.getPositionInSamples(), 4410); // sync on moves to the offset
}

TEST (GraphProcessorTree, MissingOrForeignValuesKeepWhatThereIs)
{
    TemporaryAppDataFolder appData;

    struct Case
    {
        const char* what;
        juce::ValueTree tree;
        double tempo;
        int numerator, denominator;
        bool playing;
    };

    auto tempoTree = [] (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties,
                         juce::Identifier type = ProjectIds::TempoAndSync)
    {
        juce::ValueTree tree (type);
        for (const auto& p : properties)
            tree.setProperty (p.first, p.second, nullptr);
        return tree;
    };

    const Case cases[] = {
        { "no time signature", tempoTree ({ { ProjectIds::Tempo, 100.0 } }), 100.0, 5, 8, false },
        { "no tempo reads 120", tempoTree ({ { ProjectIds::TimeSigNum, 3 } }), 120.0, 3, 8, false },
        { "zero and negative values", tempoTree ({ { ProjectIds::Tempo, 0.0 }, { ProjectIds::TimeSigNum, 0 },
                                                   { ProjectIds::TimeSigDenum, -4 } }), 140.0, 5, 8, false },
        { "text where numbers belong", tempoTree ({ { ProjectIds::Tempo, "fast" }, { ProjectIds::TimeSigNum, "x" } }),
          140.0, 5, 8, false },
        { "another tree", tempoTree ({ { ProjectIds::Tempo, 60.0 }, { ProjectIds::Playing, true } }, "Tempo"),
          140.0, 5, 8, true },
        { "an invalid tree", juce::ValueTree(), 140.0, 5, 8, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GraphProcessor player;
        player.setTempoAndTimeSignature (5, 8, 140.0);
        player.play();
        player.readTransportFromValueTree (c.tree);

        EXPECT_EQ (player.getTempo(), c.tempo);
        EXPECT_EQ (player.getTimeSigNumerator(), c.numerator);
        EXPECT_EQ (player.getTimeSigDenominator(), c.denominator);
        EXPECT_EQ (player.isPlaying(), c.playing);
    }
}

TEST (GraphProcessorTree, ResetGivesTheTransportOfANewProject)
{
    TemporaryAppDataFolder appData;
    GraphProcessor player;
    player.setTempoAndTimeSignature (7, 8, 90.0);
    player.setMidiClockOffset (1000);
    player.setMidiClockSync (true);
    player.play();

    player.resetTransport();

    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPositionInSamples(), 0);
    EXPECT_FALSE (player.isMidiClockSyncOn());
    EXPECT_EQ (player.getTempo(), 120.0);
    EXPECT_EQ (player.getMidiClockOffset(), 0);
    EXPECT_EQ (player.getTimeSigNumerator(), 4);
    EXPECT_EQ (player.getTimeSigDenominator(), 4);
    EXPECT_TRUE (player.isMidiClockAveraging());
    EXPECT_TRUE (player.getMidiClockFollower().getHistory().isEmpty());

    // Reset moves to the offset only while sync is on.
    player.setMidiClockOffset (4410);
    player.resetPosition();
    EXPECT_EQ (player.getPositionInSamples(), 0);
    player.setMidiClockSync (true);
    EXPECT_EQ (player.getPositionInSamples(), 4410);
    player.setMidiClockOffset (100);
    player.resetPosition();
    EXPECT_EQ (player.getPositionInSamples(), 100);
    player.setMidiClockOffset (4410);
    player.resetPosition();
    EXPECT_EQ (player.getPositionInSamples(), 4410);
}

//==============================================================================
// Every processor of a block reads one copy of the transport, taken when
// the block starts: a tempo change or a reset during the block shows from
// the next block on, and a reset is not undone by the block's advance.
TEST (GraphProcessorDevice, ABlockSeesOneTransportAndTheNextSeesTheChanges)
{
    PlayerRig rig;
    rig.player.play();

    rig.probe->midBlock = [&] (int block)
    {
        if (block == 1)
            rig.player.setTempo (150.0);
        if (block == 3)
            rig.player.resetPosition();
        if (block == 4)
            rig.player.stop();
    };

    for (int i = 0; i < 6; ++i)
        rig.render (256);

    ASSERT_EQ (rig.probe->getNumSeen(), 6);

    struct Expected
    {
        juce::int64 samples;
        double bpm;
        bool playing;
    };

    const Expected expected[] = {
        { 0, 120.0, true },
        { 256, 120.0, true },  // the tempo changed during this block
        { 512, 150.0, true },
        { 768, 150.0, true },  // reset during this block
        { 0, 150.0, true },    // stopped during this block
        { 256, 150.0, false }, // the block that stopped still advanced
    };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE ("block " + std::to_string (i));
        const auto& seen = rig.probe->getSeen (i);
        EXPECT_TRUE (seen.sameAfterAction);
        EXPECT_EQ (seen.samples, expected[i].samples);
        EXPECT_EQ (seen.bpm, expected[i].bpm);
        EXPECT_EQ (seen.playing, expected[i].playing);
    }

    EXPECT_EQ (rig.player.getPositionInSamples(), 256); // stopped: no more advance
}

TEST (GraphProcessorDevice, BlocksLongerThanTheDeviceAnnouncedArePlayedInSlices)
{
    // More inputs than outputs: the player's spare input buffer is only as
    // long as the announced block.
    PlayerRig rig (256, 4, 2);
    rig.player.play();

    rig.render (1000);

    ASSERT_EQ (rig.probe->getNumSeen(), 4);
    const int lengths[] = { 256, 256, 256, 232 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (rig.probe->getSeen (i).numSamples, lengths[i]);
        EXPECT_EQ (rig.probe->getSeen (i).samples, 256 * i); // each slice at its own place
    }
    EXPECT_EQ (rig.player.getPositionInSamples(), 1000);

    // Every sample went through in its place.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (rig.outputBuffer.getSample (ch, i), rig.inputBuffer.getSample (ch, i)) << ch << ":" << i;

    // A block of the announced size or less is played whole.
    rig.render (100);
    EXPECT_EQ (rig.probe->getSeen (4).numSamples, 100);
    EXPECT_EQ (rig.player.getPositionInSamples(), 1100);
}

// A device may hand the same memory as an input and an output (or no
// input at all): the outputs are silent while the block renders, and the
// input still reaches the graph as it was.
TEST (GraphProcessorDevice, InputsReachTheGraphWhateverMemoryTheyShareWithTheOutputs)
{
    constexpr int blockSize = 64;

    struct Case
    {
        const char* name;
        int inputOf[2]; // per input channel: a channel of the shared buffer (-1: none, -2: its own buffer)
    };

    const Case cases[] = {
        { "separate", { -2, -2 } },
        { "in place", { 0, 1 } },
        { "crossed", { 1, 0 } },
        { "half overlapping", { 2, 3 } }, // see below: starts halfway into output 0 and 1
        { "one missing", { -2, -1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayerRig rig (blockSize);
        rig.probe->midBlock = nullptr;

        // Outputs 0 and 1 are channels 0 and 1 of the shared buffer;
        // "channels" 2 and 3 start half a block into them.
        juce::AudioBuffer<float> shared (2, blockSize * 2), own (2, blockSize);
        float* outputs[] = { shared.getWritePointer (0), shared.getWritePointer (1) };

        const float* inputs[2] {};
        std::vector<float> expected[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const int source = c.inputOf[ch];
            if (source == -2)
                inputs[ch] = own.getReadPointer (ch);
            else if (source >= 0)
                inputs[ch] = shared.getReadPointer (source % 2) + (source >= 2 ? blockSize / 2 : 0);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize * 2; ++i)
                shared.setSample (ch, i, (float) (100 * ch + i + 1));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                own.setSample (ch, i, (float) (-1000 * (ch + 1) - i));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                expected[ch].push_back (inputs[ch] != nullptr ? inputs[ch][i] : 0.0f);

        rig.player.audioDeviceIOCallbackWithContext (inputs, 2, outputs, 2, blockSize, {});

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (outputs[ch][i], expected[ch][(size_t) i]) << ch << ":" << i;
    }
}

TEST (GraphProcessorDevice, TheCallbackAllocatesNothing)
{
    PlayerRig rig (256, 4, 2);
    rig.probe->midBlock = nullptr;
    rig.player.play();

    for (int i = 0; i < 4; ++i)
    {
        rig.render (256);
        rig.render (700);
    }

    ScopedAllocationCount allocations;
    for (int i = 0; i < 20; ++i)
    {
        rig.render (256);
        rig.render (700);
    }
    EXPECT_EQ (allocations.get(), 0);
}

// JACK calls audioDeviceStopped on its own thread when its server goes
// away; the graph's resources and workers belong to the message thread.
TEST (GraphProcessorDevice, AStopFromAnotherThreadReleasesTheGraphOnTheMessageThread)
{
    PlayerRig rig;
    rig.render (256);
    const int releasesBefore = rig.probe->releaseCalls.load();

    std::thread ([&] { rig.player.audioDeviceStopped(); }).join();
    EXPECT_EQ (rig.probe->releaseCalls.load(), releasesBefore);
    EXPECT_TRUE (rig.graph.areWorkersStarted());

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.probe->releaseCalls.load() > releasesBefore; }, 2000));
    EXPECT_EQ (rig.probe->releaseThread.load(), juce::Thread::getCurrentThreadId());
    EXPECT_FALSE (rig.graph.areWorkersStarted());

    // A device that starts again before the message thread got to it keeps
    // its freshly prepared graph.
    rig.player.audioDeviceAboutToStart (&rig.device);
    rig.graph.startWorkers();
    const int releases = rig.probe->releaseCalls.load();
    std::thread ([&] { rig.player.audioDeviceStopped(); }).join();
    rig.player.audioDeviceAboutToStart (&rig.device);
    rig.graph.startWorkers();
    const int releasesAfterRestart = rig.probe->releaseCalls.load();
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (rig.probe->releaseCalls.load(), releasesAfterRestart);
    EXPECT_GT (releasesAfterRestart, releases); // the restart itself re-prepared it
    EXPECT_TRUE (rig.graph.areWorkersStarted());

    const int seen = rig.probe->getNumSeen();
    rig.render (256);
    EXPECT_EQ (rig.probe->getNumSeen(), seen + 1);
}

// The device thread plays while the message thread changes tempo, metre and
// transport and taps the tempo, and a MIDI thread drives the clock: every
// block reads one whole transport with a usable tempo, and the position
// only moves forward while nothing resets it.
TEST (GraphProcessorDevice, DeviceMessageAndMidiThreadsShareTheTransport)
{
    PlayerRig rig;
    rig.probe->midBlock = nullptr;
    rig.player.play();

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        while (! done.load())
        {
            rig.render (256);
            ++blocks;
        }
    });

    std::thread midi ([&]
    {
        double now = 1000.0;
        for (int tick = 0; ! done.load(); ++tick)
        {
            now += 60000.0 / 125.0 / 24.0;
            if (tick % 96 == 0)
                rig.player.handleMidiClockMessage (juce::MidiMessage::midiStart(), now);
            rig.player.handleMidiClockMessage (juce::MidiMessage::midiClock(), now);
            if (tick % 96 == 95)
                rig.player.handleMidiClockMessage (juce::MidiMessage::midiStop(), now);
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 400; ++i)
    {
        rig.player.setTempo (100.0 + (double) (i % 7) * 10.0);
        rig.player.setTempoAndTimeSignature (3 + i % 2, 4, 120.0);
        rig.player.setTimeSigDenominator (i % 2 == 0 ? 8 : 4);
        rig.player.setMidiClockSync (i % 3 == 0);
        rig.player.tapTempoAt (1000.0 + (double) i * 500.0);
        if (i % 50 == 0)
            rig.player.resetPosition();
        if (i % 10 == 0)
            rig.player.stop();
        else
            rig.player.play();
        EXPECT_TRUE (TempoTapper::isUsableTempo (rig.player.getTempo())) << rig.player.getTempo();
        std::this_thread::yield();
    }

    // Enough blocks for the probe's record.
    while (blocks.load() < PlayHeadProbe::capacity)
        std::this_thread::yield();

    done.store (true);
    audio.join();
    midi.join();
    TestHelpers::runMessageLoopFor (20);

    ASSERT_EQ (rig.probe->getNumSeen(), PlayHeadProbe::capacity);
    for (int i = 0; i < PlayHeadProbe::capacity; ++i)
    {
        const auto& seen = rig.probe->getSeen (i);
        ASSERT_TRUE (seen.sameAfterAction) << "block " << i;
        ASSERT_TRUE (TempoTapper::isUsableTempo (seen.bpm)) << "block " << i << ": " << seen.bpm;
        ASSERT_GE (seen.samples, 0) << "block " << i;
    }
}
