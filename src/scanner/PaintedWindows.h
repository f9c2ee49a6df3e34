#pragma once

/** What the program's windows have painted, on the X server. */
class PaintedWindows
{
public:
    /** Paints what the windows have waiting to be painted, sends it to the
        X server and waits until it has been drawn.  Called before each
        examination, so that the window shows the file under examination
        however long a plug-in holds the message thread. */
    static void showNow();
};
