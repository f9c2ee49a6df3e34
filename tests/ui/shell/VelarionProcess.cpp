/*
 * Starts the Velarion program as a child process under a chosen home folder and drives its windows
 * from outside as a separate X client. Settings, prepared replies and the log of asked questions
 * pass between test and program as files in that home, so they have to be written before start()
 * if the program is to find them at launch. Windows are found by title and process id; the id then
 * goes to the key functions or to answers(), while dropFiles() works from a screen point. The
 * XWindows functions that talk to the server open and close a display connection of their own on
 * each call. Typing goes to whichever window has the input focus, which the whole display shares,
 * and KeyboardLock lets test processes take turns at it.
 */
#include "ui/shell/VelarionProcess.h"
#include "look/ReplyFilePrompts.h"
#include "support/GdbStacks.h"
#include "support/TestHelpers.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <csignal>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

VelarionProcess::VelarionProcess()
    : home (juce::File::createTempFile ("velarion-home")), ownsHome (true)
{
    // createTempFile only picks an unused name; nothing exists on disk until this call.
    home.createDirectory();
}

// Does not create the folder, unlike the default constructor, so two objects can work on one home
// one after the other.
VelarionProcess::VelarionProcess (const juce::File& homeToShare) : home (homeToShare) {}

VelarionProcess::~VelarionProcess()
{
    // The child goes first: a program still running could write into the folder while it is being
    // deleted.
    child.kill();
    if (ownsHome)
        home.deleteRecursively();
}

juce::File VelarionProcess::executable()
{
    // Another build of the program (one with a sanitizer) when named.
    const auto other = juce::SystemStats::getEnvironmentVariable ("VELARION_TEST_PROGRAM", {});
    // The variable replaces the whole path, not just the folder, and juce::File expects it to be
    // absolute.
    if (other.isNotEmpty())
        return juce::File (other);
    return TestHelpers::buildFolder().getChildFile ("bin/Velarion");
}

// Follows from HOME, which start() sets to the home folder, so the test and the program look at
// the same files.
juce::File VelarionProcess::getDataFolder() const
{
    return home.getChildFile (".config/halvendor/Velarion 2");
}

// Builds the command line as launcher, program, arguments: a launcher of {"valgrind", "-q"} and an
// argument "a" give valgrind -q <program> a. With an empty launcher the program itself comes
// first.
bool VelarionProcess::start (const juce::StringArray& arguments, const juce::StringPairArray& environment)
{
    auto all = launcher;
    all.add (executable().getFullPathName());
    all.addArray (arguments);
    auto env = environment;
    // Set after the caller's variables are copied, so a HOME among them is overridden and the
    // program stays inside the test's folder.
    env.set ("HOME", home.getFullPathName());
    if (replyFile != juce::File())
        env.set (ReplyFilePrompts::environmentVariable, replyFile.getFullPathName());
    // Stacks left by an earlier run must not be taken for those of this one.
    stacksBeforeKill = {};
    return child.start (all, env);
}

void VelarionProcess::signal (int signalNumber)
{
    // kill() with process id 0 would signal the whole process group of the test itself, so nothing
    // is sent without a child.
    if (child.getProcessId() > 0)
        ::kill (child.getProcessId(), signalNumber);
}

// Polls until the child ends or the time is up. A child that has already ended gives true even
// with a timeout of 0. After a timeout the result is false in every case, and the call lasts
// longer than timeoutMs by the time spent on reading the stacks.
bool VelarionProcess::waitForExit (int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (child.isRunning())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            // Read before the kill, since a dead process has no threads left to show.
            stacksBeforeKill = "--- stacks (the program did not end in time):\n" + threadStacks();
            child.waitForExit (0); // killed, unless it ended while gdb read them
            return false;
        }
        juce::Thread::sleep (5);
    }
    return true;
}

// Gives text in every case, so that callers can put it straight into a failure message: the
// stacks, or a note in brackets saying why there are none.
juce::String VelarionProcess::threadStacks (int timeoutMs)
{
    if (! child.isRunning())
        return "(not running)\n";
    // Under valgrind, through its own debugger server; under another
    // launcher, not at all.
    if (launcher.isEmpty())
        return GdbStacks::ofProcess (child.getProcessId(), timeoutMs);
    // Compares the end of the name, so a full path such as /usr/bin/valgrind matches too.
    if (launcher[0].endsWith ("valgrind"))
        return GdbStacks::ofProcessUnderValgrind (child.getProcessId(), executable(), timeoutMs);
    return "(not read: the program runs under " + launcher[0] + ")\n";
}

// Writes the XML layout of a juce::PropertiesFile: a PROPERTIES root with one VALUE element per
// key. The whole file is replaced, so keys missing from values are lost. A program that is already
// running does not see the change until it reads the file again.
void VelarionProcess::seedSettings (const juce::StringPairArray& values) const
{
    juce::XmlElement root ("PROPERTIES");
    for (auto& key : values.getAllKeys())
    {
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", key);
        value->setAttribute ("val", values[key]);
    }
    getDataFolder().createDirectory();
    root.writeTo (dataFile ("settings.xml"));
}

// Parses the file again on each call, so it shows what the program last saved and not what it
// holds in memory. A missing or malformed file, an absent key and an empty value all give an empty
// string.
juce::String VelarionProcess::setting (const juce::String& key) const
{
    const auto xml = juce::XmlDocument::parse (dataFile ("settings.xml"));
    if (xml == nullptr)
        return {};
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == key)
            return value->getStringAttribute ("val");
    return {};
}

// Remembers the path in replyFile, which start() hands to the program through the environment; a
// program started before the first call is never told of it.
juce::File VelarionProcess::writeReplies (const juce::String& repliesXml) const
{
    auto& file = const_cast<juce::File&> (replyFile);
    file = home.getChildFile ("replies.xml");
    file.replaceWithText (repliesXml);
    // Otherwise askedQuestions() would still return the lines of an earlier run.
    juce::File (file.getFullPathName() + ".asked").deleteFile();
    return file;
}

// Returns the non-blank lines in file order; the list is empty as long as the program has not
// created the file.
juce::StringArray VelarionProcess::askedQuestions() const
{
    juce::StringArray lines;
    juce::File (replyFile.getFullPathName() + ".asked").readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

// Tests the condition before looking at the clock, so it runs at least once and a change during
// the last sleep still counts. With a timeout of 100 and a poll of 30 the tests fall at about 0,
// 30, 60, 90 and 120 ms, and only after the last one does it give up.
bool VelarionProcess::waitUntil (const std::function<bool()>& condition, int timeoutMs, int pollMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (pollMs);
    }
}

std::vector<XWindows::Window> VelarionProcess::windows (const juce::String& name)
{
    // The check matters because XWindows::named() takes process id 0 to mean any process, which
    // would return the windows of other running instances.
    return child.getProcessId() > 0 ? XWindows::named (name, (long) child.getProcessId())
                                    : std::vector<XWindows::Window>();
}

// Splash and main window share the title "Velarion", so only the size of 585 by 316 tells them
// apart. Only viewable windows are considered, as named() filters out the rest.
bool VelarionProcess::hasSplash()
{
    for (auto& w : windows ("Velarion"))
        if (w.width == 585 && w.height == 316)
            return true;
    return false;
}

// A difference in one dimension is enough, so a window of 585 by 400 counts. This and hasSplash()
// can both be true at the same time.
bool VelarionProcess::hasMainWindow()
{
    for (auto& w : windows ("Velarion"))
        if (w.width != 585 || w.height != 316)
            return true;
    return false;
}

//==============================================================================
namespace XWindows
{
namespace
{
// Adds each child of the window and then, before its next sibling, what lies inside it. Starting
// at depth 0 from the root this covers three levels, enough to reach program windows that a window
// manager has put inside frames. Here ::Window is the X id and plain Window is this namespace's
// own struct.
void collect (Display* display, ::Window window, std::vector<Window>& result, int depth)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        Window entry;
        entry.id = children[i];
        // WM_NAME as stored (JUCE stores it as UTF8_STRING, which
        // XFetchName does not return).
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // The length is counted in units of four bytes, so at most 4096 bytes of the title are
            // read.
            if (XGetWindowProperty (display, children[i], XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format,
                                    &items, &after, &data) == Success && data != nullptr)
            {
                if (format == 8)
                    entry.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) items);
                XFree (data);
            }
        }
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, children[i], &attributes) != 0)
        {
            entry.width = attributes.width;
            entry.height = attributes.height;
            // IsViewable also requires all ancestors to be mapped; a window inside a hidden frame
            // does not count as mapped.
            entry.mapped = attributes.map_state == IsViewable;
            ::Window child = 0;
            // The position in the attributes is relative to the parent, so the window's own origin
            // is translated to root coordinates instead.
            XTranslateCoordinates (display, children[i], DefaultRootWindow (display), 0, 0, &entry.x, &entry.y, &child);
        }
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, children[i], XInternAtom (display, "_NET_WM_PID", False), 0, 1, False,
                                XA_CARDINAL, &type, &format, &items, &after, &data) == Success && data != nullptr)
        {
            // Xlib hands out 32-bit property items as an array of long, which is eight bytes wide
            // on 64-bit Linux, hence the cast to unsigned long. Without the property the entry
            // keeps its initial pid.
            if (items == 1 && format == 32)
                entry.pid = (long) *reinterpret_cast<unsigned long*> (data);
            XFree (data);
        }
        result.push_back (entry);
        if (depth < 2)
            collect (display, children[i], result, depth + 1);
    }
    if (children != nullptr)
        XFree (children);
}
} // namespace

// Without a display the list is empty, just as it is when there are no windows.
std::vector<Window> list()
{
    std::vector<Window> result;
    if (auto* display = XOpenDisplay (nullptr))
    {
        collect (display, DefaultRootWindow (display), result, 0);
        XCloseDisplay (display);
    }
    return result;
}

// The title has to match exactly, and pid 0 accepts windows of any process.
std::vector<Window> named (const juce::String& name, long pid)
{
    std::vector<Window> result;
    for (auto& window : list())
        if (window.mapped && window.name == name && (pid == 0 || window.pid == pid))
            result.push_back (window);
    return result;
}

namespace
{
/** The XTest key call, loaded at run time (null without libXtst.so.6). */
struct FakeKeys
{
    using FakeKey = int (*) (Display*, unsigned int, int, unsigned long);

    // Leaves fake null if either the library or the symbol is missing. press() calls it unchecked,
    // so Typist::isUsable() has to be asked first.
    FakeKeys()
    {
        library = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
            fake = reinterpret_cast<FakeKey> (dlsym (library, "XTestFakeKeyEvent"));
    }
    ~FakeKeys()
    {
        if (library != nullptr)
            dlclose (library);
    }

    // Sends modifier down, key down, key up, modifier up. For Ctrl+S that is Ctrl down, S down, S
    // up, Ctrl up.
    bool press (Display* display, unsigned long keysym, unsigned long modifierKeysym) const
    {
        const auto keycode = XKeysymToKeycode (display, keysym);
        // Keycode 0 means that no key of the current layout produces the keysym; nothing has been
        // sent by then.
        if (keycode == 0)
            return false;
        const auto modifier = modifierKeysym != 0 ? XKeysymToKeycode (display, modifierKeysym) : 0;
        bool ok = modifier == 0 || fake (display, modifier, True, CurrentTime) != 0;
        ok = ok && fake (display, keycode, True, CurrentTime) != 0 && fake (display, keycode, False, CurrentTime) != 0;
        // The release comes before "&& ok" so that it is sent even after a failed key; otherwise
        // the modifier would stay held down for every program on the display.
        if (modifier != 0)
            ok = fake (display, modifier, False, CurrentTime) != 0 && ok;
        // Waits until the server has processed the keys, which says nothing about whether the
        // program has handled them yet.
        XSync (display, False);
        return ok;
    }

    void* library = nullptr;
    FakeKey fake = nullptr;
};

// Window 0 leaves the focus alone, so the keys go to whichever window has it already. The XSync
// makes the server process the focus change before any key follows.
void focus (Display* display, unsigned long window)
{
    if (window == 0)
        return;
    XRaiseWindow (display, window);
    XSetInputFocus (display, window, RevertToParent, CurrentTime);
    XSync (display, False);
}

/** A connection to the display with XTest's key call, the window given
    the input focus first; not usable without a display or XTest. */
struct Typist
{
    explicit Typist (unsigned long window) : display (XOpenDisplay (nullptr))
    {
        if (isUsable())
            focus (display, window);
    }
    // The display is closed in the body, before the member keys unloads libXtst: the extension
    // library takes part in closing a display it was used on, and its code must still be loaded
    // then.
    ~Typist()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isUsable() const { return display != nullptr && keys.fake != nullptr; }
    bool press (unsigned long keysym, unsigned long modifierKeysym) const
    {
        return keys.press (display, keysym, modifierKeysym);
    }

    const FakeKeys keys;
    Display* const display;
    JUCE_DECLARE_NON_COPYABLE (Typist)
};
} // namespace

// A true result means the server took the key events, so a test should still wait for their
// effect, for instance with waitUntil(). A modifierKeysym of 0 sends the key alone.
bool sendKey (unsigned long window, unsigned long keysym, unsigned long modifierKeysym)
{
    // Through the XTest extension the server delivers the key as typed;
    // JUCE takes no notice of a key event sent to a window with XSendEvent.
    // Without XTest (Debian libxtst6, which scripts/install-packages
    // installs) there is no way to type into a JUCE window.
    const Typist typist (window);
    return typist.isUsable() && typist.press (keysym, modifierKeysym);
}

bool typeText (unsigned long window, const juce::String& text)
{
    // One connection serves the whole text, so the focus is set once at the start and not again
    // for each character.
    const Typist typist (window);
    if (! typist.isUsable())
        return false;

    // The US layout's shifted characters.
    static const juce::String shifted ("~!@#$%^&*()_+{}|:\"<>?"), unshifted ("`1234567890-=[]\\;',./");
    bool ok = true;
    for (auto c : text)
    {
        unsigned long keysym = 0, modifier = 0;
        if (juce::CharacterFunctions::isUpperCase (c))
        {
            // Upper and lower case sit on the same key; the Shift is what makes the capital, so
            // 'A' goes out as 'a' with Shift.
            keysym = (unsigned long) juce::CharacterFunctions::toLowerCase (c);
            modifier = XK_Shift_L;
        }
        else if (const auto at = shifted.indexOfChar (c); at >= 0)
        {
            // The two strings run in parallel and must stay equally long: '@' is at index 2 of the
            // first, index 2 of the second is '2', so Shift+2 is typed.
            keysym = (unsigned long) unshifted[at];
            modifier = XK_Shift_L;
        }
        else
        {
            keysym = (unsigned long) c; // Latin-1 keysyms are the characters
        }
        // press() stands before "&& ok" so that one character without a key makes the result false
        // but does not keep the rest from being typed.
        ok = typist.press (keysym, modifier) && ok;
        juce::Thread::sleep (5);
    }
    return ok;
}

namespace
{
/** The XDND-aware window under the screen point: the top-level window
    there, or the first window below it on the way to the point that
    carries XdndAware. */
::Window dropTargetAt (Display* display, int x, int y)
{
    const auto aware = XInternAtom (display, "XdndAware", False);
    auto isAware = [&] (::Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The call also succeeds for a property that does not exist and then reports type None, so
        // both are checked. The value itself is not looked at.
        const bool found = XGetWindowProperty (display, w, aware, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                               &after, &data) == Success && type != None;
        if (data != nullptr)
            XFree (data);
        return found;
    };

    const auto root = DefaultRootWindow (display);
    ::Window from = root, child = 0;
    // Each round goes one window deeper at the same screen point. With a window manager's frame on
    // top, the first round finds the frame, which lacks the property, and the second tests the
    // window inside it. The walk stops after eight levels.
    for (int depth = 0; depth < 8; ++depth)
    {
        int localX = 0, localY = 0;
        // The point is given in root coordinates every time, so x and y stay as they are and only
        // the window to search changes.
        if (XTranslateCoordinates (display, root, from, x, y, &localX, &localY, &child) == 0 || child == None)
            return None;
        if (isAware (child))
            return child;
        from = child;
    }
    return None;
}

// Takes at most five values, as many as a message of format 32 holds; those not given stay zero
// from the initialiser. The flush is needed because XSendEvent only queues the request in the
// connection's buffer.
void sendClientMessage (Display* display, ::Window target, Atom type, std::initializer_list<long> data)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (auto value : data)
        event.xclient.data.l[i++] = value;
    XSendEvent (display, target, False, NoEventMask, &event);
    XFlush (display);
}
} // namespace

// Plays the source side of an XDND drag: enter, position, hand over the file list, second
// position, drop, then wait for XdndFinished. On failure stopped receives what was missing at that
// moment; on success it is left untouched.
bool dropFiles (const juce::StringArray& paths, int screenX, int screenY, int timeoutMs, juce::String* stopped)
{
    const auto stop = [stopped] (const char* why)
    {
        if (stopped != nullptr)
            *stopped = why;
        return false;
    };
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return stop ("no display");

    const auto target = dropTargetAt (display, screenX, screenY);
    if (target == None)
    {
        XCloseDisplay (display);
        return stop ("no window that takes drops at the point");
    }

    auto atom = [display] (const char* name) { return XInternAtom (display, name, False); };
    const Atom enter = atom ("XdndEnter"), position = atom ("XdndPosition"), status = atom ("XdndStatus"),
               drop = atom ("XdndDrop"), leave = atom ("XdndLeave"), finished = atom ("XdndFinished"),
               selection = atom ("XdndSelection"), copy = atom ("XdndActionCopy"), uriList = atom ("text/uri-list");

    // The source: an unmapped window of this connection that owns the
    // drag's selection.
    const auto source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    // Owning the selection makes the server send the target's request for the data to this
    // connection.
    XSetSelectionOwner (display, selection, source, CurrentTime);

    juce::String uris;
    for (const auto& path : paths)
        uris << juce::URL (juce::File (path)).toString (false) << "\r\n";
    const auto data = uris.toStdString();

    // XDND packs the point into one value, x above y: (300, 200) gives 300 * 65536 + 200 =
    // 19661000. The mask keeps a negative y from spilling into the bits of x.
    const long point = ((long) screenX << 16) | (screenY & 0xffff);
    // The top byte carries protocol version 3. The lowest bit is clear, which says that the
    // offered types are all in the message itself, here just the one.
    sendClientMessage (display, target, enter, { (long) source, 3L << 24, (long) uriList, 0, 0 });
    sendClientMessage (display, target, position, { (long) source, 0, point, CurrentTime, (long) copy });

    // The window asks for the data at its first position; it takes the
    // drop only at a position after the data came, so a second position
    // (one pixel on, which it sees as a move) follows the answer.
    enum class Stage { waitingForData, waitingForAcceptance, dropped, done };
    auto stage = Stage::waitingForData;
    bool accepted = false, refused = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (stage != Stage::done && juce::Time::getMillisecondCounter() < deadline)
    {
        // XNextEvent blocks while the queue is empty and would ignore the deadline, so it is
        // called only when an event is there.
        if (XPending (display) == 0)
        {
            juce::Thread::sleep (5);
            continue;
        }

        XEvent event {};
        XNextEvent (display, &event);
        if (event.type == SelectionRequest)
        {
            auto& request = event.xselectionrequest;
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor that the conversion was refused; it stays so unless the URI
            // list was asked for.
            reply.xselection.property = None;
            if (request.target == uriList && request.property != None)
            {
                // The data has to be in the property before the notification goes out, because the
                // requestor reads it on receiving that.
                XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (data.data()), (int) data.size());
                reply.xselection.property = request.property;
            }
            XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            XFlush (display);
            if (stage == Stage::waitingForData)
            {
                stage = Stage::waitingForAcceptance;
                // Adding 1 << 16 raises x by one and leaves y alone: (300, 200) becomes (301,
                // 200). The stage has moved on by now, so later requests are answered without
                // another position.
                sendClientMessage (display, target, position,
                                   { (long) source, 0, point + (1L << 16), CurrentTime, (long) copy });
            }
        }
        else if (event.type == ClientMessage && event.xclient.message_type == status)
        {
            // Bit 0 says whether the target would accept a drop. A status for the first position
            // can arrive before the data was asked for; it is recorded but triggers no drop. A
            // refusal does not end the wait either, as a later status may still accept.
            accepted = (event.xclient.data.l[1] & 1) != 0;
            refused = ! accepted;
            if (stage == Stage::waitingForAcceptance && accepted)
            {
                stage = Stage::dropped;
                sendClientMessage (display, target, drop, { (long) source, 0, CurrentTime, 0, 0 });
            }
        }
        else if (event.type == ClientMessage && event.xclient.message_type == finished)
        {
            stage = stage == Stage::dropped ? Stage::done : stage;
        }
    }

    const bool ok = stage == Stage::done;
    // Ends the drag for the target, which could otherwise go on treating it as hovering; it must
    // be sent while the source window still exists.
    if (! ok)
        sendClientMessage (display, target, leave, { (long) source, 0, 0, 0, 0 });
    XDestroyWindow (display, source);
    XCloseDisplay (display);
    if (! ok)
        return stop (stage == Stage::waitingForData         ? "the window's request for the data"
                     : stage == Stage::waitingForAcceptance ? (refused ? "an acceptance (refused)" : "an acceptance")
                                                            : "the end of the drop (XdndFinished)");
    return true;
}

// Finds out whether the program's message loop runs by starting a drag over the window that offers
// no data. A request for the data or a status is proof enough, whatever the status says. The
// clean-up adds about 300 ms to each call that had a display.
bool answers (unsigned long window, int timeoutMs)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    auto atom = [display] (const char* name) { return XInternAtom (display, name, False); };
    const Atom enter = atom ("XdndEnter"), position = atom ("XdndPosition"), status = atom ("XdndStatus"),
               leave = atom ("XdndLeave"), selection = atom ("XdndSelection"), copy = atom ("XdndActionCopy"),
               uriList = atom ("text/uri-list");
    const auto source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (display, selection, source, CurrentTime);

    // A point inside the window, where the program looks for a target.
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    ::Window child = 0;
    if (XGetWindowAttributes (display, window, &attributes) != 0)
        XTranslateCoordinates (display, window, DefaultRootWindow (display), attributes.width / 2,
                               attributes.height / 2, &x, &y, &child);
    const long point = ((long) x << 16) | (y & 0xffff);
    sendClientMessage (display, window, enter, { (long) source, 3L << 24, (long) uriList, 0, 0 });
    sendClientMessage (display, window, position, { (long) source, 0, point, CurrentTime, (long) copy });

    // JUCE reads its X events only when its connection has new data: one
    // already taken into its queue by another call waits for the next.  So
    // the position goes again every second, which wakes a program that
    // runs; one stuck on its message thread answers none of them.
    bool answered = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto nextNudge = juce::Time::getMillisecondCounter() + 1000;
    for (int nudges = 1; ! answered && juce::Time::getMillisecondCounter() < deadline;)
    {
        if (XPending (display) == 0)
        {
            // The x offset alternates so that each position differs from the one before: the first
            // is sent at x, the nudges at x + 1, x, x + 1 and so on.
            if (juce::Time::getMillisecondCounter() > nextNudge)
            {
                nextNudge += 1000;
                sendClientMessage (display, window, position,
                                   { (long) source, 0, point + ((long) (nudges++ % 2) << 16), CurrentTime, (long) copy });
            }
            juce::Thread::sleep (5);
            continue;
        }
        XEvent event {};
        XNextEvent (display, &event);
        if (event.type == SelectionRequest)
        {
            // No data: the offer carries no files.
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = event.xselectionrequest.requestor;
            reply.xselection.selection = event.xselectionrequest.selection;
            reply.xselection.target = event.xselectionrequest.target;
            reply.xselection.time = event.xselectionrequest.time;
            reply.xselection.property = None;
            // The refusal is sent all the same, so that the requestor is not left waiting for its
            // data.
            XSendEvent (display, event.xselectionrequest.requestor, False, NoEventMask, &reply);
            answered = true;
        }
        else if (event.type == ClientMessage && event.xclient.message_type == status)
        {
            answered = true;
        }
    }

    sendClientMessage (display, window, leave, { (long) source, 0, 0, 0, 0 });
    // The answers to positions still on their way find the window there.
    const auto drained = juce::Time::getMillisecondCounter() + 300;
    while (juce::Time::getMillisecondCounter() < drained)
    {
        while (XPending (display) != 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
        }
        juce::Thread::sleep (10);
    }
    // Comes after the drain, since a program that sends to a window already destroyed gets a
    // BadWindow error.
    XDestroyWindow (display, source);
    XCloseDisplay (display);
    return answered;
}

// Blocks without a time limit until the lock is free. Each object opens the file anew and flock()
// treats the two as rivals, so a second KeyboardLock in a thread that already holds one would wait
// for ever.
KeyboardLock::KeyboardLock()
{
    // One lock per X display: test runs on other displays type into other
    // focus and never wait for this one.  ":99.0" and ":99" share a lock.
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", ":0");
    const auto host = display.upToLastOccurrenceOf (":", false, false);
    // "localhost:10.0" splits into "localhost" and "10" and gives
    // velarion-tests-keyboard-localhost_10.lock.
    const auto number = display.fromLastOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false);
    // Drops characters such as '/', so a display name that holds a path still gives a single file
    // name directly in /tmp.
    const auto safe = [] (const juce::String& s)
    { return s.retainCharacters ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-."); };
    const auto name = "/tmp/velarion-tests-keyboard-" + safe (host) + "_" + safe (number) + ".lock";
    // A flock() lock lasts as long as any copy of the descriptor is open. O_CLOEXEC keeps a
    // program started meanwhile from inheriting one and holding the lock beyond this object's
    // life.
    descriptor = ::open (name.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0)
        while (::flock (descriptor, LOCK_EX) != 0 && errno == EINTR) {}
}

// The file itself stays in /tmp. If it were deleted, a process already waiting would get the lock
// on the old file while a newcomer locked a new one, and both would type at once.
KeyboardLock::~KeyboardLock()
{
    if (descriptor >= 0)
        ::close (descriptor); // releases the lock
}
} // namespace XWindows
