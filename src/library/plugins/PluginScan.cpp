/*
 * Starts the scanner as a child process, watches it from a timer and tidies up when it is gone. A
 * start call goes through queue, which launches the run or parks it; timerCallback polls and hands
 * over to endSequence, which reloads the list, then launches the next parked run or else releases
 * the waiting actions. The running timer is itself the busy flag, so a successful launch must be
 * followed by startTimer, and endSequence stops the timer first.
 */
#include "library/plugins/PluginScan.h"
#include "base/AppData.h"
#include "base/SafeFileWriter.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/hosting/ScannerCommandLine.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/thumbnailDbAccess.h"
#include <unistd.h>

namespace
{
/** How long a killed scanner may take to be gone. */
constexpr int killWaitMs = 2000;

juce::String markerText (const juce::MemoryBlock& bytes)
{
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

// The casts matter because a plain char may be signed, and 0xff would then compare as -1.
bool isUtf16LittleEndian (const juce::MemoryBlock& bytes)
{
    return bytes.getSize() >= 2 && (juce::uint8) bytes[0] == 0xff && (juce::uint8) bytes[1] == 0xfe;
}
} // namespace

PluginScan::PluginScan (PluginManager& ownerToUse) : owner (ownerToUse), scannerFile (getDefaultScannerFile())
{
}

PluginScan::~PluginScan()
{
    // No end sequence runs here: callbacks and waiting actions still held are destroyed uncalled.
    stopTimer();
}

juce::File PluginScan::getDefaultScannerFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("Tamblin");
}

// For a format named VST3 the third argument is "scanVST3". Each array entry arrives as one
// argument, so a path with spaces needs no quoting.
juce::StringArray PluginScan::makeCommandLine (const juce::File& scanner, int formatIndex, bool listedFiles)
{
    juce::StringArray arguments { scanner.getFullPathName(), "childProcessMode",
                                  "scan" + PluginFormatList::getFormatName (formatIndex), "quitOnceScanned" };
    if (listedFiles)
        arguments.add (ScannerCommandLine::scanListedFilesArgument);
    return arguments;
}

juce::Result PluginScan::startFormatScan (int formatIndex)
{
    Run run;
    run.formatIndex = formatIndex;
    return queue (std::move (run));
}

juce::Result PluginScan::startFileScan (int formatIndex, const juce::StringArray& files, std::function<void()> onEnd)
{
    Run run;
    run.formatIndex = formatIndex;
    run.files = files;
    run.listedFiles = true;
    run.onEnd = std::move (onEnd);
    return queue (std::move (run));
}

juce::Result PluginScan::checkScanner() const
{
    const auto path = scannerFile.getFullPathName();
    // access with X_OK also succeeds for a folder that may be entered, hence the separate file
    // test.
    if (! scannerFile.existsAsFile() || access (path.toRawUTF8(), X_OK) != 0)
        return juce::Result::fail (TRANS ("Plug-in scanner not found: ") + path);
    return juce::Result::ok();
}

juce::Result PluginScan::queue (Run run)
{
    if (owner.getFormatManager().getFormat (run.formatIndex) == nullptr)
        return juce::Result::fail ("No plug-in format " + juce::String (run.formatIndex));

    // Checked even when the run will only be parked, so that the caller hears of a missing scanner
    // at once.
    if (const auto check = checkScanner(); check.failed())
        return check;

    if (isBusy())
    {
        queuedRuns.push_back (std::move (run));
        return juce::Result::ok();
    }

    if (! launch (run))
        return juce::Result::fail (TRANS ("The plug-in scanner could not be started: ") + scannerFile.getFullPathName());

    // Only now does isBusy turn true, so the listeners told next see the run as going on.
    startTimer (pollIntervalMs);
    tellListeners();
    return juce::Result::ok();
}

bool PluginScan::launch (Run& run)
{
    if (run.listedFiles)
    {
        const auto list = getAppDataFile (ScannerCommandLine::scanFileListName);
        if (const auto written = SafeFileWriter::writeText (list, run.files.joinIntoString ("\n") + "\n");
            written.failed())
        {
            juce::Logger::writeToLog ("No plug-in scan: " + written.getErrorMessage());
            return false;
        }
    }

    // Taken before the start, so that a cancel can tell an entry left by an earlier crash from the
    // one this run added.
    markerAtStart = readMarkerLines (owner.getCrashedPluginsFile());
    wasCancelled = false;

    // No output is captured: an unread pipe would block a chatty child.
    if (! process.start (makeCommandLine (scannerFile, run.formatIndex, run.listedFiles), 0))
        return false;

    // Moved only after a successful start: when launch fails, endSequence still needs the run's
    // onEnd.
    current = std::move (run);
    return true;
}

void PluginScan::cancel()
{
    // Emptied first, or endSequence would launch the next parked run right after the kill.
    queuedRuns.clear();

    if (process.isRunning())
    {
        process.kill();
        process.waitForProcessToFinish (killWaitMs);
        // Set only when a live process was killed. One that had ended between two polls is
        // finished as a normal run, onEnd included.
        wasCancelled = true;
    }

    if (isBusy())
        endSequence();
}

bool PluginScan::isScannerRunning()
{
    return isBusy() && process.isRunning();
}

void PluginScan::whenIdle (std::function<void()> action)
{
    if (! action)
        return;

    if (isBusy())
        waitingActions.push_back (std::move (action));
    else
        action();
}

void PluginScan::timerCallback()
{
    if (process.isRunning())
    {
        // Counts 20, 19 .. 1: the poll that finds 1 is the twentieth, reloads the list and sets 20
        // again.
        const int before = pollCounter--;
        if (before <= 1)
        {
            pollCounter = pollsPerReload;
            owner.reloadKnownPluginList();
            tellListeners();
        }
        return;
    }

    endSequence();
}

void PluginScan::endSequence()
{
    stopTimer();

    // Taken out of the member because onEnd may start a run, which fills current anew.
    auto finished = std::move (current);
    current = {};

    const auto marker = owner.getCrashedPluginsFile();
    // Must come before applyCrashMarker below, which would move the interrupted file into the
    // blacklist.
    if (wasCancelled)
    {
        const auto removed = removeLastMarkerEntry (marker, markerAtStart);
        if (removed.isNotEmpty())
            juce::Logger::writeToLog ("Scan cancelled while examining " + removed + ": not blacklisted");
    }

    owner.reloadKnownPluginList();

    if (finished.listedFiles)
    {
        getAppDataFile (ScannerCommandLine::scanFileListName).deleteFile();
        // The files were examined for the list shown now: one that crashed
        // Tamblin is shown as crashed at once.
        if (owner.applyCrashMarker())
            owner.saveKnownPluginList();
    }

    if (finished.onEnd && ! wasCancelled)
        finished.onEnd();
    wasCancelled = false;

    // After a launch the waiting actions stay put until a later end sequence finds the queue
    // empty. A run that cannot be launched just gets its onEnd, and the next one is tried.
    while (! queuedRuns.empty())
    {
        auto next = std::move (queuedRuns.front());
        queuedRuns.pop_front();
        if (launch (next))
        {
            startTimer (pollIntervalMs);
            tellListeners();
            return;
        }
        if (next.onEnd)
            next.onEnd();
    }

    // Worked off from a local queue, so that an action deferred again through whenIdle lands in
    // the member and not in the queue being emptied.
    auto actions = std::move (waitingActions);
    waitingActions.clear();
    while (! actions.empty())
    {
        // An action that started a run (a drop): the others wait for it.
        if (isBusy())
        {
            for (auto& action : actions)
                waitingActions.push_back (std::move (action));
            return;
        }
        auto action = std::move (actions.front());
        actions.pop_front();
        action();
    }

    tellListeners();
    if (isBusy())
        return;

    // startThumbnailDownload stops a running pass before it begins, so one under way is left to
    // finish.
    if (! owner.getThumbnailThread().isThreadRunning())
        owner.startThumbnailDownload();
}

void PluginScan::tellListeners()
{
    listeners.call ([] (Listener& l) { l.scanStateChanged(); });
}

//==============================================================================
juce::StringArray PluginScan::readMarkerLines (const juce::File& marker)
{
    juce::MemoryBlock bytes;
    if (! marker.existsAsFile() || ! marker.loadFileAsData (bytes))
        return {};

    auto lines = juce::StringArray::fromLines (markerText (bytes));
    lines.removeEmptyStrings();
    return lines;
}

// With A in the marker at the start and A, B at the cancel, B is removed and A written back. If
// the last line is still A, nothing is written.
juce::String PluginScan::removeLastMarkerEntry (const juce::File& marker, const juce::StringArray& keep)
{
    juce::MemoryBlock bytes;
    if (! marker.existsAsFile() || ! marker.loadFileAsData (bytes))
        return {};

    const auto text = markerText (bytes);
    auto lines = juce::StringArray::fromLines (text);
    lines.removeEmptyStrings();
    if (lines.isEmpty() || keep.contains (lines[lines.size() - 1]))
        return {};

    const auto removed = lines[lines.size() - 1];
    lines.remove (lines.size() - 1);

    const auto* separator = text.contains ("\r\n") ? "\r\n" : "\n";
    juce::MemoryOutputStream out;
    if (isUtf16LittleEndian (bytes))
        out.writeText (lines.joinIntoString (separator), true, true, nullptr);
    else
        out.writeText (lines.joinIntoString (separator), false, false, nullptr);

    if (const auto written = SafeFileWriter::writeData (marker, out.getMemoryBlock()); written.failed())
    {
        juce::Logger::writeToLog ("Crash marker not rewritten: " + written.getErrorMessage());
        return {};
    }
    return removed;
}
