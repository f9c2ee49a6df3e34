#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** What the user allowed for crash reports, kept in "settings.xml".

    The dialog's "Don't ask again" tick remembers the answer given with it:
    ticked with "Send" sends later reports without asking; ticked with
    "No, Not now" (or Escape, or the close button) never packs or sends
    them.  Settings in which only "AskForCrashInfo" is false (the answer
    that went with the tick is unknown) send nothing. */
class CrashReportConsent
{
public:
    enum class Decision
    {
        ask,               // show the crash report dialog
        sendWithoutAsking, // pack and send with an empty description
        never              // do nothing
    };

    static Decision decide (const juce::PropertiesFile& settings);

    /** Stores what the dialog ended with: dontAskAgain is the tick's final
        state, send whether the send button closed it. */
    static void rememberAnswer (juce::PropertiesFile& settings, bool dontAskAgain, bool send);

    CrashReportConsent() = delete;
};
