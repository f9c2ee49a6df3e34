// Tamblin's entry point: the plug-in scanner program.
#include "scanner/NewScannerApplication.h"

namespace
{
juce::JUCEApplicationBase* createTamblin() { return new NewScannerApplication(); }
} // namespace

int main (int argc, char* argv[])
{
    NewScannerApplication::closeInheritedHandles();
    juce::JUCEApplicationBase::createInstance = &createTamblin;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
