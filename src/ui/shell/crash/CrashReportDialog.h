#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the "Crash Report" dialog that start-up shows after an
    unclean exit: a message, a description editor, "Send crash logs and my
    description", "No, Not now" and the "Don't ask again" tick.  The send
    button ends the dialog's modal state with 1, the close button with 0;
    the tick is read by offerCrashReport when the dialog has closed. */
class CrashReportDialog : public juce::Component,
                          public juce::Button::Listener
{
public:
    CrashReportDialog();
    ~CrashReportDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::String getDescription() const { return noteEdit.getText(); }
    bool isDontAskAgainTicked() const { return btnAskAgain.getToggleState(); }

    juce::Button& getSendButton() noexcept { return sendButton; }
    juce::Button& getCloseButton() noexcept { return buttonClose; }
    juce::ToggleButton& getAskAgainToggle() noexcept { return btnAskAgain; }
    juce::TextEditor& getDescriptionEditor() noexcept { return noteEdit; }

private:
    juce::Label messageLabel { "new label" }, headingLabel { "new label" };
    juce::TextEditor noteEdit { "noteEdit" };
    juce::TextButton sendButton { "sendButton" };
    juce::Label noteLabel { "new label" };
    juce::TextButton buttonClose { "buttonClose" };
    juce::ToggleButton btnAskAgain { "btnAskAgain" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrashReportDialog)
};

class CrashReportUploader;

/** After an unclean exit: asks the user (unless the settings say not to),
    packs the logs into "CrashLogs/CrashLogs.zip" and hands them with the
    description to the uploader.  The dialog goes through the prompt service
    (named "Crash Report").  Returns true when a report was handed over. */
bool offerCrashReport (CrashReportUploader& uploader);
