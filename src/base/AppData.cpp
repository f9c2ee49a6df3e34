/*
 * Builds paths inside one per-user folder, making missing folders on the way, and opens and saves
 * the XML properties files kept there. Opening checks an existing file first and returns null when
 * the check fails, leaving the file in place, so a caller can still pass it to
 * moveUnreadableFileAside. Saving builds the XML document here and hands it to SafeFileWriter, so
 * a failure comes back as a Result with its reason.
 */
#include "base/AppData.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"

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

juce::String moveUnreadableFileAside (const juce::File& file, const juce::String& what, const juce::String& consequence)
{
    // The suffix follows the whole name, extension included: settings.xml becomes
    // settings.xml.bad.
    auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    aside.deleteFile();
    const auto message = file.moveFileTo (aside)
                             ? what + " " + file.getFullPathName() + " could not be read; it was kept as "
                                   + aside.getFileName() + " and " + consequence
                             : what + " " + file.getFullPathName() + " could not be read and could not be moved aside; "
                                   + consequence;
    juce::Logger::writeToLog (message);
    return message;
}

juce::Result savePropertiesFile (juce::PropertiesFile& file, bool onlyIfNeeded)
{
    if (onlyIfNeeded && ! file.needsToBeSaved())
        return juce::Result::ok();

    juce::XmlElement document ("PROPERTIES");
    const auto& properties = file.getAllProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", properties.getAllKeys()[i]);
        const auto value = properties.getAllValues()[i];
        std::unique_ptr<juce::XmlElement> element;
        // Text that starts with '<' but does not parse falls through to the plain attribute, so
        // such a value is still written. The entry takes ownership of a parsed element.
        if (value.trimStart().startsWithChar ('<') && XmlFileReader::readText (value, element).wasOk()
            && element != nullptr)
            entry->addChildElement (element.release());
        else
            entry->setAttribute ("val", value);
    }

    const auto result = SafeFileWriter::writeXml (file.getFile(), document);
    // The changed flag is cleared only after a successful write, so after a failure a later call
    // with onlyIfNeeded tries again.
    if (result.wasOk())
        file.setNeedsToBeSaved (false);
    return result;
}

juce::PropertiesFile::Options appDataPropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    return options;
}

std::unique_ptr<juce::PropertiesFile> openAppDataPropertiesFile (const juce::String& fileName, juce::Result* problem)
{
    const auto file = getAppDataFile (fileName);
    // A missing file is no problem: it skips the check and gives an empty set of properties.
    if (file.exists())
    {
        if (auto check = XmlFileReader::checkPropertiesFile (file); check.failed())
        {
            if (problem != nullptr)
                *problem = check;
            return nullptr;
        }
    }

    if (problem != nullptr)
        *problem = juce::Result::ok();
    return std::make_unique<juce::PropertiesFile> (file, appDataPropertiesOptions());
}
