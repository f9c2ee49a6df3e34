// The view bar: the selected plug-in's name and its renaming, chains and an
// empty selection, the layout of the three parts, and the view-mode buttons
// on the root component's commands.
#include "ui/shell/topbar/ViewBar.h"
#include "engine/chains/ChainManager.h"
#include "support/TestHelpers.h"
#include "ui/look/FlatButton.h"
#include "ui/plugins/PluginSelection.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/ShellModelRig.h"
#include "ui/shell/topbar/StatusBar.h"
#include "ui/shell/topbar/ViewModeBar.h"
#include "../UiComponentRig.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
// Searches depth first and returns the first match below the parent; the parent's own name is not
// compared. A branch without the name throws, and the loop catches that and goes on with the next
// child, so the exception leaves the outermost call only when the whole tree has been searched.
juce::Component& findByName (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return *child;
        try
        {
            return findByName (*child, name);
        }
        catch (const std::runtime_error&)
        {
        }
    }
    throw std::runtime_error ("no component " + name.toStdString());
}

class ViewBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on the
        // plug-in type being there.
        ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
        bar = std::make_unique<ViewBar> (*rig.dataModule);
        bar->getStatusBar().stopTimer();
        // The bar learns of a new selection through this change message, so the tests change the
        // selection and never call the bar directly.
        selection.addChangeListener (bar.get());
        label = dynamic_cast<juce::Label*> (&findByName (*bar, "labelSelected"));
        ASSERT_NE (label, nullptr);
    }

    void TearDown() override
    {
        // The selection outlives the bar, so the bar has to be taken off its listeners before it
        // is destroyed.
        selection.removeChangeListener (bar.get());
        bar.reset();
        CommandManager::release();
    }

    // Replaces the selection, keeping the order of the arguments; an empty list leaves nothing
    // selected. The waiting change message is delivered before returning, so the label can be
    // checked at once.
    void select (std::initializer_list<VrProcessorBase*> processors)
    {
        selection.deselectAll();
        for (auto* p : processors)
            selection.addToSelection (p);
        selection.dispatchPendingMessages();
    }

    ShellModelRig rig;
    PluginSelection selection;
    std::unique_ptr<ViewBar> bar;
    // Owned by the bar and valid only until bar is reset.
    juce::Label* label = nullptr;
};

TEST_F (ViewBarTest, ASelectedPluginCanBeRenamedInTheLabelAndANameGivenElsewhereShowsAtOnce)
{
    auto* plugin = rig.addGain();
    ASSERT_NE (plugin, nullptr);
    // The dash is the text before any selection message has come; an empty selection reads "No
    // selection" instead.
    EXPECT_EQ (label->getText(), "-");

    select ({ plugin });
    EXPECT_EQ (label->getText(), plugin->getName());
    EXPECT_TRUE (label->isEditableOnSingleClick());

    label->setText ("Lead", juce::sendNotificationSync);
    EXPECT_EQ (plugin->getName(), "Lead");

    // The new name has to be in the label when this call returns, as no message loop is run before
    // the check.
    plugin->setProcessorName ("Solo", true);
    EXPECT_EQ (label->getText(), "Solo");
}

TEST_F (ViewBarTest, OnlyTheFirstSelectedIsShownAndOnlyAPluginIsRenamedOrWatched)
{
    auto* first = rig.addGain();
    auto* second = rig.addGain();
    auto* chain = rig.core->getChainManager().createChain ("Strings", {}, false, {}, false);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ASSERT_NE (chain, nullptr);
    first->setProcessorName ("First", false);
    second->setProcessorName ("Second", false);

    // Two plug-ins: the first one takes the typed name, the other keeps its own.
    select ({ second, first });
    EXPECT_EQ (label->getText(), "Second");
    label->setText ("Renamed", juce::sendNotificationSync);
    EXPECT_EQ (second->getName(), "Renamed");
    EXPECT_EQ (first->getName(), "First");

    // A chain first: its name, not editable, and no plug-in is watched.
    select ({ chain, first });
    EXPECT_EQ (label->getText(), "Strings");
    EXPECT_FALSE (label->isEditableOnSingleClick());
    EXPECT_FALSE (label->isEditableOnDoubleClick());
    second->setProcessorName ("Elsewhere", true);
    first->setProcessorName ("Elsewhere too", true);
    EXPECT_EQ (label->getText(), "Strings");
    // Setting the text from code still notifies the listeners although the label is not editable,
    // so the bar itself has to refuse to rename a chain.
    label->setText ("Typed", juce::sendNotificationSync);
    EXPECT_EQ (chain->getName(), "Strings");

    // Nothing selected: the plug-in shown before is no longer followed.
    select ({ second });
    // The plug-in is selected first so that there is one to stop following; its later rename must
    // not replace "No selection".
    select ({});
    EXPECT_EQ (label->getText(), "No selection");
    EXPECT_FALSE (label->isEditableOnSingleClick());
    second->setProcessorName ("Later", true);
    EXPECT_EQ (label->getText(), "No selection");
}

TEST_F (ViewBarTest, TheStatusBarTakesThreeQuartersOfTheMiddleAndAtLeastFourHundredPixels)
{
    auto& modes = *findByName (*bar, "chainModeButton").getParentComponent();
    ASSERT_NE (dynamic_cast<ViewModeBar*> (&modes), nullptr);
    struct Case
    {
        int width, statusX, statusWidth;
    };
    // The label takes 220 on the left and the modes 319 on the right, which leaves width - 539 for
    // the middle. At 1600 that is 1061, three quarters are 795.75, rounded to 796, and the bar
    // ends at the modes: 1600 - 319 - 796 = 485. At 1073 the share is 400.5, rounded to 401; at
    // 1072 it is 399.75, rounded to 400. At 900 it would be about 271, so the minimum of 400
    // applies and x is 181.
    for (const auto& c : { Case { 1600, 485, 796 }, Case { 1073, 353, 401 }, Case { 1072, 353, 400 },
                           Case { 900, 181, 400 } })
    {
        SCOPED_TRACE (c.width);
        bar->setSize (c.width, 30);
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 0, 220, 30));
        EXPECT_EQ (modes.getBounds(), juce::Rectangle<int> (c.width - 319, 0, 319, 30));
        EXPECT_EQ (bar->getStatusBar().getBounds(), juce::Rectangle<int> (c.statusX, 0, c.statusWidth, 30));
    }

    // The buttons from the right; the wire button's first column is cut off.
    const juce::StringArray fromTheRight { "chainModeButton", "cueListModeButton", "patchGridModeButton",
                                           "wireViewModeButton" };
    // Each button is 80 wide, so the left edges are 239, 159, 79 and -1: four buttons need 320 and
    // the bar has 319.
    for (int i = 0; i < fromTheRight.size(); ++i)
        EXPECT_EQ (findByName (modes, fromTheRight[i]).getBounds(),
                   juce::Rectangle<int> (319 - 80 * (i + 1), 0, 80, 30));
}

//==============================================================================
class ViewModeButtonsTest : public UiComponentTestBase
{
protected:
    FlatButton& button (const char* name)
    {
        // A cast to a reference throws if the component is of another type, so no null check is
        // needed.
        return dynamic_cast<FlatButton&> (findByName (ui->getViewBar(), name));
    }

    /** Waits until only that button shows the on colour. */
    bool onlyOn (const char* name)
    {
        const char* all[] = { "chainModeButton", "cueListModeButton", "patchGridModeButton", "wireViewModeButton" };
        // Compares the state of all four buttons with the wanted one, so a highlight left on the
        // previous button fails as well. The result is false if this does not come about in time.
        return TestHelpers::runMessageLoopUntil ([&] {
            for (auto* b : all)
                if (button (b).getToggleState() != (juce::String (b) == name))
                    return false;
            return true;
        });
    }
};

TEST_F (ViewModeButtonsTest, AClickOrTheCommandsKeySwitchesThePageAndMovesTheHighlight)
{
    EXPECT_EQ (button ("wireViewModeButton").getButtonText(), "Wire");
    EXPECT_EQ (button ("patchGridModeButton").getButtonText(), "Audio Patch");
    EXPECT_EQ (button ("cueListModeButton").getButtonText(), "Cue List");
    EXPECT_EQ (button ("chainModeButton").getButtonText(), "Chains");
    EXPECT_EQ (button ("chainModeButton").findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff379bc0));
    EXPECT_TRUE (onlyOn ("chainModeButton"));
    EXPECT_TRUE (button ("chainModeButton").getTooltip().startsWith (infoOf (CommandIDs::viewChains).description))
        << button ("chainModeButton").getTooltip();

    // JUCE delivers this click through the message loop, which onlyOn runs while it waits.
    button ("wireViewModeButton").triggerClick();
    EXPECT_TRUE (onlyOn ("wireViewModeButton"));
    EXPECT_EQ (ui->getViewMode(), wireView);

    // The live cue list's default key.
    const auto keys = CommandManager::get().getKeyMappings()->getKeyPressesAssignedToCommand (CommandIDs::viewLiveCueList);
    ASSERT_FALSE (keys.isEmpty());
    // The key goes straight to the command mappings with the root component as its origin, so the
    // test needs no keyboard focus.
    CommandManager::get().getKeyMappings()->keyPressed (keys.getFirst(), ui);
    EXPECT_TRUE (onlyOn ("cueListModeButton"));
    EXPECT_EQ (ui->getViewMode(), liveCueListView);
}
} // namespace
