#pragma once

// Works the chain settings dialog as a person would: every edit goes
// through the control's own notification, and what arrives later (the name
// editor's change, a linked combo box) is waited for.

#include "support/TestHelpers.h"
#include "ui/pages/ChainSettingsComp.h"
#include <gtest/gtest.h>

struct ChainDialogUser
{
    explicit ChainDialogUser (ChainSettingsComp& d) : dialog (d) {}

    void typeName (const juce::String& name)
    {
        dialog.nameEditor.setText (name, true);
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return dialog.getRecord().name == name; })) << name;
    }

    /** Picks the main input and output channel counts ("Link" off when they differ). */
    void pickBuses (int inputs, int outputs)
    {
        dialog.mainBusLink.setToggleState (inputs == outputs, juce::dontSendNotification);
        dialog.comboMainInput.setSelectedId (inputs, juce::sendNotificationSync);
        if (inputs != outputs)
            dialog.comboMainOutput.setSelectedId (outputs, juce::sendNotificationSync);

        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
            const auto& r = dialog.getRecord();
            return ! r.outputBuses.isEmpty() && r.outputBuses.getReference (0).size() == outputs;
        }));
    }

    /** Presses OK (its change message is delivered before the dialog returns)
        and gives the modal result the window ends with. */
    int confirm()
    {
        dialog.okCancelButtons.buttonClicked (&dialog.okCancelButtons.okButton);
        return 1;
    }

    ChainSettingsComp& dialog;
};
