/*
 * Holds the one open properties file behind a mutex and checks what it loads. Opening saves and
 * drops a file already held, clears stale temporary files, moves an unreadable file aside, loads,
 * and then runs the values through a table of types and ranges. get() opens on demand, close()
 * saves and empties the holder, and an object deleted at framework shutdown calls close() as well.
 * The mutex covers the holder, not the use of the reference that get() hands out.
 */
#include "base/ProgramSettings.h"
#include "base/AppData.h"
#include "base/PromptService.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include <cmath>
#include <limits>

namespace
{
/** The values the program's readers take from "settings.xml", with their
    types and ranges.  The keys are those of the settings-key table of the
    engine (engine/ids/SettingsKeys.h), spelt out here because the shared
    services do not look into the engine. */
struct ValueRule
{
    // minimum and maximum are read for integer and number, choices for choice; a boolean rule
    // needs neither.
    enum class Kind { boolean, integer, number, choice };
    const char* key;
    Kind kind;
    double minimum = 0, maximum = 0;
    const char* choices = nullptr; // for Kind::choice: the allowed texts, '|' between them
};

using Kind = ValueRule::Kind;

// Both limits are allowed values. A key that is not listed here passes checkValues untouched.
const ValueRule valueRules[] = {
    { "PluginSnapshotConfirm", Kind::boolean },
    { "PluginReplacementConfirm", Kind::boolean },
    { "ShowSaveDialogOnClose", Kind::boolean },
    { "PluginMenuSortType", Kind::integer, 0, 3 },  // Folder, Name, Category, Vendor
    { "PluginMenuViewType", Kind::integer, 0, 1 },  // Text, Thumbnails
    { "UiScaleFactor", Kind::number, 0.25, 4.0 },   // the scales the interface can be drawn at
    { "MaxTapCount", Kind::integer, 0, 100 },        // the options slider's range
    { "OpenProjectOnStartup", Kind::boolean },
    { "RestAudioOnProjectLoad", Kind::boolean },
    { "EnableToolTips", Kind::boolean },
    { "PluginWindowsOnTop", Kind::boolean },
    { "OpenPluginWindowWhenAddingPlugin", Kind::boolean },
    { "ShowDSPoverruns", Kind::boolean },
    { "PatchGridShowHWI", Kind::boolean },
    { "PatchGridShowHWO", Kind::boolean },
    { "PatchGridShowChainIn", Kind::boolean },
    { "PatchGridShowChainOut", Kind::boolean },
    { "PatchGridShowAudioCue", Kind::boolean },
    { "MainWindowFullScreen", Kind::boolean },
    // A device channel as the default patch page stores it (the channel part
    // of a routing menu item, 16 bits), -1 none.
    { "defaultInputPatchCh", Kind::integer, -1, 0xffff },
    { "defaultOutputPatchCh", Kind::integer, -1, 0xffff },
    { "defaultMidiPatchCh", Kind::integer, -1, 63 },   // a MIDI input's id (10..63), -1 none
    { "autoSaveEnable", Kind::boolean },
    { "autoSaveInterval", Kind::integer, 1, 60 },      // minutes, the options slider's range
    { "autoSaveCount", Kind::integer, 1, 10 },
    { "renameOSCLearn", Kind::boolean },
    { "forceSnapshots", Kind::boolean },
    { "defaultGsFilterState", Kind::choice, 0, 0, "UnFiltered|Filtered|Chain" },
    { "gsDoBypassWhenNoData", Kind::boolean },
    { "UseMoreThreads", Kind::boolean },
    { "NumberOfThreads", Kind::integer, 1, 64 },
    { "AllowMulitpleInstances", Kind::boolean },
    { "AppVerionNumber", Kind::integer, 0, std::numeric_limits<int>::max() },
    { "CrashCounter", Kind::integer, 0, std::numeric_limits<int>::max() },
    { "APPRUNNING", Kind::boolean },
    { "AskForCrashInfo", Kind::boolean },
    { "SendCrashReportsWithoutAsking", Kind::boolean },
    { "HideToolWindowsWhenInactive", Kind::boolean },
};

void tellUserAboutSettings (const juce::String& title, const juce::String& message)
{
    // The box is queued, not run here, so no modal loop starts while openLocked holds the mutex.
    PromptService::postMessage (juce::MessageBoxIconType::WarningIcon, title, message);
}

/** Saves and closes the settings when the framework shuts down (with its
    other DeletedAtShutdown objects): a file still open at exit would be
    saved and deleted after JUCE's leak detector and shutdown. */
struct CloseAtShutdown : public juce::DeletedAtShutdown
{
    // registered is cleared first, so that a later open makes a new object instead of relying on
    // this one. close() takes the mutex, so it must not be held here.
    ~CloseAtShutdown() override
    {
        registered = nullptr;
        ProgramSettings::close();
    }

    // Called on every open, under the mutex; while an object is registered, a further open adds
    // none. JUCE deletes the object at shutdown.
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
    // Made on the first call, so it does not depend on the order in which units initialise their
    // statics. Touch the pointer only with the mutex held.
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

// The caller holds the mutex. It is not recursive, so nothing in here may call open(), close(),
// get() or isOpen().
void ProgramSettings::openLocked()
{
    auto& settings = instance();
    if (settings != nullptr)
    {
        // A failed save is only logged here and the opening goes on; close() also returns it to
        // its caller.
        if (const auto saved = savePropertiesFile (*settings); saved.failed())
            juce::Logger::writeToLog ("Settings not saved: " + saved.getErrorMessage());
        settings.reset();
    }

    auto file = getFile();
    SafeFileWriter::removeStaleTemporaryFilesIn (file.getParentDirectory());

    // A missing file is no error: the settings then start empty. The check has to come before the
    // PropertiesFile is made, because its constructor reads the file at once.
    if (file.existsAsFile())
    {
        if (const auto check = XmlFileReader::checkPropertiesFile (file); check.failed())
            tellUserAboutSettings (TRANS ("Settings not read"),
                      moveUnreadableFileAside (file, "The settings file", "the default settings are used") + ":\n"
                          + check.getErrorMessage());
    }

    settings = std::make_unique<juce::PropertiesFile> (file, appDataPropertiesOptions());
    CloseAtShutdown::registerOnce();

    if (const auto mended = checkValues (*settings); ! mended.isEmpty())
        tellUserAboutSettings (TRANS ("Settings corrected"),
                  TRANS ("Some values in the settings file ") + file.getFullPathName()
                      + TRANS (" were out of range or not of their type and were corrected:\n")
                      + mended.joinIntoString ("\n"));
}

// Walks the rules, not the stored values, so removing a key does not disturb the loop. A missing
// key is skipped, and its reader's default applies.
juce::StringArray ProgramSettings::checkValues (juce::PropertiesFile& settings)
{
    juce::StringArray mended;
    const auto& values = settings.getAllProperties();

    for (const auto& rule : valueRules)
    {
        const juce::String key (rule.key);
        if (! values.containsKey (key))
            continue;

        // A string of its own: it still holds the old value for the message after clamp has stored
        // the new one.
        const auto text = values[key].trim();
        auto drop = [&] (const juce::String& why)
        {
            settings.removeValue (key);
            mended.add ("\"" + key + "\" " + why + TRANS (": the default is used"));
        };
        // A value inside the range is left as stored and reported nowhere. An "autoSaveInterval"
        // of 0 becomes 1 and one of 90 becomes 60, each with a line in the result.
        auto clamp = [&] (double value)
        {
            const auto limited = juce::jlimit (rule.minimum, rule.maximum, value);
            if (limited == value)
                return;
            // Stored as an int so that the text has no decimal part. The cast cannot overflow,
            // since the limits of the integer rules all fit an int.
            if (rule.kind == Kind::integer)
                settings.setValue (key, (int) limited);
            else
                settings.setValue (key, limited);
            mended.add ("\"" + key + "\" " + TRANS ("was") + " " + text + TRANS (", out of its range; it is now ")
                        + settings.getValue (key));
        };

        switch (rule.kind)
        {
            case Kind::boolean:
                // Other spellings, such as "yes", "2" or an empty text, are removed.
                if (! (text == "0" || text == "1" || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("false")))
                    drop (TRANS ("was not on or off"));
                break;

            case Kind::integer:
            {
                double value = 0.0;
                // A value of 2.5 differs from its floor 2 and is dropped. The number stays a
                // double until it is limited, so one too large for an int is clamped instead of
                // overflowing.
                if (! XmlFileReader::parseNumber (text, value) || value != std::floor (value))
                    drop (TRANS ("was not a whole number"));
                else
                    clamp (value);
                break;
            }

            case Kind::number:
            {
                double value = 0.0;
                if (! XmlFileReader::parseNumber (text, value))
                    drop (TRANS ("was not a number"));
                else
                    clamp (value);
                break;
            }

            case Kind::choice:
                // The comparison minds case: "Filtered" is kept, "filtered" is removed.
                if (! juce::StringArray::fromTokens (rule.choices, "|", {}).contains (text))
                    drop (TRANS ("was not one of its choices"));
                break;
        }
    }

    return mended;
}

void ProgramSettings::open()
{
    // Held for the whole opening, so another thread in get() waits until the values are loaded and
    // checked.
    std::lock_guard<std::mutex> lock (mutex());
    openLocked();
}

// Closing twice is harmless: with nothing open it returns ok, as when the shutdown object runs
// after an earlier close().
juce::Result ProgramSettings::close()
{
    std::lock_guard<std::mutex> lock (mutex());
    auto& settings = instance();
    if (settings == nullptr)
        return juce::Result::ok();

    const auto saved = savePropertiesFile (*settings);
    if (saved.failed())
        juce::Logger::writeToLog ("Settings not saved: " + saved.getErrorMessage());
    // The object goes even when the save failed, and references obtained from get() are invalid
    // from here on.
    settings.reset();
    return saved;
}

bool ProgramSettings::isOpen()
{
    std::lock_guard<std::mutex> lock (mutex());
    return instance() != nullptr;
}

// The lock ends on return, so the reference is good only until the next open() or close(). Callers
// should fetch it anew instead of keeping it.
juce::PropertiesFile& ProgramSettings::get()
{
    std::lock_guard<std::mutex> lock (mutex());
    // openLocked, not open(): the mutex is already held, and locking it again would deadlock.
    if (instance() == nullptr)
        openLocked();
    return *instance();
}
