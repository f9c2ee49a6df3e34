#pragma once

/** The X atoms of the window-manager protocols, made to exist on the
    display before the framework looks them up.

    The framework asks the X server only whether "WM_STATE", "WM_PROTOCOLS"
    and their kin exist; they exist once a window manager has run on the
    display.  Where none has (a bare X server, a kiosk), it then uses "no
    atom" in its requests: every check whether a window is on screen fails
    with a BadAtom error, many times a second, and every new window sets
    its protocols with one.  Interning the names first makes those requests
    valid; with a window manager nothing changes, as the atoms exist already.

    Call before the framework opens its display (from main); without a
    display it does nothing.  It keeps a connection of its own open. */
namespace WindowManagerAtoms
{
void intern();
} // namespace WindowManagerAtoms
