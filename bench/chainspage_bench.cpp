// The chains page with 16 chains of 8 plug-ins (plug-ins made in code,
// stereo in and out), every meter registered, the page shown in a window
// of 1600 x 1000 on the X display.  It prints:
//
//   - the time to build the page's rows and boxes;
//   - one meter tick (the shared updater's decay and repaint marks for all
//     288 meters after a block of new levels on every channel) with the
//     painting that follows it, median and worst, over the ticks that
//     painted (the goal: a median within 2 ms; the program fails when it is
//     missed);
//   - one full repaint of the page, median and worst;
//   - the program's load while the updater runs at 12 Hz, as a share of
//     one core: first without the page (the rig alone), then with the page
//     open, with a silent device, and with levels
//     moving on every channel (a feeder thread stands in for the audio
//     thread, pushing one block's levels every 5.3 ms, as 48 kHz / 256
//     does); the message thread's share is printed apart.
//
// Run it under xvfb-run -a, built optimised:
//
//     chainspage_bench [--quick | --ticks-only]
//
// --ticks-only measures nothing but 600 meter ticks (for a profiler).

#include "BenchSupport.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/graph/PlainAudioProcessor.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "ui/look/VelarionLook.h"
#include "ui/options/MeterUpdater.h"
#include "ui/pages/ChainViewComp.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/AppGlobals.h"
#include "ui/commands/CommandManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <X11/Xlib.h>

namespace
{
constexpr int numChains = 16;
constexpr int pluginsPerChain = 8;
/** The goal for one meter tick with its painting, median. */
constexpr double tickGoalMs = 2.0;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1.0e-6;
}

/** A stereo effect that does nothing. */
class BenchPlugin : public PlainAudioProcessor<juce::AudioPluginInstance>
{
public:
    BenchPlugin()
        : PlainAudioProcessor (BusesProperties()
                                   .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                   .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = d.descriptiveName = "Bench Effect";
        d.manufacturerName = "Velarion";
        d.pluginFormatName = "VST3";
        d.fileOrIdentifier = "/bench/BenchEffect.vst3";
        d.uniqueId = d.deprecatedUid = 4711;
        d.numInputChannels = d.numOutputChannels = 2;
    }

    const juce::String getName() const override { return "Bench Effect"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
};

// A bare X server answers some of the framework's requests with errors;
// outside an application the framework does not catch them.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

void pump (int ms = 1) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Every processor of the rig, in order. */
juce::Array<VrProcessorBase*> processorsOf (ChainManager& chains)
{
    juce::Array<VrProcessorBase*> all;
    for (int i = 0; i < chains.getNumChains(); ++i)
    {
        auto* chain = chains.getChain (i);
        all.add (chain);
        for (int p = 0; p < chain->getNumPlugins(); ++p)
            all.add (chain->getPlugin (p));
    }
    return all;
}

/** One block's levels on every channel, as the audio thread pushes them. */
void pushLevels (const juce::Array<VrProcessorBase*>& processors, juce::Random& random)
{
    for (auto* p : processors)
        for (int c = 0; c < 2; ++c)
        {
            p->setInputLevel (c, random.nextFloat() * 0.8f);
            p->setOutputLevel (c, random.nextFloat() * 0.8f);
        }
}

/** Lies over the whole page and counts the times it is painted: the
    framework paints it with every frame of the page, whatever part of the
    page changed.  A tick that paints nothing (the last frame still on its
    way to the X server, so the peer keeps its repaints) is not a tick
    measured. */
class PaintCounter : public juce::Component
{
public:
    PaintCounter()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    void paint (juce::Graphics&) override { ++paints; }

    int paints = 0;
};

struct Load
{
    double total = 0, messageThread = 0;
};

/** The process's and the message thread's load over the stretch, in per
    cent of one core, with the updater running and (when moving) a feeder
    thread pushing levels every 5.3 ms. */
Load measureLoad (MeterUpdater& updater, const juce::Array<VrProcessorBase*>& processors, bool moving, double seconds)
{
    std::atomic<bool> running { true };
    std::thread feeder ([&] {
        juce::Random random (99);
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            if (moving)
                pushLevels (processors, random);
            next += std::chrono::microseconds (5333);
            std::this_thread::sleep_until (next);
        }
    });

    updater.startTimer (updater.getIntervalMs());
    pump (1000); // settle
    const double processBefore = cpuSeconds (RUSAGE_SELF), threadBefore = cpuSeconds (RUSAGE_THREAD);
    const double start = nowMs();
    pump ((int) (seconds * 1000.0));
    const double elapsed = (nowMs() - start) / 1000.0;
    Load load;
    load.total = 100.0 * (cpuSeconds (RUSAGE_SELF) - processBefore) / elapsed;
    load.messageThread = 100.0 * (cpuSeconds (RUSAGE_THREAD) - threadBefore) / elapsed;
    updater.stopTimer();

    running = false;
    feeder.join();
    // Let the meters fall back before the next stretch.
    for (int i = 0; i < 40; ++i)
        updater.timerCallback();
    pump (50);
    return load;
}
} // namespace

int main (int argc, char** argv)
{
    const bool quick = argc > 1 && juce::String (argv[1]) == "--quick";
    const bool ticksOnly = argc > 1 && juce::String (argv[1]) == "--ticks-only";
    const double seconds = quick ? 3.0 : 10.0;

    const auto home = juce::File::createTempFile ("chainspage_bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    XInitThreads();
    XSetErrorHandler (ignoreXErrors);

    int status = 0;
    {
        Goals goals;
        juce::ScopedJuceInitialiser_GUI gui;
        VelarionLook look;
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        MeterUpdater updater (12);
        meterUpdater = &updater;

        DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager> (juce::File(), juce::File()));
        auto& chains = dataModule->getAudioCore()->getChainManager();
        {
            PluginWindowManager windows (dataModule.get());
            windows.addNewViewSet (true);

            for (int c = 0; c < numChains; ++c)
            {
                auto* chain = chains.createChain ("Chain " + juce::String (c + 1), {}, false, {}, false);
                chain->setColour (juce::Colour::fromHSV ((float) c / numChains, 0.6f, 0.8f, 1.0f));
                for (int p = 0; p < pluginsPerChain; ++p)
                {
                    auto* slot = new PluginContainer (std::make_unique<BenchPlugin>(), dataModule.get());
                    slot->setProcessorName ("Effect " + juce::String (p + 1), false);
                    chain->addPlugin (slot, -1);
                }
            }
            const auto processors = processorsOf (chains);
            const auto withoutPage = ticksOnly ? Load {} : measureLoad (updater, processors, true, seconds);

            const double buildStart = nowMs();
            auto page = std::make_unique<ChainViewComp> (dataModule.get(), &chains, &windows);
            page->setSize (1600, 1000);
            chains.sendChangeMessage(); // rows come with the chain manager's next broadcast
            while (page->getContainer().getNumRows() < numChains)
                pump();
            const double buildMs = nowMs() - buildStart;

            page->setTopLeftPosition (0, 0);
            page->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            page->setVisible (true);
            for (int i = 0; i < 50 && page->getPeer() == nullptr; ++i)
                pump (10);
            auto* peer = page->getPeer();
            PaintCounter painted;
            page->addAndMakeVisible (painted);
            painted.setBounds (page->getLocalBounds());
            pump (300);

            std::printf ("chains page: %d chains x %d plug-ins, %d meters, window 1600 x 1000\n", numChains,
                         pluginsPerChain, updater.getNumMeters());
            std::printf ("build rows and boxes: %.1f ms\n", buildMs);

            juce::Random random (7);
            std::vector<double> tickMs, repaintMs;
            const int ticks = ticksOnly ? 600 : quick ? 60 : 300;
            int unpainted = 0;
            for (int i = 0; i < ticks; ++i)
            {
                pushLevels (processors, random);
                pump (15); // the X server finishes the last frame first
                const int paintsBefore = painted.paints;
                const double start = nowMs();
                updater.timerCallback();
                if (peer != nullptr)
                    peer->performAnyPendingRepaintsNow();
                const double ms = nowMs() - start;
                if (painted.paints != paintsBefore)
                    tickMs.push_back (ms);
                else
                    ++unpainted;
            }

            const int repaints = ticksOnly ? 0 : quick ? 20 : 100;
            for (int i = 0; i < repaints; ++i)
            {
                const double start = nowMs();
                const auto frame = page->createComponentSnapshot (page->getLocalBounds());
                juce::ignoreUnused (frame);
                repaintMs.push_back (nowMs() - start);
                pump();
            }

            std::printf ("%-34s  %8s  %8s\n", "", "median", "worst");
            std::printf ("(a meter tick paints what the peer has pending; a full repaint renders the whole page)\n");
            std::printf ("%-34s  %8.3f  %8.3f  ms (%d ticks that painted; %d painted nothing, not counted)\n",
                         "meter tick (levels on every meter)", percentile (tickMs, 0.5), percentile (tickMs, 1.0),
                         (int) tickMs.size(), unpainted);
            std::printf ("%-34s  %8.3f  %8.3f  ms\n", "full repaint of the page", percentile (repaintMs, 0.5),
                         percentile (repaintMs, 1.0));
            goals.atMost ("meter tick with its painting, ms", percentile (tickMs, 0.5), tickGoalMs,
                          "median of " + juce::String ((int) tickMs.size()) + " ticks that painted", 3);
            goals.check ("at least half the ticks painted (" + juce::String ((int) tickMs.size()) + " of "
                             + juce::String (ticks) + ")",
                         (int) tickMs.size() * 2 >= ticks);
            std::fflush (stdout);
            if (! ticksOnly)
            {
                std::printf ("rig without the page, levels moving, %.0f s: %.2f%% of one core (message thread %.2f%%)\n",
                             seconds, withoutPage.total, withoutPage.messageThread);
                for (bool moving : { false, true })
                {
                    const auto load = measureLoad (updater, processors, moving, seconds);
                    std::printf ("open page, %s, %.0f s: %.2f%% of one core (message thread %.2f%%)\n",
                                 moving ? "levels moving on every channel" : "silent device", seconds, load.total,
                                 load.messageThread);
                    std::fflush (stdout);
                }
            }

            painted.getParentComponent()->removeChildComponent (&painted);
            page.reset();
        }
        status = goals.report ("chainspage_bench");
        dataModule = nullptr;
        meterUpdater = nullptr;
        CommandManager::release();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    home.deleteRecursively();
    return status;
}
