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

    void setButton (bool down)
    {
        button (display, 1, down ? 1 : 0, 0 /* CurrentTime */);
        XSync (display, 0);
    }

private:
    using Motion = int (*) (_XDisplay*, int, int, int, unsigned long);
    using Button = int (*) (_XDisplay*, unsigned int, int, unsigned long);
    _XDisplay* display = nullptr;
    void* library = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FakeMouse)
};
