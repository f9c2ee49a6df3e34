// The cue list view and its status bar: the edit and show layouts, the
// mode and armed buttons following the model in every view, and buttons
// that do nothing without a list.
#include "CueListViewRig.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CuelistToolbar.h"

namespace
{
class CueListComponent_ : public CueListViewRig
{
protected:
    /** Drags the divider down by dy pixels, as the mouse does. */
    static void dragDivider (CueListComponent& view, int dy)
    {
        auto& divider = view.getDivider();
        const juce::Point<float> start (10.0f, 3.0f), end (10.0f, 3.0f + (float) dy);
        divider.mouseDown (UiTestSupport::mouseEventAt (divider, start));
        const auto now = juce::Time::getCurrentTime();
        divider.mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), end,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &divider, &divider, now, start, now, 1, true });
    }

    struct Layout
    {
        bool toolBar, editor, divider;
        juce::Rectangle<int> tree;
    };

    static Layout layoutOf (CueListComponent& view)
    {
        return { view.getToolbar().isVisible(), view.getEditorArea().isVisible(), view.getDivider().isVisible(),
                 view.getTree().getBounds() };
    }
};
} // namespace

TEST_F (CueListComponent_, ANewViewShowsTheEditLayoutAtSeventyThirty)
{
    auto& view = makeView();
    ASSERT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 600, 750));
    EXPECT_EQ (view.getCueList(), nullptr);

    for (auto [name, shown] : { std::pair { "toolBar", true }, { "cueEditorArea", true }, { "cueListUiComp", true },
                                { "statusBar", true } })
    {
        auto* child = view.findChildWithID (name);
        ASSERT_NE (child, nullptr) << name;
        EXPECT_EQ (child->getName(), juce::String (name));
        EXPECT_EQ (child->isVisible(), shown) << name;
    }
    EXPECT_TRUE (view.getDivider().isVisible());
    // Drags of tool items and rows run in the view.
    EXPECT_EQ (juce::DragAndDropContainer::findParentDragContainerFor (&view.getTree()), &view);
    EXPECT_EQ (bar (view).showModeButton.getButtonText(), "Edit Mode");
    EXPECT_FALSE (bar (view).showModeButton.getToggleState());
    EXPECT_FALSE (bar (view).armButton.getToggleState());

    // Tool bar, then tree, divider and editor share the space above the
    // status bar, which lies 1 px above the bottom edge.
    EXPECT_EQ (view.getToolbar().getBounds(), juce::Rectangle<int> (0, 0, 600, 30));
    EXPECT_EQ (bar (view).getBounds(), juce::Rectangle<int> (0, 719, 600, 30));
    const auto tree = view.getTree().getBounds(), divider = view.getDivider().getBounds(),
               editor = view.getEditorArea().getBounds();
    EXPECT_EQ (tree.getY(), 30);
    EXPECT_EQ (divider.getY(), tree.getBottom());
    EXPECT_EQ (divider.getHeight(), 6);
    EXPECT_EQ (editor.getY(), divider.getBottom());
    EXPECT_EQ (editor.getBottom(), 720);
    EXPECT_NEAR (tree.getHeight() / (double) (tree.getHeight() + editor.getHeight()), 0.7, 0.02);

    // The black background shows in the pixel row below the status bar.
    const auto image = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 300, 749, juce::Colour (0xff000000)));
}

TEST_F (CueListComponent_, StatusBarButtonsSitAndAreColouredAsTheBarAsks)
{
    auto& view = makeView (first);
    auto& b = bar (view);
    b.setBounds (0, 0, 700, 30); // the right-hand buttons follow the right edge

    struct Case
    {
        juce::Button* button;
        juce::Rectangle<int> bounds;
        juce::uint32 backOff, backOn, textOff, textOn;
    };
    const Case cases[] = {
        { &b.goButton, { 2, 0, 166, 30 }, 0xff6cd048, 0xff6cd048, 0xff050505, 0xff0c0c0c },
        { &b.stopAllButton, { 174, 0, 72, 30 }, 0xffeb3266, 0xffeb3266, 0xff050505, 0xff0c0c0c },
        { &b.showModeButton, { 506, 0, 84, 30 }, 0xfffde5a9, 0xffff445a, 0xff0f0f0f, 0xff080808 },
        { &b.armButton, { 592, 0, 74, 30 }, 0xffda8c8c, 0xffff445a, 0xff080808, 0xff0f0f0f },
        { &b.settingsButton, { 668, 0, 32, 30 }, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getName());
        EXPECT_EQ (c.button->getBounds(), c.bounds);
        EXPECT_EQ (c.button->getComponentID(), c.button->getName());
        if (c.backOff == 0)
            continue;
        EXPECT_EQ (c.button->findColour (juce::TextButton::buttonColourId), juce::Colour (c.backOff));
        EXPECT_EQ (c.button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (c.backOn));
        EXPECT_EQ (c.button->findColour (juce::TextButton::textColourOffId), juce::Colour (c.textOff));
        EXPECT_EQ (c.button->findColour (juce::TextButton::textColourOnId), juce::Colour (c.textOn));
    }
    EXPECT_EQ (b.goButton.getButtonText(), "Go Next");
    EXPECT_EQ (b.stopAllButton.getButtonText(), "Stop All");
    EXPECT_EQ (b.stopAllButton.getTooltip(), "Stops all audio cues");
    EXPECT_EQ (b.stopAllButton.getCommandID(), 0x101301);
    EXPECT_EQ (b.settingsButton.getTooltip(), "Cue List Settings");
    EXPECT_NE (b.settingsButton.getCurrentImage(), nullptr);

    const auto image = b.createComponentSnapshot (b.getLocalBounds());
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 171, 15, juce::Colour (0xff505050))); // between go and stop
}

TEST_F (CueListComponent_, ShowModeComesFromTheListAndSwitchesEveryViewOfIt)
{
    first->setShowMode (true);
    auto& a = makeView (first);
    auto& b = makeView();
    auto& other = makeView (second);

    // Bound in show mode: applied at once, the tree takes all the height.
    EXPECT_TRUE (a.isShowingShowMode());
    auto shown = layoutOf (a);
    EXPECT_FALSE (shown.toolBar || shown.editor || shown.divider);
    EXPECT_EQ (shown.tree, juce::Rectangle<int> (0, 0, 600, 720));
    EXPECT_TRUE (a.getTree().isShowMode());
    EXPECT_EQ (bar (a).showModeButton.getButtonText(), "Show Mode");
    EXPECT_TRUE (bar (a).showModeButton.getToggleState());

    // A second view of the list, first bound elsewhere.
    b.setCueList (second);
    const auto editLayout = layoutOf (b);
    EXPECT_TRUE (editLayout.toolBar && editLayout.editor && editLayout.divider);
    b.setCueList (first);
    EXPECT_TRUE (b.isShowingShowMode());

    // The mode button of one view switches both views of the list, not the other.
    click (bar (a).showModeButton);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! a.isShowingShowMode() && ! b.isShowingShowMode(); }));
    EXPECT_FALSE (first->isShowMode());
    EXPECT_EQ (layoutOf (b).tree, editLayout.tree);
    EXPECT_EQ (bar (b).showModeButton.getButtonText(), "Edit Mode");
    EXPECT_FALSE (bar (b).showModeButton.getToggleState());
    EXPECT_FALSE (other.isShowingShowMode());
    EXPECT_FALSE (second->isShowMode());

    // Back and forth: the split the user dragged survives show mode.
    dragDivider (b, 60);
    const auto dragged = layoutOf (b).tree;
    ASSERT_NE (dragged, editLayout.tree);
    click (bar (b).showModeButton);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return a.isShowingShowMode() && b.isShowingShowMode(); }));
    EXPECT_EQ (layoutOf (b).tree, juce::Rectangle<int> (0, 0, 600, 720));
    click (bar (b).showModeButton);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! b.isShowingShowMode(); }));
    const auto back = layoutOf (b);
    EXPECT_TRUE (back.toolBar && back.editor && back.divider);
    EXPECT_EQ (back.tree, dragged);
}

TEST_F (CueListComponent_, ArmedShowsTheArmedListInEveryView)
{
    ASSERT_EQ (manager.getArmedList(), first); // the first list made is armed
    auto& ofFirst = makeView (first);
    auto& ofSecond = makeView (second);
    auto& alsoOfSecond = makeView (second);
    EXPECT_TRUE (bar (ofFirst).armButton.getToggleState());
    EXPECT_FALSE (bar (ofSecond).armButton.getToggleState());

    // Arming the second list disarms the first; every view hears the manager.
    click (bar (ofSecond).armButton);
    EXPECT_EQ (manager.getArmedList(), second);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        return ! bar (ofFirst).armButton.getToggleState() && bar (ofSecond).armButton.getToggleState()
               && bar (alsoOfSecond).armButton.getToggleState();
    }));
    EXPECT_TRUE (second->isArmed());
    EXPECT_FALSE (first->isArmed());

    // Pressing it again disarms: no list is armed.
    click (bar (alsoOfSecond).armButton);
    EXPECT_EQ (manager.getArmedList(), nullptr);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! bar (ofSecond).armButton.getToggleState(); }));
    EXPECT_FALSE (bar (ofFirst).armButton.getToggleState());
}

TEST_F (CueListComponent_, GoNextFiresTheListsNextCueAndStartsAtTheTop)
{
    auto* one = new CommentCue();
    auto* two = new CommentCue();
    first->insertCue (one, -1, false);
    first->insertCue (two, -1, false);
    auto& view = makeView (first);

    first->setNextCue (two);
    click (bar (view).goButton);
    EXPECT_EQ (first->getCurrentCue(), two);
    // Past the end, the first cue is the next cue and is fired.
    first->setNextCue (nullptr);
    click (bar (view).goButton);
    EXPECT_EQ (first->getCurrentCue(), one);
    EXPECT_EQ (second->getCurrentCue(), nullptr);
}

TEST_F (CueListComponent_, WithoutAListOrOnceItIsDeletedTheButtonsDoNothing)
{
    auto& unbound = makeView();
    auto& orphan = makeView (second);
    auto* cue = new CommentCue();
    second->insertCue (cue, -1, false);
    manager.removeCueList (1, false);
    settle();
    ASSERT_EQ (orphan.getCueList(), nullptr);

    for (auto* view : { &unbound, &orphan })
    {
        auto& b = bar (*view);
        for (juce::Button* button : { (juce::Button*) &b.goButton, (juce::Button*) &b.armButton,
                                      (juce::Button*) &b.showModeButton, (juce::Button*) &b.settingsButton })
            click (*button);
        EXPECT_EQ (b.getSettingsCallOut(), nullptr);
        EXPECT_FALSE (b.armButton.getToggleState());
        EXPECT_FALSE (view->isShowingShowMode());
    }
    EXPECT_EQ (manager.getArmedList(), first);
    EXPECT_FALSE (first->isShowMode());
    EXPECT_TRUE (prompts.getAsked().empty());
}
