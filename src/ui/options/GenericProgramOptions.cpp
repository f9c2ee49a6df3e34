/*
 * Loads six program settings into five toggles and a slider, and writes each one back when its
 * control changes. The toggles share one handler, which finds the settings key of the clicked
 * button in toggleKeys; the slider has its own. The constructor therefore has to fill that table
 * and attach the listeners before it sets the one toggle that notifies. A toggle click also saves
 * the settings file, while a slider change only updates the value in memory.
 */
#include "ui/options/GenericProgramOptions.h"
#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/options/OptionsControls.h"

using namespace OptionsControls;

GenericProgramOptions::GenericProgramOptions()
{
    addCaption (*this, genericLabel, "new label", TRANS ("Generic:"));
    addToggle (*this, openLastProject, "openLastProject", TRANS ("Open last project on startup"),
               TRANS ("Re-open the last loaded project when the Velarion starts"));
    addToggle (*this, resetAudioDevice, "resetAudioDevice", TRANS ("Reset the audio device after project load"), {});
    addToggle (*this, forceSnapshots, "forceSnapshotsBtn", TRANS ("Force loading of plugin snapshots between plugin types"),
               TRANS ("Try to load snapshots even if plugins are not exactly the same"));
    addCaption (*this, pluginWindowLabel, "new label", TRANS ("Plugin Window"));
    addToggle (*this, openPluginWindows, "openPluginWindows", TRANS ("Open plugin window when adding new plugin"),
               TRANS ("Open plugin window after adding a plugin to the project"));
    addToggle (*this, pluginWindowsToTop, "pluginWindowsTotop", TRANS ("Plugin windows stay on top"),
               TRANS ("Make plugin windows stay on top"));
    addCaption (*this, tapLabel, "tapLabel", TRANS ("Tempo Tap"));
    addCaption (*this, tapHint, "tapLabel", TRANS ("Number of taps to use when calculating tempo"), 12.0f);
    addIncDecSlider (*this, tapCount, "new slider", 0.0, 100.0, 60,
                     TRANS ("When using the tempo tap function the tempo is calculated from the average of multiple "
                            "taps. You can set the number of taps to use here"));

    // The captions and the slider keep these fixed places; only the toggles follow the page width,
    // in resized.
    genericLabel.setBounds (0, 0, 150, 24);
    pluginWindowLabel.setBounds (0, 101, 150, 24);
    tapLabel.setBounds (2, 178, 432, 32);
    tapHint.setBounds (3, 202, 432, 18);
    tapCount.setBounds (8, 220, 128, 24);

    // The table holds pointers to members, which stay valid because the page can't be copied. A
    // new toggle needs an entry here, or it gets no listener and its clicks store nothing.
    toggleKeys = { { &openLastProject, SettingsKeys::OpenProjectOnStartup },
                   { &resetAudioDevice, SettingsKeys::RestAudioOnProjectLoad },
                   { &forceSnapshots, SettingsKeys::forceSnapshots },
                   { &openPluginWindows, SettingsKeys::OpenPluginWindowWhenAddingPlugin },
                   { &pluginWindowsToTop, SettingsKeys::PluginWindowsOnTop } };
    for (auto& [toggle, key] : toggleKeys)
        toggle->addListener (this);
    tapCount.addListener (this);

    // The listeners are already attached, so dontSendNotification is what stops the loading of a
    // value from writing it back and saving the file.
    auto& settings = ProgramSettings::get();
    openLastProject.setToggleState (settings.getBoolValue (SettingsKeys::OpenProjectOnStartup, false),
                                    juce::dontSendNotification);
    forceSnapshots.setToggleState (settings.getBoolValue (SettingsKeys::forceSnapshots,
                                                          SettingsKeys::Defaults::forceSnapshots),
                                   juce::dontSendNotification);
    openPluginWindows.setToggleState (settings.getBoolValue (SettingsKeys::OpenPluginWindowWhenAddingPlugin, true),
                                      juce::dontSendNotification);
    pluginWindowsToTop.setToggleState (settings.getBoolValue (SettingsKeys::PluginWindowsOnTop, false),
                                       juce::dontSendNotification);
    tapCount.setValue (settings.getIntValue (SettingsKeys::MaxTapCount, SettingsKeys::Defaults::MaxTapCount),
                       juce::dontSendNotification);
    // With notification: a reset toggle that comes up on stores itself as on.
    resetAudioDevice.setToggleState (settings.getBoolValue (SettingsKeys::RestAudioOnProjectLoad,
                                                            SettingsKeys::Defaults::RestAudioOnProjectLoad),
                                     juce::sendNotificationSync);

    // This calls resized, which gives the toggles their first bounds.
    setSize (600, 400);
}

GenericProgramOptions::~GenericProgramOptions()
{
    for (auto& [toggle, key] : toggleKeys)
        toggle->removeListener (this);
    tapCount.removeListener (this);
}

void GenericProgramOptions::resized()
{
    // Leaves 3 pixels free on each side: a page 600 wide gives toggles from 3 to 597.
    const int width = getWidth() - 6;
    openLastProject.setBounds (3, 24, width, 24);
    resetAudioDevice.setBounds (3, 49, width, 24);
    forceSnapshots.setBounds (3, 74, width, 24);
    openPluginWindows.setBounds (3, 128, width, 24);
    pluginWindowsToTop.setBounds (3, 152, width, 24);
}

// Runs for clicks and also from the constructor, when the reset toggle changes from off to on. If
// that setting is stored as off, the toggle doesn't change and no call comes.
void GenericProgramOptions::buttonClicked (juce::Button* button)
{
    for (auto& [toggle, key] : toggleKeys)
    {
        if (toggle != button)
            continue;

        auto& settings = ProgramSettings::get();
        // The button has already flipped when it reports, so its state is the new value.
        settings.setValue (key, toggle->getToggleState());
        // A failed save is only logged: the new value stays in the settings object and the toggle
        // keeps its new state.
        if (const auto saved = savePropertiesFile (settings, true); saved.failed())
            juce::Logger::writeToLog ("Settings not saved: " + saved.getErrorMessage());
        return;
    }
}

void GenericProgramOptions::sliderValueChanged (juce::Slider* slider)
{
    // The slider gives a double, but the constructor reads the setting with getIntValue, so only
    // the whole part counts when the page is next built.
    if (slider == &tapCount)
        ProgramSettings::get().setValue (SettingsKeys::MaxTapCount, tapCount.getValue());
}
