// A whole show built from the window of the built Velarion, as a musician
// builds it: only keys, clicks and drags through XTest reach the program.
// The plug-ins are scanned by Tamblin from the plug-in manager, two chains
// are added, plug-ins are picked in the chooser by typing their names, an
// editor is opened by a double click and seen on the screen, a parameter is
// set in it, a plug-in box is dragged into the other chain, a chain is
// connected on the patch grid, plug-in and global snapshots are stored, a
// cue list gets a snapshot cue, a tempo cue and an audio cue (a sound file
// dropped on it from outside through XDND), cues are fired from the list,
// from OSC sent with oscsend and from MIDI written into a pipe port, the
// project is saved and the program quit.
// Started again with the project on its command line, the program plays
// what was built: checked from the saved file and from the sound on the
// JACK server's outputs.
//
// Screen positions come from the X windows of the program (their places
// and sizes) and from the pages' fixed layout, checked by reading pixels;
// every wait is for a condition, with a time limit.  Each step names itself
// in its failures and leaves a picture of the screen in the artefact folder.
#include "cues/AudioCueTestSupport.h"
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "ui/FakeMouse.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/VelarionProcessTest.h"
#include <gtest/gtest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using Point = juce::Point<int>;

/** The fixed layout of the main window's pages on a fresh start (the
    panels docked as they come), from the window's top left corner: no
    window manager, so no frame. */
namespace Layout
{
const Point optionsMenu { 341, 15 };
// The chains page (F5): rows every 119 px; the add button before a row's
// first plug-in box, and a point low in a box (clear of its buttons),
// boxes 209 px apart.
const Point firstAddButton { 374, 147 };
const Point firstBox { 479, 168 };
constexpr int rowPitch = 119, boxPitch = 209;
// The patch grid (F7): 25 px cells; rows: the two hardware inputs, 16
// audio-cue channels, the listen bus (2), then the chains' outputs;
// columns: the two hardware outputs, then the chains' inputs.
const Point gridOrigin { 396, 88 };
constexpr int cellSize = 25, firstAudioCueRow = 2, firstChainRow = 20, firstChainColumn = 2;
// The colour strip left of the grid's row names (the hardware inputs'
// colour differs from the audio cues').
constexpr int gridStripX = 232;
// The navigator (docked right): the first plug-in row of the first chain,
// and the first chain's mute button.
const Point navigatorFirstPlugin { 1387, 143 }, navigatorFirstChainMute { 1483, 116 };
// The plug-in snapshots panel (docked left): its first row and the create
// and recall buttons of its button bar.
const Point pluginSnapshotRow { 52, 339 }, pluginSnapshotCreate { 27, 498 };
// The global snapshots panel (docked right): its first row and buttons.
const Point globalSnapshotRow { 1387, 557 }, globalSnapshotCreate { 1335, 731 }, globalSnapshotRecall { 1407, 731 };
const juce::Colour activeSnapshotBlue (0xff379bc0); // the row of the active snapshot
// The cue lists panel (docked right): its create button.
const Point cueListCreate { 1354, 506 }, cueListRow { 1387, 336 };
// The cue list's window: the row of the third cue group (the audio cue),
// groups 65 px apart.
constexpr int audioCueRowY = 207;
} // namespace Layout

/** The level of the sound file that the audio cue plays. */
constexpr float toneLevel = 0.5f;

class VelarionShow : public VelarionProcessTest
{
protected:
    /** The UDP port that the test's OSC controller listens on: one that was
        free when the show came to it (two test runs side by side play
        their shows at once). */
    int oscPort = 0;

protected:
    void SetUp() override
    {
        VelarionProcessTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE (mouse.isAvailable()) << "XTest is needed (scripts/install-packages installs libxtst6)";

        // The user's plug-in folder holds two of the test plug-ins.
        const auto folder = velarion.getHome().getChildFile (".vst3");
        ASSERT_TRUE (folder.createDirectory());
        for (const auto* name : { "VelarionTestGain", "VelarionTestWideEditor" })
        {
            const auto bundle = TestHelpers::buildFolder().getChildFile ("tests/plugins/vst3")
                                    .getChildFile (juce::String (name) + ".vst3");
            ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName() << " is not built";
            ASSERT_TRUE (bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true));
        }
        project = velarion.getHome().getChildFile ("Shows/Tour.rack2");
        ASSERT_TRUE (project.getParentDirectory().createDirectory());
    }

    void TearDown() override
    {
        // A program under valgrind that stopped answering: where each of its
        // threads stands, through valgrind's own debugger server.
        if (HasFailure() && slowness > 1 && velarion.process().isRunning())
            std::cout << "[ stacks    ] the program's threads:\n" << velarion.threadStacks (180000) << std::endl;

        if (slowness == 1)
            EXPECT_TRUE (repeatedClicks.isEmpty()) << "clicks that did not land the first time:\n"
                                                   << repeatedClicks.joinIntoString ("\n");

        if (HasFailure())
            std::cout << "[ screen    ] "
                      << UiTestSupport::saveArtefact (UiTestSupport::grabScreen ({ 0, 0, 1920, 1080 }),
                                                      "VelarionShow-" + step.replaceCharacter (' ', '-') + ".png")
                             .getFullPathName()
                      << std::endl;
    }

    /** Notes a click (or double click) done again because the one before
        had no effect.  A first click must land: outside valgrind the show
        fails at its end when one was needed. */
    void clickedAgain (const juce::String& what, int attempt)
    {
        if (attempt == 0)
            return;
        repeatedClicks.add ("in the step \"" + step + "\": " + what + " (" + juce::String (attempt) + ")");
        // (The screen as the click left it: what the button or row shows.)
        const auto picture = UiTestSupport::saveArtefact (
            UiTestSupport::grabScreen ({ 0, 0, 1920, 1080 }),
            "VelarionShow-clicked-again-" + juce::String (repeatedClicks.size()) + ".png");
        std::cerr << "[ show note ] " << what << ": clicked again (" << attempt << "), the screen before: "
                  << picture.getFullPathName() << windowList() << "\n";
    }

    /** Names the step in every failure that follows. */
    void beginStep (const juce::String& name)
    {
        step = name;
        // The time since the show began: on a busy machine it tells which
        // steps took long.
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - showBegan) / 1000.0;
        std::cout << "[ show step ] " << juce::String (seconds, 1) << " s: " << name << std::endl;
    }

    std::string where() const { return ("in the step \"" + step + "\"").toStdString(); }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        // (A slow program's waits grow, but to two minutes at most: the steps
        // that try again would otherwise wait out the whole test's limit
        // and end it without saying where.)
        const int limitMs = slowness == 1 ? timeoutMs : juce::jmin (timeoutMs * slowness, juce::jmax (timeoutMs, 120000));
        return VelarionProcess::waitUntil (condition, limitMs);
    }

    /** The main window (the widest window titled "Velarion"). */
    XWindows::Window mainWindow()
    {
        XWindows::Window widest;
        for (const auto& w : app->windows ("Velarion"))
            if (w.width > 700 && w.width > widest.width)
                widest = w;
        return widest;
    }

    /** A point of the main window, from its top left corner. */
    Point inMain (int x, int y)
    {
        const auto w = mainWindow();
        return { w.x + x, w.y + y };
    }

    /** The program's mapped window of that name (any process's when asked),
        waited for, where it holds (see settled). */
    std::optional<XWindows::Window> windowNamed (const juce::String& name, bool anyProcess = false, int timeoutMs = 10000)
    {
        std::optional<XWindows::Window> found;
        waitUntil ([&] {
            const auto all = anyProcess ? XWindows::named (name) : app->windows (name);
            if (all.empty())
                return false;
            found = all.back();
            return true;
        }, timeoutMs);
        return settled (found);
    }

    /** The window as it is once its place and size hold: a window can be
        placed after it first shows (a plug-in window is centred once its
        pair is up), and clicks at the place it first had miss it.  One
        at the screen's origin, where X makes a window not yet placed,
        counts only once it has stayed there a while: a loaded machine
        can place it seconds later (seen: an editor cropped from the
        origin). */
    static std::optional<XWindows::Window> settled (std::optional<XWindows::Window> found)
    {
        int heldLooks = 0;
        for (int look = 0; found.has_value() && look < 60; ++look)
        {
            juce::Thread::sleep (150);
            std::optional<XWindows::Window> now;
            for (const auto& w : XWindows::list())
                if (w.mapped && w.id == found->id)
                    now = w;
            if (! now.has_value())
                break;
            const bool held = now->x == found->x && now->y == found->y && now->width == found->width
                              && now->height == found->height;
            heldLooks = held ? heldLooks + 1 : 0;
            found = now;
            if (heldLooks >= (found->x == 0 && found->y == 0 ? 20 : 1))
                break;
        }
        return found;
    }

    bool windowGone (const juce::String& name, bool anyProcess = false, int timeoutMs = 10000)
    {
        return waitUntil ([&] { return (anyProcess ? XWindows::named (name) : app->windows (name)).empty(); },
                          timeoutMs);
    }

    juce::String log() const { return app->dataFile ("CrashLogs/debuglog.txt").loadFileAsString(); }

    /** Everything the program logged (standard error before the debug log
        starts, the debug log after). */
    juce::String output() { return app->process().getStdErr() + log(); }

    /** Waits for a text in the debug log written after the mark (a length
        of the log). */
    bool waitForLog (const juce::String& text, int mark, int timeoutMs = 10000)
    {
        return waitUntil ([&] { return log().substring (mark).contains (text); }, timeoutMs);
    }

    /** A key typed to the main window, which comes to the front (menus and
        modal boxes of the program take it from there). */
    bool key (unsigned long keysym, unsigned long modifier = 0)
    {
        const bool ok = XWindows::sendKey (mainWindow().id, keysym, modifier);
        juce::Thread::sleep (80);
        return ok;
    }

    /** The program's newest mapped window (other than the main window)
        that the test accepts, waited for. */
    std::optional<XWindows::Window> newWindow (const std::function<bool (const XWindows::Window&)>& accept,
                                               int timeoutMs = 10000)
    {
        std::optional<XWindows::Window> found;
        const auto main = mainWindow().id;
        waitUntil ([&] {
            for (const auto& w : XWindows::list())
                if (w.mapped && w.pid == (long) app->process().getProcessId() && w.id != main && accept (w))
                    found = w;
            return found.has_value();
        }, timeoutMs);
        return settled (found);
    }

    static std::function<bool (const XWindows::Window&)> sized (int width, int height)
    {
        return [=] (const XWindows::Window& w) { return w.width == width && w.height == height; };
    }

    bool noWindow (const std::function<bool (const XWindows::Window&)>& accept, int timeoutMs = 10000)
    {
        return waitUntil ([&] {
            for (const auto& w : XWindows::list())
                if (w.mapped && w.pid == (long) app->process().getProcessId() && accept (w))
                    return false;
            return true;
        }, timeoutMs);
    }

    /** The mapped windows, for failure messages. */
    static juce::String windowList()
    {
        juce::String text;
        for (const auto& w : XWindows::list())
            if (w.mapped)
                text << "\n  " << juce::String::toHexString ((juce::int64) w.id) << " \"" << w.name << "\" " << w.width << "x"
                     << w.height << "+" << w.x << "+" << w.y << " pid " << w.pid;
        return text;
    }

    /** Waits until the window shows its content: painted (not black) and
        the same in two grabs a moment apart (only the part given, in the
        window's coordinates, when one is).  Clicks before that can be
        lost (a slow program under valgrind). */
    bool painted (const XWindows::Window& w, juce::Rectangle<int> part = {})
    {
        if (part.isEmpty())
            part = { 0, 0, w.width, w.height };
        juce::Image last;
        return waitUntil ([&] {
            const auto image = screen (part + juce::Point<int> (w.x, w.y));
            const auto dark = UiTestSupport::countPixels (image, image.getBounds(), juce::Colours::black, 4);
            const bool same = last.isValid() && last.getBounds() == image.getBounds()
                              && UiTestSupport::countPixels (image, image.getBounds(), juce::Colours::black, 4) == dark
                              && [&] {
                                     for (int y = 0; y < image.getHeight(); y += 4)
                                         for (int x = 0; x < image.getWidth(); x += 4)
                                             if (image.getPixelAt (x, y) != last.getPixelAt (x, y))
                                                 return false;
                                     return true;
                                 }();
            last = image;
            juce::Thread::sleep (100 * slowness);
            return same && dark < part.getWidth() * part.getHeight() / 2;
        }, 20000);
    }

    static Point at (const XWindows::Window& w, int x, int y) { return { w.x + x, w.y + y }; }

    static bool samePicture (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** Clicks a point of the main window; the pointer then rests at a spot
        where it covers nothing (hovering changes what menus select). */
    void clickInMain (Point point, int clicks = 1)
    {
        mouse.click (inMain (point.x, point.y), 1, clicks);
    }

    /** Opens a menu of the main window's bar and walks it by keys, once
        its window shows: keys typed before that go to the main window (a
        slow program under valgrind shows a menu seconds after the click).
        False when no menu came. */
    bool walkMenu (Point menuTitle, std::initializer_list<unsigned long> keys)
    {
        const auto before = menuWindowIds();
        clickInMain (menuTitle);
        const bool shown = waitUntil ([&] { return menuWindowIds() != before; }, 5000);
        for (auto k : keys)
            if (! key (k))
                return false;
        return shown;
    }

    /** The program's mapped windows that look like a menu (no name, or
        "menu"), by id. */
    std::vector<unsigned long> menuWindowIds()
    {
        std::vector<unsigned long> ids;
        for (const auto& w : XWindows::list())
            if (w.mapped && w.pid == (long) app->process().getProcessId() && (w.name.isEmpty() || w.name == "menu")
                && w.width < 500 && w.height < 600)
                ids.push_back (w.id);
        return ids;
    }

    /** Moves the pointer to a place in the main window where it covers
        nothing.  A button asks where the pointer is when it handles the
        press (a live question to the X server), and takes no click when
        the pointer has left it by then: a moment is left first for a slow
        program to handle the click just made. */
    void restPointer()
    {
        juce::Thread::sleep (250 * slowness);
        mouse.moveTo (inMain (mainWindow().width / 2, mainWindow().height - 40));
    }

    /** Does what should change the sound (a click or a double click on a
        row or a button) and waits for it, generously (a loaded machine
        can take seconds), doing it again while the sound does not come, so
        that a lost click is told from a program that does not play (a
        click done again fails the show, see clickedAgain).  Only for what
        may be done twice (a recall, an audio cue started again). */
    bool actUntilHeard (const char* what, const std::function<void()>& act, const std::function<bool (int)>& heard)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            clickedAgain (juce::String (what) + ", nothing heard", attempt);
            act();
            restPointer();
            if (heard (30000))
                return true;
        }
        return false;
    }

    /** Clicks a button that closes the window (its close button, its
        "Close"), again while the window stays after a generous wait, so that
        a lost click is told from a window that cannot close (a click done
        again fails the show, see clickedAgain). */
    bool closeWithClick (const XWindows::Window& window, Point button, const juce::String& name)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            clickedAgain ("\"" + name + "\" closed", attempt);
            mouse.click (at (window, button.x, button.y));
            if (windowGone (name, false, 15000))
                return true;
        }
        return false;
    }

    juce::String knownPlugins() const { return velarion.dataFile ("Plugins.xml").loadFileAsString(); }

    //==========================================================================
    /** Options > Plugin Manager, "Scan for plugins", the VST3 scan (the
        menu's last item); Tamblin asks for the folders, which already hold
        the user's plug-in folder: Return scans. */
    void scanPlugins()
    {
        beginStep ("scan the plug-ins with Tamblin");
        restPointer();
        // (The first click waits for a still main window: a slow program
        // (valgrind beside other runs) still drawing it took a menu opened
        // then half a minute late, and the keys meant for it went astray.)
        // (Its left panels: the load and the meters at the top move.)
        ASSERT_TRUE (painted (mainWindow(), { 0, 60, 220, 400 })) << where() << ": the main window was not drawn";
        // (The menu walked again when its keys went to another test's
        // window on the shared display.)
        std::optional<XWindows::Window> manager;
        for (int attempt = 0; attempt < 3 && ! manager.has_value(); ++attempt)
        {
            clickedAgain ("the Options menu for the plug-in manager", attempt);
            if (! walkMenu (Layout::optionsMenu, { XK_Down, XK_Down, XK_Return }))
                std::cerr << "[ show note ] no Options menu seen\n";
            manager = windowNamed ("Plugin Manager", false, 20000);
        }
        ASSERT_TRUE (manager.has_value()) << where() << ": the plug-in manager did not open" << windowList();
        ASSERT_TRUE (painted (*manager)) << where() << ": the plug-in manager was not drawn";
        // (Typed into the manager: typing into the main window would raise
        // it over the manager.  Again when the keys came before the menu on
        // a loaded machine.)
        // The button reads "Cancel Scanning" while Tamblin runs, and a click
        // on it then cancels that scan (and offers the menu again): it is
        // clicked again only while it looks as it did before the scan.
        // (Seen on a loaded machine: Tamblin's dialog came after the 20 s
        // waited, the click again cancelled its scan, and the dialog then
        // answered scanned nothing.)
        const juce::Rectangle<int> scanButton (manager->x + 8, manager->y + 32, 110, 24);
        const auto noScan = screen (scanButton);
        // "OK" is disabled while a scan is under way, and for a moment after
        // Tamblin has written what it found (until the program sees it has
        // ended): it is clicked once it looks as it does now, before the scan.
        const juce::Rectangle<int> okButton (manager->x + manager->width - 95, manager->y + manager->height - 22, 60, 10);
        const auto okEnabled = screen (okButton);
        const auto scanRuns = [&] {
            const auto now = screen (scanButton);
            for (int y = 0; y < now.getHeight(); ++y)
                for (int x = 0; x < now.getWidth(); ++x)
                    if (now.getPixelAt (x, y) != noScan.getPixelAt (x, y))
                        return true;
            return false;
        };
        std::optional<XWindows::Window> folders;
        for (int attempt = 0; attempt < 3 && ! folders.has_value(); ++attempt)
        {
            clickedAgain ("\"Scan for plugins\", no folders asked for by Tamblin", attempt);
            if (attempt > 0 && scanRuns())
            {
                folders = windowNamed ("Select folders to scan...", true, 40000);
                continue;
            }
            // The manager is given the keyboard focus first: a menu closes
            // itself at once while no window of the program has it (as
            // after a menu went, or when a late menu took it and closed).
            ASSERT_TRUE (XWindows::sendKey (manager->id, XK_Shift_L)) << where();
            juce::Thread::sleep (300 * slowness);
            mouse.click (at (*manager, 63, 44)); // "Scan for plugins"
            // The menu opens under the pointer, which highlights the item it
            // rests on, and keys typed before it shows are lost: its VST3
            // item (the second of two) is clicked once it shows.
            // (Up to two minutes under valgrind: keys typed while a late
            // menu is on its way go to the manager instead.)
            const auto menu = newWindow ([] (const XWindows::Window& w) {
                return w.width > 100 && w.width < 500 && w.height > 20 && w.height < 100;
            }, 12000);
            if (menu.has_value())
            {
                mouse.click (at (*menu, menu->width / 2, menu->height * 3 / 4));
                // The pointer stays on the item until the menu has gone: the
                // menu picks the item under the pointer when it handles the
                // click, which a slow program (valgrind) does seconds later.
                noWindow ([&] (const XWindows::Window& w) { return w.id == menu->id; }, 10000);
            }
            else
            {
                std::cerr << "[ show note ] no menu of the scan button; its item chosen by keys\n";
                ASSERT_TRUE (XWindows::sendKey (manager->id, XK_Up) && XWindows::sendKey (manager->id, XK_Return)) << where();
            }
            restPointer(); // (off the button, whose look tells whether the scan runs)
            folders = windowNamed ("Select folders to scan...", true, attempt < 2 ? 20000 : 40000);
        }
        ASSERT_TRUE (folders.has_value()) << where() << ": Tamblin asked for no folders (waited 80 s)" << windowList();
        // (Again when it came before the dialog took keys.)
        bool scanning = false;
        for (int attempt = 0; attempt < 5 && ! scanning; ++attempt)
        {
            ASSERT_TRUE (XWindows::sendKey (folders->id, XK_Return)) << where();
            scanning = windowGone ("Select folders to scan...", true, 3000);
        }
        ASSERT_TRUE (scanning) << where() << ": the folder dialog stayed" << windowList();
        ASSERT_TRUE (waitUntil ([&] {
            return knownPlugins().contains ("VelarionTestGain") && knownPlugins().contains ("VelarionTestWideEditor");
        }, 30000)) << where() << ": the scan found " << knownPlugins();

        const bool okLooksEnabled = waitUntil ([&] { return samePicture (screen (okButton), okEnabled); }, 30000);
        // (Under valgrind the button's picture was once seen never to come
        // back to the one taken before the scan, with the button enabled on
        // the screen: there it is clicked anyway, and the loop below tells
        // whether the manager closed.)
        if (slowness == 1)
            ASSERT_TRUE (okLooksEnabled) << where() << ": \"OK\" stayed disabled after the scan";
        else if (! okLooksEnabled)
            std::cerr << "[ show note ] \"OK\" does not look as before the scan; clicked anyway\n";
        bool closed = false;
        for (int attempt = 0; attempt < 10 && ! closed; ++attempt)
        {
            clickedAgain ("the plug-in manager's \"OK\"", attempt);
            mouse.click (at (*manager, manager->width - 65, manager->height - 17));
            closed = windowGone ("Plugin Manager", false, 10000);
        }
        ASSERT_TRUE (closed) << where() << ": the plug-in manager stayed open" << windowList();
    }

    /** The window of that name opened by Ctrl and the key, which is typed
        again (up to the attempts) when it came before the main window took
        keys; nothing when the window never came. */
    std::optional<XWindows::Window> shortcutOpens (unsigned long keysym, const juce::String& name, int attempts)
    {
        std::optional<XWindows::Window> opened;
        for (int attempt = 0; attempt < attempts && ! opened.has_value(); ++attempt)
        {
            if (! key (keysym, XK_Control_L))
            {
                ADD_FAILURE() << where() << ": no key typed";
                return {};
            }
            opened = windowNamed (name, false, 3000);
        }
        return opened;
    }

    /** "Add New Chain" (Ctrl+C): the chain settings, named and confirmed. */
    void addChain (const juce::String& name)
    {
        beginStep ("add the chain " + name);
        restPointer();
        const auto settings = shortcutOpens (XK_c, "Chain Settings", 4);
        ASSERT_TRUE (settings.has_value()) << where() << ": no chain settings";
        ASSERT_TRUE (painted (*settings)) << where() << ": the chain settings were not drawn";
        mouse.click (at (*settings, 103, 62)); // "Chain Name:"
        ASSERT_TRUE (XWindows::sendKey (settings->id, XK_a, XK_Control_L)) << where();
        ASSERT_TRUE (XWindows::typeText (settings->id, name)) << where();
        bool closed = false;
        for (int attempt = 0; attempt < 5 && ! closed; ++attempt)
        {
            clickedAgain ("the chain settings' \"OK\"", attempt);
            mouse.click (at (*settings, 345, 438)); // "OK"
            closed = windowGone ("Chain Settings", false, 10000);
        }
        ASSERT_TRUE (closed) << where() << ": the chain settings stayed open";
    }

    /** The add button before a chain's first box, the chooser, the name
        typed into its search, the one thumbnail left clicked. */
    void choosePlugin (int row, const juce::String& name)
    {
        // (Clicked again while the chooser does not come: the chain's row
        // may not be drawn yet.)
        std::optional<XWindows::Window> chooser;
        for (int attempt = 0; attempt < 5 && ! chooser.has_value(); ++attempt)
        {
            clickedAgain ("the chain's add button", attempt);
            clickInMain (Layout::firstAddButton + Point (0, row * Layout::rowPitch));
            chooser = newWindow ([] (const XWindows::Window& w) { return w.width > 800 && w.height > 500; }, 10000);
        }
        ASSERT_TRUE (chooser.has_value()) << where() << ": the chooser did not open";
        ASSERT_TRUE (painted (*chooser)) << where() << ": the chooser was not drawn";
        // The search leaves one thumbnail, in the first place: no (pink)
        // thumbnail in the second place.
        const auto oneLeft = [&] {
            const auto image = screen ({ chooser->x + 150, chooser->y + 50, 110, 90 });
            for (int y = 0; y < image.getHeight(); y += 3)
                for (int x = 0; x < image.getWidth(); x += 3)
                    if (const auto c = image.getPixelAt (x, y); c.getRed() > 180 && c.getGreen() < 140)
                        return false;
            return true;
        };
        // (Typed again into the clicked search field when the keys came
        // before the field had the focus, as on a slow run.)
        bool found = false;
        for (int attempt = 0; attempt < 3 && ! found; ++attempt)
        {
            if (attempt > 0)
            {
                clickedAgain ("the chooser's search field", attempt);
                mouse.click (at (*chooser, 60, 29)); // the search field
                ASSERT_TRUE (XWindows::sendKey (chooser->id, XK_a, XK_Control_L)) << where();
            }
            ASSERT_TRUE (XWindows::typeText (chooser->id, name)) << where();
            found = waitUntil (oneLeft, 15000);
        }
        ASSERT_TRUE (found) << where() << ": the search did not leave one plug-in";
        // One plug-in is left once the name typed so far is unique, while
        // the rest of it is still on its way: each key rebuilds the list,
        // and the tree builds its rows (the grid of thumbnails) again
        // afterwards, from the message loop.  A click that comes before
        // that lands on a grid about to be replaced and is lost.  The
        // program takes every key and lays the list out first: two round
        // trips through its event loop.
        const auto answers = [&] { return XWindows::answers (chooser->id, 20000 * slowness); };
        ASSERT_TRUE (answers() && answers()) << where() << ": the chooser does not answer";
        const auto tile = at (*chooser, 80, 95);
        // (Again while the box stays: a click that did not land fails the
        // show.)
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            clickedAgain ("the chooser's plug-in", attempt);
            mouse.click (tile);
            if (noWindow ([&] (const XWindows::Window& w) { return w.id == chooser->id; }, 10000))
                break;
        }
    }

    /** A plug-in chosen for a chain (again when the chooser closed without
        loading one); the plug-in window opens (the default for a new
        plug-in). */
    void addPlugin (int row, const juce::String& name, Point editorSize)
    {
        beginStep ("add " + name + " to chain " + juce::String (row + 1));
        restPointer();
        // (The whole choice again when the chooser closed without loading
        // anything: a click that came as the chooser opened dismissed it.)
        for (int choice = 0; choice < 3; ++choice)
        {
            clickedAgain ("the chooser, closed without loading a plug-in", choice);
            const int mark = log().length();
            ASSERT_NO_FATAL_FAILURE (choosePlugin (row, name));
            if (waitForLog ("Loading plugin..", mark, 15000))
                break;
        }
        const auto editor = newWindow (sized (editorSize.x, editorSize.y), 20000);
        ASSERT_TRUE (editor.has_value()) << where() << ": no editor of " << name;
    }

    /** The editor window and the header above it (as wide, plus 3 px). */
    std::optional<XWindows::Window> headerOf (const XWindows::Window& editor)
    {
        return newWindow ([&] (const XWindows::Window& w) { return w.width == editor.width + 3 && w.height < 100; });
    }

    void closePluginWindow (const XWindows::Window& editor)
    {
        // (Again, at the header's place then, when a loaded machine moved
        // the pair after the click was aimed.)
        const auto editorGone = [&] (int timeoutMs) {
            return noWindow ([&] (const XWindows::Window& w) { return w.id == editor.id; }, timeoutMs);
        };
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // (No header after a click: the pair is closing, the header
            // first; a loaded machine can take seconds over the editor.)
            const auto header = headerOf (editor);
            if (! header.has_value() && attempt > 0 && editorGone (20000))
                return;
            ASSERT_TRUE (header.has_value()) << where() << ": no header above the editor";
            clickedAgain ("the plug-in window's close button", attempt);
            mouse.click (at (*header, header->width - 13, 16)); // the close cross
            if (editorGone (15000))
                return;
        }
        FAIL() << where() << ": the plug-in window did not close" << windowList();
    }

    Point boxAt (int row, int index) const
    {
        return Layout::firstBox + Point (index * Layout::boxPitch, row * Layout::rowPitch);
    }

    Point cellAt (int row, int column) const
    {
        return Layout::gridOrigin + Point (column * Layout::cellSize + 12, row * Layout::cellSize + 12);
    }

    /** The test client feeds the program's inputs and records its outputs
        (its ports come with its device). */
    bool connect (JackTestClient& client)
    {
        return waitUntil ([&] { return client.connectTo ("Velarion"); }, 10000);
    }

    /** The peak of one of the program's outputs over a quarter of a second
        (the client's signal peaks at 0.5). */
    float outputPeak (JackTestClient& client, int channel = 0)
    {
        client.startRecording (48000 / 4);
        if (! waitUntil ([&] { return client.isRecordingDone(); }, 10000))
            return -1.0f;
        float peak = 0.0f;
        for (int i = 0; i < client.getNumRecorded(); ++i)
            peak = juce::jmax (peak, std::abs (client.getRecording (channel)[(size_t) i]));
        return peak;
    }

    /** The level of one of the program's outputs: the middle of five
        peaks.  (A cycle that the loaded program finishes late reaches the
        dummy server's outputs half processed, so a single peak can carry
        the unprocessed input.) */
    float steadyPeak (JackTestClient& client, int channel = 0)
    {
        std::vector<float> peaks;
        for (int i = 0; i < 5; ++i)
            peaks.push_back (outputPeak (client, channel));
        std::sort (peaks.begin(), peaks.end());
        return peaks[2];
    }

    /** Waits until the output's level is within the tolerance of the
        level expected; the last level seen is left in the last argument. */
    bool levelBecomes (JackTestClient& client, int channel, float expected, float tolerance, float& seen,
                       int timeoutMs = 20000)
    {
        return waitUntil ([&] { return std::abs ((seen = steadyPeak (client, channel)) - expected) <= tolerance; },
                          timeoutMs);
    }

    /** The patch grid shows both hardware inputs: the second row has the
        inputs' colour strip, not the audio cues'.  The test client keeps
        both input ports connected (a JACK device's channels are its
        connected ports), connecting again while the rows are not there. */
    bool gridShowsBothInputs (JackTestClient& client)
    {
        const auto stripAt = [&] (int row) {
            const auto p = inMain (Layout::gridStripX, cellAt (row, 0).y);
            return screen ({ p.x, p.y, 1, 1 }).getPixelAt (0, 0);
        };
        return waitUntil ([&] {
            if (stripAt (0) == stripAt (1) && stripAt (1) != stripAt (2))
                return true;
            client.connectTo ("Velarion");
            juce::Thread::sleep (200);
            return false;
        }, 10000);
    }

    /** A create button of a snapshot panel, the name asked for typed over
        the one offered, and Return. */
    void createSnapshot (Point createButton, const juce::String& question, const juce::String& name)
    {
        std::optional<XWindows::Window> asked;
        for (int attempt = 0; attempt < 3 && ! asked.has_value(); ++attempt)
        {
            clickedAgain ("the create button of \"" + question + "\"", attempt);
            clickInMain (createButton);
            asked = windowNamed (question, false, 10000);
        }
        ASSERT_TRUE (asked.has_value()) << where() << ": no question \"" << question << "\"" << windowList();
        ASSERT_TRUE (painted (*asked)) << where();
        ASSERT_TRUE (XWindows::sendKey (asked->id, XK_a, XK_Control_L)) << where();
        ASSERT_TRUE (XWindows::typeText (asked->id, name)) << where();
        // (Return again while the question stays: seen on a loaded machine,
        // the name typed in full and the question left open.)
        bool answered = false;
        for (int attempt = 0; attempt < 3 && ! answered; ++attempt)
        {
            ASSERT_TRUE (XWindows::sendKey (asked->id, XK_Return)) << where();
            answered = windowGone (question, false, 5000);
        }
        ASSERT_TRUE (answered) << where() << ": the question stayed";
        restPointer();
    }

    /** The row of a snapshot panel is drawn as the active snapshot. */
    bool rowIsActive (Point row)
    {
        return waitUntil ([&] {
            const auto p = inMain (row.x, row.y);
            const auto image = screen ({ p.x, p.y - 3, 60, 6 });
            return UiTestSupport::countPixels (image, image.getBounds(), Layout::activeSnapshotBlue, 12) > 60 * 6 / 2;
        }, 5000);
    }

    /** The tree of a cue list window shows no row: its upper part is all
        the empty tree's colour. */
    /** A mono sound file of a steady 440 Hz tone of toneLevel, ten seconds
        long (it ends on its own). */
    static juce::File writeTone (const juce::File& file)
    {
        constexpr double rate = 48000.0;
        return AudioCueTestFiles::write (file, 1, (int) (10 * rate), rate, [] (int, int i) {
            return toneLevel * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate);
        }, 24);
    }

    /** The cue list's tree draws a row at that height of its window
        (something besides the background there). */
    bool hasRow (const XWindows::Window& cueList, int y)
    {
        const auto image = screen ({ cueList.x + 200, cueList.y + y - 5, 100, 10 });
        return UiTestSupport::countPixels (image, image.getBounds(), image.getPixelAt (0, 0), 4) < 100 * 10;
    }

    bool isEmptyTree (const XWindows::Window& cueList)
    {
        const auto image = screen ({ cueList.x + 10, cueList.y + 70, cueList.width - 20, 100 });
        const auto empty = image.getPixelAt (image.getWidth() / 2, image.getHeight() - 1);
        return UiTestSupport::countPixels (image, image.getBounds(), empty, 4) == image.getWidth() * image.getHeight();
    }

    /** The gain turned down in its editor (setGainInEditor) and heard: the
        first output leaves the level it had. */
    void turnGainDown (JackTestClient& client, float before)
    {
        ASSERT_NO_FATAL_FAILURE (setGainInEditor (100));
        float seen = 0.0f;
        ASSERT_TRUE (waitUntil ([&] { return std::abs ((seen = steadyPeak (client)) - before) > 0.05f; }, 20000))
            << where() << ": the first output carries " << seen << ", before " << before;
    }

    /** The gain's editor opened by a double click on its box (the chains
        page), the slider clicked at that point, the window closed. */
    void setGainInEditor (int sliderX)
    {
        ASSERT_TRUE (key (XK_F5)) << where();
        restPointer();
        // A double click toggles the editor: clicked again only when no
        // editor came in a generous time (the two clicks can come too far
        // apart on a loaded machine).  The first editor after a start can be
        // long in coming (the plug-in makes its view then): clicked again
        // sooner, the second double click closed the editor as it came.
        std::optional<XWindows::Window> editor;
        for (int attempt = 0; attempt < 3 && ! editor.has_value(); ++attempt)
        {
            clickedAgain ("the gain's box, double", attempt);
            clickInMain (boxAt (0, 0), 2);
            editor = newWindow (sized (320, 120), 20000);
        }
        ASSERT_TRUE (editor.has_value()) << where() << ": no editor of the gain (waited 20 s after each of 3 double clicks)"
                                         << windowList();
        ASSERT_TRUE (painted (*editor)) << where();
        mouse.click (at (*editor, sliderX, 75));
        ASSERT_NO_FATAL_FAILURE (closePluginWindow (*editor));
        restPointer();
    }

    /** An OSC controller made as a user makes one: Controllers > "Hardware
        Controllers Setup", the round add button of the controllers strip,
        "New OSC Controller" in its call-out, the name and the receiving
        port typed into the new controller's settings, OK, which closes the
        call-out too; the "Controllers" window closed again. */
    void addOscController (const juce::String& name, int port)
    {
        beginStep ("add an OSC controller");
        restPointer();
        // (The menus walked from "Options": Left moves to the menu before.)
        std::optional<XWindows::Window> controllers;
        for (int attempt = 0; attempt < 3 && ! controllers.has_value(); ++attempt)
        {
            clickedAgain ("the Options menu for the controllers", attempt);
            if (! walkMenu (Layout::optionsMenu, { XK_Left, XK_Left, XK_Down, XK_Return }))
                std::cerr << "[ show note ] no Options menu seen\n";
            controllers = windowNamed ("Controllers", false, 10000);
        }
        ASSERT_TRUE (controllers.has_value()) << where() << ": the controllers window did not open" << windowList();
        ASSERT_TRUE (painted (*controllers)) << where();

        // The add button is the strip's first cell while there is no
        // controller (the window's content inside a 4 px border and the
        // 26 px title bar).  The window is given the keyboard focus first:
        // a call-out closes itself while no window of the program has it
        // (as after the menu went).
        std::optional<XWindows::Window> callOut;
        // (A loaded machine can take the focus event past the click: the
        // window is given a moment to take it, and more tries.)
        for (int attempt = 0; attempt < 10 && ! callOut.has_value(); ++attempt)
        {
            clickedAgain ("the controllers' add button", attempt);
            ASSERT_TRUE (XWindows::sendKey (controllers->id, XK_Shift_L)) << where();
            juce::Thread::sleep (300 * (1 + attempt / 3));
            mouse.click (at (*controllers, 4 + 42, 30 + 30));
            // (Looked for once the call-out has settled: one that closes
            // itself at once must not count.)
            juce::Thread::sleep (800);
            callOut = newWindow ([] (const XWindows::Window& w) { return w.width > 490 && w.width < 560 && w.height < 120; },
                                 8000);
        }
        ASSERT_TRUE (callOut.has_value()) << where() << ": no call-out of the add button" << windowList() << "; "
                                          << UiTestSupport::saveArtefact (screen ({ controllers->x, controllers->y, controllers->width, controllers->height }),
                                                                          "VelarionShow-controllers.png").getFullPathName();
        ASSERT_TRUE (painted (*callOut)) << where();
        // The menu (490 x 45) sits inside the call-out's border.
        const Point menu ((callOut->width - 490) / 2, (callOut->height - 45) / 2);
        std::optional<XWindows::Window> settings;
        for (int attempt = 0; attempt < 3 && ! settings.has_value(); ++attempt)
        {
            clickedAgain ("\"New OSC Controller\"", attempt);
            mouse.click (at (*callOut, menu.x + 238, menu.y + 24)); // "New OSC Controller"
            settings = windowNamed ("New OSC Controller", false, 10000);
        }
        ASSERT_TRUE (settings.has_value()) << where() << ": no settings of a new OSC controller" << windowList();
        ASSERT_TRUE (painted (*settings)) << where();
        // (The settings inside a 1 px border and the 26 px title bar.)
        mouse.click (at (*settings, 201, 27 + 42)); // "Controller Name:"
        ASSERT_TRUE (XWindows::sendKey (settings->id, XK_a, XK_Control_L)) << where();
        ASSERT_TRUE (XWindows::typeText (settings->id, name)) << where();
        mouse.click (at (*settings, 66, 27 + 153)); // "Input Port:"
        ASSERT_TRUE (XWindows::sendKey (settings->id, XK_a, XK_Control_L)) << where();
        ASSERT_TRUE (XWindows::typeText (settings->id, juce::String (port))) << where();
        bool closed = false;
        for (int attempt = 0; attempt < 5 && ! closed; ++attempt)
        {
            clickedAgain ("the controller settings' \"OK\"", attempt);
            mouse.click (at (*settings, 341, 27 + 272)); // "OK"
            closed = windowGone ("New OSC Controller", false, 10000);
        }
        ASSERT_TRUE (closed) << where() << ": the settings stayed open";

        // The call-out goes by itself once the controller is made, the
        // window with its "Close".
        ASSERT_TRUE (noWindow ([&] (const XWindows::Window& w) { return w.id == callOut->id; }, 10000))
            << where() << ": the call-out stayed after the new controller's OK" << windowList();
        ASSERT_TRUE (closeWithClick (*controllers, { controllers->width - 81, controllers->height - 21 }, // "Close"
                                     "Controllers"))
            << where() << ": the controllers window stayed open";
        restPointer();
    }

    //==========================================================================
    // MIDI from a named pipe: the program's MIDI inputs are the FIFOs of a
    // folder (VELARION_MIDI_PIPES), and the test plays into "Show Pedal" by
    // writing raw MIDI bytes, as a MIDI interface would deliver them.

    /** The folder of the program's MIDI pipes, with its FIFO "Show Pedal"
        (made once, kept for both starts). */
    juce::File midiPipeFolder()
    {
        const auto folder = velarion.getHome().getChildFile ("MIDI Pipes");
        if (! folder.isDirectory() && folder.createDirectory())
            if (::mkfifo (folder.getChildFile ("Show Pedal").getFullPathName().toRawUTF8(), 0600) != 0)
                ADD_FAILURE() << "no FIFO made in " << folder.getFullPathName();
        return folder;
    }

    /** The environment the program starts with: its MIDI inputs are the pipes. */
    juce::StringPairArray midiPipeEnvironment()
    {
        juce::StringPairArray environment;
        environment.set ("VELARION_MIDI_PIPES", midiPipeFolder().getFullPathName());
        return environment;
    }

    /** Raw MIDI bytes written into "Show Pedal": opened without blocking,
        again until the program reads the FIFO, then closed. */
    bool playIntoMidiPipe (std::initializer_list<juce::uint8> bytes)
    {
        const auto path = midiPipeFolder().getChildFile ("Show Pedal").getFullPathName();
        int fd = -1;
        waitUntil ([&] { return (fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 5000);
        if (fd < 0)
            return false;
        const std::vector<juce::uint8> data (bytes);
        const bool written = ::write (fd, data.data(), data.size()) == (ssize_t) data.size();
        ::close (fd);
        return written;
    }

    /** Waits until the area of the screen looks different from the picture. */
    bool areaChanges (juce::Rectangle<int> area, const juce::Image& before, int timeoutMs = 5000)
    {
        return waitUntil ([&] {
            const auto now = screen (area);
            for (int y = 0; y < now.getHeight(); ++y)
                for (int x = 0; x < now.getWidth(); ++x)
                    if (now.getPixelAt (x, y) != before.getPixelAt (x, y))
                        return true;
            return false;
        }, timeoutMs);
    }

    /** Waits until the area looks the same in two grabs a moment apart
        (what the program draws there is done). */
    bool settles (juce::Rectangle<int> area, int timeoutMs = 10000)
    {
        auto last = screen (area);
        return waitUntil ([&] {
            juce::Thread::sleep (200);
            const auto now = screen (area);
            bool same = true;
            for (int y = 0; y < now.getHeight() && same; ++y)
                for (int x = 0; x < now.getWidth() && same; ++x)
                    same = now.getPixelAt (x, y) == last.getPixelAt (x, y);
            last = now;
            return same;
        }, timeoutMs);
    }

    /** A menu's item chosen with the keys (Down to the item, Return), typed
        into the window under the menu, which passes them to the menu. */
    bool chooseMenuItem (const XWindows::Window& under, int item)
    {
        juce::Thread::sleep (300 * slowness); // the menu shows
        bool ok = true;
        for (int i = 0; i < item; ++i)
            ok = ok && XWindows::sendKey (under.id, XK_Down);
        return ok && XWindows::sendKey (under.id, XK_Return);
    }

    /** A MIDI input device on the pipe, made as a user makes one: Ctrl+M
        opens "Audio & Midi Options", the "MIDI Devices" tab; the device the
        new project made for the port is selected (a click right of its
        cells) and removed, a new one added (the add button below the
        inputs), and the port chosen in its "Hardware Device" cell's menu
        ("No Device", then "Show Pedal"); Escape closes. */
    void addPipeMidiInput()
    {
        beginStep ("add a MIDI input on the pipe");
        restPointer();
        const auto options = shortcutOpens (XK_m, "Audio & Midi Options", 3);
        ASSERT_TRUE (options.has_value()) << where() << ": the options did not open" << windowList();
        ASSERT_TRUE (painted (*options)) << where();

        // (The pages inside a 1 px border and the 26 px title bar; the tabs
        // run down the left, 180 px wide, 32 px apart; the page right of them.)
        const Point page (1 + 181, 27 + 1);
        const auto inPage = [&] (int x, int y) { return at (*options, page.x + x, page.y + y); };
        mouse.click (at (*options, 1 + 90, 27 + 84)); // "MIDI Devices"
        ASSERT_TRUE (painted (*options)) << where();
        mouse.click (inPage (515, 68));  // the first row, right of its cells
        mouse.click (inPage (46, 233));  // the remove button below the inputs
        mouse.click (inPage (19, 233));  // the add button
        // The new row's "Hardware Device" cell (below the 28 px header).
        const auto cell = inPage (10 + 30 + 155 + 77, 29 + 28 + 11);
        const juce::Rectangle<int> cellArea (cell.x - 70, cell.y - 9, 140, 18);
        juce::Thread::sleep (300 * slowness);
        const auto noPort = screen (cellArea);
        mouse.click (cell);
        ASSERT_TRUE (chooseMenuItem (*options, 2)) << where();
        EXPECT_TRUE (areaChanges (cellArea, noPort))
            << where() << ": the row shows no port; "
            << UiTestSupport::saveArtefact (screen ({ options->x, options->y, options->width, options->height }),
                                            "VelarionShow-midi-options.png").getFullPathName();
        ASSERT_TRUE (XWindows::sendKey (options->id, XK_Escape)) << where();
        ASSERT_TRUE (windowGone ("Audio & Midi Options")) << where() << ": the options stayed open";
        restPointer();
    }

    /** The cue list's window, opened by a double click on its row in the
        cue lists panel. */
    std::optional<XWindows::Window> openCueList()
    {
        std::optional<XWindows::Window> cueList;
        for (int attempt = 0; attempt < 3 && ! cueList.has_value(); ++attempt)
        {
            clickedAgain ("the cue list's row, double", attempt);
            clickInMain (Layout::cueListRow, 2);
            cueList = windowNamed ("Cue List 1", false, 10000);
        }
        if (cueList.has_value() && ! painted (*cueList))
            return std::nullopt;
        return cueList;
    }

    /** The cue list hears the pipe's device: the settings icon of its
        status bar, in the call-out the device label, in its menu ("Not
        Connected", then the inputs) the new device; Escape closes. */
    void hearMidiInputInCueList (const XWindows::Window& cueList)
    {
        beginStep ("make the cue list hear the MIDI input");
        std::optional<XWindows::Window> callOut;
        for (int attempt = 0; attempt < 3 && ! callOut.has_value(); ++attempt)
        {
            clickedAgain ("the cue list's settings icon", attempt);
            ASSERT_TRUE (XWindows::sendKey (cueList.id, XK_Shift_L)) << where(); // (see addOscController)
            mouse.click (at (cueList, cueList.width - 20, cueList.height - 20)); // the settings icon
            juce::Thread::sleep (800);
            callOut = newWindow ([&] (const XWindows::Window& w) {
                return w.id != cueList.id && w.width > 260 && w.width < 340 && w.height > 340 && w.height < 420;
            }, 8000);
        }
        ASSERT_TRUE (callOut.has_value()) << where() << ": no settings of the cue list" << windowList();
        ASSERT_TRUE (painted (*callOut)) << where();
        // (The 250 x 330 settings in the middle of the call-out.)
        const Point settings ((callOut->width - 250) / 2, (callOut->height - 330) / 2);
        const auto device = at (*callOut, settings.x + 125, settings.y + 157);
        const juce::Rectangle<int> deviceArea (device.x - 120, device.y - 10, 240, 20);
        const auto noDevice = screen (deviceArea);
        mouse.click (device);
        ASSERT_TRUE (chooseMenuItem (*callOut, 2)) << where();
        EXPECT_TRUE (areaChanges (deviceArea, noDevice))
            << where() << ": the settings show no device; "
            << UiTestSupport::saveArtefact (screen ({ callOut->x, callOut->y, callOut->width, callOut->height }),
                                            "VelarionShow-cue-list-settings.png").getFullPathName();
        // (A click outside closes the call-out: the empty part of the tree.)
        bool gone = false;
        for (int attempt = 0; attempt < 3 && ! gone; ++attempt)
        {
            clickedAgain ("outside the cue list's settings", attempt);
            mouse.click (at (cueList, 300, 400));
            gone = noWindow ([&] (const XWindows::Window& w) { return w.id == callOut->id; }, 10000);
        }
        ASSERT_TRUE (gone) << where() << ": the settings stayed" << windowList();
    }

    /** The first cue group's MIDI trigger: its row selected, in its editor
        (below the tree) "Trigger By Midi" and "Learn", and a note played
        into the pipe, which the trigger's description then shows. */
    void learnCueTrigger (const XWindows::Window& cueList)
    {
        beginStep ("learn the cue's MIDI trigger");
        // (The editor's "Cue" tab: the trigger panel at its right.)
        const Point panel (4 + 1 + 600 - 2 - 160, 30 + 515 + 30 + 1);
        const auto toggle = at (cueList, panel.x + 60, panel.y + 16);
        const auto learn = at (cueList, panel.x + 38, panel.y + 42);
        const juce::Rectangle<int> toggleArea (toggle.x - 55, toggle.y - 10, 150, 20);
        const juce::Rectangle<int> learnArea (learn.x - 30, learn.y - 10, 70, 20);
        const juce::Rectangle<int> description (learn.x - 30, learn.y + 16, 150, 20);
        // The list's editor follows the selection a moment after the click
        // (from the message loop): each click below waits for what the one
        // before shows, as a musician waits to see it.  (Seen on a loaded
        // machine: the note played before the program had taken the click
        // on "Learn", so nothing was learnt.)
        // (The group's number and name: another group's editor, or none,
        // showed before; the editor shown still when the row was selected.)
        const juce::Rectangle<int> basics (cueList.x + 10, cueList.y + 590, 250, 90);
        const auto before = screen (basics);
        mouse.click (at (cueList, 400, 73)); // the first group's row
        areaChanges (basics, before, 20000);
        ASSERT_TRUE (settles (basics) && settles (toggleArea)) << where() << ": the group's editor kept changing";
        const auto noLearn = screen (learnArea);
        mouse.click (toggle); // "Trigger By Midi"
        ASSERT_TRUE (areaChanges (learnArea, noLearn, 20000) && settles (learnArea))
            << where() << ": \"Trigger By Midi\" did not show \"Learn\"";
        const auto learnIdle = screen (learnArea);
        const auto noMessage = screen (description);
        mouse.click (learn);
        restPointer();
        ASSERT_TRUE (areaChanges (learnArea, learnIdle, 20000))
            << where() << ": \"Learn\" did not turn to listening";
        ASSERT_TRUE (playIntoMidiPipe ({ 0x90, 0x3c, 0x64 })) << where() << ": the program does not read the pipe";
        EXPECT_TRUE (areaChanges (description, noMessage, 20000))
            << where() << ": no message learnt; "
            << UiTestSupport::saveArtefact (screen ({ cueList.x, cueList.y, cueList.width, cueList.height }),
                                            "VelarionShow-cue-editor.png").getFullPathName();
        ASSERT_TRUE (playIntoMidiPipe ({ 0x80, 0x3c, 0x00 })) << where();
    }

    /** The note played into the pipe fires the cue: the first output comes
        back to the level expected. */
    bool fireCueFromMidi (JackTestClient& client, float expected, float& seen)
    {
        return playIntoMidiPipe ({ 0x90, 0x3c, 0x64, 0x80, 0x3c, 0x00 })
               && levelBecomes (client, 0, expected, 0.01f, seen);
    }

    /** One OSC message without arguments sent to the program's receiving
        port, as a control surface on this machine sends it (oscsend). */
    static bool sendOsc (int port, const juce::String& address)
    {
        juce::ChildProcess oscsend;
        return oscsend.start (juce::StringArray { "oscsend", "127.0.0.1", juce::String (port), address })
               && oscsend.waitForProcessToFinish (5000) && oscsend.getExitCode() == 0;
    }

    /** The armed list's first cue fired over OSC with the program's
        commands "Go to top" and "Fire Next Cue", until the first output
        carries the level expected (UDP can lose a message, and the
        receiver can come late); "Go to top" again leaves the first cue
        next, as the list was. */
    bool fireFirstCueOverOsc (JackTestClient& client, int port, float expected, float& seen)
    {
        bool fired = false;
        for (int attempt = 0; attempt < 5 && ! fired; ++attempt)
        {
            if (! sendOsc (port, "/Command/CueLists/Gototop") || ! sendOsc (port, "/Command/CueLists/FireNextCue"))
                return false;
            fired = levelBecomes (client, 0, expected, 0.01f, seen, 4000);
        }
        return fired && sendOsc (port, "/Command/CueLists/Gototop");
    }

    /** Ctrl+S, and the file's name typed into the save dialog. */
    void saveAs (const juce::File& file)
    {
        beginStep ("save the project");
        restPointer();
        const auto dialog = shortcutOpens (XK_s, "Save project", 5);
        ASSERT_TRUE (dialog.has_value()) << where() << ": no save dialog";
        ASSERT_TRUE (painted (*dialog)) << where() << ": the save dialog was not drawn";
        mouse.click (at (*dialog, 320, dialog->height - 63)); // "file:"
        ASSERT_TRUE (XWindows::typeText (dialog->id, file.getFullPathName())) << where();
        // (Clicked again while nothing is saved: a slow program may take
        // the click before the typed name.)
        bool saved = false;
        for (int attempt = 0; attempt < 5 && ! saved; ++attempt)
        {
            clickedAgain ("the save dialog's \"Save\"", attempt);
            mouse.click (at (*dialog, dialog->width - 55, dialog->height - 24)); // "Save"
            saved = waitUntil ([&] { return file.existsAsFile(); }, 10000);
        }
        ASSERT_TRUE (saved) << where() << ": nothing saved";
        ASSERT_TRUE (windowGone ("Save project")) << where();
    }

    /** Ctrl+Q, and a clean exit. */
    void quit()
    {
        beginStep ("quit");
        restPointer();
        // (Typed again while the program has not begun to close: a key can
        // be lost on the shared display.)
        bool closing = false;
        for (int attempt = 0; attempt < 3 && ! closing; ++attempt)
        {
            const int mark = log().length();
            ASSERT_TRUE (key (XK_q, XK_Control_L)) << where();
            closing = waitForLog ("Closing Project", mark, 5000) || ! velarion.process().isRunning();
        }
        ASSERT_TRUE (velarion.waitForExit (2 * quitLimitMs * slowness)) << where() << ": " << velarion.describe();
        ASSERT_TRUE (velarion.process().exitedWith (0)) << where() << ": " << velarion.describe();
    }

    /** The first tree below (or at) the root of that type (of any type when
        null) whose property has that value. */
    static juce::ValueTree findTree (const juce::ValueTree& root, const juce::Identifier& type,
                                     const juce::Identifier& property, const juce::var& value)
    {
        if ((type.isNull() || root.hasType (type)) && root.hasProperty (property) && root[property] == value)
            return root;
        for (const auto& child : root)
            if (const auto found = findTree (child, type, property, value); found.isValid())
                return found;
        return {};
    }

    static juce::ValueTree readProject (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
            return {};
        return juce::ValueTree::readFromData (data.getData(), data.getSize());
    }

    juce::Image screen (juce::Rectangle<int> area) { return UiTestSupport::grabScreen (area); }

    JackDummyServer jack;
    VelarionProcess velarion;
    VelarionProcess* app = &velarion; // the run of the program that the window helpers drive
    FakeMouse mouse;
    juce::File project;
    juce::String step;
    const double showBegan = juce::Time::getMillisecondCounterHiRes();
    int slowness = 1; // how much slower the program runs (under valgrind)
    juce::StringArray repeatedClicks; // see clickedAgain
};
} // namespace

TEST_F (VelarionShow, AShowBuiltFromTheWindowComesBackAfterARestart)
{
    const XWindows::KeyboardLock keyboard; // this test types and moves the pointer

    beginStep ("start");
    ASSERT_TRUE (jack.start()) << jack.getError();
    ASSERT_TRUE (startAndSettle (velarion, {}, midiPipeEnvironment())) << where();
    ASSERT_TRUE (waitUntil ([&] { return ! velarion.hasSplash() && mainWindow().id != 0; }, 20000))
        << where() << ": " << velarion.describe();

    // The test's client plays into both inputs and records both outputs
    // from the start, so the device keeps its channels.
    JackTestClient client (2);
    ASSERT_TRUE (client.open()) << where() << ": " << client.getError();
    ASSERT_TRUE (connect (client)) << where() << ": " << client.getError();

    ASSERT_NO_FATAL_FAILURE (scanPlugins());
    ASSERT_NO_FATAL_FAILURE (addChain ("Vocals"));
    ASSERT_NO_FATAL_FAILURE (addChain ("Keys"));

    // The gain at about a half, set in its editor with a click on the
    // slider's middle.
    ASSERT_NO_FATAL_FAILURE (addPlugin (0, "VelarionTestGain", { 320, 120 }));
    {
        const auto editor = newWindow (sized (320, 120));
        ASSERT_TRUE (editor.has_value()) << where();
        mouse.click (at (*editor, 198, 75));
        ASSERT_NO_FATAL_FAILURE (closePluginWindow (*editor));
    }

    ASSERT_NO_FATAL_FAILURE (addPlugin (1, "VelarionTestWideEditor", { 600, 300 }));
    {
        const auto editor = newWindow (sized (600, 300));
        ASSERT_TRUE (editor.has_value()) << where();
        ASSERT_NO_FATAL_FAILURE (closePluginWindow (*editor));
    }

    beginStep ("open the editor by a double click on its box");
    {
        // (Again when a loaded machine let the two clicks come too far apart
        // for a double click.)
        std::optional<XWindows::Window> editor;
        for (int attempt = 0; attempt < 3 && ! editor.has_value(); ++attempt)
        {
            clickedAgain ("the wide editor's box, double", attempt);
            clickInMain (boxAt (1, 0), 2);
            editor = newWindow (sized (600, 300), 20000); // (see setGainInEditor)
        }
        ASSERT_TRUE (editor.has_value()) << where() << ": no editor";
        juce::Image picture;
        const juce::Colour green (0xff20c040); // what the wide editor paints
        EXPECT_TRUE (waitUntil ([&] {
            picture = screen ({ editor->x, editor->y, editor->width, editor->height });
            return UiTestSupport::countPixels (picture, picture.getBounds(), green, 8) > 600 * 300 * 9 / 10;
        }, 10000)) << where() << ": the editor's colour is not on the screen; "
                   << UiTestSupport::saveArtefact (picture, "VelarionShow-editor.png").getFullPathName();
        ASSERT_NO_FATAL_FAILURE (closePluginWindow (*editor));
    }

    beginStep ("drag the box into the first chain");
    restPointer();
    mouse.drag (inMain (boxAt (1, 0).x, boxAt (1, 0).y), inMain (boxAt (0, 1).x, boxAt (0, 1).y));

    beginStep ("connect the first chain on the patch grid");
    {
        // (Typed again when the key came while the drag still held the
        // pointer, or before the main window took keys.)
        bool switched = false;
        for (int attempt = 0; attempt < 3 && ! switched; ++attempt)
        {
            ASSERT_TRUE (key (XK_F7)) << where();
            switched = waitForLog ("View mode 3", 0);
        }
        ASSERT_TRUE (switched) << where() << ": F7 did not show the patch grid";
    }
    ASSERT_TRUE (gridShowsBothInputs (client)) << where() << ": the grid does not show the two hardware inputs";
    clickInMain (cellAt (0, Layout::firstChainColumn));         // hardware input 1 -> Vocals
    clickInMain (cellAt (Layout::firstChainRow, 0));            // Vocals -> hardware output 1
    clickInMain (cellAt (Layout::firstAudioCueRow, 1));         // audio cues' first output -> hardware output 2
    restPointer();

    beginStep ("listen to the first chain");
    // (On a machine as loaded as a parallel test run, the program misses
    // many of the dummy server's cycles, which then carry silence: the
    // chain's sound is waited for.)
    float peakBefore = 0.0f;
    ASSERT_TRUE (waitUntil ([&] { return (peakBefore = steadyPeak (client)) > 0.05f; }, 20000))
        << where() << ": the first output carries " << peakBefore;
    float seen = 0.0f;
    EXPECT_TRUE (levelBecomes (client, 1, 0.0f, 0.0f, seen)) << where() << ": the second output carries " << seen;

    // The gain is kept in a plug-in snapshot and the patch in a global
    // snapshot; both are changed and recalled.
    beginStep ("store a plug-in snapshot of the gain");
    clickInMain (Layout::navigatorFirstPlugin); // selects the gain
    ASSERT_NO_FATAL_FAILURE (createSnapshot (Layout::pluginSnapshotCreate, "New Snapshot", "Half"));
    EXPECT_TRUE (rowIsActive (Layout::pluginSnapshotRow)) << where() << ": the new snapshot is not shown active";

    beginStep ("turn the gain down");
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));

    beginStep ("recall the plug-in snapshot");
    const auto recallPluginSnapshot = [&] {
        clickInMain (Layout::navigatorFirstPlugin);
        clickInMain (Layout::pluginSnapshotRow, 2); // a double click recalls
    };
    const auto hearStoredGain = [&] (int timeoutMs) { return levelBecomes (client, 0, peakBefore, 0.01f, seen, timeoutMs); };
    EXPECT_TRUE (actUntilHeard ("the plug-in snapshot recalled", recallPluginSnapshot, hearStoredGain))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " when stored";

    // A cue list whose cue recalls the plug-in snapshot: the snapshot's
    // row dragged onto the list's tree, the cue fired by "Go Next".
    beginStep ("turn the gain down again");
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));

    beginStep ("add a cue list");
    std::optional<XWindows::Window> cueList;
    // (Clicked again only when the list's window is long in coming: a
    // second click while a loaded machine still opens it makes a second
    // list, whose window opens over the first at its place and takes the
    // cues meant for the first.)
    for (int attempt = 0; attempt < 3 && ! cueList.has_value(); ++attempt)
    {
        clickedAgain ("the cue lists' create button", attempt);
        clickInMain (Layout::cueListCreate);
        cueList = windowNamed ("Cue List 1", false, 15000);
    }
    ASSERT_TRUE (cueList.has_value()) << where() << ": no window of the new cue list" << windowList();
    ASSERT_TRUE (painted (*cueList)) << where();
    ASSERT_TRUE (app->windows ("Cue List 2").empty()) << where() << ": a second cue list was made" << windowList();

    beginStep ("drop the plug-in snapshot on the cue list");
    clickInMain (Layout::navigatorFirstPlugin); // the gain's snapshots in the panel
    restPointer();
    // (The row is drawn once the panel follows the gain again.)
    ASSERT_TRUE (waitUntil ([&] {
        const auto row = inMain (Layout::pluginSnapshotRow.x, Layout::pluginSnapshotRow.y);
        const auto below = inMain (Layout::pluginSnapshotRow.x, Layout::pluginSnapshotRow.y + 60);
        return screen ({ row.x, row.y, 1, 1 }).getPixelAt (0, 0) != screen ({ below.x, below.y, 1, 1 }).getPixelAt (0, 0);
    }, 5000)) << where() << ": no snapshot row";
    mouse.drag (inMain (Layout::pluginSnapshotRow.x, Layout::pluginSnapshotRow.y), at (*cueList, 300, 150));
    restPointer();
    ASSERT_TRUE (waitUntil ([&] { return ! isEmptyTree (*cueList); }, 5000))
        << where() << ": no cue in the list; " << UiTestSupport::saveArtefact (screen ({ cueList->x, cueList->y, cueList->width, cueList->height }), "VelarionShow-cue-list.png").getFullPathName();

    beginStep ("fire the cue");
    mouse.click (at (*cueList, 88, cueList->height - 20)); // "Go Next"
    restPointer();
    EXPECT_TRUE (levelBecomes (client, 0, peakBefore, 0.01f, seen))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " in the snapshot";
    // A tempo cue: the tool bar's "Tempo Change" icon dragged onto the tree
    // (below the first cue: a second cue group), its tempo typed into its
    // editor, fired by "Go Next".
    beginStep ("add a tempo cue");
    mouse.drag (at (*cueList, 289, 45), at (*cueList, 300, 300));
    restPointer();
    const auto tempoRow = at (*cueList, 200, 175);
    ASSERT_TRUE (waitUntil ([&] { return hasRow (*cueList, 175); }, 5000)) << where() << ": no second cue; "
              << UiTestSupport::saveArtefact (screen ({ cueList->x, cueList->y, cueList->width, cueList->height }),
                                              "VelarionShow-cue-list.png").getFullPathName();
    {
        // Its editor follows the selection a moment after the click (from
        // the message loop): the field is clicked once the editor shows.
        // (Seen on a loaded machine: clicked at once, the click reached the
        // editor shown before, and the "90" typed went there.)
        const juce::Rectangle<int> editorArea (cueList->x + 10, cueList->y + 560, 250, 120);
        const auto before = screen (editorArea);
        mouse.click (tempoRow); // its editor below the tree
        // (Unchanged when the new cue's editor showed already.)
        areaChanges (editorArea, before, 20000);
        ASSERT_TRUE (settles (editorArea)) << where() << ": the cue editor kept changing; "
            << UiTestSupport::saveArtefact (screen ({ cueList->x, cueList->y, cueList->width, cueList->height }),
                                            "VelarionShow-cue-list.png").getFullPathName();
    }
    mouse.click (at (*cueList, 72, 607)); // "New Tempo:"
    ASSERT_TRUE (XWindows::sendKey (cueList->id, XK_a, XK_Control_L)) << where();
    ASSERT_TRUE (XWindows::typeText (cueList->id, "90")) << where();
    ASSERT_TRUE (XWindows::sendKey (cueList->id, XK_Return)) << where();

    beginStep ("fire the tempo cue");
    {
        // (The first cue fired last: the list has no next cue, so the new
        // group is fired by a double click on its row.)  The main window's
        // "Project Tempo" then shows the new tempo (checked in the saved
        // file below).
        const auto tempoShown = [&] { const auto p = inMain (1100, 28); return juce::Rectangle<int> (p.x, p.y, 110, 28); };
        const auto before = screen (tempoShown());
        mouse.click (at (*cueList, 400, 141), 1, 2);
        restPointer();
        EXPECT_TRUE (areaChanges (tempoShown(), before, 20000))
            << where() << ": the project tempo shown stayed; "
            << UiTestSupport::saveArtefact (screen ({ 0, 0, 1920, 1080 }), "VelarionShow-tempo.png").getFullPathName();
    }

    // An audio cue: a sound file dropped from outside (as from a file
    // manager) below the cues, fired by a double click on its row, heard
    // on the second output (which the audio cues' first output feeds).
    beginStep ("drop an audio file on the cue list");
    const auto toneFile = writeTone (project.getSiblingFile ("Show Tone.wav"));
    ASSERT_TRUE (toneFile.existsAsFile()) << where();
    // (The program answers each message of the drop from its message
    // thread: a loaded machine is given its time.)
    juce::String stopped;
    ASSERT_TRUE (XWindows::dropFiles ({ toneFile.getFullPathName() }, at (*cueList, 300, 350).x,
                                      at (*cueList, 300, 350).y, 20000 * slowness, &stopped))
        << where() << ": the cue list did not take the drop (waited for " << stopped << ")" << windowList();
    ASSERT_TRUE (waitUntil ([&] { return hasRow (*cueList, Layout::audioCueRowY); }, 5000))
        << where() << ": no third cue; "
        << UiTestSupport::saveArtefact (screen ({ cueList->x, cueList->y, cueList->width, cueList->height }),
                                        "VelarionShow-cue-list.png").getFullPathName();

    beginStep ("fire the audio cue");
    EXPECT_TRUE (levelBecomes (client, 1, 0.0f, 0.0f, seen)) << where() << ": the second output carries " << seen;
    const auto hearTone = [&] (int timeoutMs) { return levelBecomes (client, 1, toneLevel, 0.02f, seen, timeoutMs); };
    EXPECT_TRUE (actUntilHeard ("the audio cue fired", [&] { mouse.click (at (*cueList, 400, Layout::audioCueRowY), 1, 2); },
                                hearTone))
        << where() << ": the second output carries " << seen << ", the tone " << toneLevel;

    ASSERT_TRUE (closeWithClick (*cueList, { cueList->width - 21, 17 }, "Cue List 1")) // the close button
        << where() << ": the cue list stayed open";

    // The cue list fired from a control surface: an OSC controller that
    // listens on a port the system found free, sent the program's cue
    // commands.
    beginStep ("find a free OSC port");
    {
        juce::DatagramSocket probe;
        ASSERT_TRUE (probe.bindToPort (0)) << where() << ": no UDP port could be bound";
        oscPort = probe.getBoundPort();
        ASSERT_GT (oscPort, 0) << where();
    }
    ASSERT_NO_FATAL_FAILURE (addOscController ("Stage", oscPort));

    beginStep ("fire the cue over OSC");
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));
    EXPECT_TRUE (fireFirstCueOverOsc (client, oscPort, peakBefore, seen))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " in the snapshot";

    // The cue fired from MIDI: a device on the pipe's port, the list
    // listening to it, and a trigger learnt from a note played into it.
    ASSERT_NO_FATAL_FAILURE (addPipeMidiInput());
    {
        const auto cueListForMidi = openCueList();
        ASSERT_TRUE (cueListForMidi.has_value()) << where() << ": the cue list did not open" << windowList();
        ASSERT_NO_FATAL_FAILURE (hearMidiInputInCueList (*cueListForMidi));
        ASSERT_NO_FATAL_FAILURE (learnCueTrigger (*cueListForMidi));
        ASSERT_TRUE (closeWithClick (*cueListForMidi, { cueListForMidi->width - 21, 17 }, "Cue List 1")) // the close button
            << where() << ": the cue list stayed open";
    }

    beginStep ("fire the cue from MIDI");
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));
    EXPECT_TRUE (fireCueFromMidi (client, peakBefore, seen))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " in the snapshot";

    // (Stored after the tempo cue, so that its recall keeps that tempo.)
    beginStep ("store a global snapshot");
    ASSERT_NO_FATAL_FAILURE (createSnapshot (Layout::globalSnapshotCreate, "New Global Snapshot", "Verse"));

    // (A new global snapshot leaves the patch alone on recall; it recalls
    // mutes.)
    beginStep ("mute the first chain");
    clickInMain (Layout::navigatorFirstChainMute);
    restPointer();
    EXPECT_TRUE (levelBecomes (client, 0, 0.0f, 0.0f, seen)) << where() << ": the first output carries " << seen;

    beginStep ("recall the global snapshot");
    const auto recallGlobalSnapshot = [&] {
        clickInMain (Layout::globalSnapshotRow);
        clickInMain (Layout::globalSnapshotRecall);
    };
    EXPECT_TRUE (actUntilHeard ("the global snapshot recalled", recallGlobalSnapshot, hearStoredGain))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " when stored";

    ASSERT_NO_FATAL_FAILURE (saveAs (project));
    ASSERT_NO_FATAL_FAILURE (quit());

    beginStep ("read the saved project");
    const auto saved = readProject (project);
    ASSERT_TRUE (saved.isValid()) << where();
    const auto chains = saved.getChildWithName ("Chains");
    ASSERT_EQ (chains.getNumChildren(), 2) << where() << ": " << saved.toXmlString();
    const auto text = chains.toXmlString();
    const auto vocals = text.indexOf ("Vocals"), keys = text.indexOf ("\"Keys\"");
    EXPECT_TRUE (vocals >= 0 && keys > vocals) << where() << ": " << text;
    const auto gain = text.indexOf ("VelarionTestGain"), wide = text.indexOf ("VelarionTestWideEditor");
    EXPECT_TRUE (gain > vocals && wide > gain && wide < keys) << where() << ": both plug-ins in the first chain, "
                                                              << "in that order: " << text;

    const auto gainState = findTree (chains, "Plugin", "pluginName", "VelarionTestGain");
    EXPECT_TRUE (findTree (gainState, "PluginSnapshot", "name", "Half").isValid())
        << where() << ": no snapshot \"Half\" of the gain: " << gainState.toXmlString();
    const auto verse = findTree (saved.getChildWithName ("GlobalSnapshots"), "GlobalSnapshot", "GSname", "Verse");
    ASSERT_TRUE (verse.isValid()) << where() << ": no global snapshot \"Verse\": "
                                  << saved.getChildWithName ("GlobalSnapshots").toXmlString();
    EXPECT_TRUE (findTree (verse.getChildWithName ("AudioPatch"), "point", "inputNodeId", 2).isValid())
        << where() << ": the global snapshot holds no connection to hardware output 1";

    EXPECT_EQ ((double) saved.getChildWithName ("TempoAndSync")["Tempo"], 90.0)
        << where() << ": the tempo cue did not set the tempo: "
        << findTree (saved.getChildWithName ("CueLists"), {}, "CueTypeId", 22).toXmlString();
    const auto cueLists = saved.getChildWithName ("CueLists");
    EXPECT_TRUE (findTree (cueLists, {}, "CueTypeId", 22).isValid()) // a tempo change cue
        << where() << ": no tempo cue in " << cueLists.toXmlString().substring (0, 3000);
    EXPECT_TRUE (findTree (cueLists, {}, "CueTypeId", 17).isValid()) // a plug-in snapshot cue
        << where() << ": no plug-in snapshot cue in " << cueLists.toXmlString().substring (0, 3000);
    EXPECT_EQ (juce::File (findTree (cueLists, {}, "CueTypeId", 31)["AudioFileName"].toString()), toneFile)
        << where() << ": no audio cue of the dropped file in " << cueLists.toXmlString().substring (0, 3000);
    const auto osc = findTree (saved, {}, "OSCInPort", oscPort);
    EXPECT_EQ (osc["ControllerName"].toString(), "Stage")
        << where() << ": no OSC controller on port " << oscPort << " in "
        << saved.getChildWithName ("HardwareControllers").toXmlString().substring (0, 3000);
    const auto pedal = findTree (saved, "InputDevice", "HWname", "Show Pedal");
    EXPECT_TRUE (pedal.isValid() && (bool) pedal["Enabled"] && pedal["UserLabel"] == "New Input Device")
        << where() << ": no MIDI input made on the pipe in "
        << saved.getChildWithName ("MidiDevices").toXmlString().substring (0, 3000);
    const auto trigger = findTree (cueLists, "MidiTrigger", "active", true);
    const auto* triggerBytes = trigger["triggerMessage"].getBinaryData();
    EXPECT_TRUE (triggerBytes != nullptr && *triggerBytes == juce::MemoryBlock ("\x90\x3c\x64", 3))
        << where() << ": no MIDI trigger of the note in " << cueLists.toXmlString().substring (0, 3000);
    EXPECT_TRUE (pedal.isValid() && findTree (cueLists, {}, "MidiTriggerDeviceId", pedal["ID"]).isValid())
        << where() << ": the cue list does not hear the pipe's device";

    beginStep ("start again with the project");
    VelarionProcess again (velarion.getHome());
    ASSERT_TRUE (startAndSettle (again, { project.getFullPathName() }, midiPipeEnvironment())) << where();
    ASSERT_TRUE (waitUntil ([&] { return (again.process().getStdErr() + again.dataFile ("CrashLogs/debuglog.txt").loadFileAsString())
                                             .contains ("loadProject - done"); }, 30000))
        << where() << ": " << again.describe();

    app = &again;
    ASSERT_TRUE (waitUntil ([&] { return ! again.hasSplash() && mainWindow().id != 0; }, 20000))
        << where() << ": " << again.describe();

    beginStep ("listen to the first chain again");
    ASSERT_TRUE (connect (client)) << where() << ": " << client.getError();
    // The gain as its snapshot left it, the patch as it was saved.
    EXPECT_TRUE (levelBecomes (client, 0, peakBefore, 0.01f, seen))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " before the restart";
    EXPECT_TRUE (levelBecomes (client, 1, 0.0f, 0.0f, seen)) << where() << ": the second output carries " << seen;

    beginStep ("recall the global snapshot after the restart");
    clickInMain (Layout::navigatorFirstChainMute);
    restPointer();
    EXPECT_TRUE (levelBecomes (client, 0, 0.0f, 0.0f, seen)) << where() << ": the first output carries " << seen;
    EXPECT_TRUE (actUntilHeard ("the global snapshot recalled", recallGlobalSnapshot, hearStoredGain))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " when stored";

    beginStep ("recall the plug-in snapshot after the restart");
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));
    EXPECT_TRUE (actUntilHeard ("the plug-in snapshot recalled", recallPluginSnapshot, hearStoredGain))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " when stored";

    beginStep ("fire the cue after the restart");
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));
    std::optional<XWindows::Window> cueListAgain;
    for (int attempt = 0; attempt < 3 && ! cueListAgain.has_value(); ++attempt)
    {
        clickedAgain ("the cue list's row, double", attempt);
        clickInMain (Layout::cueListRow, 2); // a double click opens the list's window
        cueListAgain = windowNamed ("Cue List 1", false, 10000);
    }
    ASSERT_TRUE (cueListAgain.has_value()) << where() << ": the cue list did not open" << windowList();
    ASSERT_TRUE (painted (*cueListAgain)) << where();
    EXPECT_FALSE (isEmptyTree (*cueListAgain)) << where() << ": the cue list shows no cue";
    mouse.click (at (*cueListAgain, 88, cueListAgain->height - 20)); // "Go Next"
    restPointer();
    EXPECT_TRUE (levelBecomes (client, 0, peakBefore, 0.01f, seen))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " in the snapshot";

    beginStep ("fire the audio cue after the restart");
    EXPECT_TRUE (levelBecomes (client, 1, 0.0f, 0.0f, seen)) << where() << ": the second output carries " << seen;
    EXPECT_TRUE (actUntilHeard ("the audio cue fired", [&] { mouse.click (at (*cueListAgain, 400, Layout::audioCueRowY), 1, 2); },
                                hearTone))
        << where() << ": the second output carries " << seen << ", the tone " << toneLevel;

    // The controller came back with the project and listens again.
    beginStep ("fire the cue over OSC after the restart");
    ASSERT_TRUE (closeWithClick (*cueListAgain, { cueListAgain->width - 21, 17 }, "Cue List 1")) // the close button (it covers the chains)
        << where() << ": the cue list stayed open";
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));
    EXPECT_TRUE (fireFirstCueOverOsc (client, oscPort, peakBefore, seen))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " in the snapshot";

    // The device, the list's device and the trigger came back with the
    // project: the note fires the cue again.
    beginStep ("fire the cue from MIDI after the restart");
    ASSERT_NO_FATAL_FAILURE (turnGainDown (client, peakBefore));
    EXPECT_TRUE (fireCueFromMidi (client, peakBefore, seen))
        << where() << ": the first output carries " << seen << ", " << peakBefore << " in the snapshot";

    beginStep ("quit again");
    again.signal (SIGTERM);
    // The recalls changed the project: the program asks to save it (Return
    // answers "Yes", which saves it to its file).
    if (const auto question = windowNamed ("Save Project?", false, 5000))
    {
        EXPECT_TRUE (XWindows::sendKey (question->id, XK_Return)) << where();
    }
    ASSERT_TRUE (again.waitForExit (2 * quitLimitMs)) << where() << ": " << again.describe();
    EXPECT_TRUE (again.process().exitedWith (0)) << where() << ": " << again.describe();

    // Both runs called JUCE's VST3 host as it requires (on the message
    // thread where it asks for it): it asserted nothing.
    for (auto* run : { &velarion, &again })
    {
        juce::StringArray lines, asserted;
        lines.addLines (run->process().getStdErr());
        for (const auto& line : lines)
            if (line.contains ("JUCE Assertion failure in juce_VST3PluginFormat.cpp"))
                asserted.add (line);
        EXPECT_TRUE (asserted.isEmpty()) << where() << ": " << asserted.joinIntoString ("\n");
    }

    beginStep ("read the project saved after the restart");
    const auto last = readProject (project);
    ASSERT_TRUE (last.isValid()) << where();
    EXPECT_EQ (last.getChildWithName ("Chains").getNumChildren(), 2) << where();
    EXPECT_EQ ((double) last.getChildWithName ("TempoAndSync")["Tempo"], 90.0) << where();
    EXPECT_TRUE (findTree (last, "PluginSnapshot", "name", "Half").isValid()) << where();
    EXPECT_TRUE (findTree (last, "GlobalSnapshot", "GSname", "Verse").isValid()) << where();
    for (const int cueType : { 17, 22, 31 })
        EXPECT_TRUE (findTree (last.getChildWithName ("CueLists"), {}, "CueTypeId", cueType).isValid())
            << where() << ": no cue of type " << cueType;
}

// The first half of the show with the program under valgrind: no invalid
// read or write, and no block definitely lost at the exit (JUCE's
// singletons and the X and font libraries leave blocks still reachable,
// which are not counted).  Slow: run as its own CTest case
// (valgrind.VelarionShow.FirstHalf), which sets VELARION_SHOW_UNDER_VALGRIND.
TEST_F (VelarionShow, TheFirstHalfRunsCleanUnderValgrind)
{
    if (std::getenv ("VELARION_SHOW_UNDER_VALGRIND") == nullptr)
        GTEST_SKIP() << "run by the CTest case valgrind.VelarionShow.FirstHalf";
    const juce::File valgrind ("/usr/bin/valgrind");
    ASSERT_TRUE (valgrind.existsAsFile()) << "valgrind is needed (scripts/install-packages installs it)";
    const XWindows::KeyboardLock keyboard; // this test types and moves the pointer

    slowness = 10;
    const auto report = velarion.getHome().getChildFile ("valgrind.txt");
    velarion.setLauncher ({ valgrind.getFullPathName(), "-q", "--undef-value-errors=no", "--error-exitcode=99",
                            "--leak-check=full", "--errors-for-leak-kinds=definite",
                            "--log-file=" + report.getFullPathName() });

    beginStep ("start under valgrind");
    // (Large blocks: under valgrind the program's threads take turns, and
    // an audio thread called 187 times a second left the message thread so
    // little that a menu took a minute to show on a loaded machine.  This
    // half of the show listens to nothing.)
    ASSERT_TRUE (jack.start (48000, 4096)) << jack.getError();
    ASSERT_TRUE (velarion.start()) << where();
    ASSERT_TRUE (waitUntil ([&] { return log().contains ("Log started: "); }, 30000))
        << where() << ": " << velarion.describe();
    ASSERT_TRUE (waitUntil ([&] { return ! velarion.hasSplash() && mainWindow().id != 0; }, 20000))
        << where() << ": " << velarion.describe();

    ASSERT_NO_FATAL_FAILURE (scanPlugins());
    ASSERT_NO_FATAL_FAILURE (addChain ("Vocals"));
    ASSERT_NO_FATAL_FAILURE (addPlugin (0, "VelarionTestGain", { 320, 120 }));
    {
        const auto editor = newWindow (sized (320, 120));
        ASSERT_TRUE (editor.has_value()) << where();
        ASSERT_NO_FATAL_FAILURE (closePluginWindow (*editor));
    }
    ASSERT_NO_FATAL_FAILURE (saveAs (project));

    beginStep ("quit under valgrind");
    restPointer();
    // (Again while the main window stays: seen once, the slow program never
    // took the first Ctrl+Q.)
    bool quitting = false;
    for (int attempt = 0; attempt < 3 && ! quitting; ++attempt)
    {
        ASSERT_TRUE (key (XK_q, XK_Control_L)) << where();
        quitting = windowGone ("Velarion", false, 6000);
    }
    // (Valgrind checks for leaks as the program ends: minutes on a loaded
    // machine.)
    ASSERT_TRUE (velarion.waitForExit (360000)) << where() << ": " << velarion.describe();
    EXPECT_TRUE (velarion.process().exitedWith (0))
        << where() << ": " << velarion.describe() << "\n" << report.loadFileAsString();
    EXPECT_EQ (report.loadFileAsString().trim(), "") << where();
}
