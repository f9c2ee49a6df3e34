// The controller map box: the active map's name with its green strip,
// quick assign on a right click and off on any click, the map list in a
// call-out box on a left click.
#include "ui/shell/topbar/ControllerMapBarComp.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/control/ControllerMapListComp.h"
#include "look/ColourPalette.h"
#include "ui/look/VelarionLook.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
using UiTestSupport::mouseEventAt;

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

/** The call-out boxes on the desktop that show a controller map list. */
int countMapListCallOuts()
{
    // Counts the lists inside the boxes, so call-out boxes with other content don't add to it.
    int count = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* c : box->getChildren())
                if (dynamic_cast<ControllerMapListComp*> (c) != nullptr)
                    ++count;
    return count;
}

void closeCallOuts()
{
    // Goes from the last index down, so that a box leaving the desktop doesn't shift the ones
    // still to be visited.
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            box->dismiss();
    // Dismissing only posts a message to the box, so the loop has to run before the lists are
    // gone.
    TestHelpers::runMessageLoopUntil ([] { return countMapListCallOuts() == 0; });
}

class ControllerMapBarCompTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = std::make_unique<ControllerMapBarComp> (manager);
        box->setSize (220, 30);
    }

    void TearDown() override
    {
        // The toggle would turn quick assign on if it were off, hence the check.
        if (manager.isQuickAssignOn())
            manager.toggleQuickAssign();
        // Order matters: the call-outs close while the box that opened them still exists, and the
        // command manager goes last, once no map list is left.
        closeCallOuts();
        box.reset();
        CommandManager::release(); // the map list's quick-assign button made it
    }

    juce::Image picture() { return box->createComponentSnapshot (box->getLocalBounds()); }

    // Declared before the box, so that it is destroyed after it; likewise the rig comes before the
    // reference into it.
    UiTestSupport::ScopedDefaultLook<VelarionLook> look; // the icon buttons' colours
    ShellModelRig rig;
    ControllerManager& manager = *rig.dataModule->getControllerManager();
    std::unique_ptr<ControllerMapBarComp> box;
};

TEST_F (ControllerMapBarCompTest, ItNamesTheActiveMapOverAGreenStripAndFollowsTheManager)
{
    EXPECT_EQ (box->getDisplayText(), manager.getActiveMap()->getName());

    auto* other = manager.getMaps().add (new ControllerMap (*rig.dataModule));
    other->setName ("Strings");
    manager.setActiveMap (other);
    EXPECT_EQ (box->getDisplayText(), "Strings");

    const auto image = picture();
    // The box is 30 high: row 28 lies in the strip, while row 26 is already above it and stays
    // transparent.
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 5, 28, colourTickGreen)) << "the strip along the bottom";
    EXPECT_EQ (image.getPixelAt (5, 26).getAlpha(), 0) << "no background";

    // No other map is made active here, so the text falls back to the placeholder. The pointer
    // must not be used after this.
    manager.getMaps().removeObject (other);
    EXPECT_EQ (box->getDisplayText(), "No Map Selected");
}

TEST_F (ControllerMapBarCompTest, ARightClickTurnsQuickAssignOnAndAnyClickOffWithoutOpeningTheList)
{
    box->mouseDown (mouseEventAt (*box, { 10.0f, 10.0f }, rightButton));
    ASSERT_TRUE (manager.isQuickAssignOn());
    EXPECT_EQ (box->getDisplayText(), "Quick Assign");
    EXPECT_TRUE (UiTestSupport::pixelIs (picture(), 5, 5, colourActiveGreen)) << "the whole box is green";

    for (auto mods : { leftButton, rightButton })
    {
        // The first pass finds quick assign still on from the right click above; its click ends
        // it, so the second pass has to turn it on again.
        if (! manager.isQuickAssignOn())
            manager.toggleQuickAssign();
        box->mouseDown (mouseEventAt (*box, { 10.0f, 10.0f }, mods));
        EXPECT_FALSE (manager.isQuickAssignOn());
    }
    // A call-out opened by mistake might appear only once messages run; counting straight away
    // could miss it.
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (countMapListCallOuts(), 0) << "a click during quick assign only ends it";
    EXPECT_EQ (box->getDisplayText(), manager.getActiveMap()->getName());
}

TEST_F (ControllerMapBarCompTest, QuickAssignEndsByItselfAfterFiveTicks)
{
    box->mouseDown (mouseEventAt (*box, { 10.0f, 10.0f }, rightButton));
    ASSERT_TRUE (manager.isQuickAssignOn());
    // The ticks arrive only while the message loop runs. The limit must be longer than all five
    // together.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! manager.isQuickAssignOn(); }, 8000));
    EXPECT_EQ (box->getDisplayText(), manager.getActiveMap()->getName());
}

TEST_F (ControllerMapBarCompTest, ALeftClickOpensTheMapListInACallOutBox)
{
    // Skipping leaves only the test body; TearDown still runs.
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "no display";

    // Gives the box a window and a place on the screen for the call-out to point at.
    box->addToDesktop (0);
    box->setVisible (true);
    box->mouseDown (mouseEventAt (*box, { 10.0f, 10.0f }, leftButton));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([] { return countMapListCallOuts() == 1; }));
    EXPECT_FALSE (manager.isQuickAssignOn());
    closeCallOuts();
}
} // namespace
