#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The highest rate at which the program's windows paint.

    On Linux each window on the desktop paints from a timer of its own that
    runs at the display's refresh rate (100 Hz when the display does not tell
    one, as a bare X server does), whether or not anything changed: each tick
    wakes the timer thread and the message thread.  The framework reads that
    rate from the desktop's display list when a window is made or moved, so
    the list's rates are lowered to this cap before the first window appears
    and again after the displays change.  The meters tick 12 times a second
    and nothing else moves faster; repaints asked for between two frames are
    painted together at the next.  Message thread only. */
class WindowFrameRate
{
public:
    static constexpr double maxFramesPerSecond = 25.0;

    /** Lowers every display's refresh rate in the desktop's list to the cap
        (a display without one counts as the framework's 100 Hz). */
    static void capDisplayRates();

    /** The rate a window on that display paints at after the cap. */
    static double framesPerSecondOn (const juce::Displays::Display& display);
};
