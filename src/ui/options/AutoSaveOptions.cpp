/*
 * Lets the user switch automatic saving on or off and set its interval and number of copies. The
 * constructor loads the stored values into the controls; after that each change is written to the
 * program settings first and then passed on to the project's auto save object. There is no
 * separate apply step.
 */
#include "ui/options/AutoSaveOptions.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "library/project/VrProject.h"
#include "ui/options/OptionsControls.h"

using namespace OptionsControls;

AutoSaveOptions::AutoSaveOptions (DataModule& dm) : dataModule (dm)
{
    setSize (600, 400);
    const int width = getWidth() - 2;

    addToggle (*this, enableButton, "autoSaveButton", TRANS ("Enable Auto Save"), {}, false);
    addCaption (*this, intervalLabel, "lblInterval", TRANS ("Save interval (Minutes)"));
    addIncDecSlider (*this, intervalSlider, "sliderInterval", 1.0, 60.0, 80);
    addCaption (*this, copiesLabel, "lblCopies", TRANS ("Number of copies"));
    addIncDecSlider (*this, copiesSlider, "sliderCopyCount", 1.0, 10.0, 80);

    enableButton.setBounds (3, 0, 158, 24);
    intervalLabel.setBounds (2, 26, width, 24);
    intervalSlider.setBounds (8, 50, 150, 24);
    copiesLabel.setBounds (2, 80, width, 24);
    copiesSlider.setBounds (8, 106, 150, 24);

    // Values are loaded without notification and the listeners are added last, so opening the page
    // neither writes settings nor restarts the auto save.
    auto& settings = ProgramSettings::get();
    enableButton.setToggleState (settings.getBoolValue (SettingsKeys::autoSaveEnable,
                                                        SettingsKeys::Defaults::autoSaveEnable),
                                 juce::dontSendNotification);
    intervalSlider.setValue (settings.getIntValue (SettingsKeys::autoSaveInterval,
                                                   SettingsKeys::Defaults::autoSaveInterval),
                             juce::dontSendNotification);
    copiesSlider.setValue (settings.getIntValue (SettingsKeys::autoSaveCount, SettingsKeys::Defaults::autoSaveCount),
                           juce::dontSendNotification);

    enableButton.addListener (this);
    intervalSlider.addListener (this);
    copiesSlider.addListener (this);
}

AutoSaveOptions::~AutoSaveOptions()
{
    enableButton.removeListener (this);
    intervalSlider.removeListener (this);
    copiesSlider.removeListener (this);
}

void AutoSaveOptions::buttonClicked (juce::Button* button)
{
    if (button != &enableButton)
        return;

    const bool on = enableButton.getToggleState();
    ProgramSettings::get().setValue (SettingsKeys::autoSaveEnable, on);
    // The project's auto save is told directly, so the switch does not wait for the settings to be
    // read again.
    dataModule.getProject().getAutoSave().setEnabled (on);
}

void AutoSaveOptions::sliderValueChanged (juce::Slider* slider)
{
    // Only the two sliders register this listener, so whatever is not the interval slider is the
    // copies slider.
    const auto& key = slider == &intervalSlider ? SettingsKeys::autoSaveInterval : SettingsKeys::autoSaveCount;
    // A whole number, kept as the floating-point value the slider holds.
    ProgramSettings::get().setValue (key, (double) (int) slider->getValue());
    // Comes after setValue, so the new number is already in the settings when the auto save
    // restarts.
    dataModule.getProject().getAutoSave().restart();
}
