#include "ui/shell/JackMessageRoute.h"
#include "ui/shell/AppGlobals.h"
#include <dlfcn.h>

namespace
{
using MessageFunction = void (*) (const char*);
using SetMessageFunction = void (*) (MessageFunction);

// Called on whichever thread the library reports from.
extern "C" void logJackMessage (const char* message)
{
    if (auto* logger = debugLogger; logger != nullptr && message != nullptr)
        logger->logMessage ("JACK: " + juce::String::fromUTF8 (message));
}

void setFunctions (MessageFunction function)
{
    // The same library JUCE opens (it stays loaded for the process's life).
    static void* library = [] {
        auto* handle = dlopen ("libjack.so.0", RTLD_LAZY);
        return handle != nullptr ? handle : dlopen ("libjack.so", RTLD_LAZY);
    }();
    if (library == nullptr)
        return;

    for (const auto* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto set = reinterpret_cast<SetMessageFunction> (dlsym (library, name)))
            set (function);
}
} // namespace

namespace JackMessageRoute
{
void install() { setFunctions (logJackMessage); }
} // namespace JackMessageRoute
