/*
 * Keeps the format indices, the format names and the order of registration in step. Lookup by name
 * runs through getFormatName, so the switch there is the one place that ties an index to a name.
 * The default search folders come from the format itself and are extended for VST only.
 */
#include "engine/hosting/PluginFormatList.h"
#include "engine/hosting/AudioUnitStandInFormat.h"

void PluginFormatList::addFormatsTo (juce::AudioPluginFormatManager& manager)
{
    jassert (manager.getNumFormats() == 0);
    // The order here must match the Index enum. An entry already in the manager would move each of
    // these up by one. The manager takes ownership of the new objects.
    manager.addFormat (new AudioUnitStandInFormat());
    manager.addFormat (new juce::VSTPluginFormat());
    manager.addFormat (new juce::VST3PluginFormat());
}

juce::String PluginFormatList::getFormatName (int index)
{
    switch (index)
    {
        case audioUnitIndex: return AudioUnitStandInFormat::getFormatName();
        case vstIndex:       return juce::VSTPluginFormat::getFormatName();
        case vst3Index:      return juce::VST3PluginFormat::getFormatName();
        default:             return {};
    }
}

int PluginFormatList::getIndexOfFormat (const juce::String& formatName)
{
    for (int i = 0; i < numFormats; ++i)
        if (getFormatName (i) == formatName)
            return i;
    return -1;
}

juce::FileSearchPath PluginFormatList::getDefaultFolders (juce::AudioPluginFormat& format)
{
    auto folders = format.getDefaultLocationsToSearch();

    // JUCE leaves out the folders where Debian and many Linux plug-ins put
    // their VST2 plug-ins; a VST_PATH of the user's is taken as it stands.
    if (format.getName() == juce::VSTPluginFormat::getFormatName()
        && juce::SystemStats::getEnvironmentVariable ("VST_PATH", {}).isEmpty())
        folders = juce::FileSearchPath (folders.toString() + ";/usr/lib/lxvst;/usr/local/lib/lxvst;~/.lxvst");

    return folders;
}
