#pragma once

/** The project's auto-save, as far as project load and close need it: the
    paused flag and the number of the next backup, which every project file
    stores as "AutoSaveCounter".  A close pauses it for its whole length; a
    load keeps it paused until the rig is whole and then resumes it, as do a
    new project and a close the user cancels, so a backup never sees a
    half-built rig.  The backups themselves (the timer that writes them,
    finding and deleting them) join this class with their own part.
    Message thread only. */
class AutoSave
{
public:
    AutoSave() = default;

    void pause() noexcept { paused = true; }
    void resume() noexcept { paused = false; }
    bool isPaused() const noexcept { return paused; }

    /** Starts at 1; a loaded project's "AutoSaveCounter" replaces it. */
    int getNextNumber() const noexcept { return nextNumber; }
    void setNextNumber (int number) noexcept { nextNumber = number; }

private:
    int nextNumber = 1;
    bool paused = false;
};
