// Velarion's entry point: JUCE's application start with the program's
// application object, once the X display knows the window-manager atoms
// that the framework relies on.
#include "ui/shell/Velarion2Application.h"
#include "look/WindowManagerAtoms.h"

JUCE_CREATE_APPLICATION_DEFINE (Velarion2Application)

int main (int argc, char* argv[])
{
    WindowManagerAtoms::intern();
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
