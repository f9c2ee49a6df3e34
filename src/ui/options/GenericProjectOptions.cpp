/*
 * Shows the project's solo mode as two radio buttons and writes a click straight back to
 * useSIPmode. The project options are fetched from the data module at each use, so no reference to
 * them is kept between clicks.
 */
#include "ui/options/GenericProjectOptions.h"
#include "library/DataModule.h"
#include "ui/options/OptionsControls.h"

using namespace OptionsControls;

GenericProjectOptions::GenericProjectOptions (DataModule& dm) : dataModule (dm)
{
    addCaption (*this, soloModeLabel, "lblSoloMode", TRANS ("Solo Mode:"));
    addRadio (*this, listenButton, "soloModeListenButton", TRANS ("Listen via Listen Bus"),
              TRANS ("Listen to the source though the Listen bus, leaving the main signal un-touched"), soloModeGroup);
    addRadio (*this, soloInPlaceButton, "soloModeSIPButton", TRANS ("Solo In Place"),
              TRANS ("Solo In Place. Put the source in solo and mute others"), soloModeGroup);

    soloModeLabel.setBounds (13, 19, 150, 24);
    listenButton.setBounds (14, 43, 150, 24);
    soloInPlaceButton.setBounds (182, 43, 150, 24);

    // The stored mode is shown before the listeners are attached and without notification, so
    // opening the page never writes to the project.
    const bool soloInPlace = dataModule.getProjectOptions().useSIPmode;
    (soloInPlace ? soloInPlaceButton : listenButton).setToggleState (true, juce::dontSendNotification);

    listenButton.addListener (this);
    soloInPlaceButton.addListener (this);
    setSize (600, 400);
}

GenericProjectOptions::~GenericProjectOptions()
{
    listenButton.removeListener (this);
    soloInPlaceButton.removeListener (this);
}

// A click on Solo In Place stores true; the report from the listen button, now off, is skipped.
void GenericProjectOptions::buttonClicked (juce::Button* button)
{
    // The radio turned off by the other's click reports too: only the one on counts.
    if (button->getToggleState())
        dataModule.getProjectOptions().useSIPmode = (button == &soloInPlaceButton);
}
