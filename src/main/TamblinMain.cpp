// Tamblin's entry point: the plug-in scanner program, started once the X
// display knows the window-manager atoms that the framework relies on.
#include "scanner/NewScannerApplication.h"
#include "look/ModalPromptService.h"
#include "look/WindowManagerAtoms.h"

namespace
{
juce::JUCEApplicationBase* createTamblin() { return new NewScannerApplication(); }
} // namespace

int main (int argc, char* argv[])
{
    NewScannerApplication::closeInheritedHandles();
    // (Alone on a bare X server the framework finds none of the window-
    // manager atoms it relies on: see WindowManagerAtoms.)
    WindowManagerAtoms::intern();
    juce::JUCEApplicationBase::createInstance = &createTamblin;

    // The folder dialog is asked in a modal window (tests answer it from a
    // file instead).
    ModalPromptService modalPrompts;
    PromptService::install (&modalPrompts);
    const int result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
    PromptService::install (nullptr);
    return result;
}
