/*
 * Turns a click on either child button into the modal result of the enclosing window, with a
 * change message for OK.
 */
#include "ui/look/OkCancelButtons.h"

OkCancelButtons::OkCancelButtons()
{
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    okButton.setButtonText (TRANS ("OK"));
    cancelButton.setButtonText (TRANS ("Cancel"));
    okButton.addListener (this);
    cancelButton.addListener (this);
}

OkCancelButtons::~OkCancelButtons()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void OkCancelButtons::resized()
{
    const int w = getWidth(), h = getHeight();
    // At width 200 Cancel covers x 0 to 98 and OK 102 to 200.
    cancelButton.setBounds (0, 0, w / 2 - 2, h);
    okButton.setBounds (w / 2 + 2, 0, w / 2 - 2, h);
}

void OkCancelButtons::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The message is posted, not delivered here: change listeners run later from the message
        // loop, after exitModalState has been called.
        sendChangeMessage();
        getTopLevelComponent()->exitModalState (1);
    }
    else if (button == &cancelButton)
    {
        getTopLevelComponent()->exitModalState (0);
    }
}
