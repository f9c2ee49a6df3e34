#include "base/AppData.h"

juce::File getAppDataFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile ("halvendor")
                      .getChildFile ("Velarion 2");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::File getAppDataFile (const juce::String& relativePath)
{
    auto file = getAppDataFolder().getChildFile (relativePath);
    auto parent = file.getParentDirectory();
    if (! parent.isDirectory())
        parent.createDirectory();
    return file;
}

juce::PropertiesFile::Options appDataPropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    return options;
}

std::unique_ptr<juce::PropertiesFile> openAppDataPropertiesFile (const juce::String& fileName)
{
    return std::make_unique<juce::PropertiesFile> (getAppDataFile (fileName), appDataPropertiesOptions());
}
