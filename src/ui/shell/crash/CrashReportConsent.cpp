/*
 * Translates between the dialog's answer and two stored flags, so that decide can read back what
 * rememberAnswer wrote.
 */
#include "ui/shell/crash/CrashReportConsent.h"
#include "engine/ids/SettingsKeys.h"

CrashReportConsent::Decision CrashReportConsent::decide (const juce::PropertiesFile& settings)
{
    // A missing key counts as true: fresh settings ask.
    if (settings.getBoolValue (SettingsKeys::AskForCrashInfo, true))
        return Decision::ask;

    return settings.getBoolValue (SettingsKeys::SendCrashReportsWithoutAsking, false) ? Decision::sendWithoutAsking
                                                                                     : Decision::never;
}

void CrashReportConsent::rememberAnswer (juce::PropertiesFile& settings, bool dontAskAgain, bool send)
{
    settings.setValue (SettingsKeys::AskForCrashInfo, ! dontAskAgain);
    // Without the tick this is stored as false even after "Send"; the tick with "No" stores false
    // twice, which decide reads as never.
    settings.setValue (SettingsKeys::SendCrashReportsWithoutAsking, dontAskAgain && send);
    settings.saveIfNeeded();
}
