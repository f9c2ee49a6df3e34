#include "engine/hosting/KnownPluginsFile.h"
#include "base/AppData.h"
#include "base/PromptService.h"
#include "base/XmlFileReader.h"
#include "engine/hosting/KnownListMerger.h"

namespace
{
bool isKnownList (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->hasTagName ("KNOWNPLUGINS");
}

/** The list stored in the properties (XML kept as text), read by the
    checked reader; null when there is none or it cannot be read.  unreadable
    (when given) tells a stored text that is no known list from no text. */
std::unique_ptr<juce::XmlElement> readStoredList (const juce::PropertiesFile& properties, const juce::String& key,
                                                  bool* unreadable = nullptr)
{
    std::unique_ptr<juce::XmlElement> list;
    const auto text = properties.getValue (key);
    if (text.isNotEmpty())
        if (const auto read = XmlFileReader::readText (text, list); read.failed())
            juce::Logger::writeToLog ("The stored plug-in list cannot be read: " + read.getErrorMessage());

    const bool isList = isKnownList (list.get());
    if (unreadable != nullptr)
        *unreadable = text.isNotEmpty() && ! isList;
    return isList ? std::move (list) : nullptr;
}

void tellUser (const juce::String& message)
{
    PromptService::postMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Plug-in list not read"), message);
}
} // namespace

juce::File KnownPluginsFile::getDefaultFile() { return getAppDataFile (fileName); }

KnownPluginsFile::KnownPluginsFile (const juce::File& file)
{
    // Checked before JUCE parses it; kept aside rather than written over at
    // the next save.
    if (file.exists())
        if (const auto check = XmlFileReader::checkPropertiesFile (file); check.failed())
            tellUser (moveUnreadableFileAside (file, "The known plug-in list", "the list starts empty") + ":\n"
                      + check.getErrorMessage());

    properties = std::make_unique<juce::PropertiesFile> (file, appDataPropertiesOptions());
}

KnownPluginsFile::~KnownPluginsFile() = default;

bool KnownPluginsFile::reload()
{
    if (XmlFileReader::checkPropertiesFile (properties->getFile()).failed())
        return false;

    juce::PropertiesFile onDisk (properties->getFile(), appDataPropertiesOptions());
    if (! onDisk.isValidFile())
        return false;

    properties->getAllProperties() = onDisk.getAllProperties();
    return true;
}

bool KnownPluginsFile::readKnownList (juce::KnownPluginList& list)
{
    auto stored = readStoredList (*properties, knownPluginListKey);
    if (stored == nullptr)
        return false;

    list.recreateFromXml (*stored);
    synced = std::move (stored);
    return true;
}

juce::Result KnownPluginsFile::store (juce::KnownPluginList& list,
                                      const std::function<void (juce::PropertiesFile&)>& writeOwnKeys)
{
    // Held only for this read-merge-write.  Without it (not had within 2 s)
    // the merge still keeps what others wrote, unless they write in the very
    // same moment.
    struct LockHolder
    {
        juce::InterProcessLock& lock;
        const bool locked = lock.enter (2000);
        ~LockHolder()
        {
            if (locked)
                lock.exit();
        }
    } lockHolder { lock };

    // The other program may have written the file since it was read; one
    // that cannot be read, or whose list cannot, is kept aside, not written
    // over, and the list in memory is written whole in its place.
    const auto& file = properties->getFile();
    bool movedAside = false;
    std::unique_ptr<juce::XmlElement> onDisk;

    if (! reload())
    {
        if (file.existsAsFile())
        {
            moveUnreadableFileAside (file, "The known plug-in list", "this program's list is written");
            movedAside = true;
        }
    }
    else
    {
        bool listUnreadable = false;
        onDisk = readStoredList (*properties, knownPluginListKey, &listUnreadable);
        if (listUnreadable && file.existsAsFile())
        {
            moveUnreadableFileAside (file, "The known plug-in list", "this program's list is written");
            movedAside = true;
        }
    }

    if (auto ours = list.createXml())
    {
        auto merged = KnownListMerger::merge (synced.get(), onDisk.get(), *ours);
        list.recreateFromXml (*merged);
        properties->setValue (knownPluginListKey, merged.get());
        synced = std::move (merged);
    }

    if (writeOwnKeys)
        writeOwnKeys (*properties);

    // A file moved aside is written anew even when no key changed; a failed
    // write says why.
    return savePropertiesFile (*properties, ! movedAside);
}
