#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MainComponent;
class ReplyFilePrompts;

/** Tamblin, the plug-in scanner program.  Velarion starts it as a child
    process with the arguments "childProcessMode", "scan" + format name and
    "quitOnceScanned"; it scans that one format into "Plugins.xml" and quits.
    With the further argument "scanFiles" it examines only the files that
    Velarion listed (see ScanMaster::readListedFiles).

    Exit status: 0 when the scan ran to its end; 1 when the command line
    names no format; 2 when the folder dialog was cancelled; 3 when the user
    stopped the scan; 4 when "scanFiles" finds no file listed.  A crash in a plug-in ends it by that signal. */
class NewScannerApplication : public juce::JUCEApplication
{
public:
    enum ExitStatus
    {
        scanComplete = 0,
        noFormatGiven = 1,
        foldersCancelled = 2,
        stoppedByUser = 3,
        noFilesListed = 4
    };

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
        MainWindow (const juce::String& name, int formatIndex, const juce::StringArray& listedFiles = {});
        void closeButtonPressed() override;
        MainComponent& getMainComponent();

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    void endWithError (int status, const juce::String& message);

    /** Quits with an exit status.  JUCE's Linux loop can miss a quit made
        while a nested message loop has run inside the current callback (the
        scan's ticks run one): it then sleeps until the next event, and after
        a quit no message can be posted to wake it.  A pipe that is kept
        readable from the quit on wakes it for good. */
    void quitWith (int status);

    int wakePipe[2] = { -1, -1 };

    std::unique_ptr<ReplyFilePrompts> scriptedPrompts;
    std::unique_ptr<MainWindow> mainWindow;
};
