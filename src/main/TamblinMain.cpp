// Tamblin's entry point: the plug-in scanner program.
#include "engine/SettingsKeys.h"
#include <iostream>

int main (int, char**)
{
    std::cerr << "Tamblin " << SettingsKeys::appVersionText << ": no scan was asked for.\n";
    return 1;
}
