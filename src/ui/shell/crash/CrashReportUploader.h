#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** Sends a crash report archive in the background: an HTTP POST of a
    multipart form with the fields "description" and "crashCount" and the
    archive as the file part "crashLogs", to the address in the setting
    "CrashReportUrl".  There is no default service: with an empty address,
    or one that is not http(s), nothing is sent.  A new report replaces one
    still being sent; the destructor stops the sending (within a few
    milliseconds). */
class CrashReportUploader : private juce::Thread
{
public:
    CrashReportUploader();
    ~CrashReportUploader() override;

    /** Starts sending; false (and nothing started) when the address is not
        one to send to. */
    bool start (const juce::String& address, const juce::String& description, const juce::File& archive,
                int crashCount);

    /** Waits until the current sending ended; true when it did within the
        time given. */
    bool waitUntilDone (int timeoutMs);

    /** The service's reply to the last report (empty when none came). */
    juce::String getLastReply() const;

    /** An address to send to: http or https, without white space. */
    static bool isAddressToSendTo (const juce::String& address);

private:
    void run() override;
    void stop();

    juce::String address, description;
    juce::File archive;
    int crashCount = 0;
    std::atomic<bool> stopping { false };

    mutable juce::CriticalSection replyLock;
    juce::String lastReply;
};
