#include "DockTestRig.h"
#include "support/TestHelpers.h"
#include "ui/ShownPlaceRecorder.h"
#include "ui/UiTestSupport.h"
#include "look/EmbeddedImages.h"
#include "ui/look/FloatingToolWindows.h"
#include <gtest/gtest.h>
#include <optional>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
const Colour panelGrey (0xff3e3e3e), titleGrey (0xff323232), black (0xff000000), white (0xffffffff);

class DockablePanelTest : public DockRigTest
{
protected:
    DockablePanelComponent& audio() { return rig->panel (DockTestRig::audioId); }
    DockablePanelComponent& midi() { return rig->panel (DockTestRig::midiId); }
    DockablePanelComponent& navigator() { return rig->panel (DockTestRig::navigatorId); }
};
} // namespace

//==============================================================================
TEST_F (DockablePanelTest, PanelIsBuiltAroundItsContent)
{
    auto& p = audio();
    EXPECT_EQ (p.getContent()->getName(), "Audio content");
    EXPECT_EQ (p.getContent()->getBounds(), juce::Rectangle<int> (0, 22, p.getWidth(), 150));
    EXPECT_EQ (p.dockHeight, 172);
    EXPECT_EQ (p.floatingWidth, 200);
    EXPECT_EQ (p.floatingHeight, 172);
    EXPECT_EQ (p.getRollUpButton().getBounds(), juce::Rectangle<int> (3, 3, 14, 15));
    EXPECT_EQ (p.getCloseButton().getBounds(), juce::Rectangle<int> (p.getWidth() - 15, 4, 15, 15));
    EXPECT_EQ (p.getResizer().getBounds(), juce::Rectangle<int> (p.getWidth() - 11, 161, 10, 10));
    EXPECT_EQ (p.getChildComponent (p.getNumChildComponents() - 1), &p.getResizer());
    EXPECT_EQ (p.getDragDescription(), "DOCKPANEL:Audio");

    // Without content the panel makes a plain one named after its title.
    auto* bare = manager().addPanel (nullptr, nullptr, 999, "Bare");
    ASSERT_NE (bare->getContent(), nullptr);
    EXPECT_EQ (bare->getContent()->getName(), "Bare");
    EXPECT_EQ (bare->getHeight(), 22);
    EXPECT_FALSE (bare->docked);
    EXPECT_FALSE (bare->isOnDesktop());
    EXPECT_EQ (bare->getParentComponent(), nullptr);
}

TEST_F (DockablePanelTest, TitleBarAndFramePixels)
{
    auto& p = audio();
    ASSERT_EQ (p.getWidth(), 224);
    const int w = p.getWidth(), h = p.getHeight();
    auto image = p.createComponentSnapshot (p.getLocalBounds());
    saveArtefact (image, "dock-panel.png");

    // The title bar: 22 pixels of dark grey inside black outlines.
    EXPECT_TRUE (pixelIs (image, 1, 11, titleGrey, 0));
    EXPECT_TRUE (pixelIs (image, 190, 2, titleGrey, 0));
    EXPECT_TRUE (pixelIs (image, 100, 0, black, 0));
    EXPECT_TRUE (pixelIs (image, 100, 21, black, 0));
    EXPECT_TRUE (pixelIs (image, 0, 11, black, 0));
    EXPECT_TRUE (pixelIs (image, w - 1, 11, black, 0));
    // The title in white from x = 20; the roll-up triangle left of it.
    EXPECT_GT (countPixels (image, { 20, 2, 80, 18 }, white, 10), 15);
    EXPECT_EQ (countPixels (image, { 18, 2, 2, 18 }, white, 10), 0);
    // The white "X" of the close button in the last 15 pixels.
    EXPECT_GT (countPixels (image, { w - 15, 4, 15, 15 }, white, 40), 5);
    // The body in panel grey, framed in black.
    EXPECT_TRUE (pixelIs (image, 100, 90, panelGrey, 0));
    EXPECT_TRUE (pixelIs (image, 100, h - 1, black, 0));
    EXPECT_TRUE (pixelIs (image, 0, 90, black, 0));
    EXPECT_TRUE (pixelIs (image, w - 1, 90, black, 0));

    // Rolled up: only the title bar, outlined all round.
    p.setRolledUp (true);
    auto rolled = p.createComponentSnapshot (p.getLocalBounds());
    ASSERT_EQ (rolled.getHeight(), 22);
    EXPECT_TRUE (pixelIs (rolled, 100, 21, black, 0));
    EXPECT_TRUE (pixelIs (rolled, 1, 11, titleGrey, 0));
}

TEST_F (DockablePanelTest, IconViewPaintsTheIconUnderAVeilWhileTheFloaterIsHidden)
{
    auto icon = EmbeddedImages::AudioPanelIcon.createDrawable();
    auto* p = manager().addPanel (nullptr, icon.get(), 997, "With icon");
    manager().dockPanel (p, 0);
    manager().leftArea.setExpanded (false);
    ASSERT_EQ (p->getBounds().getWidth(), 55);
    ASSERT_TRUE (p->iconView);

    // Pale: panel grey under white at alpha 0x33, not over the 1-pixel edge.
    const auto veiled = panelGrey.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    auto hidden = p->createComponentSnapshot (p->getLocalBounds());
    EXPECT_TRUE (pixelIs (hidden, 0, 54, panelGrey, 0));
    EXPECT_TRUE (pixelIs (hidden, 2, 52, veiled, 1));
    EXPECT_EQ (countPixels (hidden, { 0, 0, 55, 22 }, titleGrey, 0), 0); // no title bar

    p->showIconFloater (true);
    auto shown = p->createComponentSnapshot (p->getLocalBounds());
    EXPECT_TRUE (pixelIs (shown, 2, 52, panelGrey, 0));
    EXPECT_NE (countPixels (shown, { 6, 6, 43, 43 }, panelGrey, 0), 43 * 43); // the icon is drawn
}

//==============================================================================
TEST_F (DockablePanelTest, RollingUpKeepsTheHeightToReturnTo)
{
    auto& p = audio();
    // Docked: a corner resize is kept, also across a column layout.
    p.setSize (p.getWidth(), 240);
    manager().leftArea.relayout();
    EXPECT_EQ (p.getHeight(), 240);
    EXPECT_EQ (p.dockHeight, 240);

    p.getRollUpButton().triggerClick();
    TestHelpers::runMessageLoopUntil ([&] { return p.rolledUp; });
    EXPECT_EQ (p.getHeight(), 22);
    EXPECT_FALSE (p.getContent()->isVisible());
    EXPECT_FALSE (p.getResizer().isVisible());
    EXPECT_TRUE (p.getRollUpButton().getToggleState());
    EXPECT_EQ (midi().getY(), 22 + 2); // the column closed up

    p.setRolledUp (false);
    EXPECT_EQ (p.getHeight(), 240);
    EXPECT_TRUE (p.getContent()->isVisible());
    EXPECT_FALSE (p.getRollUpButton().getToggleState());

    // Floating: it opens to the remembered floating height, not to the
    // height it had before rolling up.
    auto& n = navigator();
    n.floatingX = 300;
    n.floatingY = 200;
    n.floatAtMouse();
    n.makeFloating(); // back at the remembered floating bounds
    ASSERT_TRUE (n.isOnDesktop());
    ASSERT_EQ (n.getBounds(), juce::Rectangle<int> (300, 200, n.floatingWidth, 172));
    n.setSize (n.getWidth(), 300);
    n.setRolledUp (true);
    EXPECT_EQ (n.getHeight(), 22);
    n.setRolledUp (false);
    EXPECT_EQ (n.getHeight(), n.floatingHeight);
    EXPECT_EQ (n.getPosition(), juce::Point<int> (300, 200));
}

TEST_F (DockablePanelTest, CloseButtonFreesTheRoomAndToggleBringsThePanelBack)
{
    auto& a = audio();
    auto& m = midi();
    const int midiTop = m.getY();
    a.getCloseButton().triggerClick();
    TestHelpers::runMessageLoopUntil ([&] { return ! a.isVisible(); });
    EXPECT_FALSE (a.isVisible());
    EXPECT_EQ (m.getY(), 0);
    EXPECT_EQ (DockTestRig::order (manager().leftArea), (std::vector<int> { 100, 110 }));
    EXPECT_EQ (manager().leftArea.getWidth(), 224); // a hidden panel still occupies its area

    a.toggleVisible();
    EXPECT_TRUE (a.isVisible());
    EXPECT_EQ (a.getY(), 0);
    EXPECT_EQ (m.getY(), midiTop);
}

//==============================================================================
TEST_F (DockablePanelTest, DragStartsAtElevenPixelsAndOnlyOnce)
{
    auto& a = audio();
    auto& area = manager().leftArea;
    const auto start = DockTestRig::titleBarPoint (a);

    rig->press (start);
    rig->dragTo (start + juce::Point<int> (6, 8)); // exactly 10
    EXPECT_FALSE (a.dragStarted);
    EXPECT_FALSE (area.isDragAndDropActive());

    rig->dragTo (start + juce::Point<int> (0, 11));
    EXPECT_TRUE (a.dragStarted);
    EXPECT_EQ (area.getNumCurrentDrags(), 1);
    EXPECT_EQ (area.getCurrentDragDescription().toString(), "DOCKPANEL:Audio");
    rig->dragTo (start + juce::Point<int> (0, 14));
    EXPECT_EQ (area.getNumCurrentDrags(), 1);

    rig->release (start + juce::Point<int> (0, 14)); // back on its own area: it stays
    rig->waitForDragsToEnd();
    EXPECT_FALSE (a.dragStarted);
    EXPECT_TRUE (a.docked);
    EXPECT_EQ (DockTestRig::order (area), (std::vector<int> { 100, 110 }));
}

TEST_F (DockablePanelTest, DockedPanelDraggedByItsTitleBar)
{
    auto& left = manager().leftArea;
    auto& right = manager().rightArea;

    // Within its column: the top panel dropped low in the column goes below
    // its neighbour.
    rig->dragAndRelease (DockTestRig::titleBarPoint (audio()), DockTestRig::titleBarPoint (midi()) + juce::Point<int> (0, 40));
    rig->waitForDragsToEnd();
    EXPECT_EQ (DockTestRig::order (left), (std::vector<int> { 110, 100 }));
    EXPECT_EQ (midi().getY(), 0);
    EXPECT_EQ (audio().getY(), midi().getHeight() + 2);

    // Into the other column, high up: it goes to the bottom all the same.
    rig->dragAndRelease (DockTestRig::titleBarPoint (midi()), right.getScreenPosition() + juce::Point<int> (50, 30));
    rig->waitForDragsToEnd();
    EXPECT_EQ (DockTestRig::order (left), (std::vector<int> { 100 }));
    EXPECT_EQ (DockTestRig::order (right), (std::vector<int> { 600, 610, 110 }));
    EXPECT_EQ (midi().dockArea, &right);
    EXPECT_EQ (midi().getParentComponent(), &right.getColumn());
    EXPECT_EQ (midi().getWidth(), right.getColumn().getWidth());

    // Anywhere else: it floats with its top-left corner at the mouse.
    const auto drop = manager().getScreenPosition() + juce::Point<int> (400, 200);
    rig->dragAndRelease (DockTestRig::titleBarPoint (audio()), drop);
    rig->waitForDragsToEnd();
    auto& a = audio();
    EXPECT_FALSE (a.docked);
    EXPECT_EQ (a.dockArea, nullptr);
    EXPECT_TRUE (a.isOnDesktop());
    EXPECT_TRUE (a.isAlwaysOnTop());
    EXPECT_TRUE (FloatingToolWindows::getInstance()->isRegistered (a));
    EXPECT_EQ (a.getScreenPosition(), drop);
    EXPECT_EQ (a.getHeight(), a.floatingHeight);
    EXPECT_TRUE (left.panels.isEmpty());
    EXPECT_EQ (left.getWidth(), DockAreaComponent::emptyWidth);
    EXPECT_FALSE (left.dragHover);

    // On the screen: its title bar is drawn where it floats.  (Xvfb has no
    // compositor and leaves the drag image's last frame on the new window, so
    // the window is asked to paint again.)
    auto grab = grabWhen (a, [&] (const juce::Image& image) {
        a.repaint();
        return near (image.getPixelAt (2, 11), titleGrey, 0);
    });
    EXPECT_TRUE (pixelIs (grab, 2, 11, titleGrey, 0));
    EXPECT_TRUE (pixelIs (grab, 100, 21, black, 0));
}

TEST_F (DockablePanelTest, FloatingPanelMovesWithTheMouseAndDocksOnlyOverAnAreaHeader)
{
    auto& n = navigator();
    n.floatingX = 420;
    n.floatingY = 240;
    n.floatAtMouse();
    n.setTopLeftPosition (420, 240);
    ASSERT_FALSE (n.docked);
    rig->movePointerWithEvents();

    // Dragged by the title bar, without constraint.
    rig->dragAndRelease (DockTestRig::titleBarPoint (n, 60), { 480 + 37, 250 + 10 });
    EXPECT_EQ (n.getScreenPosition(), juce::Point<int> (457, 250));
    EXPECT_FALSE (n.docked);

    // Released over the panels of a column: it stays floating.
    auto& left = manager().leftArea;
    const auto overPanels = audio().getScreenBounds().getCentre();
    rig->dragAndRelease (DockTestRig::titleBarPoint (n, 60), overPanels);
    EXPECT_FALSE (n.docked);

    // Released over the header strip of the left area: it docks there, by
    // the mouse's height at the top of the column.
    const auto header = left.getScreenPosition() + juce::Point<int> (60, 10);
    rig->dragAndRelease (DockTestRig::titleBarPoint (n, 60), header);
    EXPECT_TRUE (n.docked);
    EXPECT_EQ (n.dockArea, &left);
    EXPECT_FALSE (n.isOnDesktop());
    EXPECT_EQ (DockTestRig::order (left), (std::vector<int> { 600, 100, 110 }));
    EXPECT_EQ (DockTestRig::order (manager().rightArea), (std::vector<int> { 610 }));
    // Docking remembered the bounds it floated at.
    EXPECT_EQ (n.floatingX, header.x - 60);
    EXPECT_EQ (n.floatingY, header.y - 10);
}

TEST_F (DockablePanelTest, PlainClickOnAFloatingPanelOverAnAreaHeaderDocksIt)
{
    auto& n = navigator();
    n.floatAtMouse();
    auto& right = manager().rightArea;
    // The panel's title bar lies over the right area's header.
    n.setTopLeftPosition (right.getScreenX() + 40, right.getScreenY() + 2);
    const auto click = n.getScreenPosition() + juce::Point<int> (60, 10);
    rig->press (click);
    rig->release (click);
    EXPECT_TRUE (n.docked);
    EXPECT_EQ (DockTestRig::order (right), (std::vector<int> { 600, 610 }));
}

//==============================================================================
TEST_F (DockablePanelTest, IconsOfACollapsedAreaShowOneFloaterAtATime)
{
    auto& left = manager().leftArea;
    auto& a = audio();
    auto& m = midi();
    left.setExpanded (false);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 55, 55));
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (0, 57, 55, 55));
    EXPECT_EQ (a.getCloseButton().getBounds(), juce::Rectangle<int> (42, 1, 13, 13));
    EXPECT_FALSE (a.getRollUpButton().isVisible());
    EXPECT_EQ (a.getContent()->getParentComponent(), &a.getFloater());
    EXPECT_TRUE (a.getFloater().isOnDesktop());
    EXPECT_FALSE (a.getFloater().isVisible());

    // A click on the icon shows the floater beside it, top edges level:
    // shown where it stays (placed after it shows, it jumps there from
    // where it was made).
    std::optional<juce::Point<int>> shownAt;
    {
        ShownPlaceRecorder appearance (a.getFloater());
        const auto icon = a.getScreenBounds().getCentre();
        rig->press (icon);
        rig->release (icon);
        shownAt = appearance.shownAt;
    }
    ASSERT_TRUE (a.getFloater().isVisible());
    EXPECT_EQ (a.getFloater().getBounds(),
               juce::Rectangle<int> (a.getScreenX() + 55, a.getScreenY(), a.floatingWidth, a.floatingHeight));
    ASSERT_TRUE (shownAt.has_value());
    EXPECT_EQ (shownAt->toString(), a.getFloater().getPosition().toString())
        << "the floater showed elsewhere and was moved";
    EXPECT_EQ (a.getContent()->getBounds(), juce::Rectangle<int> (0, 12, a.floatingWidth, a.floatingHeight - 12));

    // Another icon of the area: its floater shows, the first one hides.
    const auto otherIcon = m.getScreenBounds().getCentre();
    rig->press (otherIcon);
    rig->release (otherIcon);
    EXPECT_TRUE (m.getFloater().isVisible());
    EXPECT_FALSE (a.getFloater().isVisible());

    // Clicking again hides it.
    rig->press (otherIcon);
    rig->release (otherIcon);
    EXPECT_FALSE (m.getFloater().isVisible());

    // Expanding while a floater shows: the floater goes, the content returns.
    m.showIconFloater (true);
    left.setExpanded (true);
    EXPECT_FALSE (m.getFloater().isVisible());
    EXPECT_FALSE (m.getFloater().isOnDesktop());
    EXPECT_EQ (m.getContent()->getParentComponent(), &m);
    EXPECT_EQ (m.getBounds(), juce::Rectangle<int> (0, 174, 224, 172));
    EXPECT_TRUE (m.getRollUpButton().isVisible());

    // In the right area the floater opens to the left of the icon.
    auto& n = navigator();
    manager().rightArea.setExpanded (false);
    n.showIconFloater (true);
    EXPECT_EQ (n.getFloater().getX(), n.getScreenX() - n.floatingWidth);
    n.getCloseButton().triggerClick();
    TestHelpers::runMessageLoopUntil ([&] { return ! n.isVisible(); });
    EXPECT_FALSE (n.isVisible());
}
