// The controller map list: create, rename, delete (never the last map;
// the first becomes active), duplicate, activate by double click, the
// active map's row in blue, and "Open Map Editor".
#include "ui/control/ControllerMapListComp.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "control/TestCommandTarget.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "ui/look/VelarionLook.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
// Drives the controller map list directly and checks the maps and the active map of a real
// ControllerManager afterwards. The fixture builds three maps before it creates the list; a
// typical test selects a row, sets the answer for the coming prompt and then calls the action,
// because the answer has to be in place when the action asks. The list is destroyed before the
// shared command manager is released. One test outside the fixture destroys the manager while its
// list lives on. The tests that draw rows or click buttons are skipped without a display.
class ControllerMapListCompTest : public ::testing::Test
{
protected:
    /** Maps named A, B, C (the default map renamed A), A active. */
    void SetUp() override
    {
        // A new manager already holds one map, so index 0 is valid before anything is added.
        manager.getMaps()[0]->setName ("A");
        for (const auto* name : { "B", "C" })
            manager.getMaps().add (new ControllerMap (*rig.dataModule))->setName (name);
        manager.setActiveMap (manager.getMaps()[0]);
        list = std::make_unique<ControllerMapListComp> (manager);
    }

    void TearDown() override
    {
        list.reset();
        CommandManager::release(); // the quick-assign button made it
    }

    /** The maps' names, in order, joined by commas. */
    std::string names()
    {
        juce::StringArray result;
        for (auto* map : manager.getMaps())
            result.add (map->getName());
        return result.joinIntoString (",").toStdString();
    }

    void select (int row) { list->getListBox().selectRow (row); }

    ShellModelRig rig;
    // Bound while the fixture is constructed, so it has to be declared after the rig that it reads
    // from.
    ControllerManager& manager = *rig.dataModule->getControllerManager();
    std::unique_ptr<ControllerMapListComp> list;
};

TEST_F (ControllerMapListCompTest, ANewMapIsNumberedAfterTheCountAndIsNotMadeActive)
{
    // Three maps exist, so the new one is number 3 + 1 = 4.
    list->createMap();
    EXPECT_EQ (names(), "A,B,C,Controller Map 4");
    EXPECT_EQ (manager.getActiveMap()->getName(), "A");
    EXPECT_EQ (list->getNumRows(), 4);
}

TEST_F (ControllerMapListCompTest, DeletingTheSecondMakesTheFirstActiveAndTheLastMapStays)
{
    // C is made active so that deleting B, which is not active, still has a visible effect: the
    // active map moves to A.
    manager.setActiveMap (manager.getMaps()[2]);
    select (1);
    // Answer 1 confirms the deletion and 0 refuses it.
    rig.prompts.replyAlert (1);
    list->deleteSelectedMap();
    EXPECT_EQ (names(), "A,C");
    EXPECT_EQ (manager.getActiveMap()->getName(), "A");
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Remove Controller Map ?");

    // "No" keeps it.
    select (1);
    rig.prompts.replyAlert (0);
    list->deleteSelectedMap();
    EXPECT_EQ (names(), "A,C");

    // With B gone, row 1 is now C; deleting it leaves A as the last map.
    select (1);
    rig.prompts.replyAlert (1);
    list->deleteSelectedMap();
    select (0);
    // The answer is again "yes", so A's survival comes from the rule about the last map and not
    // from a refusal.
    rig.prompts.replyAlert (1);
    list->deleteSelectedMap();
    EXPECT_EQ (names(), "A") << "the last map cannot be deleted";
    EXPECT_EQ (manager.getActiveMap()->getName(), "A");
}

TEST_F (ControllerMapListCompTest, RenameAndDuplicateActOnTheSelectedMapOnly)
{
    list->getListBox().deselectAllRows();
    list->renameSelectedMap(); // no row: nothing asked
    list->duplicateSelectedMap();
    EXPECT_EQ (names(), "A,B,C");

    select (1);
    // The one name answers the rename. The duplicate is named after the new name and goes to the
    // end of the list, index 3, not next to its source.
    rig.prompts.replyName ("Brass");
    list->renameSelectedMap();
    list->duplicateSelectedMap();
    EXPECT_EQ (names(), "A,Brass,C,Brass Copy");
    // A copy needs an id of its own, or the two maps could not be told apart by id.
    EXPECT_NE (manager.getMaps()[3]->getMapId(), manager.getMaps()[1]->getMapId());

    select (2);
    rig.prompts.replyCancel();
    list->renameSelectedMap();
    EXPECT_EQ (manager.getMaps()[2]->getName(), "C");
}

TEST_F (ControllerMapListCompTest, ADoubleClickMakesThatMapActive)
{
    // The row argument, 2, picks C; the event itself points near the component's top left corner.
    list->listBoxItemDoubleClicked (2, UiTestSupport::mouseEventAt (*list, { 5.0f, 5.0f },
                                                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_EQ (manager.getActiveMap()->getName(), "C");
}
} // namespace

namespace
{
TEST (ControllerMapListCompAlone, AListStillOpenWhenItsManagerGoesDoesNothing)
{
    ShellModelRig rig;
    // A manager separate from the rig's own, so that it can be destroyed while the list is still
    // alive.
    auto manager = std::make_unique<ControllerManager> (*rig.dataModule);
    auto list = std::make_unique<ControllerMapListComp> (*manager);
    EXPECT_EQ (list->getNumRows(), 1);

    manager.reset();
    // The list has to notice that its manager is gone: it reports no rows, and the calls below
    // must not reach the deleted object.
    EXPECT_EQ (list->getNumRows(), 0);
    list->createMap();
    list->listBoxItemDoubleClicked (0, UiTestSupport::mouseEventAt (*list, { 5.0f, 5.0f }));
    list.reset(); // unregisters from nothing
    CommandManager::release();
}
} // namespace

namespace
{
using ControllerMapListCompLook = ControllerMapListCompTest;

/** The row's colour at a point right of its text. */
juce::Colour rowColour (ControllerMapListComp& list, int row)
{
    auto& box = list.getListBox();
    const auto image = box.createComponentSnapshot (box.getLocalBounds());
    // Samples the vertical middle of the row, 30 pixels in from the right edge. With rows 20
    // pixels high, row 2 would be read at y = 2 * 20 + 10 = 50.
    return image.getPixelAt (box.getWidth() - 30, row * box.getRowHeight() + box.getRowHeight() / 2);
}

TEST_F (ControllerMapListCompLook, TheActiveMapIsBlueAndFollowsADoubleClick)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    list->setSize (300, 340);
    // Without a selection, the selection colour cannot be mistaken for the active map's colour.
    list->getListBox().deselectAllRows();

    EXPECT_TRUE (UiTestSupport::near (rowColour (*list, 0), colourSelectedBlue)) << "A is active";
    EXPECT_FALSE (UiTestSupport::near (rowColour (*list, 1), colourSelectedBlue));

    list->listBoxItemDoubleClicked (1, UiTestSupport::mouseEventAt (*list, { 5.0f, 40.0f }));
    TestHelpers::runMessageLoopFor (20);
    EXPECT_TRUE (UiTestSupport::near (rowColour (*list, 1), colourSelectedBlue)) << "B now";
    EXPECT_FALSE (UiTestSupport::near (rowColour (*list, 0), colourSelectedBlue));

    // A selected row that is not active: the selection colour.
    select (2);
    EXPECT_TRUE (UiTestSupport::near (rowColour (*list, 2), colourRowSelected, 2));
}

TEST_F (ControllerMapListCompLook, QuickAssignAndOpenMapEditorInvokeTheirCommands)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";
    UiTestSupport::ScopedDefaultLook<VelarionLook> look; // the icon buttons' colours
    // Registered before the list is created, so that the quick-assign button can take its tooltip
    // from the command.
    TestCommandTarget target ({ { CommandIDs::mapControllers, "Map Controllers", "Controllers" },
                                { CommandIDs::quickAssign, "Quick Assign", "Controllers" } });
    auto& commands = CommandManager::get();
    commands.registerAllCommandsForTarget (&target);
    commands.setFirstCommandTarget (&target);

    auto owned = std::make_unique<ControllerMapListComp> (manager);
    auto* shown = owned.get();
    juce::CallOutBox::launchAsynchronously (std::move (owned), { 100, 100, 20, 20 }, nullptr);
    // The call-out box now owns the list. This pointer turns null when the list is deleted, which
    // is how the test sees the box close; the raw pointer would dangle.
    juce::Component::SafePointer<ControllerMapListComp> watch (shown);

    // findChildWithID looks at direct children, so this searches one level below the list's own
    // children.
    const auto findButton = [shown] (const char* id) -> juce::Button* {
        for (auto* child : shown->getChildren())
            if (auto* found = child->findChildWithID (id))
                return dynamic_cast<juce::Button*> (found);
        return nullptr;
    };

    // Quick assign is the command's, with the command's description.
    auto* quickAssign = findButton ("quickAssignButton");
    ASSERT_NE (quickAssign, nullptr);
    EXPECT_TRUE (quickAssign->getTooltip().startsWith ("Quick Assign"));
    quickAssign->triggerClick();
    // triggerClick works asynchronously, so the message loop has to run before the command
    // arrives.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! target.performed.empty(); }));
    EXPECT_EQ (target.performed.back().commandID, CommandIDs::quickAssign);
    // Emptied so that the wait below cannot be satisfied by the quick-assign command.
    target.performed.clear();

    auto* button = findButton ("mapEditorButton");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getTooltip(), "Open Map Editor");
    button->triggerClick();

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return watch == nullptr && ! target.performed.empty(); }));
    ASSERT_FALSE (target.performed.empty());
    EXPECT_EQ (target.performed.back().commandID, CommandIDs::mapControllers);
    // The target is local to this test, while the command manager lives until TearDown and must
    // not keep a pointer to it.
    commands.setFirstCommandTarget (nullptr);
}
} // namespace
