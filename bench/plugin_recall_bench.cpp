// What a recall costs a plug-in's own processing, in a bare JUCE host (no
// Velarion code): each plug-in given is loaded with JUCE's VST or VST3
// format, prepared at 48 kHz and 128 frames, and fed a 440 Hz sine block by
// block on one thread.  In each trial the plug-in plays a run of blocks,
// then gets what a cue's recall gives it: its own state set again (the
// chunk a snapshot stores and a plug-in snapshot or global snapshot cue
// sets, by setStateInformation) or every parameter written with the value
// it has (a snapshot's values); then the blocks after it are timed one by
// one.  The trials alternate the two recalls.
//
// Each block is timed on the thread's processor clock (time the thread
// was preempted does not count).  Printed per plug-in: the median time of
// the blocks before a recall, of the first, second and third block after
// it (median of the trials with its 95 % interval) and the ratio of the
// first to the blocks before, and the time setStateInformation itself
// took (on the message thread in a host).  This tells how much of a late
// cycle after a recall is the plug-in's own work, the same in any host.
//
//     plugin_recall_bench [--trials <n>] <plug-in .so or .vst3>...
#include "BenchStatistics.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int blocksBefore = 64;
constexpr int blocksAfter = 3;

double threadCpuUs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e6 + (double) now.tv_nsec / 1.0e3;
}

struct Player
{
    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double phase = 0;

    explicit Player (juce::AudioPluginInstance& p)
        : plugin (p),
          buffer (juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize)
    {
    }

    /** One block of the sine through the plug-in; its processor time in us. */
    double play()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto v = (float) (0.25 * std::sin (phase));
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, v);
        }
        phase = std::fmod (phase, 2.0 * juce::MathConstants<double>::pi);
        midi.clear();
        const auto start = threadCpuUs();
        plugin.processBlock (buffer, midi);
        return threadCpuUs() - start;
    }
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const juce::File& file)
{
    for (auto* format : formats.getFormats())
    {
        if (! format->fileMightContainThisPluginType (file.getFullPathName()))
            continue;
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, file.getFullPathName());
        if (found.isEmpty())
            continue;
        juce::String error;
        auto instance = formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
        if (instance != nullptr)
            return instance;
        std::fprintf (stderr, "%s: %s\n", file.getFullPathName().toRawUTF8(), error.toRawUTF8());
    }
    return nullptr;
}

juce::String describeUs (const MedianInterval& m)
{
    return juce::String (m.median, 1) + " [" + juce::String (m.low, 1) + ", " + juce::String (m.high, 1) + "]";
}

void measure (juce::AudioPluginInstance& plugin, int trials)
{
    plugin.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);
    Player player (plugin);
    for (int i = 0; i < 2000; ++i)
        player.play();

    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto& parameters = plugin.getParameters();

    // Per recall kind: the median block before, the blocks after, and the
    // ratio of the first after to the median before, one value per trial.
    struct Series
    {
        std::vector<double> before, after[blocksAfter], ratio, extraUs, callUs;
    } series[2];

    for (int trial = 0; trial < 2 * trials; ++trial)
    {
        auto& s = series[trial % 2];
        std::vector<double> times;
        for (int i = 0; i < blocksBefore; ++i)
            times.push_back (player.play());
        const auto before = percentile (times, 0.5);

        const auto callStart = threadCpuUs();
        if (trial % 2 == 0)
            plugin.setStateInformation (state.getData(), (int) state.getSize());
        else
            for (auto* parameter : parameters)
                parameter->setValue (parameter->getValue());
        s.callUs.push_back (threadCpuUs() - callStart);

        double first = 0;
        for (int i = 0; i < blocksAfter; ++i)
        {
            const auto t = player.play();
            s.after[i].push_back (t);
            if (i == 0)
                first = t;
        }
        s.before.push_back (before);
        s.ratio.push_back (first / juce::jmax (0.01, before));
        s.extraUs.push_back (first - before);
    }

    const char* names[] = { "state set (setStateInformation)", "every parameter written" };
    for (int k = 0; k < 2; ++k)
    {
        auto& s = series[k];
        std::printf ("  %s: the call %s us; blocks before %s us; after: 1st %s, 2nd %s, 3rd %s us;"
                     " 1st after / before %s; extra in the 1st %s us\n",
                     names[k], describeUs (medianWithInterval (s.callUs)).toRawUTF8(),
                     describeUs (medianWithInterval (s.before)).toRawUTF8(),
                     describeUs (medianWithInterval (s.after[0])).toRawUTF8(),
                     describeUs (medianWithInterval (s.after[1])).toRawUTF8(),
                     describeUs (medianWithInterval (s.after[2])).toRawUTF8(),
                     medianWithInterval (s.ratio).describe (2).toRawUTF8(),
                     describeUs (medianWithInterval (s.extraUs)).toRawUTF8());
        std::fflush (stdout);
    }
    plugin.releaseResources();
}
} // namespace

int main (int argc, char** argv)
{
    int trials = 100;
    int first = 1;
    if (argc > 2 && juce::String (argv[1]) == "--trials")
    {
        trials = juce::jmax (6, juce::String (argv[2]).getIntValue());
        first = 3;
    }
    if (first >= argc)
    {
        std::fprintf (stderr, "usage: plugin_recall_bench [--trials <n>] <plug-in .so or .vst3>...\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    std::printf ("a recall's cost to the plug-in's processing, %d trials of each recall, blocks of %d frames at %.0f Hz,"
                 " processor time of the thread (median [95 %% interval]):\n", trials, blockSize, sampleRate);
    int failed = 0;
    for (int i = first; i < argc; ++i)
    {
        const auto file = cwd.getChildFile (argv[i]);
        auto plugin = load (formats, file);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s did not load\n", file.getFullPathName().toRawUTF8());
            ++failed;
            continue;
        }
        std::printf ("%s (%s, %d parameters):\n", plugin->getName().toRawUTF8(), file.getFileName().toRawUTF8(),
                     plugin->getParameters().size());
        measure (*plugin, trials);
    }
    return failed == 0 ? 0 : 1;
}
