#pragma once

#include "library/DataModule.h"
#include "ui/look/VelarionLook.h"
#include "ui/shell/templates/ProjectTemplateDialogs.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ApplicationWindow;
class CrashReportUploader;
class InstanceChannel;
class MessageLoopWaker;
class PipeMidiPortSystem;
class PromptService;
class QuitSignalWatcher;
class UncoveredAreaRepainter;
class VrSplashScreen;

/** The program's application object.  It keeps one running instance per
    user (InstanceChannel), builds the whole system on the message thread in
    a fixed order (initialise), detects that the previous run ended
    uncleanly and offers a crash report, answers quit requests from the
    window, the menus, the system and SIGTERM/SIGINT (systemRequestedQuit),
    and tears everything down in a fixed order (shutdown).

    Start-up: the MIDI port system (named pipes when the environment
    variable VELARION_MIDI_PIPES names a folder, otherwise ALSA's); the
    look-and-feel; the tab look; the command manager; the meter timer; the
    main window (hidden); "settings.xml" (migration, crash
    flag); the data module and the audio device from "AudioMidiSettings.xml";
    the window's content, state and commands; "KeyCommands.xml"; an empty
    project and the engine started; kiosk mode; the crash report; the splash
    screen; the meter timer started; the undo manager; the project named on
    the command line; the debug log "CrashLogs/debuglog.txt".

    The project and the controller manager are each reached from one place
    here (the "Project" and "Controllers" sections of the source), so that
    they follow their own classes as those grow. */
class Velarion2Application : public juce::JUCEApplication
{
public:
    Velarion2Application();
    ~Velarion2Application() override;

    const juce::String getApplicationName() override { return "Velarion 2"; }
    const juce::String getApplicationVersion() override;

    /** Always true to the framework: JUCE's own single-instance lock is
        machine-wide and its hand-over does nothing on Linux.  initialise
        applies "AllowMulitpleInstances" per user instead. */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override {}

    /** "AllowMulitpleInstances" of "settings.xml" (false when absent or
        unreadable), read without opening the program's settings file. */
    static bool readAllowMultipleInstances();

    /** The rounds of queued messages the message loop delivers after a quit
        was accepted, before it stops: what was posted until then (and what
        that posts in turn) still runs; nothing is waited for by the clock. */
    static constexpr int quitMessageRounds = 2;

private:
    static void quitAfterQueuedMessages (int rounds);
    bool claimInstance (const juce::String& commandLine);
    void buildDataModule();
    void openPreferredDevice (bool hadStoredSetup);
    void buildUserInterface();
    void restoreKeyMappings();
    void startDebugLog();

    // Project: the one place that reaches the project.
    void attachProject();
    void makeEmptyProject();
    void markStartupProjectUnchanged();
    bool closeProjectAskingToSave();
    bool runProjectCommand (juce::CommandID commandID);
    void openCommandLineProject (const juce::String& commandLine);

    VelarionLook look;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<ApplicationWindow> window;

    ProjectTemplateDialogs templateDialogs; // the project's, outliving the data module
    DataModule::Ptr dataModule;
    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<QuitSignalWatcher> quitSignals;
    std::unique_ptr<MessageLoopWaker> loopWaker; // woken after the quit
    std::unique_ptr<UncoveredAreaRepainter> uncoveredAreas; // what closed windows leave is painted again
    std::unique_ptr<juce::VBlankAttachment> restingPumpTicks; // the main window's frames tick resting pumps
    std::unique_ptr<CrashReportUploader> crashReportUploader;
    std::unique_ptr<PromptService> scriptedPrompts;
    std::unique_ptr<PipeMidiPortSystem> midiPipes; // the MIDI inputs when VELARION_MIDI_PIPES names a folder
    juce::Component::SafePointer<VrSplashScreen> splash;

    bool started = false;          // initialise went past the instance check
    bool startupComplete = false;  // initialise finished
    bool quitRequestedDuringStartup = false;
    bool quitInProgress = false;
    // How many times a quit has waited for open modal loops to unwind.
    int quitWaitsForModalLoops = 0;
    static constexpr int maxQuitWaitsForModalLoops = 40; // of 50 ms each
    juce::StringArray commandLinesDuringStartup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Velarion2Application)
};
