#pragma once

#include "ui/look/FlatButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the "About" dialog: the program's name and version, a
    line of system information (version, build date, logical processors,
    memory), the maker's credits and the trademark notice, and an "Ok"
    button that closes the dialog around it.  A button for sending crash
    logs exists but is never shown. */
class AboutBox : public juce::Component,
                 public juce::Button::Listener
{
public:
    AboutBox();
    ~AboutBox() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** "2.3.0 - 64 bit Compiled 3 Oct 2018 - 8 Cores, 16GB Ram": the
        memory is given in MiB and shown as MiB / 1000 in whole numbers. */
    static juce::String makeSystemInfoLine (const juce::String& version, juce::Time buildDate, int numCpus,
                                            juce::int64 memoryMiB);

    /** The build date as day, three-letter month and year ("3 Oct 2018"). */
    static juce::String formatBuildDate (juce::Time buildDate);

    juce::Label labelAppName { "labelAppName" };
    juce::Label labelVersion { "labelVersion" };
    juce::Label labelCredits { "labelCredits" };
    juce::Label labelTrademarks { "labelTrademarks" };
    FlatButton btnOk { "btnOk", "Ok", {} };
    juce::TextButton btnCrashLog { "btnCrashLog" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
