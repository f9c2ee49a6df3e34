#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The program's run markers in "settings.xml": the settings version
    "AppVerionNumber", the crash flag "APPRUNNING" (true while the program
    runs) and the count of unclean exits "CrashCounter".

    start-up calls begin; the quit sequence calls markStopped before it asks
    about the project and markRunningAgain when the user cancels that
    question, so that a crash later in the same run is still detected. */
class AppRunState
{
public:
    /** "AppVerionNumber" of settings that are up to date. */
    static constexpr int currentSettingsVersion = 35;

    /** Migrates older settings (a version of 34 or less resets
        "CrashCounter" and sets the version to 35), counts an unclean exit
        when "APPRUNNING" is still set, then sets "APPRUNNING" and saves at
        once.  Returns true when the previous run ended uncleanly. */
    static bool begin (juce::PropertiesFile& settings);

    /** Clears the crash flag and saves when anything changed.  Returns false
        when the save failed. */
    static bool markStopped (juce::PropertiesFile& settings);

    /** Sets the crash flag again and saves at once (a quit was cancelled). */
    static bool markRunningAgain (juce::PropertiesFile& settings);

    AppRunState() = delete;
};
