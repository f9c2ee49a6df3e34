#include "look/WindowManagerAtoms.h"
#include <X11/Xlib.h>

namespace WindowManagerAtoms
{
namespace
{
/** The connection kept open (see below), held so that it is not lost. */
Display* keptConnection = nullptr;
} // namespace

void intern()
{
    if (keptConnection != nullptr)
        return;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    keptConnection = display;

    // Those the framework reads once at start-up and then uses unchecked.
    char* names[] = { const_cast<char*> ("WM_PROTOCOLS"),         const_cast<char*> ("WM_TAKE_FOCUS"),
                      const_cast<char*> ("WM_DELETE_WINDOW"),     const_cast<char*> ("_NET_WM_PING"),
                      const_cast<char*> ("WM_CHANGE_STATE"),      const_cast<char*> ("WM_STATE"),
                      const_cast<char*> ("_NET_WM_WINDOW_TYPE"),  const_cast<char*> ("_NET_WM_STATE"),
                      const_cast<char*> ("_NET_WM_STATE_HIDDEN") };
    Atom atoms[sizeof (names) / sizeof (names[0])];
    XInternAtoms (display, names, (int) (sizeof (names) / sizeof (names[0])), False, atoms);

    // The connection stays open for the process's life: an X server with no
    // other client resets itself (forgetting the atoms) when the last
    // connection closes, which this one would be until the framework opens
    // its own.
}
} // namespace WindowManagerAtoms
