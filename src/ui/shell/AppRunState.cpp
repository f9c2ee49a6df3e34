#include "ui/shell/AppRunState.h"
#include "base/AppData.h"
#include "engine/ids/SettingsKeys.h"

bool AppRunState::begin (juce::PropertiesFile& settings)
{
    if (settings.getIntValue (SettingsKeys::AppVerionNumber, -1) <= currentSettingsVersion - 1)
    {
        // Written as 0, not as the empty value that also reads back as 0:
        // the settings check would take an empty value for a fault and tell
        // the user at every start.
        settings.setValue (SettingsKeys::CrashCounter, juce::var (0)); // (a bare 0 would pick the XmlElement* overload)
        settings.setValue (SettingsKeys::AppVerionNumber, currentSettingsVersion);
    }

    const bool crashed = settings.getBoolValue (SettingsKeys::APPRUNNING, false);
    if (crashed)
        settings.setValue (SettingsKeys::CrashCounter, settings.getIntValue (SettingsKeys::CrashCounter, 0) + 1);

    settings.setValue (SettingsKeys::APPRUNNING, true);
    if (const auto saved = savePropertiesFile (settings); saved.failed())
        juce::Logger::writeToLog ("The settings could not be saved at start-up: " + saved.getErrorMessage());

    return crashed;
}

bool AppRunState::markStopped (juce::PropertiesFile& settings)
{
    settings.setValue (SettingsKeys::APPRUNNING, false);
    return settings.saveIfNeeded();
}

bool AppRunState::markRunningAgain (juce::PropertiesFile& settings)
{
    settings.setValue (SettingsKeys::APPRUNNING, true);
    return settings.save();
}
