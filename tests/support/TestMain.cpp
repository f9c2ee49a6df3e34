// The main of every test program: a running JUCE message manager (so tests
// can use timers and async calls, pumped with runDispatchLoopUntil) and an X
// error handler, which JUCE installs only inside an application object.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>

namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }
int ignoreXIOErrors (Display*) { return 0; }
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    XSetIOErrorHandler (ignoreXIOErrors);

    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    return RUN_ALL_TESTS();
}
