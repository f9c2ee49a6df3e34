/*
 * Keeps the list of known plug-ins and the data around it: recent, failed and hidden plug-ins, and
 * their pictures. Known, recent and failed entries are stored through one KnownPluginsFile, which
 * is null when the manager was given no file; loading and storing them then does nothing. The
 * hidden ones have an XML file of their own. Fetching and offering pictures share one background
 * thread, whose fields are filled in before it starts.
 */
#include "library/plugins/PluginManager.h"
#include "base/XmlFileReader.h"
#include "base/SafeFileWriter.h"
#include "base/AppData.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "library/plugins/thumbnailDbAccess.h"
#include "library/plugins/ThumbnailFile.h"
#include "engine/hosting/PluginEditorCapture.h"
#include "engine/ids/SettingsKeys.h"
#include "base/ProgramSettings.h"

PluginManager::PluginManager()
    : PluginManager (KnownPluginsFile::getDefaultFile(), getAppDataFile (KnownPluginsFile::crashedPluginsFileName))
{
}

// The order matters. Formats come first because removeMissingPlugins() asks formatManager, which
// reports a plug-in of an unregistered format as gone, so the whole list would be dropped. The
// list is read before it is pruned, and the scan, which is given this manager, is made last.
PluginManager::PluginManager (const juce::File& knownPluginsFileToUse, const juce::File& crashedPluginsFileToUse)
    : crashedPluginsFile (crashedPluginsFileToUse)
{
    PluginFormatList::addFormatsTo (formatManager);
    thumbnailThread = std::make_unique<thumbnailDbAccess>();
    knownList.addChangeListener (this);

    if (knownPluginsFileToUse != juce::File())
    {
        knownPluginsFile = std::make_unique<KnownPluginsFile> (knownPluginsFileToUse);
        knownPluginsFile->readKnownList (knownList);
    }

    removeMissingPlugins();
    loadRecentPlugins();
    scan = std::make_unique<PluginScan> (*this);
}

// The scan goes first, since it was built on this manager, and the list is saved while
// knownPluginsFile still exists.
PluginManager::~PluginManager()
{
    scan.reset();
    saveKnownPluginList();
    knownList.removeChangeListener (this);
    thumbnailThread.reset();
    knownPluginsFile.reset();
}

//==============================================================================
juce::Result PluginManager::saveKnownPluginList()
{
    if (knownPluginsFile == nullptr)
        return juce::Result::ok();

    const auto result = knownPluginsFile->store (knownList);
    if (result.failed())
        juce::Logger::writeToLog ("Known plug-in list not saved: " + result.getErrorMessage());
    return result;
}

void PluginManager::reloadKnownPluginList()
{
    if (knownPluginsFile == nullptr)
        return;

    // The entries are read again only when reload() gives true; the pruning and the recent list
    // are redone either way.
    if (knownPluginsFile->reload())
        knownPluginsFile->readKnownList (knownList);

    removeMissingPlugins();
    loadRecentPlugins();
}

bool PluginManager::applyCrashMarker()
{
    if (! crashedPluginsFile.existsAsFile())
        return false;

    // Read before the file is deleted below, or the answer would be lost. A marker file without
    // lines gives false but is still removed.
    const bool any = ! PluginScan::readMarkerLines (crashedPluginsFile).isEmpty();
    juce::PluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal (knownList, crashedPluginsFile);
    crashedPluginsFile.deleteFile();
    return any;
}

void PluginManager::readFailedPluginList()
{
    failedPluginsXml.reset();
    if (knownPluginsFile == nullptr)
        return;

    const auto text = knownPluginsFile->getProperties().getValue (failedPluginListKey);
    if (text.isEmpty())
        return;

    if (const auto read = XmlFileReader::readText (text, failedPluginsXml); read.failed())
        juce::Logger::writeToLog ("The failed plug-in list cannot be read: " + read.getErrorMessage());
}

void PluginManager::storeFailedPluginList()
{
    if (knownPluginsFile == nullptr)
        return;

    // There are three cases: a list in memory is written, a cleared one has its key removed, and
    // with neither the stored value stays as it is. A null pointer alone therefore erases nothing.
    const auto result = knownPluginsFile->store (knownList, [this] (juce::PropertiesFile& properties)
    {
        if (failedPluginsXml != nullptr)
            properties.setValue (failedPluginListKey, failedPluginsXml.get());
        else if (failedListRemoved)
            properties.removeValue (failedPluginListKey);
    });
    failedListRemoved = false;

    if (result.failed())
        juce::Logger::writeToLog ("Failed plug-in list not saved: " + result.getErrorMessage());
}

// Both members must be set before storing, because the null pointer together with the flag selects
// the removal.
void PluginManager::clearFailedPluginList()
{
    failedPluginsXml.reset();
    failedListRemoved = true;
    storeFailedPluginList();
}

void PluginManager::removeMissingPlugins()
{
    // This is a copy, so removing entries from knownList does not disturb the loop.
    const auto types = knownList.getTypes();

    for (int i = types.size(); --i >= 0;)
        if (! formatManager.doesPluginStillExist (types.getReference (i)))
            knownList.removeType (types.getReference (i));
}

void PluginManager::loadRecentPlugins()
{
    recentPlugins.clear();

    if (knownPluginsFile == nullptr)
        return;

    auto& properties = knownPluginsFile->getProperties();
    for (int i = 0; i < maxRecentPlugins; ++i)
        if (const auto value = properties.getValue (recentPluginKey + juce::String (i)); value.isNotEmpty())
            recentPlugins.add (value);
}

// A plug-in already listed keeps its place. A new one goes to the front, which gives each older
// entry a new number, so all keys are written again; beyond maxRecentPlugins the last entry falls
// off.
void PluginManager::addRecentPlugin (const juce::String& identifierString)
{
    if (identifierString.isEmpty() || recentPlugins.contains (identifierString))
        return;

    recentPlugins.insert (0, identifierString);
    while (recentPlugins.size() > maxRecentPlugins)
        recentPlugins.remove (recentPlugins.size() - 1);

    if (knownPluginsFile == nullptr)
        return;

    const auto result = knownPluginsFile->store (knownList, [this] (juce::PropertiesFile& properties)
    {
        for (int i = 0; i < recentPlugins.size(); ++i)
            properties.setValue (recentPluginKey + juce::String (i), recentPlugins[i]);
    });

    if (result.failed())
        juce::Logger::writeToLog ("Recent plug-ins not saved: " + result.getErrorMessage());
}

//==============================================================================
bool PluginManager::isExcludedPluginType (const juce::PluginDescription& description)
{
    // Names are compared exactly, case included, and the two formats have separate lists; other
    // formats are not excluded.
    const auto& maker = description.manufacturerName;

    if (description.pluginFormatName == "VST")
        return maker == "TC Electronic" || maker == "Softube";

    if (description.pluginFormatName == "VST3")
        return maker == "TC Electronic" || maker == "Eiosis" || maker == "Softube";

    return false;
}

bool PluginManager::isPluginHidden (const juce::PluginDescription& description)
{
    return readHiddenPluginIds().contains (description.fileOrIdentifier);
}

juce::StringArray PluginManager::readHiddenPluginIds()
{
    juce::StringArray ids;
    const auto file = getAppDataFile (hiddenPluginsFileName);
    if (! file.existsAsFile())
        return ids;

    std::unique_ptr<juce::XmlElement> xml;
    if (const auto read = XmlFileReader::readFile (file, xml); read.failed())
    {
        juce::Logger::writeToLog (file.getFullPathName() + " cannot be read: " + read.getErrorMessage());
        return ids;
    }

    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("plugid"))
            ids.add (child->getStringAttribute ("plugid"));

    return ids;
}

const std::set<juce::String>& PluginManager::getHiddenPluginIds()
{
    // Read from the file at first use and then kept. A missing or unreadable file gives an empty
    // set, which is kept too.
    if (! hiddenPluginIds.has_value())
    {
        const auto ids = readHiddenPluginIds();
        hiddenPluginIds.emplace (ids.begin(), ids.end());
    }
    return *hiddenPluginIds;
}

void PluginManager::setHiddenPluginIds (const juce::StringArray& ids)
{
    // The set in memory changes first, so getHiddenPluginIds() follows at once, whatever becomes
    // of the write. Repeated ids merge in the set but go into the file as given.
    hiddenPluginIds.emplace (ids.begin(), ids.end());

    juce::XmlElement root ("HiddenPlugins");
    for (const auto& id : ids)
        root.createNewChildElement ("plugin")->setAttribute ("plugid", id);

    if (const auto written = SafeFileWriter::writeXml (getAppDataFile (hiddenPluginsFileName), root); written.failed())
        juce::Logger::writeToLog ("Hidden plug-ins not saved: " + written.getErrorMessage());
}

//==============================================================================
juce::Array<PluginContainer*> PluginManager::findLoadedPluginsByTypeKey (const juce::String& key) const
{
    juce::Array<PluginContainer*> found;

    for (auto* slot : loadedPlugins)
        if (slot != nullptr && slot->getControllableTypeId() == key)
            found.add (slot);

    return found;
}

namespace
{
juce::String imageServiceAddress()
{
    // Trimmed so that a setting of blanks counts as empty, which turns off both downloads and
    // offers.
    return ProgramSettings::get().getValue (SettingsKeys::PluginDbServiceUrl).trim();
}
} // namespace

bool PluginManager::startThumbnailDownload()
{
    // The thread must have ended before its fields change, so a failed stop gives up here. This
    // comes before the address test, so a running job is stopped even when no service is set.
    if (! thumbnailThread->stop (1000))
        return false;

    const auto address = imageServiceAddress();
    if (address.isEmpty())
        return false;

    thumbnailThread->knownTypes.clear();
    for (const auto& type : knownList.getTypes())
        thumbnailThread->knownTypes.addType (type);

    thumbnailThread->serviceAddress = address;
    thumbnailThread->mode = thumbnailDbAccess::fetchMissingImages;
    thumbnailThread->startThread();
    return true;
}

void PluginManager::captureThumbnail (PluginContainer* slot)
{
    auto* plugin = slot != nullptr ? slot->getPlugin() : nullptr;
    auto* editor = plugin != nullptr ? plugin->getActiveEditor() : nullptr;
    if (editor == nullptr)
        return;

    const auto& description = slot->getPluginDescription();
    const auto thumbnail = ThumbnailFile::forDescription (description);

    // An existing picture is not taken again, but it can still be offered to the service below.
    if (! thumbnail.exists())
    {
        const auto picture = PluginEditorCapture::capture (*editor, description.pluginFormatName);
        if (const auto written = ThumbnailFile::writeImage (thumbnail, picture); written.failed())
            juce::Logger::writeToLog ("No thumbnail of " + description.descriptiveName + ": " + written.getErrorMessage());
    }

    const auto address = imageServiceAddress();
    // A running job is left alone and this offer is dropped, unlike in startThumbnailDownload(),
    // which stops the job.
    if (address.isEmpty() || thumbnailThread->isThreadRunning())
        return;

    auto& thread = *thumbnailThread;
    thread.imageFile = thumbnail;
    thread.pluginId = description.createIdentifierString();
    thread.format = description.pluginFormatName;
    thread.vendor = description.manufacturerName;
    thread.pluginDescription = description.descriptiveName;
    thread.serviceAddress = address;
    thread.mode = thumbnailDbAccess::offerImage;
    thread.startThread();
}

juce::File PluginManager::findUnlistedPluginFile (const juce::String& typeId)
{
    // The name may hold "-" itself: the hash is the last field but one.
    const auto tokens = juce::StringArray::fromTokens (typeId, "-", {});
    // The least is a format, one piece of name, the hash and a last field. "VST3-My-Synth-1a2b-5"
    // splits into five tokens, with the format at 0 and the hash "1a2b" at 3.
    if (tokens.size() < 4)
        return {};

    juce::AudioPluginFormat* format = nullptr;
    for (int i = 0; i < formatManager.getNumFormats() && format == nullptr; ++i)
        if (formatManager.getFormat (i)->getName() == tokens[0])
            format = formatManager.getFormat (i);
    if (format == nullptr)
        return {};

    // The folders stored for this format's last scan win over the defaults, which serve when none
    // were stored.
    auto folders = PluginFormatList::getDefaultFolders (*format);
    if (knownPluginsFile != nullptr)
        folders = juce::FileSearchPath (knownPluginsFile->getProperties().getValue (
            KnownPluginsFile::lastScanPathKeyPrefix + format->getName(), folders.toString()));

    const auto& hash = tokens[tokens.size() - 2];
    // A hash cannot be turned back into a path, so the paths found are hashed and compared, and
    // the first match wins. An identifier that is not an absolute path cannot name a juce::File
    // and is skipped.
    for (const auto& path : format->searchPathsForPlugins (folders, true, false))
        if (juce::String::toHexString (path.hashCode()).equalsIgnoreCase (hash) && juce::File::isAbsolutePath (path))
            return juce::File (path);

    return {};
}
