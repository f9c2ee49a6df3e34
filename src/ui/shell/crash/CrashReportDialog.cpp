/*
 * Builds the crash report form and runs the whole offer around it. offerCrashReport first consults
 * the stored consent, shows the dialog if needed and stores the answer, then collects and writes
 * the archive and passes it to the uploader. The dialog itself only reports a modal result and
 * holds the text and the tick; it neither saves nor sends anything. An upload goes on in the
 * background after offerCrashReport has returned.
 */
#include "ui/shell/crash/CrashReportDialog.h"
#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/shell/crash/CrashReportArchive.h"
#include "ui/shell/crash/CrashReportConsent.h"
#include "ui/shell/crash/CrashReportUploader.h"

namespace
{
const juce::String messageText =
    "It seems like Velarion was closed unexpectedly the last time. This could be because of a crash and is "
    "something we take very seriously.\n\nIt would be greatly appreciated it you could describe what happened "
    "leading up to the crash, like what buttons where clicked, or other information that can be used to "
    "reproduce the crash.\n";

// Shared set-up of the three labels: fixed text the user cannot edit, set without notifying
// listeners.
void setUpReportLabel (juce::Label& label, const juce::String& text, float height)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}
} // namespace

CrashReportDialog::CrashReportDialog()
{
    setUpReportLabel (messageLabel, messageText, 15.0f);
    setUpReportLabel (headingLabel, "Send Crash Report", 20.0f);

    noteEdit.setMultiLine (true, true);
    // Return has to insert a line break here, as the description may run over several lines.
    noteEdit.setReturnKeyStartsNewLine (true);
    noteEdit.setReadOnly (false);
    noteEdit.setScrollbarsShown (true);
    noteEdit.setCaretVisible (true);
    noteEdit.setPopupMenuEnabled (true);

    sendButton.setButtonText ("Send crash logs and my description");
    setUpReportLabel (noteLabel,
                "If you include your email, we can contact you to work on the issue, if not all information is anonymous",
                15.0f);
    buttonClose.setButtonText ("No, Not now");
    btnAskAgain.setButtonText ("Don't ask again");

    for (auto* child : std::initializer_list<juce::Component*> { &messageLabel, &headingLabel, &noteEdit, &sendButton,
                                                                 &noteLabel, &buttonClose, &btnAskAgain })
        addAndMakeVisible (child);

    sendButton.addListener (this);
    buttonClose.addListener (this);
    btnAskAgain.addListener (this);

    // Comes after the children are added and triggers resized, which gives them their first
    // bounds.
    setSize (630, 320);
}

CrashReportDialog::~CrashReportDialog()
{
    sendButton.removeListener (this);
    buttonClose.removeListener (this);
    btnAskAgain.removeListener (this);
}

void CrashReportDialog::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff696969)); }

void CrashReportDialog::resized()
{
    // The message, editor and note stretch with the width; at 630 the message is 610 wide. The
    // buttons and the tick keep fixed places that fit the 630 x 320 set in the constructor.
    const int w = getWidth();
    messageLabel.setBounds (8, 42, w - 20, 78);
    headingLabel.setBounds (4, 9, 256, 24);
    noteEdit.setBounds (13, 129, w - 24, 80);
    sendButton.setBounds (15, 251, 304, 24);
    noteLabel.setBounds (8, 221, w - 16, 22);
    buttonClose.setBounds (432, 251, 184, 24);
    btnAskAgain.setBounds (488, 288, 128, 24);
}

void CrashReportDialog::buttonClicked (juce::Button* button)
{
    // The tick is remembered together with the answer when the dialog
    // closes (offerCrashReport).
    if (button != &sendButton && button != &buttonClose)
        return;

    // The dialog normally sits inside a DialogWindow, and then the window is the modal component
    // to end. Shown modal on its own, it ends its own state; in neither case does a click do
    // anything.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (button == &sendButton ? 1 : 0);
    else if (isCurrentlyModal())
        exitModalState (button == &sendButton ? 1 : 0);
}

//==============================================================================
bool offerCrashReport (CrashReportUploader& uploader)
{
    auto& settings = ProgramSettings::get();
    juce::String description;
    // Records whether the user saw the dialog, which decides below whether a message may appear at
    // the end.
    bool askedUser = false;

    switch (CrashReportConsent::decide (settings))
    {
        // Returns before anything is collected, so no archive is written either.
        case CrashReportConsent::Decision::never:
            juce::Logger::writeToLog ("Crash report: not sent (the user declined for good)");
            return false;

        case CrashReportConsent::Decision::ask:
        {
            askedUser = true;
            // Lives only in this block, so the tick and the description must be read before it
            // ends.
            CrashReportDialog dialog;
            const int result = PromptService::get().showDialog ("Crash Report", dialog);
            // Stored before the result is tested, so that a ticked "No, Not now" is remembered
            // too. Any result other than 1 counts as not sending.
            CrashReportConsent::rememberAnswer (settings, dialog.isDontAskAgainTicked(), result == 1);
            if (result != 1)
                return false;
            description = dialog.getDescription();
            break;
        }

        // The description stays empty, as nobody was asked for one.
        case CrashReportConsent::Decision::sendWithoutAsking:
            break;
    }

    const auto archive = CrashReportArchive::getArchiveFile();
    // The archive is written before the address is checked, so the user has a file to pass on even
    // when nothing can be sent.
    const auto written = CrashReportArchive::write (archive, CrashReportArchive::collect (getAppDataFolder()));
    if (written.failed())
    {
        // A failed write is only logged; the uploader is not started and no message is shown.
        juce::Logger::writeToLog ("Crash report: the archive could not be written: " + written.getErrorMessage());
        return false;
    }

    const bool sending = uploader.start (settings.getValue (SettingsKeys::CrashReportUrl), description, archive,
                                         settings.getIntValue (SettingsKeys::CrashCounter, 0));
    // start returns false only for an unusable address, which is the reason the message gives. A
    // report sent without asking stays silent here, and only the log tells of it.
    if (! sending && askedUser)
        PromptService::get().showMessage (
            juce::MessageBoxIconType::InfoIcon, TRANS ("Crash report saved"),
            TRANS ("The crash report was saved to") + "\n" + archive.getFullPathName() + "\n\n"
                + TRANS ("It was not sent: no report address is set (\"CrashReportUrl\" in") + " "
                + ProgramSettings::getFile().getFullPathName() + "). "
                + TRANS ("Please send the file to the maker yourself."));
    // Reached whenever the archive was written, also when the uploader refused the address.
    return true;
}
