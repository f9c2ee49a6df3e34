/*
 * Shows four on/off settings as toggles and keeps them in step with the program settings. The
 * constructor pairs each toggle with its key in toggleKeys, and the rest works from that table:
 * loading the stored states, storing a click and detaching the listener. A further setting
 * therefore needs a toggle, a table entry and a place in resized.
 */
#include "ui/options/MessagesOptions.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/options/OptionsControls.h"

using namespace OptionsControls;

MessagesOptions::MessagesOptions()
{
    addCaption (*this, messagesLabel, "new label", TRANS ("Messages:"));
    addToggle (*this, confirmSnapshotUpdate, "confirmPlugSnapUpdate", TRANS ("Confirm update of plugin snapshots"),
               TRANS ("Ask for confirmation before updating plugin snapshots"));
    addToggle (*this, confirmReplacement, "confirmPluginReplacement", TRANS ("Confirm replacement of plugin"),
               TRANS ("Ask for confirmation before replacing plugins"));
    addToggle (*this, saveOnClose, "promtSaveCheck", TRANS ("Show Save Project dialog when closing project"),
               TRANS ("Ask to save the current project before closing it."));
    addToggle (*this, showToolTips, "showToolTips", TRANS ("Show Tool Tips"),
               TRANS ("Un-check this to get rid of tips like these"));
    messagesLabel.setBounds (-1, 0, 150, 24);

    toggleKeys = { { &confirmSnapshotUpdate, SettingsKeys::PluginSnapshotConfirm },
                   { &confirmReplacement, SettingsKeys::PluginReplacementConfirm },
                   { &saveOnClose, SettingsKeys::ShowSaveDialogOnClose },
                   { &showToolTips, SettingsKeys::EnableToolTips } };

    // With notification: each toggle that comes up on stores itself as on.
    auto& settings = ProgramSettings::get();
    for (auto& [toggle, key] : toggleKeys)
    {
        // The listener goes on before the state is set, as the synchronous notification reaches
        // buttonClicked during that call. A missing key reads as on; a stored off leaves the fresh
        // toggle unchanged, so nothing is written for it.
        toggle->addListener (this);
        toggle->setToggleState (settings.getBoolValue (key, true), juce::sendNotificationSync);
    }

    // Runs resized at once, which places the toggles but not the label.
    setSize (600, 400);
}

MessagesOptions::~MessagesOptions()
{
    for (auto& [toggle, key] : toggleKeys)
        toggle->removeListener (this);
}

void MessagesOptions::resized()
{
    const int width = getWidth() - 6;
    confirmSnapshotUpdate.setBounds (3, 23, width, 24);
    confirmReplacement.setBounds (3, 46, width, 24);
    saveOnClose.setBounds (3, 70, width, 24);
    showToolTips.setBounds (3, 94, width, 24);
}

void MessagesOptions::buttonClicked (juce::Button* button)
{
    for (auto& [toggle, key] : toggleKeys)
        if (toggle == button)
            ProgramSettings::get().setValue (key, toggle->getToggleState());
}
