// The two routing pages with 64 stereo chains, each fed by the one before
// (126 connections): how long a router change takes to reach the screen,
// and how long the pages take to build.  A router change is one connection
// broken or made again; for each page it is timed from the change to one
// painted frame of the whole page (1600 x 1000, in software): the patch grid
// re-reads the router's connections and repaints, the wire view fits its
// wires again and repaints.  The wire view's row "wire's area" paints only
// what the change marks dirty (the wire that went or came), as the screen
// does.  Median and worst of the runs, and the share of a 60 Hz frame
// (16.7 ms) the median takes.
//
// The program runs in a temporary home folder, so no settings of the user
// are touched.  There is no audio device: the engine is not started.
//
//     routing_pages_bench [--quick]

#include "BenchSupport.h"
#include "base/ProgramSettings.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "ui/pages/PatchGridView.h"
#include "ui/pages/WireView.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
constexpr double frameMs = 1000.0 / 60.0;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

void paintFrame (juce::Component& page)
{
    juce::Image image (juce::Image::RGB, page.getWidth(), page.getHeight(), false);
    juce::Graphics g (image);
    page.paintEntireComponent (g, false);
}

void printRow (const char* what, const std::vector<double>& times)
{
    const auto median = percentile (times, 0.5);
    std::printf ("%-36s  %9.2f  %9.2f  %9.2f\n", what, median, percentile (times, 1.0), median / frameMs);
    std::fflush (stdout);
}

/** Times fn runs times, with one turn of the message loop before each. */
std::vector<double> timeRuns (int runs, const std::function<void()>& fn)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto start = nowMs();
        fn();
        times.push_back (nowMs() - start);
    }
    return times;
}
} // namespace

int main (int argc, char** argv)
{
    const bool quick = argc > 1 && juce::String (argv[1]) == "--quick";
    const int runs = quick ? 5 : 40;
    constexpr int numChains = 64;

    const auto home = juce::File::createTempFile ("routing_pages_bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI gui;
        ProgramSettings::open();
        {
            DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
            auto& chains = dataModule->getAudioCore()->getChainManager();
            auto& router = dataModule->getAudioCore()->getRouter();

            for (int i = 0; i < numChains; ++i)
            {
                auto* chain = chains.createChain ("Chain " + juce::String (i + 1), {}, false, {}, false);
                if (i > 0)
                    for (int channel = 0; channel < 2; ++channel)
                        router.addConnection ((juce::uint32) chains.getChain (i - 1)->getProcessorId(),
                                              (juce::uint32) chain->getProcessorId(), channel, channel, 0);
            }

            std::printf ("routing pages with %d stereo chains, %d connections (ms; 60 Hz frame = %.1f ms)\n",
                         numChains, router.getNumConnections(), frameMs);
            std::printf ("%-36s  %9s  %9s  %9s\n", "", "median", "worst", "of frame");

            std::unique_ptr<PatchGridView> grid;
            std::unique_ptr<WireView> wires;
            printRow ("patch grid: build and first frame", timeRuns (quick ? 2 : 10, [&] {
                          grid = std::make_unique<PatchGridView> (dataModule.get());
                          grid->setSize (1600, 1000);
                          paintFrame (*grid);
                      }));
            printRow ("wire view: build and first frame", timeRuns (quick ? 2 : 10, [&] {
                          wires = std::make_unique<WireView> (dataModule.get());
                          wires->setSize (1600, 1000);
                          paintFrame (*wires);
                      }));

            const auto first = (juce::uint32) chains.getChain (0)->getProcessorId();
            const auto second = (juce::uint32) chains.getChain (1)->getProcessorId();
            bool connected = true;
            const auto change = [&]
            {
                if (connected)
                    router.removeConnection (first, 0, second, 0);
                else
                    router.addConnection (first, second, 0, 0, 0);
                connected = ! connected;
            };

            printRow ("patch grid: router change, full frame", timeRuns (runs, [&] {
                          change();
                          grid->getCrosspointArea().changeListenerCallback (&router);
                          paintFrame (*grid);
                      }));
            printRow ("wire view: router change, full frame", timeRuns (runs, [&] {
                          change();
                          wires->getGraphView().changeListenerCallback (&router);
                          paintFrame (*wires);
                      }));

            // What the screen redraws: the area of the wire that went or came.
            auto& view = wires->getGraphView();
            const auto wireArea = [&]
            {
                auto* wire = view.findWire ((int) first, 0, (int) second, 0);
                return wire != nullptr ? wires->getLocalArea (&view, wire->getBounds()) : juce::Rectangle<int>();
            };
            printRow ("wire view: router change, wire's area", timeRuns (runs, [&] {
                          auto dirty = wireArea();
                          change();
                          view.changeListenerCallback (&router);
                          dirty = dirty.getUnion (wireArea());
                          juce::Image image (juce::Image::RGB, wires->getWidth(), wires->getHeight(), false);
                          juce::Graphics g (image);
                          g.reduceClipRegion (dirty);
                          wires->paintEntireComponent (g, false);
                      }));

            grid.reset();
            wires.reset();
            dataModule->removeAllProcessors();
        }
        ProgramSettings::close();
    }

    home.deleteRecursively();
    return 0;
}
