/*
 * Swaps HOME for a new folder on construction and puts it back on destruction, closing the program
 * settings before each change.
 */
#include "support/TemporaryAppDataFolder.h"
#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "support/TestHelpers.h"
#include <cstdlib>
#include <unistd.h>

TemporaryAppDataFolder::TemporaryAppDataFolder()
{
    ProgramSettings::close();

    if (auto* value = std::getenv ("HOME"))
    {
        hadHome = true;
        oldHome = value;
    }

    home = TestHelpers::unusedTemporaryFile ("velarion-test-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

TemporaryAppDataFolder::~TemporaryAppDataFolder()
{
    ProgramSettings::close();

    // A HOME that was unset at the start is unset again, not left as an empty string.
    if (hadHome)
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    home.deleteRecursively();
}

juce::File TemporaryAppDataFolder::getAppDataFolder() const
{
    return ::getAppDataFolder();
}
