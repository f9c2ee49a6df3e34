/*
 * Checks a Cancel/OK pair by itself and inside a modal component. OK ends the modal state with 1
 * and sends a change message, while Cancel ends it with 0 and sends none. Both outcomes arrive
 * through the message loop, so the tests run it before they read the result and the count.
 */
#include "support/TestHelpers.h"
#include "ui/look/OkCancelButtons.h"
#include <gtest/gtest.h>

namespace
{
struct OkCancelButtonsChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A dialog content with the pair at its bottom, run modally. */
struct ModalDialog
{
    ModalDialog()
    {
        content.setSize (200, 100);
        // The pair sits inside inner, so its direct parent is not the modal component it has to
        // close.
        content.addAndMakeVisible (inner);
        inner.setBounds (0, 60, 200, 40);
        inner.addAndMakeVisible (buttons);
        buttons.setBounds (0, 8, 200, 24);
        buttons.addChangeListener (&changes);
        content.enterModalState (false, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }));
    }

    ~ModalDialog()
    {
        // changes is declared after buttons and so is destroyed first; it must be unregistered
        // before that.
        buttons.removeChangeListener (&changes);
        if (content.isCurrentlyModal (false))
            content.exitModalState (-2);
    }

    juce::Component content, inner;
    OkCancelButtons buttons;
    OkCancelButtonsChangeCounter changes;
    // -1 stands for not answered yet, distinct from OK's 1 and Cancel's 0.
    int result = -1;
};
} // namespace

TEST (OkCancelButtons, CancelOnTheLeftOkOnTheRight)
{
    OkCancelButtons buttons;
    EXPECT_EQ (buttons.okButton.getButtonText(), "OK");
    EXPECT_EQ (buttons.cancelButton.getButtonText(), "Cancel");
    EXPECT_TRUE (buttons.okButton.isVisible());
    EXPECT_TRUE (buttons.cancelButton.isVisible());

    // 98 + 4 + 98 fills a width of 200; at 201 the odd pixel stays free on the right.
    for (int width : { 200, 201 })
    {
        buttons.setSize (width, 24);
        EXPECT_EQ (buttons.cancelButton.getBounds(), juce::Rectangle<int> (0, 0, 98, 24)) << width;
        EXPECT_EQ (buttons.okButton.getBounds(), juce::Rectangle<int> (102, 0, 98, 24)) << width;
    }
}

TEST (OkCancelButtons, OkConfirmsWithOneChangeMessageAndCancelClosesWithZero)
{
    struct Case
    {
        juce::TextButton OkCancelButtons::*button;
        int result, changeMessages;
    };
    for (auto c : { Case { &OkCancelButtons::okButton, 1, 1 }, Case { &OkCancelButtons::cancelButton, 0, 0 } })
    {
        ModalDialog dialog;
        (dialog.buttons.*c.button).triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return dialog.result != -1; }, 2000));
        // Leaves time for a change message that comes after the result, or for one that Cancel
        // should not send.
        TestHelpers::runMessageLoopFor (20);
        EXPECT_EQ (dialog.result, c.result);
        EXPECT_EQ (dialog.changes.count, c.changeMessages);
    }

    // Without a modal window nothing closes; OK still reports.
    OkCancelButtons loose;
    OkCancelButtonsChangeCounter changes;
    loose.addChangeListener (&changes);
    loose.buttonClicked (&loose.okButton);
    loose.buttonClicked (&loose.cancelButton);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (changes.count, 1);
    loose.removeChangeListener (&changes);
}
