#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <string>
#include <vector>

class MainComponent;
class MessageLoopWaker;
class ReplyFilePrompts;

/** Tamblin, the plug-in scanner program.  Velarion starts it as a child
    process with the arguments "childProcessMode", "scan" + format name and
    "quitOnceScanned"; it scans that one format into "Plugins.xml" and quits.
    With the further argument "scanFiles" it examines only the files that
    Velarion listed (see ScanMaster::readListedFiles).

    Exit status: 0 when the scan ran to its end; 1 when the command line
    names no format; 2 when the folder dialog was cancelled; 3 when the user
    stopped the scan; 4 when "scanFiles" finds no file listed; 5 when an
    examination ran past its time-out and Tamblin could not start afresh.
    A crash in a plug-in ends it by that signal.

    A plug-in whose examination runs past the time-out (ScanWatchdog) is
    treated as one that crashed: the held program is ended at once by
    starting Tamblin afresh in the same process (exec), with the same
    arguments and "resumeScan" added; the file is still listed in the crash
    marker, so the fresh scanner blacklists it, as every scan does with a
    file that crashed an earlier one, and goes on with the files not yet
    examined.  For Velarion the same child process goes on running. */
class NewScannerApplication : public juce::JUCEApplication
{
public:
    enum ExitStatus
    {
        scanComplete = 0,
        noFormatGiven = 1,
        foldersCancelled = 2,
        stoppedByUser = 3,
        noFilesListed = 4,
        examinationTimedOut = 5
    };

    /** Added to the arguments of a scan started afresh after a time-out. */
    static constexpr const char* resumeArgument = "resumeScan";

    NewScannerApplication();
    ~NewScannerApplication() override;

    /** The format index named by a command line (the arguments as one
        string): "scanVST3" 2, else "scanVST" 1, else "scanAudioUnit" 0,
        else -1.  A case-sensitive search of the whole string. */
    static int formatIndexFromCommandLine (const juce::String& commandLine);

    /** Closes every descriptor above standard error.  Tamblin is started by
        Velarion, whose descriptors (X connection, sockets, audio devices)
        carry no close-on-exec flag; called first thing in main, before
        JUCE opens any of its own. */
    static void closeInheritedHandles();

    /** Ends the program before the scan has finished (the window's
        "Cancel" and close buttons). */
    static void quitBeforeTheEnd();

    const juce::String getApplicationName() override { return "Tamblin"; }
    const juce::String getApplicationVersion() override { return "2.1.4"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, int formatIndex, const juce::StringArray& listedFiles = {},
                    bool resumed = false);
        void closeButtonPressed() override;
        MainComponent& getMainComponent();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    void endWithError (int status, const juce::String& message);

    /** Quits with an exit status, waking the loop (see MessageLoopWaker:
        the scan's ticks run nested loops). */
    void quitWith (int status);

    /** Prepares what restartAfterTimeOut needs, so that it makes nothing
        while a plug-in holds the message thread. */
    void prepareRestart();

    /** Run on the watchdog's thread: starts Tamblin afresh in this process
        with the prepared arguments; ends it with examinationTimedOut when
        that fails. */
    [[noreturn]] void restartAfterTimeOut();

    std::unique_ptr<MessageLoopWaker> loopWaker;
    std::vector<std::string> restartArguments;
    std::vector<char*> restartArgv;
    std::string workingDirectory;

    std::unique_ptr<ReplyFilePrompts> scriptedPrompts;
    std::unique_ptr<MainWindow> mainWindow;
};
