/*
 * Checks how the manager divides its width between the two areas, the top bar and the centre, and
 * how a whole layout is saved and restored. A saved layout holds an entry for each of the four
 * panels, in the order they were added, followed by "LeftArea" and "RightArea". saved() takes such
 * a tree from the current rig and expectSameTree compares two of them, which lets a test show that
 * a restore brought everything back or changed nothing. Further tests restore layouts that are
 * damaged, doubled or made for other displays.
 */
#include "DockTestRig.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
class DockManagerTest : public DockRigTest
{
protected:
    // saveLayout appends to the tree it is given, so a new one is made for each call.
    juce::ValueTree saved()
    {
        juce::ValueTree layout ("DockablePanelLayout");
        manager().saveLayout (layout);
        return layout;
    }
};

/** Expects two trees to hold the same children and properties, in the same
    order, naming the first difference of each kind. */
void expectSameTree (const juce::ValueTree& expected, const juce::ValueTree& actual, const juce::String& path = {})
{
    const auto where = (path + "/" + expected.getType().toString()).toStdString();
    // A failed ASSERT leaves only this call. Deeper levels are then not compared, but the caller
    // goes on with the next child.
    ASSERT_EQ (expected.getType(), actual.getType()) << where;
    ASSERT_EQ (expected.getNumProperties(), actual.getNumProperties()) << where;
    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto name = expected.getPropertyName (i);
        EXPECT_EQ (name, actual.getPropertyName (i)) << where;
        // Compared as text, so the type of a value does not matter: the number 1 and the string
        // "1" are equal.
        EXPECT_EQ (expected[name].toString(), actual[name].toString()) << where << " " << name.toString();
    }
    ASSERT_EQ (expected.getNumChildren(), actual.getNumChildren()) << where;
    for (int i = 0; i < expected.getNumChildren(); ++i)
        expectSameTree (expected.getChild (i), actual.getChild (i),
                        path + "/" + expected.getType().toString() + "[" + juce::String (i) + "]");
}
} // namespace

TEST_F (DockManagerTest, AreasTopBarAndCentreShareTheWidth)
{
    juce::Component centre, topBar;
    topBar.setSize (500, 30);
    manager().topBar = &topBar;
    manager().addAndMakeVisible (topBar);
    manager().setCentreComponent (&centre);
    EXPECT_EQ (centre.getParentComponent(), &manager());
    // The bar's own width of 500 is replaced by the room between the areas, 352; its height of 30
    // is kept and taken off the centre.
    EXPECT_EQ (topBar.getBounds(), juce::Rectangle<int> (224, 0, 800 - 448, 30));
    EXPECT_EQ (centre.getBounds(), juce::Rectangle<int> (224, 30, 800 - 448, 450));

    // Both areas empty: 5-pixel strips, the centre spans the rest.
    for (auto* p : manager().panels)
        p->floatAtMouse();
    EXPECT_EQ (manager().leftArea.getBounds(), juce::Rectangle<int> (0, 0, 5, 480));
    EXPECT_EQ (manager().rightArea.getBounds(), juce::Rectangle<int> (795, 0, 5, 480));
    EXPECT_EQ (centre.getBounds(), juce::Rectangle<int> (5, 30, 790, 450));

    // A collapsed area is 55 wide.
    manager().dockPanel (&panel (DockTestRig::audioId), 0);
    manager().leftArea.setExpanded (false);
    // 800 - 55 for the collapsed left area - 5 for the empty right one = 740.
    EXPECT_EQ (centre.getBounds(), juce::Rectangle<int> (55, 30, 740, 450));

    // The centre changes: the old one leaves the manager, undeleted.
    juce::Component other;
    manager().setCentreComponent (&other);
    EXPECT_EQ (centre.getParentComponent(), nullptr);
    EXPECT_EQ (other.getBounds(), juce::Rectangle<int> (55, 30, 740, 450));
    manager().setCentreComponent (nullptr);
    EXPECT_EQ (other.getParentComponent(), nullptr);
    manager().removeChildComponent (&topBar);
    // The bar lives in this function and the manager in the fixture, so the pointer must be
    // cleared before the bar is destroyed.
    manager().topBar = nullptr;
}

TEST_F (DockManagerTest, LayoutStoredTornDownAndRestoredEqualPropertyByProperty)
{
    // These references are valid only until the rig is reset below; after that the panels are
    // looked up again.
    auto& audio = panel (DockTestRig::audioId);
    auto& midi = panel (DockTestRig::midiId);
    auto& navigator = panel (DockTestRig::navigatorId);
    auto& cueLists = panel (DockTestRig::cueListsId);
    auto& left = manager().leftArea;
    auto& right = manager().rightArea;

    // Rolled up, moved across and up, resized, floated, hidden, collapsed.
    midi.setRolledUp (true);
    manager().dockPanel (&navigator, 0);
    // Docking put the navigator at the bottom of the left column; a height of 10 moves it to the
    // top.
    left.movePanel (&navigator, 10);
    left.relayout();
    navigator.setSize (navigator.getWidth(), 240);
    audio.floatAtMouse();
    audio.setBounds (500, 300, 260, 190);
    cueLists.setVisible (false);
    right.setExpanded (false);
    ASSERT_EQ (DockTestRig::order (left), (std::vector<int> { 600, 110 }));

    const auto before = saved();
    ASSERT_EQ (before.getNumChildren(), 6);
    // Entry 0 is the audio panel, the first one added, and entry 3 below is the cue lists.
    const auto floating = before.getChild (0);
    EXPECT_FALSE ((bool) floating["docked"]);
    EXPECT_EQ ((int) floating["xPos"], 500);
    // A floating panel still stores a side, here the left one it was docked on before.
    EXPECT_EQ ((int) floating["dockPos"], 0);
    const auto icon = before.getChild (3);
    // The panel is hidden, but its area was collapsed, and that turns hidden panels into icons as
    // well.
    EXPECT_TRUE ((bool) icon["iconView"]);
    EXPECT_FALSE ((bool) icon["Visible"]);
    EXPECT_EQ ((int) icon["dockPos"], 1);

    // Stored as text, as projects and snapshots keep it.
    const auto text = before.createXml()->toString();
    // The old rig must be gone before the new one is built. With the assignment alone, the new rig
    // would be made first, and the old one's destructor would then release the shared command
    // manager and change the tool window setting under it.
    rig.reset();

    rig = std::make_unique<DockTestRig>();
    const auto parsed = juce::ValueTree::fromXml (text);
    ASSERT_TRUE (parsed.isValid());
    manager().restoreLayout (parsed);

    // Saving the new rig again must give the same tree, which covers properties that the checks
    // below do not name.
    expectSameTree (before, saved());

    auto& restoredAudio = panel (DockTestRig::audioId);
    EXPECT_TRUE (restoredAudio.isOnDesktop());
    EXPECT_EQ (restoredAudio.getScreenBounds(), juce::Rectangle<int> (500, 300, 260, 190));
    EXPECT_EQ (DockTestRig::order (manager().leftArea), (std::vector<int> { 600, 110 }));
    EXPECT_TRUE (panel (DockTestRig::midiId).rolledUp);
    EXPECT_EQ (panel (DockTestRig::navigatorId).getHeight(), 240);
    EXPECT_FALSE (manager().rightArea.expanded);
    EXPECT_TRUE (panel (DockTestRig::cueListsId).iconView);
}

TEST_F (DockManagerTest, FloatingBoundsComeBackOnTheDisplays)
{
    // Two displays side by side.
    const juce::Rectangle<int> displays (0, 0, 3840, 1080);
    struct Case
    {
        juce::Rectangle<int> stored, expected;
        const char* what;
    };
    // A window is moved, not resized: 3840 - 300 = 3540 at the right edge, 1080 - 200 = 880 at the
    // bottom. A window 2000 high would need a top of -920 to end at the bottom edge; the top edge
    // wins and it is put at 0.
    const Case cases[] = {
        { { 100, 100, 300, 200 }, { 100, 100, 300, 200 }, "inside" },
        { { 3700, 100, 300, 200 }, { 3540, 100, 300, 200 }, "beyond the right edge" },
        { { 100, 1000, 300, 200 }, { 100, 880, 300, 200 }, "beyond the bottom edge" },
        { { 100, -40, 300, 200 }, { 100, 0, 300, 200 }, "above the top" },
        { { -1500, 100, 300, 200 }, { 0, 100, 300, 200 }, "on a display left of these, since removed" },
        { { -1500, -900, 300, 200 }, { 0, 0, 300, 200 }, "above and left" },
        { { 3000, 500, 300, 2000 }, { 3000, 0, 300, 2000 }, "taller than the displays: the title bar stays on" },
    };
    for (auto& c : cases)
        EXPECT_EQ (DockManager::fitOnDisplays (c.stored, displays), c.expected) << c.what;

    // Through a restore, on this machine's displays.
    const auto screens = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    auto layout = saved();
    // A ValueTree is a reference to shared data, so the properties set on this entry change the
    // layout itself.
    auto entry = layout.getChild (0);
    entry.setProperty ("docked", false, nullptr);
    entry.setProperty ("xPos", screens.getX() - 1000, nullptr);
    // Only 50 pixels above the bottom edge for a height of 150, so the restore has to move the
    // window up by 100.
    entry.setProperty ("yPos", screens.getBottom() - 50, nullptr);
    entry.setProperty ("Width", 300, nullptr);
    entry.setProperty ("Height", 150, nullptr);
    manager().restoreLayout (layout);
    EXPECT_EQ (panel (DockTestRig::audioId).getScreenBounds(),
               juce::Rectangle<int> (screens.getX(), screens.getBottom() - 150, 300, 150));
}

TEST_F (DockManagerTest, RestoreIgnoresWhatItCannotPlace)
{
    const auto start = saved();
    auto& midi = panel (DockTestRig::midiId);

    juce::ValueTree odd ("DockablePanelLayout");
    juce::ValueTree stranger ("dockablePanel");
    // No panel of the rig has this id.
    stranger.setProperty ("ID", 4711, nullptr);
    stranger.setProperty ("docked", false, nullptr);
    odd.appendChild (stranger, nullptr);
    odd.appendChild (juce::ValueTree ("SomethingElse"), nullptr);
    juce::ValueTree farSide ("dockablePanel"); // docked on a side that does not exist
    farSide.setProperty ("ID", DockTestRig::midiId, nullptr);
    farSide.setProperty ("docked", true, nullptr);
    farSide.setProperty ("dockPos", 7, nullptr);
    farSide.setProperty ("dockHeight", 172, nullptr);
    farSide.setProperty ("floatingX", 0, nullptr);
    farSide.setProperty ("floatingY", 0, nullptr);
    farSide.setProperty ("floatingWidth", 200, nullptr);
    farSide.setProperty ("floatingHeight", 172, nullptr);
    odd.appendChild (farSide, nullptr); // no "Visible": shown
    // A node can have only one parent, and start is needed whole for the comparison at the end, so
    // copies go in.
    odd.appendChild (start.getChildWithName ("LeftArea").createCopy(), nullptr);
    odd.appendChild (start.getChildWithName ("RightArea").createCopy(), nullptr);

    // Hidden first, so that its being visible afterwards shows that the entry was applied although
    // its side does not exist.
    midi.setVisible (false);
    manager().restoreLayout (odd);
    // An invalid tree must leave the layout just restored as it is.
    manager().restoreLayout (juce::ValueTree());
    EXPECT_TRUE (midi.isVisible());
    EXPECT_EQ (midi.dockArea, &manager().leftArea);
    // Also shows that the entry's sizes, 172 docked and 200 by 172 floating, are the ones the
    // panel started with.
    expectSameTree (start, saved());
}

TEST_F (DockManagerTest, LayoutSavedTwiceRestoresFromTheLastPanelEntryAndTheFirstAreaChild)
{
    juce::ValueTree twice ("DockablePanelLayout");
    manager().leftArea.setExpanded (false);
    manager().saveLayout (twice); // first: left collapsed, MIDI open
    manager().leftArea.setExpanded (true);
    panel (DockTestRig::midiId).setRolledUp (true);
    manager().saveLayout (twice); // second: left expanded, MIDI rolled up
    // Twice four panels and two areas; the second save appends and replaces nothing.
    ASSERT_EQ (twice.getNumChildren(), 12);

    // Set to the opposite of what is expected, as the left area already is, so both results must
    // come from the restore. The panel follows its second entry, rolled up, and the area its first
    // child, collapsed.
    panel (DockTestRig::midiId).setRolledUp (false);
    manager().restoreLayout (twice);
    EXPECT_TRUE (panel (DockTestRig::midiId).rolledUp);
    EXPECT_FALSE (manager().leftArea.expanded);
}

TEST_F (DockManagerTest, SizesMissingOrNotPositiveKeepThePanelsOwn)
{
    juce::ValueTree damaged ("DockablePanelLayout");
    // There is no "docked" either, which reads as false, so the panel floats at the stored
    // position.
    juce::ValueTree floating ("dockablePanel"); // no sizes at all
    floating.setProperty ("ID", DockTestRig::audioId, nullptr);
    floating.setProperty ("xPos", 300, nullptr);
    floating.setProperty ("yPos", 200, nullptr);
    damaged.appendChild (floating, nullptr);
    juce::ValueTree docked ("dockablePanel");
    docked.setProperty ("ID", DockTestRig::midiId, nullptr);
    docked.setProperty ("docked", true, nullptr);
    docked.setProperty ("dockHeight", -40, nullptr);
    docked.setProperty ("floatingWidth", 0, nullptr);
    damaged.appendChild (docked, nullptr);

    manager().restoreLayout (damaged);
    auto& audio = panel (DockTestRig::audioId);
    EXPECT_TRUE (audio.isOnDesktop());
    // The position comes from the entry, the size from the panel.
    EXPECT_EQ (audio.getScreenBounds(), juce::Rectangle<int> (300, 200, 200, 172));
    auto& midi = panel (DockTestRig::midiId);
    EXPECT_EQ (midi.getHeight(), 172);
    // The stored fields are checked too, so that -40 and 0 are not kept for a later undocking or
    // save.
    EXPECT_EQ (midi.dockHeight, 172);
    EXPECT_EQ (midi.floatingWidth, 200);
}
