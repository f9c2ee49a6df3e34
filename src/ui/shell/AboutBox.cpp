/*
 * Fills a fixed-size panel with program and system information and closes the dialog around it
 * when "Ok" is clicked. The constructor does nearly all the work: it styles the labels, adds the
 * children, writes the texts worked out at run time and sets the size last. The two static text
 * functions use nothing but their arguments, so they can be called without a panel.
 */
#include "ui/shell/AboutBox.h"
#include "engine/ids/SettingsKeys.h"

namespace
{
// Indexed from 0, as juce::Time::getMonth counts: 0 is "Jan" and 11 is "Dec".
const char* const monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

void setUpAboutLabel (juce::Label& label, const juce::String& text, float height, juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, juce::Font::plain));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}
} // namespace

AboutBox::AboutBox()
{
    setUpAboutLabel (labelAppName, "Velarion", 30.0f, juce::Justification::centredLeft);
    setUpAboutLabel (labelVersion, "Version: 1234", 18.0f, juce::Justification::centredLeft);
    setUpAboutLabel (labelCredits, "Made by halvendor: design, code and sound by a small team of live engineers.", 15.0f,
                juce::Justification::topLeft);
    setUpAboutLabel (labelTrademarks,
                "VST and ASIO are trademarks of Steinberg Media Technologies GmbH - Audio Units is a trademark of "
                "Apple.\nBuilt with the JUCE application framework.",
                12.0f, juce::Justification::topLeft);

    btnOk.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff8fe954));
    btnOk.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff575757));
    btnOk.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff050505));
    btnOk.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff050505));
    btnCrashLog.setButtonText ("Send Windows Crash Logs");

    // Makes each child visible, the crash log button included, so the call that hides that button
    // has to come after this loop.
    for (auto* child : std::initializer_list<juce::Component*> { &labelAppName, &labelVersion, &labelCredits,
                                                                 &labelTrademarks, &btnOk, &btnCrashLog })
        addAndMakeVisible (child);
    btnOk.addListener (this);
    btnCrashLog.addListener (this);

    labelVersion.setText (makeSystemInfoLine (SettingsKeys::appVersionText, juce::Time::getCompilationDate(),
                                              juce::SystemStats::getNumCpus(),
                                              juce::SystemStats::getMemorySizeInMegabytes()),
                          juce::dontSendNotification);
    labelAppName.setText ("Velarion :" + SettingsKeys::appVersionText, juce::dontSendNotification);
    btnCrashLog.setVisible (false);

    // Triggers resized, which places the children, so it follows their set-up. The positions there
    // are absolute and fit this size: the widest labels start at 16 and end at 584, which leaves
    // 16 on the right.
    setSize (600, 320);
}

AboutBox::~AboutBox()
{
    btnOk.removeListener (this);
    btnCrashLog.removeListener (this);
}

// The day has no leading zero. A date with day 3, month index 9 and year 2018 gives "3 Oct 2018";
// the limit keeps the index inside the table.
juce::String AboutBox::formatBuildDate (juce::Time date)
{
    return juce::String (date.getDayOfMonth()) + " " + monthNames[juce::jlimit (0, 11, date.getMonth())] + " "
           + juce::String (date.getYear());
}

// The division is in whole numbers and drops the remainder: 16384 MiB gives 16, 65536 gives 65,
// and less than 1000 gives 0.
juce::String AboutBox::makeSystemInfoLine (const juce::String& version, juce::Time buildDate, int numCpus,
                                           juce::int64 memoryMiB)
{
    return version + " - 64 bit" + " Compiled " + formatBuildDate (buildDate) + " - " + juce::String (numCpus)
           + " Cores, " + juce::String (memoryMiB / 1000) + "GB Ram";
}

void AboutBox::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff383838)); }

void AboutBox::resized()
{
    labelAppName.setBounds (16, 14, 568, 24);
    labelVersion.setBounds (18, 38, 566, 24);
    labelCredits.setBounds (16, 64, 440, 56);
    labelTrademarks.setBounds (16, 115, 568, 24);
    btnOk.setBounds (448, 280, 140, 28);
    btnCrashLog.setBounds (24, 288, 192, 24);
}

void AboutBox::buttonClicked (juce::Button* button)
{
    if (button == &btnOk)
    {
        // Null when the panel is not inside a DialogWindow; the click then does nothing. Otherwise
        // the dialog's modal state ends with the result 0.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
    }
    // btnCrashLog is never visible; the crash report is offered by start-up.
}
