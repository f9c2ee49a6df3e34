/*
 * Drives the page holding a cue's number, name, times and group mode through the editor area: a
 * cue is added, the area is told it is selected, keys or clicks go to the fields, and the cue is
 * read back. Text reaches the cue at two moments, number and name at each key, times only on
 * return or focus loss. Changes in the other direction come with the cue's change message, which
 * arrives later, so those checks run the message loop until the field catches up.
 */
#include "CueEditorRig.h"
#include "cues/actions/CueAction.h"

using CueBasicsEditor_ = CueEditorRig;

TEST_F (CueBasicsEditor_, GroupControlsAndFadeFieldFollowTheKindOfCue)
{
    auto* group = addGroup ("1");
    auto* snapshot = addCue (17, *group);
    dynamic_cast<CueAction*> (snapshot)->setDuration (2500);
    settle();

    area.cueSelectionChanged ({ group });
    EXPECT_TRUE (basics().getStepInToggle().isVisible());
    EXPECT_TRUE (basics().getFireAllToggle().isVisible());
    EXPECT_TRUE (basics().getGroupModeLabel().isVisible());
    EXPECT_TRUE (basics().getTriggerEditor().isVisible());
    EXPECT_FALSE (basics().getFadeTimeField().isEnabled());
    // The trigger editor keeps a fixed 160 by 96 box in the top right corner: on a page 600 wide
    // it starts at x = 440.
    EXPECT_EQ (basics().getTriggerEditor().getBounds(), juce::Rectangle<int> (basics().getWidth() - 160, 0, 160, 96));

    area.cueSelectionChanged ({ snapshot });
    EXPECT_FALSE (basics().getStepInToggle().isVisible());
    EXPECT_FALSE (basics().getFireAllToggle().isVisible());
    EXPECT_FALSE (basics().getTriggerEditor().isVisible());
    EXPECT_TRUE (basics().getFadeTimeField().isEnabled());
    EXPECT_EQ (basics().getFadeTimeField().getText(), formatCueTime (2500));
}

TEST_F (CueBasicsEditor_, NumberAndNameAreWrittenAtEachKeystroke)
{
    auto* group = addGroup ("1");
    auto* tempo = addCue (22, *group);
    settle();
    area.cueSelectionChanged ({ tempo });
    auto& page = basics();

    // Emptied without a notification, so only the keys typed next can change the cue's number.
    page.getNumberField().setText ({}, false);
    type (page.getNumberField(), "1");
    EXPECT_EQ (tempo->getCueNumber(), "1");
    type (page.getNumberField(), "2");
    EXPECT_EQ (tempo->getCueNumber(), "12");

    page.getNameField().setText ({}, false);
    type (page.getNameField(), "Intro");
    EXPECT_EQ (tempo->getCueName(), "Intro");

    // Emptying the name gives the default name back, in the cue and the field.
    page.getNameField().selectAll();
    page.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    // The field shows the default name while the cue's own name stays empty, so the refresh must
    // not store the shown text as a name.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getNameField().getText() == tempo->getDefaultName(); }));
    EXPECT_TRUE (tempo->getCueName().isEmpty());
    EXPECT_TRUE (tempo->getDefaultName().isNotEmpty());
}

TEST_F (CueBasicsEditor_, TimesAreWrittenOnReturnAndOnFocusLossAlike)
{
    auto* group = addGroup ("1");
    auto* snapshot = addCue (17, *group);
    settle();
    area.cueSelectionChanged ({ snapshot });
    auto& page = basics();

    page.getPreWaitField().setText ("1.5", false);
    EXPECT_EQ (snapshot->getPreWait(), 0) << "typing alone commits nothing";
    pressReturn (page.getPreWaitField());
    EXPECT_EQ (snapshot->getPreWait(), 1500);

    // The middle group counts seconds: 0:02:00 gives 2 * 1000 = 2000 ms.
    page.getFadeTimeField().setText ("0:02:00", false);
    pressReturn (page.getFadeTimeField());
    EXPECT_EQ (snapshot->getDuration(), 2000);

    // Focus loss, as when the user clicks elsewhere (the desktop's own focus
    // is shared by every test window, so the field is told directly).
    page.getPostWaitField().setText ("3", false);
    page.getPostWaitField().focusLost (juce::Component::focusChangedByMouseClick);
    // JUCE's TextEditor posts its focus loss as a message, so the write comes only once the loop
    // runs.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return snapshot->getPostWait() == 3000; }));

    // A change made elsewhere replaces a half-typed time.
    page.getPreWaitField().setText ("99", false);
    snapshot->setCueName ("Elsewhere");
    snapshot->sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page.getPreWaitField().getText() == formatCueTime (1500); }));
    EXPECT_EQ (page.getNameField().getText(), "Elsewhere");
}

TEST_F (CueBasicsEditor_, GroupModeTogglesStoreTheStepInState)
{
    auto* group = addGroup ("1");
    group->setStepInMode (true);
    settle();
    area.cueSelectionChanged ({ group });
    auto& page = basics();
    EXPECT_TRUE (page.getStepInToggle().getToggleState());

    click (page.getFireAllToggle());
    EXPECT_FALSE (group->isStepInMode());
    EXPECT_TRUE (page.getFireAllToggle().getToggleState());
    EXPECT_FALSE (page.getStepInToggle().getToggleState());

    // A click on the mode already active must leave it on, otherwise neither toggle would be lit.
    click (page.getFireAllToggle());
    EXPECT_FALSE (group->isStepInMode());
    EXPECT_TRUE (page.getFireAllToggle().getToggleState());

    click (page.getStepInToggle());
    EXPECT_TRUE (group->isStepInMode());
}
