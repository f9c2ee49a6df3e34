#pragma once

#include "engine/hosting/KnownPluginsFile.h"
#include "library/plugins/PluginScan.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <optional>
#include <set>

class DataModule;
class PluginContainer;
class thumbnailDbAccess;

/** The program's plug-in library: the plug-in formats it hosts (in the
    order of PluginFormatList, which Tamblin shares), the known plug-in
    types with JUCE's blacklist, kept in "Plugins.xml" (see
    KnownPluginsFile), the recently loaded types, the plug-in slots loaded
    now, the crash marker "CrashedPlugs.xml" of plug-in scans, and the
    image database thread "PluginDbThread".

    The data module owns the one instance, creates plug-ins with its
    formats and known list, and keeps its recent and loaded lists up to
    date.  Message thread only. */
class PluginManager : public juce::ChangeListener
{
public:
    static constexpr const char* hiddenPluginsFileName = "HiddenPlugins.xml";
    /** The files that failed to load in a scan, kept in "Plugins.xml". */
    static constexpr const char* failedPluginListKey = "FailedPluginList";
    /** Followed by 0 .. 4: the identifier strings of the recent types. */
    static constexpr const char* recentPluginKey = "RecentPlugin";
    static constexpr int maxRecentPlugins = 5;

    /** On "Plugins.xml" and "CrashedPlugs.xml" in the application-support
        folder. */
    PluginManager();

    /** On the given files.  Without a known-plug-ins file (a default File)
        the known and recent lists live in memory only and nothing is
        written. */
    PluginManager (const juce::File& knownPluginsFile, const juce::File& crashedPluginsFile);

    /** Saves the known list and stops the image database thread. */
    ~PluginManager() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    //==========================================================================
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }
    juce::KnownPluginList& getKnownList() noexcept { return knownList; }
    const juce::StringArray& getRecentPlugins() const noexcept { return recentPlugins; }
    const juce::File& getCrashedPluginsFile() const noexcept { return crashedPluginsFile; }
    thumbnailDbAccess& getThumbnailThread() noexcept { return *thumbnailThread; }
    /** Null when the lists live in memory only. */
    KnownPluginsFile* getKnownPluginsFile() noexcept { return knownPluginsFile.get(); }

    /** The file of a plug-in type that is not in the known list, found by
        its stored identifier ("format-name-hash-uid", the hash being that
        of the file's path) among the files of its format in the folders
        Tamblin last scanned for it (else the format's default folders);
        a default File when there is none.  Nothing is loaded. */
    juce::File findUnlistedPluginFile (const juce::String& typeId);

    DataModule* getOwner() const noexcept { return owner; }
    void setOwner (DataModule* dataModule) noexcept { owner = dataModule; }

    //==========================================================================
    /** Stores the known list in "Plugins.xml" (merged with what Tamblin
        wrote meanwhile) and saves it.  A failure goes to the debug log and
        the result says why. */
    juce::Result saveKnownPluginList();

    /** Reads "Plugins.xml" again (after a scan): the known list is rebuilt
        from it when it holds a readable one, else left as it is; then
        missing plug-ins are dropped and the recent list is read again. */
    void reloadKnownPluginList();

    /** The runs of the scanner program: one at a time in the program. */
    PluginScan& getScan() noexcept { return *scan; }

    /** Moves the identifiers recorded in the crash marker into the known
        list's blacklist and deletes the marker.  True when it held any.
        Never while a scan runs: the marker then names the file under test. */
    bool applyCrashMarker();

    //==========================================================================
    /** The value of "FailedPluginList" in "Plugins.xml" as read last by
        readFailedPluginList (null when there is none or it cannot be read):
        an element whose children carry "name" and "file". */
    juce::XmlElement* getFailedPluginsXml() noexcept { return failedPluginsXml.get(); }

    /** Reads "FailedPluginList" again from the properties as last loaded. */
    void readFailedPluginList();

    /** Stores the failed list (the key is removed when there is none) and
        the known list, and saves "Plugins.xml". */
    void storeFailedPluginList();

    /** Removes the failed list, in memory and from "Plugins.xml". */
    void clearFailedPluginList();

    /** Drops every known type whose file or component is no longer there. */
    void removeMissingPlugins();

    /** The values of "RecentPlugin0" .. "RecentPlugin4" that are not empty,
        in key order. */
    void loadRecentPlugins();

    /** A type loaded just now: when it is not yet among the recent ones it
        goes in front (the oldest drops out beyond five) and the recent keys
        are written and saved at once; a recent type keeps its place. */
    void addRecentPlugin (const juce::String& identifierString);

    //==========================================================================
    /** Types the plug-in chooser leaves out: a VST by "TC Electronic" or
        "Softube", a VST3 by "TC Electronic", "Eiosis" or "Softube". */
    static bool isExcludedPluginType (const juce::PluginDescription& description);

    /** Whether "HiddenPlugins.xml" (read on every call) lists the type's
        file or identifier under "plugid"; false when the file is missing
        or not XML. */
    static bool isPluginHidden (const juce::PluginDescription& description);

    /** Every "plugid" of "HiddenPlugins.xml", read once (for a test of many
        types: a type is hidden when its file or identifier is listed);
        empty when the file is missing or not XML. */
    static juce::StringArray readHiddenPluginIds();

    /** The hidden types' "plugid" values as this program keeps them: read
        from "HiddenPlugins.xml" when first asked for, then changed only by
        setHiddenPluginIds, so that the chooser's search, which asks on
        every keystroke, reads no file.  A change of the file by another
        program is seen by the next PluginManager. */
    const std::set<juce::String>& getHiddenPluginIds();

    /** Hides exactly these types: writes "HiddenPlugins.xml" (root
        "HiddenPlugins", one "plugin" child with "plugid" per id, in order)
        and keeps them in memory for getHiddenPluginIds.  A failed write
        goes to the debug log; the types are hidden for this run anyway. */
    void setHiddenPluginIds (const juce::StringArray& ids);

    //==========================================================================
    /** Every plug-in slot loaded now, in load order (not owned). */
    juce::Array<PluginContainer*>& getLoadedPlugins() noexcept { return loadedPlugins; }
    const juce::Array<PluginContainer*>& getLoadedPlugins() const noexcept { return loadedPlugins; }

    /** The loaded slots whose controllable type id ("plugin-UID" and the
        plug-in's uid) is key, in load order. */
    juce::Array<PluginContainer*> findLoadedPluginsByTypeKey (const juce::String& key) const;

    /** Stops the image database thread (it ends its request at once),
        hands it a copy of the known list and starts it fetching the
        pictures that are missing (after a scan).  Without a service address
        (the "PluginDbServiceUrl" setting, empty by default) nothing starts.
        Returns whether a pass started. */
    bool startThumbnailDownload();

    /** Called once after a plug-in's editor has been shown: when the type
        has no picture in "Thumbnails/" yet, the editor is photographed and
        stored there; then, when the image database thread is idle and a
        service address is set, the picture is offered to the service.
        Nothing happens for a null slot or one without an open editor. */
    void captureThumbnail (PluginContainer* slot);

private:
    juce::File crashedPluginsFile;
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownList;
    std::unique_ptr<KnownPluginsFile> knownPluginsFile;
    DataModule* owner = nullptr;
    juce::Array<PluginContainer*> loadedPlugins;
    juce::StringArray recentPlugins;
    std::optional<std::set<juce::String>> hiddenPluginIds; // read on first use
    std::unique_ptr<thumbnailDbAccess> thumbnailThread;
    std::unique_ptr<juce::XmlElement> failedPluginsXml;
    bool failedListRemoved = false;
    std::unique_ptr<PluginScan> scan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManager)
};
