// Tamblin's entry point: the plug-in scanner program.
#include "scanner/NewScannerApplication.h"
#include "look/ModalPromptService.h"

namespace
{
juce::JUCEApplicationBase* createTamblin() { return new NewScannerApplication(); }
} // namespace

int main (int argc, char* argv[])
{
    NewScannerApplication::closeInheritedHandles();
    juce::JUCEApplicationBase::createInstance = &createTamblin;

    // The folder dialog is asked in a modal window (tests answer it from a
    // file instead).
    ModalPromptService modalPrompts;
    PromptService::install (&modalPrompts);
    const int result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
    PromptService::install (nullptr);
    return result;
}
