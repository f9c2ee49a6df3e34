// Velarion's entry point.  The application object comes with the
// application shell; until then the program only reports its version.
#include "engine/ids/SettingsKeys.h"
#include <iostream>

int main (int, char**)
{
    std::cerr << "Velarion " << SettingsKeys::appVersionText << ": the application window does not exist yet.\n";
    return 1;
}
