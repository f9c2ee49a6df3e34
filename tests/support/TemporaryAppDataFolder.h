#pragma once

#include <juce_core/juce_core.h>

/** Gives a test its own application-support folder: HOME points at a fresh
    temporary folder for the lifetime of this object (JUCE takes "~" from HOME
    and ignores XDG_CONFIG_HOME), and the program settings file is closed
    before and after, so the test sees a settings file of its own.  The
    folder is deleted at the end. */
class TemporaryAppDataFolder
{
public:
    TemporaryAppDataFolder();
    ~TemporaryAppDataFolder();

    /** The temporary home folder. */
    const juce::File& getHome() const { return home; }

    /** The application-support folder inside it. */
    juce::File getAppDataFolder() const;

private:
    juce::File home;
    juce::String oldHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryAppDataFolder)
};
