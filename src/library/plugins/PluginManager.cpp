#include "library/plugins/PluginManager.h"
#include "base/XmlFileReader.h"
#include "base/AppData.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "library/plugins/thumbnailDbAccess.h"

PluginManager::PluginManager()
    : PluginManager (KnownPluginsFile::getDefaultFile(), getAppDataFile (KnownPluginsFile::crashedPluginsFileName))
{
}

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
}

PluginManager::~PluginManager()
{
    saveKnownPluginList();
    knownList.removeChangeListener (this);
    thumbnailThread.reset();
    knownPluginsFile.reset();
}

//==============================================================================
void PluginManager::saveKnownPluginList()
{
    if (knownPluginsFile == nullptr)
        return;

    if (const auto result = knownPluginsFile->store (knownList); result.failed())
        juce::Logger::writeToLog ("Known plug-in list not saved: " + result.getErrorMessage());
}

void PluginManager::reloadKnownPluginList()
{
    if (knownPluginsFile == nullptr)
        return;

    if (knownPluginsFile->reload())
        knownPluginsFile->readKnownList (knownList);

    removeMissingPlugins();
    loadRecentPlugins();
}

void PluginManager::removeMissingPlugins()
{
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
    const auto& maker = description.manufacturerName;

    if (description.pluginFormatName == "VST")
        return maker == "TC Electronic" || maker == "Softube";

    if (description.pluginFormatName == "VST3")
        return maker == "TC Electronic" || maker == "Eiosis" || maker == "Softube";

    return false;
}

bool PluginManager::isPluginHidden (const juce::PluginDescription& description)
{
    const auto file = getAppDataFile (hiddenPluginsFileName);
    if (! file.existsAsFile())
        return false;

    std::unique_ptr<juce::XmlElement> xml;
    if (const auto read = XmlFileReader::readFile (file, xml); read.failed())
    {
        juce::Logger::writeToLog (file.getFullPathName() + " cannot be read: " + read.getErrorMessage());
        return false;
    }

    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("plugid") && child->getStringAttribute ("plugid") == description.fileOrIdentifier)
            return true;

    return false;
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

void PluginManager::startThumbnailDownload()
{
    thumbnailThread->stopThread (1000);

    thumbnailThread->knownTypes.clear();
    for (const auto& type : knownList.getTypes())
        thumbnailThread->knownTypes.addType (type);

    thumbnailThread->mode = thumbnailDbAccess::fetchMissingImages;
    thumbnailThread->startThread();
}
