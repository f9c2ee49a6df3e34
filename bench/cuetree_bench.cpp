// cuetree_bench: the cue tree of a list of 2,000 cues (100 groups of 19
// cues) of which 50 run, with the cue list manager's 5 ms tick running as
// in a show.  Prints the time of one pass of the tree's 150 ms repaint
// timer (the walk over every row that repaints those whose cues changed),
// and side by side the time to paint the tree's visible rows afterwards
// (what the repaint costs once the message loop draws it).  The target is
// under 2 ms for the timer pass.  With a display (run it under xvfb-run)
// the tree is on the desktop, so repaints reach a real window.
#include "BenchSupport.h"
#include "cues/actions/CommentCue.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "library/DataModule.h"
#include "ui/cues/CueListUi.h"
#include "look/HalvendorLookAndFeel.h"
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
constexpr int numGroups = 100;
constexpr int cuesPerGroup = 19;
constexpr int numRunning = 50;
constexpr int passes = 200;

struct Times
{
    std::vector<double> us;
    double median() const { return percentile (us, 0.5); }
    double p99() const { return percentile (us, 0.99); }
    double worst() const { return us.empty() ? 0.0 : *std::max_element (us.begin(), us.end()); }
};

double nowUs()
{
    return juce::Time::getMillisecondCounterHiRes() * 1000.0;
}

/** Outside a JUCE application nothing catches X errors, and Xlib's default
    handler ends the program at the first harmless one of a bare Xvfb: this
    one ignores them (Xlib is looked up at run time, as JUCE does). */
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    using InitThreads = int (*)();
    if (auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
    {
        if (auto init = reinterpret_cast<InitThreads> (dlsym (xlib, "XInitThreads")))
            init();
        if (auto set = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
    }
}
} // namespace

int main()
{
    // A home of its own, so the program's settings stay untouched.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("cuetree_bench", "");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const bool onScreen = std::getenv ("DISPLAY") != nullptr;
    if (onScreen)
        ignoreXErrors();

    int exitCode = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        HalvendorLookAndFeel look;
        juce::LookAndFeel::setDefaultLookAndFeel (&look);

        auto dataModule = DataModule::createWithoutAudioCore();
        auto& manager = dataModule->getCueListManager();
        auto* list = manager.addNewCueList();

        juce::Array<Cue*> actions;
        for (int g = 0; g < numGroups; ++g)
        {
            auto* group = new CueGroup();
            group->setCueNumber (juce::String (g + 1));
            list->insertCue (group, -1, false);
            for (int c = 0; c < cuesPerGroup; ++c)
            {
                auto* cue = new CommentCue();
                group->insertCue (cue, -1, false);
                cue->setComment ("Cue " + juce::String (g + 1) + "." + juce::String (c + 1));
                cue->setPreWait (600000);
                cue->setPostWait (0); // a post-wait would hold back the cues after it
                cue->setDuration (2000);
                actions.add (cue);
            }
        }

        CueListUi tree;
        tree.setBounds (0, 0, 600, 750);
        tree.setCueList (list);
        if (onScreen)
        {
            tree.addToDesktop (0);
            tree.setVisible (true);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        // 50 cues spread over the list run their ten-minute pre-wait: the
        // tick marks each of them changed every 5 ms.
        for (int i = 0; i < numRunning; ++i)
            list->fireCue (actions[i * (actions.size() / numRunning)], false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        int runningNow = 0;
        for (auto* cue : actions)
            runningNow += cue->isRunning() ? 1 : 0;

        tree.stopTimer(); // the bench makes the passes itself
        Times timerPass, paint;
        juce::Image canvas (juce::Image::ARGB, tree.getWidth(), tree.getHeight(), true);

        for (int pass = 0; pass < passes; ++pass)
        {
            juce::Thread::sleep (15); // a few ticks of the list between passes

            const auto start = nowUs();
            tree.timerCallback();
            timerPass.us.push_back (nowUs() - start);

            const auto paintStart = nowUs();
            {
                juce::Graphics g (canvas);
                tree.paintEntireComponent (g, true);
            }
            paint.us.push_back (nowUs() - paintStart);
        }

        std::printf ("cuetree_bench: %d cues (%d groups), %d running, tree %s\n", actions.size() + numGroups,
                     numGroups, runningNow, onScreen ? "on the desktop" : "off screen");
        std::printf ("  timer pass (walk + repaint marks): median %.1f us, p99 %.1f us, worst %.1f us\n",
                     timerPass.median(), timerPass.p99(), timerPass.worst());
        std::printf ("  painting the visible rows:          median %.1f us, p99 %.1f us, worst %.1f us\n",
                     paint.median(), paint.p99(), paint.worst());
        // The median is the figure: on a machine that others load, the
        // slowest passes measure the scheduler more than the tree.
        double load[3] = {};
        getloadavg (load, 3);
        std::printf ("  timer pass under 2 ms: %s (median / 2 ms = %.3f; load average %.1f on %d cores)\n",
                     timerPass.median() < 2000.0 ? "yes" : "NO", timerPass.median() / 2000.0, load[0],
                     juce::SystemStats::getNumCpus());
        exitCode = timerPass.median() < 2000.0 ? 0 : 1;

        tree.setCueList (nullptr);
        manager.clear();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    home.deleteRecursively();
    return exitCode;
}
