#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <mutex>

/** The program settings file "settings.xml" in the application-support
    folder: one properties file, opened once and reachable from every unit.
    The application shell opens it at start-up and closes it at shut-down;
    any unit that reads a setting before that opens it on first use.  A file
    still open when the framework shuts down is saved and closed then.

    A "settings.xml" that is empty or cannot be read whole (XmlFileReader)
    is moved aside, byte for byte, to "settings.xml.bad", and the program
    starts from the defaults that every reader passes.  A value that is not
    of its key's type is removed (its reader's default applies) and one out
    of its range is limited to it.  The user is told of both once the
    message loop runs.  Opening the file also clears stale temporary files
    of killed saves from the application-support folder. */
class ProgramSettings
{
public:
    /** The settings file, opened on first use. */
    static juce::PropertiesFile& get();

    /** Opens (or re-opens) the file in the current application-support
        folder; an open file is saved and closed first. */
    static void open();

    /** Saves and closes the file; a failed save says why. */
    static juce::Result close();

    static bool isOpen();

    /** Where the settings live. */
    static juce::File getFile();

    /** Checks every known key against its type and range, mends what
        is wrong and returns one line per mended value. */
    static juce::StringArray checkValues (juce::PropertiesFile& settings);

    ProgramSettings() = delete;

private:
    static void openLocked();
    static std::unique_ptr<juce::PropertiesFile>& instance();
    static std::mutex& mutex();
};
