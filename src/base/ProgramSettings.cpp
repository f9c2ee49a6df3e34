#include "base/ProgramSettings.h"
#include "base/AppData.h"

namespace
{
bool isReadableSettingsFile (const juce::File& file)
{
    if (file.getSize() == 0)
        return false;
    auto xml = juce::parseXML (file);
    return xml != nullptr && xml->hasTagName ("PROPERTIES");
}

/** Saves and closes the settings when the framework shuts down (with its
    other DeletedAtShutdown objects): a file still open at exit would be
    saved and deleted after JUCE's leak detector and shutdown. */
struct CloseAtShutdown : public juce::DeletedAtShutdown
{
    ~CloseAtShutdown() override
    {
        registered = nullptr;
        ProgramSettings::close();
    }

    static void registerOnce()
    {
        if (registered == nullptr)
            registered = new CloseAtShutdown();
    }

    static inline CloseAtShutdown* registered = nullptr;
};
} // namespace

std::unique_ptr<juce::PropertiesFile>& ProgramSettings::instance()
{
    static std::unique_ptr<juce::PropertiesFile> settings;
    return settings;
}

std::mutex& ProgramSettings::mutex()
{
    static std::mutex m;
    return m;
}

juce::File ProgramSettings::getFile()
{
    return getAppDataFile ("settings.xml");
}

void ProgramSettings::openLocked()
{
    auto& settings = instance();
    if (settings != nullptr)
    {
        if (! settings->save())
            juce::Logger::writeToLog ("Could not save " + settings->getFile().getFullPathName());
        settings.reset();
    }

    auto file = getFile();
    if (file.existsAsFile() && ! isReadableSettingsFile (file))
        moveUnreadableFileAside (file, "The settings file", "the default settings are used");

    settings = std::make_unique<juce::PropertiesFile> (file, appDataPropertiesOptions());
    CloseAtShutdown::registerOnce();
}

void ProgramSettings::open()
{
    std::lock_guard<std::mutex> lock (mutex());
    openLocked();
}

bool ProgramSettings::close()
{
    std::lock_guard<std::mutex> lock (mutex());
    auto& settings = instance();
    if (settings == nullptr)
        return true;

    bool saved = settings->save();
    if (! saved)
        juce::Logger::writeToLog ("Could not save " + settings->getFile().getFullPathName());
    settings.reset();
    return saved;
}

bool ProgramSettings::isOpen()
{
    std::lock_guard<std::mutex> lock (mutex());
    return instance() != nullptr;
}

juce::PropertiesFile& ProgramSettings::get()
{
    std::lock_guard<std::mutex> lock (mutex());
    if (instance() == nullptr)
        openLocked();
    return *instance();
}
