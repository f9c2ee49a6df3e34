/*
 * Creates window-manager atoms on the X server over a short connection of its own, so it has to
 * run before the framework looks them up.
 */
#include "ui/shell/WindowManagerAtoms.h"
#include <X11/Xlib.h>

namespace WindowManagerAtoms
{
void intern()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    // Those the framework reads once at start-up and then uses unchecked.
    char* names[] = { const_cast<char*> ("WM_PROTOCOLS"), const_cast<char*> ("WM_TAKE_FOCUS"),
                      const_cast<char*> ("WM_DELETE_WINDOW"), const_cast<char*> ("_NET_WM_PING"),
                      const_cast<char*> ("WM_CHANGE_STATE"), const_cast<char*> ("WM_STATE") };
    Atom atoms[sizeof (names) / sizeof (names[0])];
    // False makes the server create names it lacks; the atoms outlast this connection as long as
    // another client keeps the server from resetting.
    XInternAtoms (display, names, (int) (sizeof (names) / sizeof (names[0])), False, atoms);
    XCloseDisplay (display);
}
} // namespace WindowManagerAtoms
