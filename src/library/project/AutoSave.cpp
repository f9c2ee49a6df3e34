/*
 * Writes numbered copies of the titled project into a folder beside it from a timer tick, and
 * finds those copies again by scanning that folder. A tick asks the project for its file and its
 * change count, writes a backup when both call for one, then prunes old numbers through the same
 * scan that the load and the close use. The static functions need no running timer: they work from
 * the project file's path, its modification time and the backup names alone. Pausing and switching
 * off are separate flags, so a resume does not start auto-save for a user who has turned it off.
 */
#include "library/project/AutoSave.h"
#include "base/ProgramSettings.h"
#include "base/RegularFileReader.h"
#include "engine/ids/SettingsKeys.h"
#include "library/project/VrProject.h"

namespace
{
// Builds the names in getBackupFileName and recognises them in findBackups, so a change here would
// hide the backups already on disk.
const juce::String backupInfix ("_Backup_");

int readBackupCount()
{
    // At least 1: with a count of 0 the pruning in timerCallback would delete the backup it had
    // just written.
    return juce::jmax (1, ProgramSettings::get().getIntValue (SettingsKeys::autoSaveCount,
                                                               SettingsKeys::Defaults::autoSaveCount));
}

int readIntervalMs()
{
    const int minutes = ProgramSettings::get().getIntValue (SettingsKeys::autoSaveInterval,
                                                             SettingsKeys::Defaults::autoSaveInterval);
    // Held between one minute and one day, so a stored 0 gives 60000 ms and the largest product,
    // 86400000, still fits an int.
    return juce::jlimit (1, 24 * 60, minutes) * 60000;
}

juce::File backupFolderOf (const juce::File& projectFile)
{
    return projectFile.getParentDirectory().getChildFile (AutoSave::backupFolderName);
}
} // namespace

AutoSave::AutoSave (VrProject& owner)
    : project (owner)
{
    backupCount = readBackupCount();
    setEnabled (ProgramSettings::get().getBoolValue (SettingsKeys::autoSaveEnable,
                                                     SettingsKeys::Defaults::autoSaveEnable));
}

AutoSave::~AutoSave()
{
    stopTimer();
}

// Switching on again restarts the countdown from zero, because startTimer resets a running timer.
// The paused flag is not looked at here; timerCallback checks it before it writes.
void AutoSave::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    if (! enabled)
    {
        stopTimer();
        return;
    }

    startTimer (readIntervalMs());
    backupCount = readBackupCount();
}

void AutoSave::restart()
{
    if (! enabled)
        return;

    enabled = false;
    stopTimer();
    setEnabled (true);
}

void AutoSave::pause()
{
    paused = true;
    stopTimer();
}

void AutoSave::resume()
{
    // The flag is cleared before setEnabled, which then counts a full interval from now with the
    // settings read afresh.
    paused = false;
    if (enabled)
        setEnabled (true);
}

void AutoSave::timerCallback()
{
    const auto projectFile = project.getCurrentFile();
    if (paused || ! projectFile.existsAsFile())
        return;

    // Nothing new since the last save or backup: a backup now would only
    // be offered back at the next load for nothing.
    const auto changeCount = project.getChangeCount();
    if (! project.hasChanged() || changeCount == changeCountAtBackup)
        return;

    const auto folder = backupFolderOf (projectFile);
    if (! folder.isDirectory())
        if (const auto made = folder.createDirectory(); made.failed())
            juce::Logger::writeToLog ("Auto-save folder not created: " + made.getErrorMessage());

    // The number is used up even when the write fails. With number 7 and a count of 3, the loop at
    // the end deletes 4 and lower and leaves 5, 6 and 7.
    const int number = nextNumber;
    const auto target = folder.getChildFile (getBackupFileName (projectFile, number));
    if (const auto written = project.writeProjectFile (target, false); written.failed())
        juce::Logger::writeToLog ("Auto-save backup not written: " + written.getErrorMessage());
    else
        changeCountAtBackup = changeCount; // a change made while writing gets the next backup

    nextNumber = number + 1;

    // Only the newest backupCount numbers remain (every older one, so a
    // count lowered in the options takes effect at once).
    for (const auto& [n, file] : findBackups (projectFile))
        if (n <= number - backupCount)
            file.deleteFile();
}

//==============================================================================
juce::String AutoSave::getBackupFileName (const juce::File& projectFile, int number)
{
    return projectFile.getFileNameWithoutExtension() + backupInfix + juce::String (number) + VrProject::fileExtension;
}

juce::Array<std::pair<int, juce::File>> AutoSave::findBackups (const juce::File& projectFile)
{
    juce::Array<std::pair<int, juce::File>> backups;
    const auto folder = backupFolderOf (projectFile);
    if (projectFile == juce::File() || ! folder.isDirectory())
        return backups;

    const auto prefix = projectFile.getFileNameWithoutExtension() + backupInfix;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        if (! name.startsWith (prefix) || ! name.endsWith (VrProject::fileExtension))
            continue;

        // What stands between prefix and extension must be digits alone: for "Show", the file
        // "Show_Backup_12.rack2" gives 12, while "Show_Backup_3_Backup_1.rack2" belongs to another
        // project and is passed over. Nine digits at most keep the value within an int.
        const auto digits = name.substring (prefix.length(), name.length() - VrProject::fileExtension.length());
        if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
            continue;
        // Only regular files are backups: reading a FIFO would wait for a
        // writer.
        if (! RegularFileReader::isRegularFile (entry.getFile()))
            continue;

        backups.add ({ digits.getIntValue(), entry.getFile() });
    }

    // The directory is listed in no promised order, and sorting by value puts 10 after 9, which
    // sorting by name would not.
    std::sort (backups.begin(), backups.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return backups;
}

juce::File AutoSave::findNewestBackup (const juce::File& projectFile)
{
    if (! projectFile.existsAsFile())
        return projectFile;

    const auto saved = projectFile.getLastModificationTime();
    const auto backups = findBackups (projectFile);
    // Walks down from the highest number and takes the first file modified strictly later than the
    // project file.
    for (int i = backups.size(); --i >= 0;)
        if (backups.getReference (i).second.getLastModificationTime() > saved)
            return backups.getReference (i).second;

    return projectFile;
}

bool AutoSave::hasNewerBackup (const juce::File& projectFile)
{
    // findNewestBackup answers with the project file itself when it finds none, so a different
    // file means that there is one.
    return projectFile.existsAsFile() && findNewestBackup (projectFile) != projectFile;
}

void AutoSave::deleteNewerBackups (const juce::File& projectFile)
{
    if (! projectFile.existsAsFile())
        return;

    const auto saved = projectFile.getLastModificationTime();
    for (const auto& backup : findBackups (projectFile))
        if (backup.second.getLastModificationTime() > saved)
            backup.second.deleteFile();
}
