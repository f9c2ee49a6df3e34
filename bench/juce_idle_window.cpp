// The least a JUCE window costs: one empty window of 1200 x 800 shown on
// the X display, at the program's frame rate (WindowFrameRate), nothing
// else.  bench/idle-cpu.sh runs it beside Velarion on the same display, so
// that Velarion's idle load can be read against what the framework's window
// pays by itself (its frame timer wakes the timer and message threads on
// every frame).
#include "ui/look/WindowFrameRate.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>

// A bare X server answers some of the framework's requests with errors;
// outside an application the framework does not catch them.
static int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

int main()
{
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    juce::ScopedJuceInitialiser_GUI gui;
    WindowFrameRate::capDisplayRates();
    juce::DocumentWindow window ("juce_idle_window", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (true);
    window.setSize (1200, 800);
    window.setVisible (true);
    // SIGTERM ends the process; nothing here needs saving.
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
