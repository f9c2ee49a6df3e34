#pragma once

/** Puts away what is still on the desktop when the program quits, while the
    X display is still open.

    A pop-up menu still up holds the look it was opened with and is deleted
    only after the program's looks: it is closed here.  The desktop's
    animator may still run a fade or a snap-back (a cancelled drag's image
    flies back to where it came from for 120 ms); its stand-in window would
    otherwise be deleted with the desktop itself, after the display has
    closed, and free its image on a connection that no longer exists.  The
    animations end here, their stand-ins deleted.  Every component left on
    the desktop lets go of its look, so that the looks can be deleted next.

    Message thread only. */
struct DesktopLeftovers
{
    static void putAway();
};
