#include "ui/shell/Velarion2Application.h"
#include "base/AppData.h"
#include "base/AppUndoManager.h"
#include "base/MessageLoopWaker.h"
#include "base/PendingCallPumps.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "base/XmlFileReader.h"
#include "engine/AudioCore.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/midi/PipeMidiPortSystem.h"
#include "engine/routing/Router.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include "look/ReplyFilePrompts.h"
#include "look/ModalPromptService.h"
#include "ui/look/SpecialLooks.h"
#include "ui/look/WindowFrameRate.h"
#include "ui/options/MeterUpdater.h"
#include "ui/shell/AppGlobals.h"
#include "ui/shell/AppRunState.h"
#include "ui/shell/DesktopLeftovers.h"
#include "ui/shell/ApplicationWindow.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/crash/CrashReportDialog.h"
#include "ui/shell/crash/CrashReportUploader.h"
#include "ui/shell/InstanceChannel.h"
#include "ui/shell/JackMessageRoute.h"
#include "ui/shell/QuitSignalWatcher.h"
#include "ui/shell/UncoveredAreaRepainter.h"
#include "ui/shell/UiComponent.h"
#include "ui/shell/VrSplashScreen.h"
#include <iostream>
#include <poll.h>
#include <vector>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
constexpr int meterUpdatesPerSecond = 12;
constexpr int handOverTimeoutMs = 5000;
constexpr double splashSeconds = 3.0;
constexpr int debugLogMaxBytes = 128 * 1024;
const juce::String debugLogPath { "CrashLogs/debuglog.txt" };
const juce::String settingsFileName { "settings.xml" };

// The read end of JUCE's message queue, the one descriptor its loop watches
// when the application object is made (-1 when that could not be told).
int messageQueueDescriptor = -1;

/** Whether a descriptor the message loop watches, other than its message
    queue's, has input.  JUCE's Linux loop calls the callbacks of every
    descriptor one poll found ready, in turn, from a vector that every pass
    refills: a nested loop (the quit's questions and removal pauses) refills
    it under the outer pass, and a descriptor unregistered meanwhile (a
    plug-in editor's display connection, when the close deletes the
    plug-in) leaves the outer pass calling a freed callback.  A descriptor
    ready when the outer pass began is still ready until its own callback
    reads it, so a quit that starts only when none is ready has no such
    callback after it.  (The message queue's callback takes every queued
    message in one go, those that nested loops post included.) */
bool anotherEventSourceIsReady()
{
    std::vector<pollfd> watched;
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (fd != messageQueueDescriptor)
            watched.push_back ({ fd, POLLIN, 0 });
    return ! watched.empty() && ::poll (watched.data(), (nfds_t) watched.size(), 0) > 0;
}

void logToDebugFile (const juce::String& message)
{
    if (debugLogger != nullptr)
        debugLogger->logMessage (message);
}
/** The modal windows that ask the program's questions. */
ModalPromptService& getModalPrompts()
{
    static ModalPromptService modalPrompts;
    return modalPrompts;
}
} // namespace

Velarion2Application::Velarion2Application()
{
    // JUCE has made its message loop and queue, and nothing else watches a
    // descriptor yet (the display is opened later): the one registered is
    // the queue's, whatever its number (descriptors a parent left open, or
    // one closed and reused, can be lower).
    const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    jassert (fds.size() == 1);
    messageQueueDescriptor = fds.size() == 1 ? fds.front() : -1;
}

Velarion2Application::~Velarion2Application() = default;

const juce::String Velarion2Application::getApplicationVersion() { return SettingsKeys::appVersionText; }

bool Velarion2Application::readAllowMultipleInstances()
{
    auto settings = openAppDataPropertiesFile (settingsFileName);
    return settings != nullptr && settings->getBoolValue (SettingsKeys::AllowMulitpleInstances, false);
}

//==============================================================================
void Velarion2Application::initialise (const juce::String& commandLine)
{
    // The program's questions are asked in modal windows, from the start.
    PromptService::install (&getModalPrompts());
    loopWaker = std::make_unique<MessageLoopWaker>();

    if (! claimInstance (commandLine))
    {
        quit();
        return;
    }
    started = true;

    // Tests answer the program's questions from a file.
    scriptedPrompts = ReplyFilePrompts::createFromEnvironment();
    if (scriptedPrompts != nullptr)
        PromptService::install (scriptedPrompts.get());

    // Without an ALSA sequencer, named pipes can be the MIDI inputs: before
    // the MIDI devices are built, which open their ports by name.
    midiPipes = PipeMidiPortSystem::createFromEnvironment();
    if (midiPipes != nullptr)
    {
        MidiPortSystem::install (midiPipes.get());
        juce::Logger::writeToLog ("MIDI inputs: the named pipes in " + midiPipes->getFolder().getFullPathName());
    }

    quitSignals = std::make_unique<QuitSignalWatcher> ([this] { systemRequestedQuit(); });
    crashReportUploader = std::make_unique<CrashReportUploader>();

    // Every window paints at a musician's frame rate, not at 100 Hz.
    WindowFrameRate::capDisplayRates();

    // 1 - 4: the looks, the command manager, the meter timer.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    specialLooks = new SpecialLooks();

    auto& commands = CommandManager::get();
    commands.registerAllCommandsForTarget (this);
    commands.getKeyMappings()->resetToDefaultMappings();
    commands.setFirstCommandTarget (this);

    meterUpdater = new MeterUpdater (meterUpdatesPerSecond);

    // 5: the main window, hidden and without content.
    window = std::make_unique<ApplicationWindow>();

    // 6: settings, migration and the crash flag.
    ProgramSettings::open();
    const bool previousRunCrashed = AppRunState::begin (ProgramSettings::get());

    // 7 - 9: the model, the user interface, the key mappings.
    JackMessageRoute::install();
    buildDataModule();
    buildUserInterface();
    restoreKeyMappings();

    // 10: an empty project, then the engine renders.
    makeEmptyProject();
    if (auto* router = dataModule->getRouter())
        router->resumeAndStartWorkers();

    // 11 - 12
    window->setFullScreenMode (ProgramSettings::get().getBoolValue (SettingsKeys::MainWindowFullScreen, false));
    if (previousRunCrashed)
        offerCrashReport (*crashReportUploader);

    // 14 - 17: the splash screen, the meter timer, the undo manager.
    uncoveredAreas = std::make_unique<UncoveredAreaRepainter>();
    splash = new VrSplashScreen();
    if (ProgramSettings::get().getBoolValue (SettingsKeys::OpenProjectOnStartup, false))
        splash->setAlwaysOnTop (false);

    mainWindow = window.get();
    meterUpdater->followFramesOf (window.get());
    meterUpdater->setUpdating (true);
    restingPumpTicks = std::make_unique<juce::VBlankAttachment> (window.get(), [] { PendingCallPumps::tickResting(); });
    PendingCallPumps::setRestingTicksFromOutside (true);
    AppUndoManager::get();
    splash->deleteAfterDelay (juce::RelativeTime::seconds (splashSeconds), true);

    // 18 - 19
    markStartupProjectUnchanged();
    openCommandLineProject (commandLine);
    startDebugLog();

    quitSignals->installHandlers();
    // Once the messages of start-up have been delivered.
    juce::MessageManager::callAsync ([this] {
        if (dataModule != nullptr)
            markStartupProjectUnchanged();
    });
    startupComplete = true;
    for (const auto& line : commandLinesDuringStartup)
        anotherInstanceStarted (line);
    commandLinesDuringStartup.clear();
    if (quitRequestedDuringStartup)
        juce::MessageManager::callAsync ([this] { systemRequestedQuit(); });
}

bool Velarion2Application::claimInstance (const juce::String& commandLine)
{
    if (readAllowMultipleInstances())
        return true;

    instanceChannel = std::make_unique<InstanceChannel> (getAppDataFolder(), [this] (const juce::String& line) {
        anotherInstanceStarted (line);
    });
    if (instanceChannel->claim())
        return true;

    instanceChannel.reset();
    // A relative path means this start's working folder, which the running
    // instance does not know: it gets the whole path.
    auto line = commandLine.trim();
    if (const auto path = line.removeCharacters ("\""); path.isNotEmpty() && ! path.startsWithChar ('/')
                                                        && ! path.startsWithChar ('~') && ! path.startsWithChar ('-'))
        line = juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName().quoted();
    const auto handedOver = InstanceChannel::sendToRunningInstance (getAppDataFolder(), line, handOverTimeoutMs);
    if (handedOver.wasOk())
    {
        std::cerr << "Velarion is already running; the command line was handed to it.\n";
        setApplicationReturnValue (0);
    }
    else
    {
        std::cerr << "Velarion is already running for this user, but it could not be reached ("
                  << handedOver.getErrorMessage() << ").  Set \"AllowMulitpleInstances\" in "
                  << ProgramSettings::getFile().getFullPathName() << " to run more than one.\n";
        setApplicationReturnValue (1);
    }
    return false;
}

void Velarion2Application::buildDataModule()
{
    // Controllers: the data module builds the controller manager first.
    const bool hadStoredSetup = DataModule::getDeviceSettingsFile().existsAsFile();
    dataModule = new DataModule (std::make_unique<PluginManager>());
    dataModule->initialiseDevices();
    openPreferredDevice (hadStoredSetup);
    attachProject();
}

void Velarion2Application::openPreferredDevice (bool hadStoredSetup)
{
    // Nothing stored: a running JACK server is preferred to ALSA (JUCE
    // tries ALSA first).  A stored set-up is kept as it is, even when its
    // device cannot be opened now.
    auto* core = dataModule->getAudioCore();
    if (core == nullptr || hadStoredSetup || core->getCurrentAudioDeviceType() == "JACK")
        return;

    for (auto* type : core->getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
        {
            type->scanForDevices();
            if (! type->getDeviceNames().isEmpty())
                core->setCurrentAudioDeviceType ("JACK", true);
        }
}

void Velarion2Application::buildUserInterface()
{
    window->setDataModule (dataModule);
    auto* content = new UiComponent (dataModule);
    window->setContentOwned (content, true);
    window->setMenuBar (content);

    window->centreWithSize (window->getWidth(), window->getHeight());
    const auto state = ProgramSettings::get().getValue (SettingsKeys::MainWindowStateString);
    if (state.isNotEmpty())
        window->restoreWindowStateFromString (state);
    window->setVisible (true);
    getModalPrompts().setMainWindow (window.get());

    window->onProjectCommand = [this] (juce::CommandID id) { return runProjectCommand (id); };
    auto& commands = CommandManager::get();
    commands.registerAllCommandsForTarget (window.get());
    commands.setFirstCommandTarget (window.get());
    window->addKeyListener (commands.getKeyMappings());
}

void Velarion2Application::restoreKeyMappings()
{
    const auto file = UiComponent::getKeyMappingsFile();
    if (! file.existsAsFile())
        return;

    std::unique_ptr<juce::XmlElement> xml;
    if (const auto read = XmlFileReader::readFile (file, xml); read.wasOk() && xml != nullptr)
        CommandManager::get().getKeyMappings()->restoreFromXml (*xml);
    else
        juce::Logger::writeToLog (file.getFullPathName() + " cannot be read; the default keys apply: "
                                  + read.getErrorMessage());
}

void Velarion2Application::startDebugLog()
{
    logger = std::make_unique<juce::FileLogger> (getAppDataFile (debugLogPath), "DebugLog", debugLogMaxBytes);
    debugLogger = logger.get();
    juce::Logger::setCurrentLogger (logger.get());
}

//==============================================================================
void Velarion2Application::anotherInstanceStarted (const juce::String& commandLine)
{
    if (! startupComplete)
    {
        // Handed over while this one still starts (e.g. waiting in the
        // crash report dialog): opened once start-up is done.
        commandLinesDuringStartup.add (commandLine);
        return;
    }

    if (window != nullptr)
        window->toFront (true);
    openCommandLineProject (commandLine);
}

void Velarion2Application::systemRequestedQuit()
{
    if (! started)
    {
        quit();
        return;
    }
    if (! startupComplete)
    {
        // Start-up finishes first (it may be waiting in the crash report
        // dialog, which is dismissed as "No, Not now"), then quits.
        quitRequestedDuringStartup = true;
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        return;
    }
    if (quitInProgress)
        return;
    // A quit that comes while a modal loop runs (a signal while a file
    // chooser or an alert is open) closes those first, as cancelled, and
    // comes back once their loops have unwound: asked from inside,
    // "Save Project?" would open nested under the chooser, out of reach,
    // and the program would never end.  A loop whose box has already
    // closed but has not yet returned to its caller counts too: on a busy
    // machine the quit can come back before it has, and would then close
    // the project under that caller (which goes on afterwards, as an "Add
    // New Chain" whose dialog was closed), with the closed box still
    // waiting to be deleted.  (After two seconds of loops that will not
    // end, it goes on from where it is.)  It also waits while another
    // event source has input (see anotherEventSourceIsReady).
    auto& modal = *juce::ModalComponentManager::getInstance();
    if ((modal.getNumModalComponents() > 0 || PromptService::getNumRunningLoops() > 0
         || anotherEventSourceIsReady())
        && quitWaitsForModalLoops < maxQuitWaitsForModalLoops)
    {
        ++quitWaitsForModalLoops;
        modal.cancelAllModalComponents();
        juce::Timer::callAfterDelay (50, [this] { systemRequestedQuit(); });
        return;
    }
    quitWaitsForModalLoops = 0;
    quitInProgress = true;

    logToDebugFile ("systemRequestedQuit");
    auto& settings = ProgramSettings::get();
    AppRunState::markStopped (settings);

    if (! closeProjectAskingToSave())
    {
        // The program keeps running: a crash from now on must still be seen.
        AppRunState::markRunningAgain (settings);
        quitInProgress = false;
        return;
    }

    // However the quit came (the close button, "Exit", Ctrl+Q, a signal):
    // the window's place, then the settings files, written while a file
    // that cannot be written can still be reported (once the loop has
    // stopped no question can be shown; shut-down writes them again).
    if (window != nullptr)
    {
        window->storeWindowState (settings);
        if (auto* content = dynamic_cast<UiComponent*> (window->getContentComponent()))
            content->saveSettingsFiles();
    }

    if (auto* router = dataModule != nullptr ? dataModule->getRouter() : nullptr)
        router->suspendAndStopWorkers();
    if (meterUpdater != nullptr)
        meterUpdater->setUpdating (false);

    // The message loop delivers what is queued (so that pending asynchronous
    // work finishes), then stops.  This may run in a pass of the loop whose
    // callbacks ran nested loops (the questions and pauses above), after
    // which JUCE's Linux loop can miss the quit: it is woken after it (see
    // MessageLoopWaker).
    quitAfterQueuedMessages (quitMessageRounds);
}

void Velarion2Application::quitAfterQueuedMessages (int rounds)
{
    juce::MessageManager::callAsync ([rounds] {
        if (rounds > 1)
            return quitAfterQueuedMessages (rounds - 1);
        if (auto* app = dynamic_cast<Velarion2Application*> (juce::JUCEApplicationBase::getInstance()))
        {
            app->quit();
            if (app->loopWaker != nullptr)
                app->loopWaker->wake();
        }
    });
}

void Velarion2Application::shutdown()
{
    if (! started)
    {
        instanceChannel.reset();
        loopWaker.reset();
        return;
    }

    logToDebugFile ("Main::ShutDown");
    juce::Logger::setCurrentLogger (nullptr);
    debugLogger = nullptr;

    uncoveredAreas.reset();
    PendingCallPumps::setRestingTicksFromOutside (false);
    restingPumpTicks.reset();
    if (meterUpdater != nullptr)
        meterUpdater->setUpdating (false);
    if (splash != nullptr)
        delete splash.getComponent();

    // The window holds the data module: deleting it stores the device set-up
    // in "AudioMidiSettings.xml", closes the device and deletes the managers.
    dataModule = nullptr;
    mainWindow = nullptr;
    window = nullptr;
    crashReportUploader.reset();

    // The MIDI devices (and their ports) went with the data module.
    if (midiPipes != nullptr)
        MidiPortSystem::install (nullptr);
    midiPipes.reset();

    delete meterUpdater;
    meterUpdater = nullptr;
    ProgramSettings::close();
    CommandManager::release();

    // Menus, animations and looks still on the desktop go before the looks
    // and while the display is open.
    DesktopLeftovers::putAway();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    delete specialLooks;
    specialLooks = nullptr;

    // A debug log survives only a run that did not get this far.
    const auto debugLog = getAppDataFile (debugLogPath);
    if (debugLog.existsAsFile())
        debugLog.deleteFile();

    // A quit signal that comes while the program shuts down finds the quit
    // under way, as one during the quit's questions does: the handlers stay
    // until here, so that it does not kill the program halfway through
    // closing its devices and writing its settings.
    quitSignals.reset();
    instanceChannel.reset();
    PromptService::install (nullptr);
    scriptedPrompts.reset();
    loopWaker.reset();
}

//==============================================================================
// Project.  The project (VrProject) is built by the data module and registers
// itself with its broadcasters; start-up, quit, the project commands and the
// command line meet it here.
void Velarion2Application::attachProject()
{
    juce::Logger::writeToLog ("Project: " + dataModule->getProject().getProjectName());
    dataModule->getProject().setTemplateDialogs (&templateDialogs);
}

void Velarion2Application::makeEmptyProject()
{
    dataModule->getProject().doCloseProject (false);
}

void Velarion2Application::markStartupProjectUnchanged()
{
    // Start-up itself sends change messages (device, routing, chains, cue
    // lists, view sets, selection) that would mark the untouched empty
    // project as changed, so that opening a project or quitting would ask
    // to save it.  Nothing the user did can have changed it yet.
    dataModule->getProject().setChanged (false);
}

bool Velarion2Application::closeProjectAskingToSave()
{
    if (dataModule == nullptr)
        return true;
    return dataModule->getProject().closeProject (true, {}, false);
}

bool Velarion2Application::runProjectCommand (juce::CommandID commandID)
{
    auto& project = dataModule->getProject();
    switch (commandID)
    {
        case CommandIDs::newProject: project.showNewProjectDialog(); return true;
        case CommandIDs::openProject: project.openProject(); return true;
        case CommandIDs::saveProject: project.saveProject(); return true;
        case CommandIDs::saveProjectAs: project.saveProjectAs(); return true;
        case CommandIDs::closeProject: project.newProject(); return true;
        case CommandIDs::renameProject: project.renameProject(); return true;
        case CommandIDs::saveAsTemplate: project.saveAsTemplate(); return true;
        default: return false;
    }
}

void Velarion2Application::openCommandLineProject (const juce::String& commandLine)
{
    if (auto* content = window != nullptr ? dynamic_cast<UiComponent*> (window->getContentComponent()) : nullptr)
        content->openCommandLineProject (commandLine.trim());
}
