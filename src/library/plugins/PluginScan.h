#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <deque>
#include <functional>

class PluginManager;

/** The runs of the plug-in scanner Tamblin, a separate program, so that a
    plug-in that crashes while it is examined takes down Tamblin and not
    Velarion.  One run at a time in the whole program: the plug-in manager
    owns the one instance, and every plug-in list manager window shows its
    state, also one opened while a run goes on.

    A run is started with the arguments of makeCommandLine, as an argument
    array (no shell), with no output captured.  While Tamblin runs it is
    polled every 500 ms; every 20th poll (10 s) the known list is re-read
    from "Plugins.xml" so that the table fills as Tamblin works.  When it has
    gone (ended, crashed or cancelled) the end sequence runs on the next
    poll: the list is reloaded, the next queued run starts, or else the
    actions that waited for the scan run (see whenIdle), the listeners are
    told, and the plug-in pictures are fetched when the image thread is idle.

    Two kinds of run: a scan of one format's folders (Tamblin asks the user
    for them), and an examination of listed files of one format (re-scan of
    a list entry, files dropped on the list), which Tamblin reads from
    "ScanFileList.txt" in the application-support folder (see
    ScannerCommandLine).

    A cancel kills Tamblin at once.  The file it was examining then stays in
    the crash marker "CrashedPlugs.xml" as if it had crashed; the cancel
    takes that last entry out again (unless it was there before the run
    started), so an innocent plug-in is not blacklisted.  A plug-in that
    hangs is no reason to cancel: Tamblin ends an examination that runs past
    its time-out itself, as a crash, and goes on in the same process.

    Message thread only. */
class PluginScan : private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 500;
    /** Polls between two reloads of the known list while Tamblin runs. */
    static constexpr int pollsPerReload = 20;

    /** Told synchronously when a run starts, at every reload of the list
        during a run, and after the end sequence. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void scanStateChanged() = 0;
    };

    explicit PluginScan (PluginManager& owner);
    /** Does not stop a running Tamblin. */
    ~PluginScan() override;

    /** Tamblin beside the running program's executable. */
    static juce::File getDefaultScannerFile();
    const juce::File& getScannerFile() const noexcept { return scannerFile; }
    /** Another scanner program (tests). */
    void setScannerFile (const juce::File& file) { scannerFile = file; }

    /** The executable, "childProcessMode", "scan" + format name,
        "quitOnceScanned", and for a run on listed files "scanFiles". */
    static juce::StringArray makeCommandLine (const juce::File& scanner, int formatIndex, bool listedFiles);

    /** Starts a scan of the format's folders; when a run is going on it is
        queued behind it.  Fails, with a message for the user, when the
        scanner program is missing or cannot be executed, or the format
        does not exist. */
    juce::Result startFormatScan (int formatIndex);

    /** Starts an examination of the given plug-in files of one format
        (queued as above); onEnd runs after the run's end sequence has
        reloaded the list, whether or not it could start. */
    juce::Result startFileScan (int formatIndex, const juce::StringArray& files, std::function<void()> onEnd = {});

    /** Kills a running Tamblin, drops the queued runs and runs the end
        sequence at once. */
    void cancel();

    /** Tamblin runs now. */
    bool isScannerRunning();
    /** A run goes on, is queued or has not yet been ended. */
    bool isBusy() const noexcept { return isTimerRunning(); }

    /** Runs the action now when no run goes on, else after the end
        sequence of the last run (edits of the lists, which a reload during
        the run would undo or which would race Tamblin's writes). */
    void whenIdle (std::function<void()> action);

    int getPollCounter() const noexcept { return pollCounter; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Removes the last line of the crash marker, written back in the
        encoding it had (JUCE writes it as UTF-16 with a byte-order mark),
        unless that line is one of keep.  Returns the line removed. */
    static juce::String removeLastMarkerEntry (const juce::File& marker, const juce::StringArray& keep);

    /** The lines of the crash marker, in any of its encodings. */
    static juce::StringArray readMarkerLines (const juce::File& marker);

private:
    struct Run
    {
        int formatIndex = -1;
        juce::StringArray files; // empty: the format's folders
        bool listedFiles = false;
        std::function<void()> onEnd;
    };

    juce::Result queue (Run run);
    juce::Result checkScanner() const;
    bool launch (Run& run);
    void timerCallback() override;
    void endSequence();
    void tellListeners();

    PluginManager& owner;
    juce::File scannerFile;
    juce::ChildProcess process;
    int pollCounter = pollsPerReload;
    bool wasCancelled = false;
    Run current;
    juce::StringArray markerAtStart;
    std::deque<Run> queuedRuns;
    std::deque<std::function<void()>> waitingActions;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScan)
};
