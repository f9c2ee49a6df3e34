#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>

/** "Plugins.xml", the known-plug-in list that Velarion and Tamblin share.

    Both programs write it, each only the keys it owns: Velarion the known
    list (after the user edited it and at shut-down) and "RecentPlugin0" to
    "RecentPlugin4"; Tamblin the known list (after every scanned file),
    "FailedPluginList" and "lastPluginScanPath_" + format name.  Every write
    is a re-read, merge and save under one inter-process lock, so that
    neither program overwrites what the other wrote since it last read the
    file: the known list is merged three ways (KnownListMerger) against the
    list as this side last read or wrote it, and every other key is taken
    from disk except the ones the writer sets.  The file is saved at once,
    never by the properties file's delayed save.

    Message thread only. */
class KnownPluginsFile
{
public:
    static constexpr const char* fileName = "Plugins.xml";
    static constexpr const char* knownPluginListKey = "KnownPluginList";
    /** Before a format's name: the folders Tamblin last scanned for it. */
    static constexpr const char* lastScanPathKeyPrefix = "lastPluginScanPath_";
    /** Taken by both programs around every re-read, merge and save. */
    static constexpr const char* lockName = "VelarionPluginsXml";
    /** The crash marker of the plug-in scan, beside it: the file being
        examined, so that one that crashed the scan is blacklisted next time. */
    static constexpr const char* crashedPluginsFileName = "CrashedPlugs.xml";

    /** "Plugins.xml" in the application-support folder. */
    static juce::File getDefaultFile();

    /** Reads the file (a missing one is empty). */
    explicit KnownPluginsFile (const juce::File& file);
    ~KnownPluginsFile();

    juce::PropertiesFile& getProperties() noexcept { return *properties; }
    const juce::File& getFile() const noexcept { return properties->getFile(); }

    /** Reads every key from disk again; a file that cannot be read leaves
        the keys as they were.  False in that case. */
    bool reload();

    /** Rebuilds the list from the stored known list, which becomes the base
        of the next merge.  A missing key, text that is not XML, or XML that
        is not a known-plug-in list leaves the list unchanged (false). */
    bool readKnownList (juce::KnownPluginList& list);

    /** Under the inter-process lock: reads the file again, merges the list
        into the one on disk (the list takes the merged result), lets
        writeOwnKeys set the writer's other keys, and saves at once.  When
        the lock is not had within 2 s it goes ahead without it.  A failed
        save is reported in the result. */
    juce::Result store (juce::KnownPluginList& list,
                        const std::function<void (juce::PropertiesFile&)>& writeOwnKeys = {});

private:
    std::unique_ptr<juce::PropertiesFile> properties;
    juce::InterProcessLock lock { lockName };
    /** The known list as last read from or written to disk. */
    std::unique_ptr<juce::XmlElement> synced;

    JUCE_DECLARE_NON_COPYABLE (KnownPluginsFile)
};
