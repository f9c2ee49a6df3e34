// A monkey at the window of the built Velarion: seeded random clicks,
// double clicks, right clicks, drags, wheel turns, keys (shortcuts,
// Return, Escape, Delete, F5 to F8 ...) and words typed into whatever field
// a click gave the focus reach the program only through XTest, on a rig with
// chains, plug-ins with and without editors, plug-in and global snapshots
// and cue lists, or now and then on an empty untitled project (whose quit
// asks "Save Project?" and then for a file).  The program must neither
// crash, nor stop answering its window, nor print a sanitizer report, nor
// fail a JUCE assertion of its own (one raised inside a plug-in is listed,
// not failed); when it quits by itself (the monkey found "Quit") it is
// started again, with the project or empty.
//
// Every event is written to an event log before it is sent, and a log can
// be played again instead of the seed (VELARION_MONKEY_REPLAY names it):
// a failure names its seed and its log.  VELARION_MONKEY_SEED and
// VELARION_MONKEY_SECONDS choose the run; VELARION_TEST_PROGRAM runs another
// build of the program (one with AddressSanitizer), and
// VELARION_MONKEY_SLOWNESS stretches the time limits for it.
//
// The short run is a CTest case of its own; the long one (several seeds)
// is the "monkey" label's case, which runs alone and outside the default
// run (scripts/test-monkey).  Each event log of a failure found is kept in
// tests/ui/shell/monkey/ and played again by a case of the default run.
#include "base/AppData.h"
#include "cues/list/CueFactory.h"
#include "cues/list/CueGroup.h"
#include "engine/hosting/KnownPluginsFile.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "engine/hosting/PluginFormatList.h"
#include "library/project/ProjectTestRig.h"
#include "support/GdbStacks.h"
#include "support/TemporaryAppDataFolder.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/VelarionProcessTest.h"
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>

// The Xlib calls used here, declared as Xlib does, so that its macros stay
// out of this file.
extern "C"
{
    struct _XDisplay;
    _XDisplay* XOpenDisplay (const char*);
    int XCloseDisplay (_XDisplay*);
    int XSync (_XDisplay*, int);
    unsigned char XKeysymToKeycode (_XDisplay*, unsigned long);
}

namespace
{
juce::String environment (const char* name, const juce::String& fallback = {})
{
    return juce::SystemStats::getEnvironmentVariable (name, fallback);
}

/** The pointer, its buttons and the keyboard through XTest: keys and
    buttons can be held around other events (a Ctrl-click). */
class Hands
{
public:
    Hands()
    {
        display = XOpenDisplay (nullptr);
        library = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
        {
            motion = reinterpret_cast<Motion> (dlsym (library, "XTestFakeMotionEvent"));
            button = reinterpret_cast<Button> (dlsym (library, "XTestFakeButtonEvent"));
            key = reinterpret_cast<Key> (dlsym (library, "XTestFakeKeyEvent"));
        }
    }

    ~Hands()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        if (library != nullptr)
            dlclose (library);
    }

    bool isAvailable() const { return display != nullptr && motion != nullptr && button != nullptr && key != nullptr; }

    void moveTo (int x, int y)
    {
        motion (display, -1, x, y, 0);
        XSync (display, 0);
    }

    void setButton (unsigned int number, bool down)
    {
        button (display, number, down ? 1 : 0, 0);
        XSync (display, 0);
    }

    void setKey (unsigned long keysym, bool down)
    {
        if (keysym == 0)
            return;
        if (const auto code = XKeysymToKeycode (display, keysym); code != 0)
            key (display, code, down ? 1 : 0, 0);
        XSync (display, 0);
    }

    /** Every button and modifier let go (after a failed step, or at the end). */
    void releaseAll()
    {
        for (unsigned int b = 1; b <= 7; ++b)
            setButton (b, false);
        for (auto k : { XK_Control_L, XK_Shift_L, XK_Alt_L })
            setKey (k, false);
    }

private:
    using Motion = int (*) (_XDisplay*, int, int, int, unsigned long);
    using Button = int (*) (_XDisplay*, unsigned int, int, unsigned long);
    using Key = int (*) (_XDisplay*, unsigned int, int, unsigned long);
    _XDisplay* display = nullptr;
    void* library = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;
    Key key = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Hands)
};

/** One event of the monkey, as written to the event log (one line). */
struct MonkeyEvent
{
    juce::String kind; // click, drag, wheel, key, type
    int pauseMs = 0;   // waited before the event
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int button = 1, count = 1;
    unsigned long keysym = 0, modifier = 0; // (type: the key after the text, 0 for none)
    bool toMainWindow = false; // a key typed into the main window (else into the focus)
    juce::String text;         // type: the words typed after a click at (x, y)

    juce::String toLine() const
    {
        juce::StringArray words { kind, juce::String (pauseMs), juce::String (x), juce::String (y),
                                  juce::String (x2), juce::String (y2), juce::String (button), juce::String (count),
                                  juce::String ((juce::int64) keysym), juce::String ((juce::int64) modifier),
                                  toMainWindow ? "main" : "focus" };
        if (kind == "type")
            words.add (text);
        return words.joinIntoString (" ");
    }

    static std::optional<MonkeyEvent> fromLine (const juce::String& line)
    {
        juce::StringArray words;
        words.addTokens (line.trim(), " ", {});
        if (words.size() < 11 || (words[0] != "type" && words.size() != 11))
            return {};
        MonkeyEvent e;
        e.kind = words[0];
        e.pauseMs = words[1].getIntValue();
        e.x = words[2].getIntValue();
        e.y = words[3].getIntValue();
        e.x2 = words[4].getIntValue();
        e.y2 = words[5].getIntValue();
        e.button = words[6].getIntValue();
        e.count = words[7].getIntValue();
        e.keysym = (unsigned long) words[8].getLargeIntValue();
        e.modifier = (unsigned long) words[9].getLargeIntValue();
        e.toMainWindow = words[10] == "main";
        if (e.kind == "type")
        {
            e.text = juce::StringArray (words.begin() + 11, words.size() - 11).joinIntoString (" ");
            if (e.text.isEmpty())
                return {};
        }
        return e;
    }
};

/** The JUCE assertions of a run, read from the program's standard error (a
    Debug build writes them there) and its debug log (where an optimised
    build writes them): "JUCE Assertion failure in <file>:<line>".  One
    that a plug-in's own copy of JUCE raised comes after the plug-in's name
    ("<name>: JUCE Assertion failure in ...", as the test plug-ins write
    theirs).  Read as the run goes, so that each names the event after
    which it first came. */
class AssertionWatch
{
public:
    struct Seen
    {
        juce::String place;  // <file>:<line>
        juce::String plugIn; // empty for the program's own
        int count = 0;
        int firstEvent = 0;
    };

    /** A new process: its standard error starts again. */
    void processStarted() { errorRead = 0; }

    void read (const juce::String& standardError, const juce::File& debugLog, int event)
    {
        errorRead = readLines (standardError, errorRead, event, fromError);
        if (const auto size = debugLog.getSize(); size < logRead)
            logRead = 0; // a new log after a clean quit
        if (debugLog.getSize() > logRead)
        {
            juce::FileInputStream in (debugLog);
            if (in.openedOk() && in.setPosition (logRead))
            {
                const auto text = in.readEntireStreamAsString();
                const auto whole = text.lastIndexOfChar ('\n') + 1;
                readLines (text.substring (0, whole), 0, event, fromLog);
                logRead += text.substring (0, whole).getNumBytesAsUTF8();
            }
        }
    }

    /** Every assertion seen, each once (a Debug build may write one to both
        places: the larger count of the two). */
    std::vector<Seen> all() const
    {
        auto result = fromError;
        for (const auto& s : fromLog)
        {
            auto same = std::find_if (result.begin(), result.end(),
                                      [&] (const Seen& r) { return r.place == s.place && r.plugIn == s.plugIn; });
            if (same == result.end())
                result.push_back (s);
            else
            {
                same->count = juce::jmax (same->count, s.count);
                same->firstEvent = juce::jmin (same->firstEvent, s.firstEvent);
            }
        }
        return result;
    }

    std::vector<Seen> programs() const
    {
        std::vector<Seen> result;
        for (const auto& s : all())
            if (s.plugIn.isEmpty())
                result.push_back (s);
        return result;
    }

    static juce::String describe (const std::vector<Seen>& list)
    {
        juce::String text;
        for (const auto& s : list)
            text << "\n  " << s.place << (s.plugIn.isEmpty() ? "" : " (in the plug-in " + s.plugIn + ")") << ", "
                 << s.count << (s.count == 1 ? " time" : " times") << ", first after event " << s.firstEvent;
        return text;
    }

private:
    static int readLines (const juce::String& text, int from, int event, std::vector<Seen>& into)
    {
        static const juce::String marker ("JUCE Assertion failure in ");
        const auto whole = text.lastIndexOfChar ('\n') + 1;
        if (whole <= from)
            return from;
        juce::StringArray lines;
        lines.addLines (text.substring (from, whole));
        for (const auto& line : lines)
        {
            const auto at = line.indexOf (marker);
            if (at < 0)
                continue;
            const auto before = line.substring (0, at);
            const auto plugIn = before.endsWith (": ") ? before.dropLastCharacters (2).trim() : juce::String();
            const auto place = line.substring (at + marker.length()).trim();
            auto same = std::find_if (into.begin(), into.end(),
                                      [&] (const Seen& s) { return s.place == place && s.plugIn == plugIn; });
            if (same == into.end())
                into.push_back ({ place, plugIn, 1, event });
            else
                ++same->count;
        }
        return whole;
    }

    int errorRead = 0;
    juce::int64 logRead = 0;
    std::vector<Seen> fromError, fromLog;
};

class VelarionMonkey : public VelarionProcessTest
{
protected:
    void SetUp() override
    {
        VelarionProcessTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE (hands.isAvailable()) << "XTest is needed (scripts/install-packages installs libxtst6)";
        slowness = juce::jmax (1, environment ("VELARION_MONKEY_SLOWNESS", "1").getIntValue());
        allowCoreFiles();
    }

    /** The programs this test starts may leave a core file when they
        crash (up to the limit the system allows), so that a crash seen
        once shows where it happened. */
    static void allowCoreFiles()
    {
        rlimit limit {};
        if (::getrlimit (RLIMIT_CORE, &limit) == 0 && limit.rlim_cur != limit.rlim_max)
        {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit (RLIMIT_CORE, &limit);
        }
    }

    /** The threads' stacks of a program that a signal ended, read by gdb
        from the core file it left in the working folder ("core" or
        "core.<pid>", as the system names them); the file is deleted after. */
    juce::String crashStacks()
    {
        const auto signal = velarion.process().getTerminatingSignal();
        if (signal != SIGSEGV && signal != SIGABRT && signal != SIGBUS && signal != SIGILL && signal != SIGFPE)
            return {};
        const auto folder = juce::File::getCurrentWorkingDirectory();
        for (auto core : { folder.getChildFile ("core." + juce::String ((int) startedPid)), folder.getChildFile ("core") })
        {
            if (! core.existsAsFile() || core.getLastModificationTime() < startedAt)
                continue;
            const auto text = GdbStacks::ofCore (VelarionProcess::executable(), core, 120000, 30);
            core.deleteFile();
            return "\n--- stacks (" + core.getFileName() + "):\n" + text.substring (0, 60000);
        }
        return "\n--- stacks: no core file in " + folder.getFullPathName() + " (the system's core pattern: "
               + juce::File ("/proc/sys/kernel/core_pattern").loadFileAsString().trim() + ")";
    }

    void TearDown() override { hands.releaseAll(); }

    //==========================================================================
    /** The rig the monkey plays with, written by the program's own project
        code: stand-alone plug-ins and two chains (plug-ins with a wide, a
        narrow and no editor, a synth and a MIDI-only plug-in among them),
        plug-in snapshots, global snapshots with a trigger, two controller
        maps and two cue lists, the first with one cue of every action type.
        The test plug-ins are known to the program, so its chooser offers
        them. */
    void writeRig (VelarionProcess& velarion)
    {
        juce::KnownPluginList known;
        {
            TemporaryAppDataFolder elsewhere;
            ProjectTestRig rig;
            ASSERT_NE (rig.gainType(), nullptr) << "the test plug-ins are not built";
            ASSERT_NO_FATAL_FAILURE (rig.buildFullRig());

            juce::AudioPluginFormatManager formats;
            PluginFormatList::addFormatsTo (formats);
            auto* keys = rig.core->getChainManager().createChain ("Keys", {}, false, {}, false);
            ASSERT_NE (keys, nullptr);
            for (const auto& name : TestPlugins::names())
            {
                if (name == "VelarionTestCrash") // would take the program down when loaded
                    continue;
                const auto type = TestPlugins::describe (formats, PluginFormatList::vst3Index, name);
                ASSERT_NE (type, nullptr) << name << " is not built";
                known.addType (*type);
                const bool inChain = name.contains ("Editor") || name == "VelarionTestSynth";
                auto* slot = rig.dataModule->getPluginSlots().addPlugin (*type, ! inChain, inChain ? keys : nullptr);
                ASSERT_NE (slot, nullptr) << name;
                if (inChain)
                    keys->addPlugin (slot, -1);
                slot->getSnapshotList().addNewSnapshot ("Soft");
                slot->getSnapshotList().addNewSnapshot ("Loud");
            }

            auto& cues = rig.dataModule->getCueListManager();
            ASSERT_GT (cues.getNumCueLists(), 0);
            auto* list = cues.getCueList (0);
            for (int type = CueFactory::firstActionTypeId; type <= CueFactory::lastActionTypeId; ++type)
            {
                auto* group = new CueGroup();
                group->setCueNumber (juce::String (type));
                list->insertCue (group, -1, false);
                if (auto* cue = CueFactory::createCueOfType (type))
                    group->insertCue (cue, -1, false);
            }

            project = velarion.getHome().getChildFile ("Shows/Monkey.rack2");
            ASSERT_TRUE (project.getParentDirectory().createDirectory());
            ASSERT_TRUE (rig.project->doSaveProject (project, false, false).wasOk());
        }
        velarion.getDataFolder().createDirectory();
        KnownPluginsFile file (velarion.dataFile (KnownPluginsFile::fileName));
        ASSERT_TRUE (file.store (known).wasOk());
    }

    //==========================================================================
    std::vector<XWindows::Window> programWindows()
    {
        std::vector<XWindows::Window> result;
        const auto pid = (long) velarion.process().getProcessId();
        for (const auto& w : XWindows::list())
            if (w.mapped && w.pid == pid && w.width >= 8 && w.height >= 8)
                result.push_back (w);
        return result;
    }

    XWindows::Window mainWindow()
    {
        XWindows::Window widest;
        for (const auto& w : velarion.windows ("Velarion"))
            if (w.width > 700 && w.width > widest.width)
                widest = w;
        return widest;
    }

    /** The next event from the seed: a point in the main window, in another
        window of the program or anywhere on the screen. */
    MonkeyEvent nextEvent (std::mt19937& random)
    {
        auto chance = [&] (int percent) { return (int) (random() % 100) < percent; };
        auto pick = [&] (int n) { return n <= 0 ? 0 : (int) (random() % (unsigned) n); };

        MonkeyEvent e;
        e.pauseMs = 40 + pick (220);

        const auto windows = programWindows();
        const auto main = mainWindow();
        juce::Rectangle<int> area (0, 0, 1920, 1080);
        const int where = pick (100);
        if (where < 45 && main.id != 0)
            area = { main.x, main.y, main.width, main.height };
        else if (where < 85 && ! windows.empty())
        {
            const auto& w = windows[(size_t) pick ((int) windows.size())];
            area = { w.x, w.y, w.width, w.height };
        }
        area = area.getIntersection ({ 0, 0, 1920, 1080 });
        if (area.isEmpty())
            area = { 0, 0, 1920, 1080 };
        e.x = area.getX() + pick (area.getWidth());
        e.y = area.getY() + pick (area.getHeight());

        static const unsigned long modifiers[] = { XK_Control_L, XK_Shift_L, XK_Alt_L };
        const int kind = pick (100);
        if (kind < 34)
        {
            e.kind = "click";
            e.count = chance (15) ? 2 : 1;
            e.modifier = chance (12) ? modifiers[pick (3)] : 0;
        }
        else if (kind < 42)
        {
            e.kind = "click";
            e.button = 3;
        }
        else if (kind < 54)
        {
            e.kind = "drag";
            e.x2 = juce::jlimit (0, 1919, e.x + pick (401) - 200);
            e.y2 = juce::jlimit (0, 1079, e.y + pick (401) - 200);
            e.modifier = chance (10) ? modifiers[pick (3)] : 0;
        }
        else if (kind < 62)
        {
            e.kind = "wheel";
            e.button = 4 + pick (4); // up, down, left, right
            e.count = 1 + pick (5);
            e.modifier = chance (15) ? modifiers[pick (3)] : 0;
        }
        else if (kind < 70)
        {
            // A click (into a field, if one is there) and words typed:
            // names, numbers (some out of range or negative), stray
            // letters; no path characters, so a file chooser stays in its
            // folder.  Then Return, Tab or nothing.
            static const char* const words[] = { "Verse", "Chorus 2", "Lead Vox", "Keys", "Intro A", "x", "zz top",
                                                 "120", "-6", "0", "0.5", "-3.5", "440", "99999", "1e9", "abc 12",
                                                 "127", "128", "-1", "Out", "Q" };
            e.kind = "type";
            e.text = words[pick ((int) std::size (words))];
            if (chance (30))
                e.text << " " << juce::String (pick (1000));
            const int after = pick (100);
            e.keysym = after < 50 ? XK_Return : after < 65 ? XK_Tab : 0;
        }
        else
        {
            static const unsigned long special[] = { XK_Return, XK_Escape, XK_Delete, XK_BackSpace, XK_Tab,
                                                     XK_Up, XK_Down, XK_Left, XK_Right, XK_space, XK_F5,
                                                     XK_F6, XK_F7, XK_F8, XK_Home, XK_End, XK_Page_Up,
                                                     XK_Page_Down };
            e.kind = "key";
            if (chance (55))
                e.keysym = special[pick ((int) std::size (special))];
            else if (chance (75))
                e.keysym = (unsigned long) ('a' + pick (26));
            else
                e.keysym = (unsigned long) ('0' + pick (10));
            const int held = pick (100);
            e.modifier = held < 35 ? XK_Control_L : held < 45 ? XK_Shift_L : held < 50 ? XK_Alt_L : 0;
            e.toMainWindow = chance (35);
        }
        return e;
    }

    void perform (const MonkeyEvent& e)
    {
        juce::Thread::sleep (e.pauseMs);
        if (e.kind == "key")
        {
            XWindows::sendKey (e.toMainWindow ? mainWindow().id : 0, e.keysym, e.modifier);
            return;
        }
        if (e.kind == "type")
        {
            hands.moveTo (e.x, e.y);
            juce::Thread::sleep (30);
            hands.setButton (1, true);
            juce::Thread::sleep (30);
            hands.setButton (1, false);
            juce::Thread::sleep (120);
            XWindows::typeText (0, e.text);
            if (e.keysym != 0)
                XWindows::sendKey (0, e.keysym);
            return;
        }

        hands.moveTo (e.x, e.y);
        juce::Thread::sleep (30);
        hands.setKey (e.modifier, true);
        if (e.kind == "click")
        {
            for (int i = 0; i < e.count; ++i)
            {
                hands.setButton ((unsigned) e.button, true);
                juce::Thread::sleep (30);
                hands.setButton ((unsigned) e.button, false);
                juce::Thread::sleep (40);
            }
        }
        else if (e.kind == "drag")
        {
            hands.setButton (1, true);
            constexpr int steps = 12;
            for (int i = 1; i <= steps; ++i)
            {
                juce::Thread::sleep (20);
                hands.moveTo (e.x + (e.x2 - e.x) * i / steps, e.y + (e.y2 - e.y) * i / steps);
            }
            juce::Thread::sleep (60);
            hands.setButton (1, false);
        }
        else if (e.kind == "wheel")
        {
            for (int i = 0; i < e.count; ++i)
            {
                hands.setButton ((unsigned) e.button, true);
                hands.setButton ((unsigned) e.button, false);
                juce::Thread::sleep (20);
            }
        }
        hands.setKey (e.modifier, false);
    }

    //==========================================================================
    juce::StringPairArray programEnvironment() const
    {
        juce::StringPairArray env;
        // Leaks at the end are not what the monkey looks for (the X and font
        // libraries leave blocks behind); every other report ends the run.
        if (environment ("ASAN_OPTIONS").isEmpty())
            env.set ("ASAN_OPTIONS", "detect_leaks=0");
        return env;
    }

    /** Started with the project (else with no project: an empty untitled
        one) and its main window up.  A start after a quit that left the
        project unsaved asks whether to load the newer backup: Escape
        answers "No" (again every few seconds until start-up is over). */
    ::testing::AssertionResult startProgram (bool withProject = true)
    {
        const auto headers = [&] {
            juce::StringArray lines;
            velarion.dataFile ("CrashLogs/debuglog.txt").readLines (lines);
            int count = 0;
            for (auto& line : lines)
                count += line.startsWith ("Log started: ") ? 1 : 0;
            return count;
        };
        const auto before = headers();
        assertions.processStarted();
        startedAt = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (2.0);
        if (! velarion.start (withProject ? juce::StringArray { project.getFullPathName() } : juce::StringArray(),
                              programEnvironment()))
            return ::testing::AssertionFailure() << "not started";
        startedPid = velarion.process().getProcessId();
        const auto settled = [&] { return headers() > before; };
        bool done = false;
        for (int waited = 0; ! done && waited < 60 * slowness; waited += 5)
        {
            done = VelarionProcess::waitUntil (settled, 5000);
            if (! done && velarion.process().isRunning())
                XWindows::sendKey (0, XK_Escape);
        }
        if (! done)
            return ::testing::AssertionFailure() << "start-up did not finish: " << velarion.describe();
        if (! VelarionProcess::waitUntil ([&] { return ! velarion.hasSplash() && mainWindow().id != 0; },
                                          30000 * slowness))
            return ::testing::AssertionFailure() << "no main window: " << velarion.describe();
        return ::testing::AssertionSuccess();
    }

    static bool sanitizerReported (const juce::String& text)
    {
        return text.contains ("ERROR: AddressSanitizer") || text.contains ("ERROR: LeakSanitizer")
               || text.contains ("runtime error:");
    }

    /** A sanitizer writes its report over seconds (it looks up the
        stacks' lines) and then, for most reports, ends the program: the
        failure waits until the program has ended or its standard error has
        been still for two seconds, so that it shows the whole report
        (where the memory was freed, not only where it was read). */
    void letTheReportFinish()
    {
        auto size = velarion.process().getStdErr().length();
        for (int still = 0, checks = 0; still < 4 && checks < 120 && velarion.process().isRunning(); ++checks)
        {
            if (VelarionProcess::waitUntil ([&] { return ! velarion.process().isRunning(); }, 500 * slowness))
                break;
            const auto now = velarion.process().getStdErr().length();
            still = now == size ? still + 1 : 0;
            size = now;
        }
    }

    /** What the program left: how it ended, its standard error (from the
        sanitizer's report when there is one, else the end) and the end of
        its debug log. */
    juce::String lastWords()
    {
        const auto err = velarion.process().getStdErr();
        const auto log = velarion.dataFile ("CrashLogs/debuglog.txt").loadFileAsString();
        const auto report = err.indexOf ("==ERROR: ");
        const auto shown = report >= 0 ? err.substring (err.substring (0, report).lastIndexOfChar ('\n') + 1)
                                       : err.substring (juce::jmax (0, err.length() - 6000));
        return "exit " + juce::String (velarion.process().getExitCode()) + ", signal "
               + juce::String (velarion.process().getTerminatingSignal()) + "\n--- standard error ("
               + (report >= 0 ? "from the sanitizer's report" : "end") + "):\n" + shown.substring (0, 40000)
               + "\n--- debug log (end):\n" + log.substring (juce::jmax (0, log.length() - 3000)) + crashStacks();
    }

    /** The untitled project's "Save project" chooser, if it shows within
        the time, given a new file in the project's folder: the name typed
        into its file field, then "Save".  False when it showed and saved
        nothing. */
    bool answerSaveChooser (int timeoutMs)
    {
        std::vector<XWindows::Window> chooser;
        VelarionProcess::waitUntil ([&] { return ! (chooser = velarion.windows ("Save project")).empty(); }, timeoutMs);
        if (chooser.empty())
            return true;
        const auto& w = chooser.back();
        const auto file = project.getParentDirectory().getNonexistentChildFile ("Untitled", ".rack2", false);
        hands.moveTo (w.x + 320, w.y + w.height - 63); // "file:"
        hands.setButton (1, true);
        hands.setButton (1, false);
        juce::Thread::sleep (150);
        XWindows::sendKey (w.id, XK_a, XK_Control_L);
        XWindows::typeText (w.id, file.getFullPathName());
        juce::Thread::sleep (150);
        hands.moveTo (w.x + w.width - 55, w.y + w.height - 24); // "Save"
        hands.setButton (1, true);
        hands.setButton (1, false);
        const bool saved = VelarionProcess::waitUntil ([&] { return file.existsAsFile(); }, 5000 * slowness);
        std::cout << "[ monkey    ] the untitled project's file chooser " << (saved ? "saved " : "did not save ")
                  << file.getFullPathName() << std::endl;
        return saved;
    }

    /** The run: events from the seed (or the log to replay) for the time
        given; a failure says what happened, the seed and the event log.
        The program starts with the project, or one start in four with no
        project (an empty untitled one, to which a chain is added first);
        the log records each start, and a replay starts as the log says
        ("restart" in older logs: with the project). */
    void run (unsigned int seed, int seconds, const juce::File& replay = {})
    {
        std::vector<MonkeyEvent> replayed;
        std::vector<bool> replayedStarts; // with the project?
        if (replay != juce::File())
        {
            juce::StringArray lines;
            replay.readLines (lines);
            for (const auto& line : lines)
            {
                const auto what = line.fromFirstOccurrenceOf (": ", false, false).trim();
                if (what == "restart" || what.startsWith ("start "))
                    replayedStarts.push_back (what != "start empty");
                else if (const auto e = MonkeyEvent::fromLine (what))
                    replayed.push_back (*e);
            }
            ASSERT_FALSE (replayed.empty()) << "no events in " << replay.getFullPathName();
        }

        assertions = {};
        ASSERT_NO_FATAL_FAILURE (writeRig (velarion));
        const auto eventLog = TestHelpers::artefactFolder().getChildFile (
            replay != juce::File() ? "VelarionMonkey-replay.log" : "VelarionMonkey-seed-" + juce::String (seed) + ".log");
        eventLog.deleteFile();
        juce::FileOutputStream log (eventLog);
        ASSERT_TRUE (log.openedOk()) << eventLog.getFullPathName();
        const auto what = [&] {
            return (replay != juce::File() ? "replaying " + replay.getFullPathName() : "seed " + juce::String (seed))
                       .toStdString()
                   + ", event log " + eventLog.getFullPathName().toStdString();
        };

        std::mt19937 random (seed);
        int events = 0, restarts = 0, probes = 0, emptyStarts = 0;
        size_t starts = 0;
        // (Events that the monkey's random ones seldom make: on an empty
        // project a chain is added, so that its quit asks "Save Project?"
        // and then for a file.  Written to the log as events of their own,
        // so a replay plays them as they were.)
        const auto changeTheEmptyProject = [&] {
            MonkeyEvent addChain; // "Add New Chain"
            addChain.kind = "key";
            addChain.pauseMs = 300;
            addChain.keysym = XK_c;
            addChain.modifier = XK_Control_L;
            addChain.toMainWindow = true;
            log << juce::String (events) << ": " << addChain.toLine() << "\n";
            log.flush();
            perform (addChain);
            ++events;
            std::vector<XWindows::Window> settings;
            if (! VelarionProcess::waitUntil ([&] { return ! (settings = velarion.windows ("Chain Settings")).empty(); },
                                              10000 * slowness))
                return;
            MonkeyEvent ok; // its "OK"
            ok.kind = "click";
            ok.pauseMs = 500;
            ok.x = settings.back().x + 345;
            ok.y = settings.back().y + 438;
            log << juce::String (events) << ": " << ok.toLine() << "\n";
            log.flush();
            perform (ok);
            ++events;
        };
        const auto start = [&] {
            bool withProject = true;
            if (replay != juce::File())
                withProject = starts >= replayedStarts.size() || replayedStarts[starts];
            else
                withProject = random() % 4 != 0;
            ++starts;
            emptyStarts += withProject ? 0 : 1;
            log << juce::String (events) << ": start " << (withProject ? "project" : "empty") << "\n";
            log.flush();
            auto started = startProgram (withProject);
            if (started && ! withProject && replay == juce::File())
                changeTheEmptyProject();
            return started;
        };
        const auto debugLog = velarion.dataFile ("CrashLogs/debuglog.txt");
        const auto readAssertions = [&] { assertions.read (velarion.process().getStdErr(), debugLog, events); };

        ASSERT_TRUE (start()) << what();
        const auto began = juce::Time::getMillisecondCounterHiRes();
        auto lastProbe = began;
        const auto failed = [&] (const juce::String& how) {
            hands.releaseAll();
            readAssertions();
            return how.toStdString() + " after " + std::to_string (events) + " events, " + what() + "\n"
                   + lastWords().toStdString() + "\n--- JUCE assertions:"
                   + AssertionWatch::describe (assertions.all()).toStdString();
        };

        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (replay != juce::File() ? events >= (int) replayed.size() : now - began >= seconds * 1000.0)
                break;

            readAssertions();
            if (! velarion.process().isRunning())
            {
                ASSERT_TRUE (velarion.process().exitedWith (0)) << failed ("the program crashed");
                ASSERT_FALSE (sanitizerReported (velarion.process().getStdErr())) << failed ("a sanitizer report");
                // The monkey quit it: started again.
                ++restarts;
                ASSERT_TRUE (start()) << failed ("no start again");
                continue;
            }
            if (sanitizerReported (velarion.process().getStdErr()))
            {
                letTheReportFinish();
                FAIL() << failed ("a sanitizer report");
            }

            // The program still answers its window.
            if (now - lastProbe > 10000.0)
            {
                lastProbe = now;
                if (const auto main = mainWindow(); main.id != 0)
                {
                    ++probes;
                    if (! XWindows::answers (main.id, 30000 * slowness) && velarion.process().isRunning())
                    {
                        const auto where = velarion.threadStacks();
                        velarion.signal (SIGKILL);
                        FAIL() << failed ("the program stopped answering its window for "
                                          + juce::String (30 * slowness) + " s") << "\n--- stacks:\n" << where;
                    }
                }
            }

            const auto e = replay != juce::File() ? replayed[(size_t) events] : nextEvent (random);
            log << juce::String (events) << ": " << e.toLine() << "\n";
            log.flush();
            perform (e);
            ++events;
        }
        hands.releaseAll();

        // The end: menus, editors and dialogs closed (a file chooser the
        // monkey left open too), and a quit that saves the project when
        // asked ("Save Project?" takes Return; an untitled project then
        // asks for a file, which is given).  A chooser that takes no file
        // is cancelled after a few tries, and "Save Project?" then answered
        // "No" (its middle button), so that the quit is still seen.
        bool ended = false;
        for (int attempt = 0; attempt < 10 && ! ended; ++attempt)
        {
            for (int i = 0; i < 3 && velarion.process().isRunning(); ++i)
            {
                XWindows::sendKey (0, XK_Escape);
                juce::Thread::sleep (150);
            }
            velarion.signal (SIGTERM);
            VelarionProcess::waitUntil ([&] { return ! velarion.process().isRunning(); }, 3000 * slowness);
            const bool giveUpSaving = attempt >= 3;
            if (velarion.process().isRunning())
            {
                const auto question = velarion.windows ("Save Project?");
                if (! question.empty())
                    std::cout << "[ monkey    ] the quit asked \"Save Project?\"" << std::endl;
                if (giveUpSaving && ! question.empty())
                {
                    const auto& q = question.back();
                    hands.moveTo (q.x + q.width / 2, q.y + q.height - 22); // "No"
                    hands.setButton (1, true);
                    hands.setButton (1, false);
                }
                else
                {
                    XWindows::sendKey (0, XK_Return);
                }
            }
            if (velarion.process().isRunning() && ! answerSaveChooser (3000 * slowness) && giveUpSaving)
                if (const auto chooser = velarion.windows ("Save project"); ! chooser.empty())
                {
                    const auto& c = chooser.back();
                    hands.moveTo (c.x + c.width - 127, c.y + c.height - 24); // "Cancel"
                    hands.setButton (1, true);
                    hands.setButton (1, false);
                    juce::Thread::sleep (300);
                    XWindows::sendKey (c.id, XK_Escape);
                }
            ended = VelarionProcess::waitUntil ([&] { return ! velarion.process().isRunning(); }, 8000 * slowness);
        }
        readAssertions();
        if (! ended)
        {
            const auto where = velarion.threadStacks();
            velarion.signal (SIGKILL);
            FAIL() << failed ("the program did not quit") << "\n--- stacks:\n" << where;
        }
        EXPECT_TRUE (velarion.process().exitedWith (0)) << failed ("an unclean quit");
        EXPECT_FALSE (sanitizerReported (velarion.process().getStdErr())) << failed ("a sanitizer report");
        const auto programs = assertions.programs();
        EXPECT_TRUE (programs.empty()) << failed ("JUCE assertions of the program") << "\n--- the program's:"
                                       << AssertionWatch::describe (programs);
        std::cout << "[ monkey    ] seed " << seed << ": " << events << " events in "
                  << juce::roundToInt ((juce::Time::getMillisecondCounterHiRes() - began) / 1000.0) << " s, "
                  << restarts << " restarts after a quit, " << emptyStarts << " of " << starts
                  << " starts on an empty project, " << probes << " probes answered; log "
                  << eventLog.getFullPathName() << std::endl;
        for (const auto& a : assertions.all())
            std::cout << "[ monkey    ] JUCE assertion " << a.place
                      << (a.plugIn.isEmpty() ? " (the program's)" : " (in the plug-in " + a.plugIn + ")") << ", "
                      << a.count << "x, first after event " << a.firstEvent << std::endl;
    }

    Hands hands;
    VelarionProcess velarion;
    AssertionWatch assertions;
    juce::File project;
    int slowness = 1;
    pid_t startedPid = -1;
    juce::Time startedAt;
};
} // namespace

// Two minutes of one seed (a replay instead when VELARION_MONKEY_REPLAY
// names an event log).
TEST_F (VelarionMonkey, TwoMinutesOfOneSeedFindNothing)
{
    const XWindows::KeyboardLock keyboard; // this test types and moves the pointer
    const auto replay = environment ("VELARION_MONKEY_REPLAY");
    run ((unsigned) environment ("VELARION_MONKEY_SEED", "20261215").getLargeIntValue(),
         environment ("VELARION_MONKEY_SECONDS", "120").getIntValue(),
         replay.isNotEmpty() ? juce::File (replay) : juce::File());
}

// The long run: the seeds of VELARION_MONKEY_SEEDS (separated by commas),
// each for VELARION_MONKEY_SECONDS.  Run by the CTest case
// monkey.VelarionMonkey.Long (label "monkey"), which sets them.
TEST_F (VelarionMonkey, SeveralSeedsForMinutesFindNothing)
{
    const auto seeds = environment ("VELARION_MONKEY_SEEDS");
    if (seeds.isEmpty())
        GTEST_SKIP() << "run by the CTest case monkey.VelarionMonkey.Long";
    const XWindows::KeyboardLock keyboard;
    juce::StringArray list;
    list.addTokens (seeds, ",", {});
    for (const auto& seed : list)
    {
        SCOPED_TRACE ("seed " + seed.toStdString());
        ASSERT_NO_FATAL_FAILURE (run ((unsigned) seed.getLargeIntValue(),
                                      environment ("VELARION_MONKEY_SECONDS", "600").getIntValue()));
        velarion.process().kill();
    }
}
