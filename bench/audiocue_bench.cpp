// audiocue_bench: 32 stereo audio cues playing at once through the
// audio-cue engine, rendered on a real-time thread at the pace of a 48 kHz
// device with 256-sample blocks.  Prints the render thread's time per block
// (median, p99, worst), the blocks that found a player's read-ahead empty
// (a block that would have waited on the disk) and the heap allocations on
// the render thread; side by side, the same files read in the render
// thread itself, block by block, as a player without read-ahead would.
#include "BenchSupport.h"
#include "AllocationCounter.h"
#include "control/ControllerManager.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCueEngine.h"
#include "library/DataModule.h"
#include <cstdio>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int numCues = 32;
constexpr int seconds = 4;
// Worked through: 4 s at 48 kHz are 192000 samples, or 750 blocks of 256, and taking 8 off leaves
// 742. That is 189952 samples, just under 4 s of playing.
constexpr int numBlocks = (int) (seconds * rate) / blockSize - 8;

// The times of one pass, in microseconds. With 742 of them the nearest-rank p99 is the 735th
// smallest, so seven slower blocks lie above it and show only in the worst.
struct Times
{
    std::vector<double> us;
    double median() const { return percentile (us, 0.5); }
    double p99() const { return percentile (us, 0.99); }
    double worst() const { return us.empty() ? 0.0 : *std::max_element (us.begin(), us.end()); }
};

/** Runs render once per block period on a real-time thread; returns the
    time each call took. */
template <typename Render>
Times paced (Render&& render, bool& realtime)
{
    Times times;
    // The room is taken here, on an unmarked thread: push_back runs while the render thread is
    // marked, and growing the vector there would be counted as the engine's allocations.
    times.us.reserve ((size_t) numBlocks);
    std::thread thread ([&] {
        // Written on the render thread, so the caller may read it only once join has returned. A
        // refusal does not stop the pass, which then runs at normal priority.
        realtime = tryRealtime();
        const BenchAllocations::ScopedRenderingThread marked;
        const double period = 1000.0 * blockSize / rate;
        double next = juce::Time::getMillisecondCounterHiRes();
        for (int block = 0; block < numBlocks; ++block)
        {
            const double start = juce::Time::getMillisecondCounterHiRes();
            render();
            times.us.push_back ((juce::Time::getMillisecondCounterHiRes() - start) * 1000.0);
            // The deadline moves by a fixed 5.333 ms from the start time, not from the end of the
            // last block, so sleep errors do not add up. After a block that overran, the next ones
            // follow without a sleep until the schedule is caught up.
            next += period;
            const double wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0)
                std::this_thread::sleep_for (std::chrono::microseconds ((long long) (wait * 1000.0)));
        }
    });
    thread.join();
    return times;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::createTempFile ("audiocue_bench");
    folder.createDirectory();

    juce::WavAudioFormat wav;
    juce::Array<juce::File> files;
    for (int i = 0; i < numCues; ++i)
    {
        auto file = folder.getChildFile ("cue" + juce::String (i) + ".wav");
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 2, 16, {}, 0));
        juce::AudioBuffer<float> buffer (2, (int) rate);
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, s, 0.01f * std::sin ((float) s * 0.01f * (float) (i + c + 1)));
        // One second is written five times: 240000 samples per file against the 189952 a pass
        // consumes, so neither pass reaches the end of a file. The writer closes the file when it
        // goes out of scope at the end of each iteration.
        for (int second = 0; second < seconds + 1; ++second)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        files.add (file);
    }

    juce::AudioBuffer<float> output (16, blockSize);
    juce::MidiBuffer midi;

    // The engine with 32 cues.
    auto dataModule = DataModule::createWithoutAudioCore();
    auto engine = std::make_unique<AudioCueEngine> (*dataModule, nullptr);
    dataModule->setAudioCueEngine (engine.get());
    engine->prepareToPlay (rate, blockSize);
    std::vector<std::unique_ptr<AudioCue>> cues;
    for (auto& file : files)
    {
        cues.push_back (std::make_unique<AudioCue>());
        cues.back()->setAudioFileName (file.getFullPathName());
        engine->assignPlayer (cues.back().get());
        cues.back()->getPlayer()->start();
    }

    bool realtime = false;
    // The count runs for the whole process and the second pass is marked too, so the engine's
    // share is the difference between readings taken right before and right after its own pass.
    const auto allocationsBefore = BenchAllocations::get();
    const auto engineTimes = paced ([&] {
        output.clear();
        engine->processBlock (output, midi);
    }, realtime);
    const auto engineAllocations = BenchAllocations::get() - allocationsBefore;
    // Read before the cues are cleared below, since the players are reached through them.
    int underruns = 0, playing = 0;
    for (auto& cue : cues)
    {
        underruns += cue->getPlayer()->getUnderruns();
        playing += cue->getPlayer()->isTransportPlaying() ? 1 : 0;
    }
    // The cues and the engine are gone before the second pass, so they take no part in its
    // timings.
    cues.clear();
    engine.reset();

    // The same files read in the render thread.
    juce::OwnedArray<juce::AudioFormatReader> readers;
    for (auto& file : files)
        readers.add (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> scratch (2, blockSize);
    juce::int64 position = 0;
    // Clears the output inside the timed call just as the engine's pass does, so that cost is in
    // both rows.
    const auto directTimes = paced ([&] {
        output.clear();
        for (auto* reader : readers)
        {
            reader->read (&scratch, 0, blockSize, position, true, true);
            // The stereo pair is added to all 16 outputs, even channels taking the left side and
            // odd ones the right.
            for (int c = 0; c < 16; ++c)
                output.addFrom (c, 0, scratch, c % 2, 0, blockSize);
        }
        // All readers share one position, so it moves on only after the last of them has read this
        // block.
        position += blockSize;
    }, realtime);

    std::printf ("audiocue_bench: %d stereo cues at once, %d blocks of %d samples at %.0f Hz, render thread %s\n",
                 numCues, numBlocks, blockSize, rate, realtime ? "real-time" : "not real-time (no rights)");
    std::printf ("%-28s %10s %10s %10s\n", "per block (us)", "median", "p99", "worst");
    std::printf ("%-28s %10.1f %10.1f %10.1f\n", "engine, read ahead", engineTimes.median(), engineTimes.p99(), engineTimes.worst());
    std::printf ("%-28s %10.1f %10.1f %10.1f\n", "files read in the callback", directTimes.median(), directTimes.p99(), directTimes.worst());
    // Below 1 the engine took less time than reading in the callback.
    std::printf ("ratio engine / read in the callback: median %.2f, p99 %.2f, worst %.2f\n",
                 engineTimes.median() / directTimes.median(), engineTimes.p99() / directTimes.p99(),
                 engineTimes.worst() / directTimes.worst());
    std::printf ("block period %.1f us; engine p99 uses %.1f%% of it\n", 1.0e6 * blockSize / rate,
                 100.0 * engineTimes.p99() / (1.0e6 * blockSize / rate));
    std::printf ("blocks that found a read-ahead empty (would have waited on the disk): %d; cues still playing: %d of %d\n",
                 underruns, playing, numCues);
    std::printf ("heap allocations on the render thread while the engine played: %lld\n", engineAllocations);

    folder.deleteRecursively();
    // Only underruns and allocations decide the exit status; the times, the ratios and the number
    // of cues still playing are just printed.
    return underruns == 0 && engineAllocations == 0 ? 0 : 1;
}
