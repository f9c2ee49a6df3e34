#pragma once

#include "support/TimedProcess.h"
#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

/** The top-level windows of the X display (needs one), for checks from
    outside a program. */
namespace XWindows
{
struct Window
{
    unsigned long id = 0;
    juce::String name;
    int x = 0, y = 0; // on the screen
    int width = 0, height = 0;
    bool mapped = false;
    long pid = 0; // _NET_WM_PID, 0 when not set
};

/** Every window below the root (children of top-level frames included),
    with its name (WM_NAME) and size. */
std::vector<Window> list();

/** The mapped windows of that name (of that process only, when a process
    id is given). */
std::vector<Window> named (const juce::String& name, long pid = 0);

/** Types a key (an X keysym, e.g. XK_Escape), with a modifier key held
    when one is given (e.g. XK_Control_L), into the window, giving it the
    input focus first, through the XTest extension; false when that is
    missing (libXtst.so.6, loaded at run time).  Window 0 types into
    whichever window has the focus (a menu or dialog that took it). */
bool sendKey (unsigned long window, unsigned long keysym, unsigned long modifierKeysym = 0);

/** Types the text (ASCII: letters, digits, spaces and the usual
    punctuation, Shift held where the US layout needs it) key by key into
    the window as sendKey does; false when a character has no key. */
bool typeText (unsigned long window, const juce::String& text);

/** Drops the files on the screen point as a file manager does, through
    the XDND protocol (version 3, "text/uri-list", copy): enters the
    XDND-aware window under the point, moves to it, answers the window's
    request for the data and drops.  True once the window has taken the
    drop (XdndFinished); false when no window there takes drops or it does
    not answer within the time limit, and then, when asked, what it was
    waiting for in `stopped`.  Paths are absolute. */
bool dropFiles (const juce::StringArray& paths, int screenX, int screenY, int timeoutMs = 5000,
                juce::String* stopped = nullptr);

/** Whether the window's program still runs its event loop: it is offered
    a drag (XDND enter and position, then leave) and answers it (asks for
    the dragged data or sends a status) within the time.  A program stuck
    on its message thread answers nothing. */
bool answers (unsigned long window, int timeoutMs);

/** Typed keys go to whichever window has the focus of the shared X
    display, so tests that type hold this lock (a file lock across the test
    processes CTest runs side by side, one per X display) for as long as
    they type and watch the effect. */
class KeyboardLock
{
public:
    KeyboardLock();
    ~KeyboardLock();

private:
    int descriptor = -1;
};
} // namespace XWindows

/** The built Velarion as a child process with a home folder of its own (so
    its own "settings.xml" and data folder), checked from outside: its X
    windows, its files, its exit.  Every wait has a time limit; the process
    is killed when the object goes. */
class VelarionProcess
{
public:
    /** A new home folder (deleted at the end); share one by passing another
        process's home. */
    VelarionProcess();
    explicit VelarionProcess (const juce::File& homeToShare);
    ~VelarionProcess();

    /** The built program, or the one VELARION_TEST_PROGRAM names (another
        build of it, e.g. with a sanitizer). */
    static juce::File executable();

    bool start (const juce::StringArray& arguments = {}, const juce::StringPairArray& environment = {});
    /** A program that the next starts run Velarion under (e.g. valgrind and
        its options; it must keep the process id, as valgrind does). */
    void setLauncher (const juce::StringArray& commandBefore) { launcher = commandBefore; }
    /** SIGTERM, SIGINT or SIGKILL. */
    void signal (int signalNumber);
    /** Waits until the program ends; false when it still runs after the
        time given: it is then killed, and describe() shows where each of
        its threads stood (threadStacks) before that. */
    bool waitForExit (int timeoutMs);
    /** Every thread's stack of the running program, read by gdb attached
        to it for the moment (through valgrind's debugger server when it
        runs under valgrind; gdb is killed after the time given); a note
        saying why when they cannot be read. */
    juce::String threadStacks (int timeoutMs = 120000);
    TimedProcess& process() { return child; }

    const juce::File& getHome() const { return home; }
    juce::File getDataFolder() const;
    juce::File dataFile (const juce::String& relativePath) const { return getDataFolder().getChildFile (relativePath); }

    /** Writes "settings.xml" with these values before a start. */
    void seedSettings (const juce::StringPairArray& values) const;
    /** A value of "settings.xml" as stored ("" when absent or unreadable). */
    juce::String setting (const juce::String& key) const;

    /** The reply file for the program's questions (VELARION_PROMPT_REPLIES)
        and the questions it recorded. */
    juce::File writeReplies (const juce::String& repliesXml) const;
    juce::StringArray askedQuestions() const;

    /** Runs until the condition holds or the time is up, looking every
        pollMs. */
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs, int pollMs = 50);

    /** Its mapped X windows of that name. */
    std::vector<XWindows::Window> windows (const juce::String& name);
    /** The splash screen (585 x 316) and the main window, both titled
        "Velarion". */
    bool hasSplash();
    bool hasMainWindow();

    /** What went wrong, for failure messages. */
    juce::String describe() { return child.describe() + stacksBeforeKill; }

private:
    juce::File home;
    bool ownsHome = false;
    TimedProcess child;
    juce::File replyFile;
    juce::StringArray launcher;
    juce::String stacksBeforeKill;
};
