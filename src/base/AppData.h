#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

/** The application-support folder shared by Velarion and Tamblin:
    ~/.config/halvendor/Velarion 2/ (the user's application data folder plus
    "halvendor/Velarion 2/").  It is created when missing. */
juce::File getAppDataFolder();

/** A file in the application-support folder; its parent folder is created
    when it does not exist yet. */
juce::File getAppDataFile (const juce::String& relativePath);

/** Keeps a file that could not be read as "<name>.bad" beside it (an older
    one of that name goes), so that the next write neither fails on it nor
    destroys it; what happened goes to the debug log, naming the file as
    what (e.g. "The settings file") and ending with consequence, and is
    returned for telling the user. */
juce::String moveUnreadableFileAside (const juce::File& file, const juce::String& what, const juce::String& consequence);

/** Options for the XML properties files kept in the application-support
    folder (3000 ms save delay). */
juce::PropertiesFile::Options appDataPropertiesOptions();

/** Saves a properties file in the form PropertiesFile::save writes (a
    value that is XML becomes an element), through SafeFileWriter, so that
    a failed save says why; JUCE's own save only answers false.  With
    onlyIfNeeded nothing is written while nothing changed. */
juce::Result savePropertiesFile (juce::PropertiesFile& file, bool onlyIfNeeded = false);

/** A new properties file for the given file name in the application-support
    folder.  A file that exists but cannot be read whole (XmlFileReader) is
    not opened: the result is null, the file is left as it is and problem,
    when given, gets the reason. */
std::unique_ptr<juce::PropertiesFile> openAppDataPropertiesFile (const juce::String& fileName,
                                                                 juce::Result* problem = nullptr);
