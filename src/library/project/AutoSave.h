#pragma once

#include <juce_events/juce_events.h>

class VrProject;

/** The project's auto-save: while a titled project is open and the
    setting "autoSaveEnable" is on, every "autoSaveInterval" minutes a full
    copy of the project goes into the folder "AutoBackup" beside the project
    file, as <project name>_Backup_<number>.rack2, and only the newest
    "autoSaveCount" of them remain.  A tick writes nothing when the project
    has not changed since it was saved or last backed up, so a project left
    open is not offered a backup of itself at the next load.

    The number of the next backup runs on from 1 and is stored in every
    project file as "AutoSaveCounter"; a load restores it.  The backups of a
    project are found by scanning "AutoBackup" for its backup names, so the
    search never depends on the numbers in use: the load offers the backup
    with the highest number among those newer than the project file, and a
    close whose changes the user discards deletes those.

    A close pauses auto-save for its whole length; the end of a load, a new
    project and a cancelled close resume it, so a backup never sees a
    half-built rig.  A backup that cannot be written is only logged: a
    message box in the middle of a show helps nobody.

    Message thread only (the timer fires there, so a backup never overlaps
    a load, a save or a close). */
class AutoSave : private juce::Timer
{
public:
    explicit AutoSave (VrProject& owner);
    ~AutoSave() override;

    /** On: the timer runs at "autoSaveInterval" minutes from now and the
        backup count is read again; off: the timer stops. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }

    /** When enabled, starts over with the settings as they are now. */
    void restart();

    /** The time to the next tick as set when the timer started, in ms; 0
        while the timer is stopped. */
    int getTickIntervalMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    /** Pausing stops the timer; resuming starts it again when enabled. */
    void pause();
    void resume();
    bool isPaused() const noexcept { return paused; }

    /** Starts at 1; a loaded project's "AutoSaveCounter" replaces it. */
    int getNextNumber() const noexcept { return nextNumber; }
    void setNextNumber (int number) noexcept { nextNumber = number; }

    /** One tick: writes the next backup when the project is titled, not
        paused and changed since its last save or backup, then deletes the
        backups that are "autoSaveCount" or more numbers older. */
    void timerCallback() override;

    //==========================================================================
    static inline const juce::String backupFolderName { "AutoBackup" };

    /** project name + "_Backup_" + number + ".rack2". */
    static juce::String getBackupFileName (const juce::File& projectFile, int number);

    /** The backups of that project in its "AutoBackup" folder, by number. */
    static juce::Array<std::pair<int, juce::File>> findBackups (const juce::File& projectFile);

    /** The backup with the highest number among those modified after the
        project file; the project file itself when there is none (or the
        project file does not exist). */
    static juce::File findNewestBackup (const juce::File& projectFile);
    static bool hasNewerBackup (const juce::File& projectFile);

    /** Deletes every backup modified after the project file. */
    static void deleteNewerBackups (const juce::File& projectFile);

private:
    VrProject& project;
    bool enabled = false;
    int backupCount = 3;
    int nextNumber = 1;
    bool paused = false;
    /** The project's change count when its last backup was written. */
    juce::int64 changeCountAtBackup = -1;

    JUCE_DECLARE_NON_COPYABLE (AutoSave)
};
