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

void moveUnreadableFileAside (const juce::File& file, const juce::String& what, const juce::String& consequence)
{
    auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    aside.deleteFile();
    if (file.moveFileTo (aside))
        juce::Logger::writeToLog (what + " " + file.getFullPathName() + " could not be read; it was kept as "
                                  + aside.getFileName() + " and " + consequence);
    else
        juce::Logger::writeToLog (what + " " + file.getFullPathName()
                                  + " could not be read and could not be moved aside; " + consequence);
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
