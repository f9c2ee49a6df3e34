#pragma once

#include <dlfcn.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The three Xlib calls used here, declared as Xlib does, so that its macros
// stay out of the files that include this one.
extern "C"
{
    struct _XDisplay;
    _XDisplay* XOpenDisplay (const char*);
    int XCloseDisplay (_XDisplay*);
    int XSync (_XDisplay*, int);
}

/** Moves the pointer and presses or releases the left button through the
    XTest extension, as a person would; false without it.  Tests that use
    it hold an XWindows::KeyboardLock, as the pointer is shared too. */
class FakeMouse
{
public:
    FakeMouse()
    {
        display = XOpenDisplay (nullptr);
        library = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
        {
            motion = reinterpret_cast<Motion> (dlsym (library, "XTestFakeMotionEvent"));
            button = reinterpret_cast<Button> (dlsym (library, "XTestFakeButtonEvent"));
        }
    }

    ~FakeMouse()
    {
        if (display != nullptr)
            XCloseDisplay (display);
        if (library != nullptr)
            dlclose (library);
    }

    bool isAvailable() const { return display != nullptr && motion != nullptr && button != nullptr; }

    void moveTo (juce::Point<int> screen)
    {
        motion (display, -1, screen.x, screen.y, 0 /* CurrentTime */);
        XSync (display, 0);
    }

    /** Button 1 is the left one, 3 the right one. */
    void setButton (bool down, unsigned int buttonNumber = 1)
    {
        button (display, buttonNumber, down ? 1 : 0, 0 /* CurrentTime */);
        XSync (display, 0);
    }

    /** Moves there and clicks (twice for a double click) with the button. */
    void click (juce::Point<int> screen, unsigned int buttonNumber = 1, int clicks = 1)
    {
        moveTo (screen);
        juce::Thread::sleep (pauseMs);
        for (int i = 0; i < clicks; ++i)
        {
            setButton (true, buttonNumber);
            juce::Thread::sleep (pauseMs / 2);
            setButton (false, buttonNumber);
            juce::Thread::sleep (pauseMs);
        }
    }

    /** Presses the left button at one point, moves to the other in steps
        (past any drag threshold) and lets go there. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 20)
    {
        moveTo (from);
        juce::Thread::sleep (pauseMs);
        setButton (true);
        for (int i = 1; i <= steps; ++i)
        {
            juce::Thread::sleep (pauseMs / 2);
            moveTo (from + (to - from) * i / steps);
        }
        juce::Thread::sleep (pauseMs * 3);
        setButton (false);
        juce::Thread::sleep (pauseMs);
    }

private:
    static constexpr int pauseMs = 60;
    using Motion = int (*) (_XDisplay*, int, int, int, unsigned long);
    using Button = int (*) (_XDisplay*, unsigned int, int, unsigned long);
    _XDisplay* display = nullptr;
    void* library = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FakeMouse)
};
