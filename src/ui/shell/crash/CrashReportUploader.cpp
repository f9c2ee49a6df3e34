/*
 * Posts one crash report at a time on its own thread. start checks the address, ends a running
 * upload, fills the fields and launches run, which reads them without a lock. That works because
 * the fields change only while the thread is stopped; only the reply is shared with other threads,
 * under replyLock.
 */
#include "ui/shell/crash/CrashReportUploader.h"
#include "library/plugins/PluginDbRequest.h"

CrashReportUploader::CrashReportUploader() : juce::Thread ("CrashReportUpload") {}

// The thread must have ended before the members that run uses are destroyed.
CrashReportUploader::~CrashReportUploader() { stop(); }

bool CrashReportUploader::isAddressToSendTo (const juce::String& text)
{
    const auto trimmed = text.trim();
    const bool http = trimmed.startsWithIgnoreCase ("http://") || trimmed.startsWithIgnoreCase ("https://");
    // A scheme with nothing after it is refused, and so is white space inside the address; white
    // space around it is trimmed off first.
    return http && trimmed.fromFirstOccurrenceOf ("://", false, false).isNotEmpty()
           && ! trimmed.containsAnyOf (" \t\r\n");
}

bool CrashReportUploader::start (const juce::String& to, const juce::String& text, const juce::File& file, int count)
{
    if (! isAddressToSendTo (to))
    {
        juce::Logger::writeToLog ("Crash report: no service address, nothing sent");
        return false;
    }

    // Must come before the assignments, as a running upload still reads these fields. stopping is
    // cleared afterwards, or the new request would be cancelled at once.
    stop();
    address = to.trim();
    description = text;
    archive = file;
    crashCount = count;
    stopping = false;
    startThread();
    return true;
}

void CrashReportUploader::stop()
{
    stopping = true;
    // A timeout of -1 waits for as long as the thread needs, so it is never killed midway.
    signalThreadShouldExit();
    // The request polls stopping and ends within milliseconds.
    stopThread (-1);
}

bool CrashReportUploader::waitUntilDone (int timeoutMs) { return waitForThreadToExit (timeoutMs); }

juce::String CrashReportUploader::getLastReply() const
{
    const juce::ScopedLock sl (replyLock);
    return lastReply;
}

void CrashReportUploader::run()
{
    PluginDbRequest::Form form;
    form.fields = { { "description", description }, { "crashCount", juce::String (crashCount) } };
    form.imageFile = archive;
    form.fileField = "crashLogs";
    form.fileContentType = "application/zip";

    PluginDbRequest request ([this] { return stopping.load(); });
    const auto reply = request.post (address, form);
    juce::Logger::writeToLog (reply.isEmpty() ? "Crash report: not sent to " + address
                                              : "Crash report: sent to " + address);

    // Taken only after the request, so getLastReply does not block during an upload; until then it
    // returns the previous reply.
    const juce::ScopedLock sl (replyLock);
    lastReply = reply;
}
