#include "scanner/NewScannerApplication.h"
#include "scanner/MainComponent.h"
#include "base/MessageLoopWaker.h"
#include "look/ReplyFilePrompts.h"
#include "engine/hosting/ScannerCommandLine.h"
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <pthread.h>
#include <iostream>
#include <unistd.h>
#include <vector>

NewScannerApplication::NewScannerApplication() = default;
NewScannerApplication::~NewScannerApplication() = default;

int NewScannerApplication::formatIndexFromCommandLine (const juce::String& commandLine)
{
    if (commandLine.contains ("scanVST3"))
        return 2;
    if (commandLine.contains ("scanVST"))
        return 1;
    if (commandLine.contains ("scanAudioUnit"))
        return 0;
    return -1;
}

void NewScannerApplication::closeInheritedHandles()
{
    std::vector<int> inherited;
    if (auto* folder = opendir ("/proc/self/fd"))
    {
        const int own = dirfd (folder);
        while (auto* entry = readdir (folder))
        {
            char* end = nullptr;
            const long fd = std::strtol (entry->d_name, &end, 10);
            if (end != entry->d_name && *end == 0 && fd > STDERR_FILENO && fd != own)
                inherited.push_back ((int) fd);
        }
        closedir (folder);
    }
    else
    {
        for (int fd = STDERR_FILENO + 1, last = (int) sysconf (_SC_OPEN_MAX); fd < last && fd < 65536; ++fd)
            inherited.push_back (fd);
    }

    for (auto fd : inherited)
        close (fd);
}

void NewScannerApplication::quitBeforeTheEnd()
{
    auto* app = dynamic_cast<NewScannerApplication*> (juce::JUCEApplicationBase::getInstance());
    if (app == nullptr)
        return;
    const bool finished = app->mainWindow != nullptr
                          && app->mainWindow->getMainComponent().getScanMaster().isFinished();
    app->quitWith (finished ? scanComplete : stoppedByUser);
}

void NewScannerApplication::initialise (const juce::String& commandLine)
{
    loopWaker = std::make_unique<MessageLoopWaker>();

    // Tests answer the folder dialog from a file named in the environment.
    scriptedPrompts = ReplyFilePrompts::createFromEnvironment();
    if (scriptedPrompts != nullptr)
        PromptService::install (scriptedPrompts.get());

    const int formatIndex = formatIndexFromCommandLine (commandLine);
    if (formatIndex < 0)
    {
        endWithError (noFormatGiven, "no plug-in format to scan was given (\"" + commandLine
                                         + "\"); expected scanAudioUnit, scanVST or scanVST3");
        return;
    }

    // Never a folder scan in place of the files Velarion asked for.
    const auto listedFiles = ScanMaster::readListedFiles (commandLine);
    if (commandLine.contains (ScannerCommandLine::scanListedFilesArgument) && listedFiles.isEmpty())
    {
        endWithError (noFilesListed, "no files to examine were listed");
        return;
    }

    const bool resumed = commandLine.contains (resumeArgument);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), formatIndex, listedFiles, resumed);
    mainWindow->setAlwaysOnTop (true);

    auto& scanMaster = mainWindow->getMainComponent().getScanMaster();
    if (scanMaster.wasFolderDialogCancelled())
    {
        endWithError (foldersCancelled, "the folder selection was cancelled; nothing was scanned");
        return;
    }

    scanMaster.onScanFinished = [this] { quitWith (scanComplete); };

    prepareRestart();
    scanMaster.watchExaminations (ScanWatchdog::getTimeoutMs(), [this] { restartAfterTimeOut(); });
}

void NewScannerApplication::prepareRestart()
{
    restartArguments.clear();
    restartArguments.push_back (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString());
    auto arguments = getCommandLineParameterArray();
    arguments.addIfNotAlreadyThere (resumeArgument);
    for (auto& argument : arguments)
        restartArguments.push_back (argument.toStdString());

    restartArgv.clear();
    for (auto& argument : restartArguments)
        restartArgv.push_back (argument.data());
    restartArgv.push_back (nullptr);

    // Creating a plug-in changes the working directory for the while.
    workingDirectory = juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString();
}

void NewScannerApplication::restartAfterTimeOut()
{
    // Only calls that are safe while another thread holds any lock: the
    // held thread may be inside the allocator or the framework.
    sigset_t none;
    sigemptyset (&none);
    pthread_sigmask (SIG_SETMASK, &none, nullptr);
    [[maybe_unused]] const int changed = chdir (workingDirectory.c_str());

    // The running program's own file first: the path may have been
    // replaced meanwhile.
    execv ("/proc/self/exe", restartArgv.data());
    execv (restartArgv[0], restartArgv.data());
    _exit (examinationTimedOut);
}

void NewScannerApplication::endWithError (int status, const juce::String& message)
{
    std::cerr << getApplicationName() << ": " << message << std::endl;
    quitWith (status);
}

void NewScannerApplication::quitWith (int status)
{
    setApplicationReturnValue (status);
    quit();
    if (loopWaker != nullptr)
        loopWaker->wake();
}

void NewScannerApplication::shutdown()
{
    mainWindow = nullptr;
    PromptService::install (nullptr);
    scriptedPrompts = nullptr;

    loopWaker.reset();
}

void NewScannerApplication::systemRequestedQuit() { quitBeforeTheEnd(); }

//==============================================================================
NewScannerApplication::MainWindow::MainWindow (const juce::String& name, int formatIndex,
                                               const juce::StringArray& listedFiles, bool resumed)
    : DocumentWindow (name, juce::Colour (0xffd3d3d3), DocumentWindow::allButtons, false)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent (formatIndex, listedFiles, resumed), true);
    centreWithSize (getWidth(), getHeight());

    // On the desktop only now, at its size and already always on top: Linux
    // makes a window always-on-top by building its native window again, and
    // one built before the window had its size stays at the smallest window
    // size (128 x 128).  The content's folder dialog has run by now, so no
    // empty main window stood behind it either.
    setAlwaysOnTop (true);
    addToDesktop();
    setVisible (true);
}

void NewScannerApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

MainComponent& NewScannerApplication::MainWindow::getMainComponent()
{
    return *dynamic_cast<MainComponent*> (getContentComponent());
}
