/*
 * Draws one tool panel and moves it between floating, docked and icon placement. The flags docked,
 * rolledUp and iconView steer nearly everything: resized uses them to decide whether the current
 * height is worth remembering, and the mouse handlers to choose between moving a window and
 * starting a drag-and-drop. The content is one component that changes parents, living in the panel
 * or, in icon view, in the floater. Methods that change placement set their flag before they
 * resize, because setSize calls resized straight away and a late flag would overwrite dockHeight.
 */
#include "ui/shell/docking/DockablePanelComponent.h"
#include "look/EmbeddedImages.h"
#include "ui/look/FloatingToolWindows.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/docking/DockAreaComponent.h"
#include "ui/shell/docking/DockManager.h"

namespace
{
const juce::Colour panelColour (0xff3e3e3e);
const juce::Colour titleBarColour (0xff323232);

} // namespace

DockablePanelComponent::DockablePanelComponent (DockManager& manager, juce::Component* contentToOwn,
                                                const juce::Drawable* iconToCopy, int id,
                                                const juce::String& panelTitle)
    : panelId (id), title (panelTitle), dockManager (manager), content (contentToOwn), floater (panelTitle)
{
    setName (title);
    setOpaque (true);
    // The limits apply to dragging the corner only. Calls to setSize bypass the constrainer, which
    // is how a rolled-up panel can be lower than 60.
    constrainer.setMinimumSize (150, 60);
    // Must exist before the first setSize below, since resized uses the resizer without a null
    // check.
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    resizer->setName ("resizer");
    if (iconToCopy != nullptr)
        icon = iconToCopy->createCopy();
    // With a stand-by component in place of null, setRolledUp and setIconView can use the content
    // unchecked.
    if (content == nullptr)
        content = std::make_unique<juce::Component> (title);

    addAndMakeVisible (*content);
    addAndMakeVisible (*resizer);

    addAndMakeVisible (rollUpButton);
    rollUpButton.addListener (this);
    // ImageButton shows its "down" image while the toggle state is on as well, so the
    // right-pointing triangle stands for a rolled-up panel. The empty "over" image falls back to
    // the normal one, tinted with translucent white.
    rollUpButton.setImages (true, false, true, EmbeddedImages::TriangleDown.getImage(), 1.0f,
                            juce::Colours::transparentBlack, juce::Image(), 1.0f, juce::Colour (0x33ffffff),
                            EmbeddedImages::TriangleRight.getImage(), 1.0f, juce::Colours::transparentBlack);
    rollUpButton.setTopLeftPosition (3, 3);

    addAndMakeVisible (closeButton);
    closeButton.addListener (this);
    auto closeImage = EmbeddedImages::PanelCloseIcon.createDrawable();
    // DrawableButton makes its own copies, so the local drawable may go out of scope.
    closeButton.setImages (closeImage.get(), closeImage.get());

    // The content's size at this moment decides the panel's: a content of 260 x 200 gives a panel
    // of 260 x 222. The remembered sizes are set by hand, as resized records dockHeight only for a
    // docked panel.
    setSize (content->getWidth(), content->getHeight() + titleBarHeight);
    floatingWidth = getWidth();
    floatingHeight = getHeight();
    dockHeight = getHeight();
    // The resizer overlaps the content's bottom right corner and would get no mouse events from
    // behind it.
    resizer->toFront (false);

    auto* keys = CommandManager::get().getKeyMappings();
    addKeyListener (keys);
    // The floater is a desktop window of its own, so keys unhandled in it do not travel up to the
    // panel; it needs the listener too.
    floater.addKeyListener (keys);
}

DockablePanelComponent::~DockablePanelComponent()
{
    // The floater only borrows the content, so its pointer is cleared before the content goes.
    // Left to member order, the content would be destroyed after the floater, the resizer and the
    // buttons; the reset deletes it while they still exist.
    floater.content = nullptr;
    content.reset();
}

juce::String DockablePanelComponent::getDragDescription() const
{
    return "DOCKPANEL:" + title;
}

//==============================================================================
void DockablePanelComponent::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);

    if (iconView)
    {
        // In a 55 x 55 icon the inset of 6 leaves 43 x 43 for the drawing. Full opacity marks an
        // open floater; a closed one dims the icon to 0.9 and lays a translucent white veil over
        // it.
        if (icon != nullptr)
            icon->drawWithin (g, getLocalBounds().reduced (6).toFloat(), juce::RectanglePlacement::centred,
                              floater.isVisible() ? 1.0f : 0.9f);
        if (! floater.isVisible())
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.fillRect (1, 1, getWidth() - 1, getHeight() - 1);
        }
        return;
    }

    g.setColour (titleBarColour);
    g.fillRect (0, 0, getWidth(), titleBarHeight);
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, getWidth(), titleBarHeight);
    g.drawRect (getLocalBounds());
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText (title, 20, 0, getWidth(), titleBarHeight, juce::Justification::centredLeft, true);
}

void DockablePanelComponent::resized()
{
    // In icon view the content is a child of the floater and must not be laid out with the panel's
    // bounds.
    if (content != nullptr && content->getParentComponent() == this)
        content->setBounds (0, titleBarHeight, getWidth(), getHeight() - titleBarHeight);

    // For an icon 55 wide, 55 - 13.2 = 41.8 rounds to 42, so the 13-pixel button ends exactly at
    // the right edge.
    if (iconView)
        closeButton.setBounds (juce::roundToInt (getWidth() - 13.2), 1, 13, 13);
    else
        closeButton.setBounds (getWidth() - 15, 4, 15, 15);

    resizer->setBounds (getWidth() - 11, getHeight() - 11, 10, 10);

    // Only the height of an open docked panel is remembered. Without the flag checks, the title
    // bar height or the icon height would replace it and the panel could not return to its former
    // size.
    if (docked && ! rolledUp && ! iconView)
        dockHeight = getHeight();
}

//==============================================================================
void DockablePanelComponent::buttonClicked (juce::Button* button)
{
    if (button == &rollUpButton)
    {
        setRolledUp (! rolledUp);
    }
    else if (button == &closeButton)
    {
        // Closing only hides the panel; it stays in its area's list and keeps its placement, and
        // toggleVisible can bring it back.
        setVisible (false);
        relayoutDockArea();
    }
}

void DockablePanelComponent::setRolledUp (bool shouldBeRolledUp)
{
    if (shouldBeRolledUp == rolledUp)
        return;

    if (shouldBeRolledUp)
    {
        content->setVisible (false);
        // Has to read the height before the setSize below shrinks the panel.
        dockHeight = getHeight();
        resizer->setVisible (false);
        // Set before setSize: a docked panel 222 high has just stored dockHeight = 222, and
        // resized would replace that with 22 if the flag were still false.
        rolledUp = true;
        setSize (getWidth(), titleBarHeight);
        // A notification would count as a click and call buttonClicked, which would roll the panel
        // straight back.
        rollUpButton.setToggleState (true, juce::dontSendNotification);
    }
    else
    {
        rolledUp = false;
        content->setVisible (true);
        resizer->setVisible (true);
        // A docked panel opens to the height it had in the column, a floating one to its
        // remembered window height.
        setSize (getWidth(), docked ? dockHeight : floatingHeight);
        rollUpButton.setToggleState (false, juce::dontSendNotification);
    }
}

void DockablePanelComponent::setIconView (bool shouldShowIcon)
{
    if (shouldShowIcon == iconView)
        return;

    if (shouldShowIcon)
    {
        // A rolled-up panel is only as high as its title bar, and its open height was already
        // stored when it was rolled up.
        if (! rolledUp)
            dockHeight = getHeight();
        iconView = true;

        floater.content = content.get();
        // Rolling up hides the content, but the floater shows it in full, so it is made visible
        // again. Adding it to the floater then takes it out of the panel.
        content->setVisible (true);
        floater.addAndMakeVisible (*content);
        floater.resized();
        floater.setSize (floatingWidth, floatingHeight);
        floater.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        floater.setAlwaysOnTop (true);
        makeFloatingToolWindow (floater);
        // The window is prepared on the desktop but stays hidden until showIconFloater places and
        // shows it.
        floater.setVisible (false);

        rollUpButton.setVisible (false);
        resizer->setVisible (false);
        // The panel's own size is not changed here, so resized is called directly to move the
        // close button to its icon view position.
        resized();
    }
    else
    {
        iconView = false;

        floater.content = nullptr;
        floater.resized();
        floater.removeFromDesktop();
        floater.setVisible (false);

        // Index 0 puts the content behind the other children, so the buttons and the resizer stay
        // reachable. The call also makes it visible, which the next line undoes for a rolled-up
        // panel.
        addAndMakeVisible (*content, 0);
        content->setVisible (! rolledUp);
        resizer->setVisible (! rolledUp);
        setSize (getWidth(), rolledUp ? titleBarHeight : dockHeight);
        rollUpButton.setVisible (true);
        resizer->toFront (false);
        // setSize calls resized only if the size really changes; the explicit call also covers a
        // panel that already has the right size.
        resized();
    }
    repaint();
}

void DockablePanelComponent::showIconFloater (bool show)
{
    if (! docked || ! iconView)
        return;

    if (show)
    {
        // Placed before it shows: shown first, it would appear where it was
        // and jump beside the icon.
        const auto screen = getScreenPosition();
        // The floater opens towards the middle of the window. For a left icon at screen x = 0 it
        // starts at 55; for a right icon at 1865 and a floating width of 260 it starts at 1605 and
        // ends at the icon.
        const int x = (dockArea != nullptr && dockArea->side == 0) ? screen.x + iconSize : screen.x - floatingWidth;
        floater.setTopLeftPosition (x, screen.y);
        floater.setVisible (true);
        floater.toFront (true);
        floater.resized();

        if (dockArea != nullptr)
            for (auto* other : dockArea->panels)
                if (other != this)
                    other->showIconFloater (false);
    }
    else
    {
        floater.setVisible (false);
    }
    repaint();
}

//==============================================================================
void DockablePanelComponent::putOnDesktop()
{
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
}

void DockablePanelComponent::makeFloating()
{
    // Cleared first, so that the size changes in the next two calls leave dockHeight alone and
    // setRolledUp opens to the floating height. Leaving icon view comes before unrolling, so the
    // content is back in the panel by then.
    docked = false;
    setIconView (false);
    setRolledUp (false);
    putOnDesktop();
    setAlwaysOnTop (true);
    makeFloatingToolWindow (*this);
    // Comes after the calls that change the size, so the remembered bounds win. The caller must
    // already have taken the panel out of its area's list, as floatAt does.
    setBounds (floatingX, floatingY, floatingWidth, floatingHeight);
    dockArea = nullptr;
}

void DockablePanelComponent::floatAtMouse()
{
    floatAt (juce::Desktop::getMousePosition());
}

void DockablePanelComponent::floatAt (juce::Point<int> screenPos)
{
    // Kept in a local pointer because makeFloating sets dockArea to null while the area is still
    // needed below.
    if (auto* area = dockArea)
    {
        area->panels.removeAllInstancesOf (this);
        makeFloating();
        removeComponentListener (area);
        // Replaces only the position that makeFloating took from floatingX and floatingY; the size
        // stays.
        setTopLeftPosition (screenPos);

        // With the hover flag off, an area that has just lost its last panel shrinks to its empty
        // width when the parent lays itself out.
        area->dragHover = false;
        if (auto* parent = area->getParentComponent())
            parent->resized();
        area->relayout();
    }
    else
    {
        // A panel without an area appears at its remembered floating bounds; screenPos plays no
        // part here.
        putOnDesktop();
        setVisible (true);
        makeFloating();
    }
}

void DockablePanelComponent::relayoutDockArea()
{
    if (docked && dockArea != nullptr)
        dockArea->relayout();
}

void DockablePanelComponent::toggleVisible()
{
    setVisible (! isVisible());
    relayoutDockArea();
}

//==============================================================================
void DockablePanelComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! docked)
    {
        dragger.startDraggingComponent (this, e);
        return;
    }

    // The floater toggles on the press, not on the release, so a drag of an icon begins with this
    // toggle too.
    if (iconView && ! dragStarted)
        showIconFloater (! floater.isVisible());
}

void DockablePanelComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! docked)
    {
        dragger.dragComponent (this, e, nullptr);
        return;
    }

    // The distance is rounded first: 10.4 pixels count as 10 and do nothing, 10.6 count as 11 and
    // start the drag.
    if (juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) < dragThreshold)
        return;

    dragStarted = true;
    // The empty image makes JUCE use a snapshot of the panel, and true lets the drag image leave
    // the main window. If no container is found, dragStarted is still set, so a release outside
    // both areas floats the panel.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (getParentComponent()))
        container->startDragging (getDragDescription(), this, juce::ScaledImage(), true, nullptr, nullptr);
}

void DockablePanelComponent::mouseUp (const juce::MouseEvent& e)
{
    const auto screenPos = e.getScreenPosition();

    if (! docked)
    {
        const auto managerPos = dockManager.getLocalPoint (nullptr, screenPos);
        // getComponentAt returns the deepest component at the point, so the test below matches an
        // area's bare surface and not a panel lying in it.
        auto* under = dockManager.getComponentAt (managerPos);
        for (auto* area : { &dockManager.leftArea, &dockManager.rightArea })
            if (under == area && under != this)
            {
                const auto areaPos = area->getLocalPoint (nullptr, screenPos);
                if (! area->panels.contains (this))
                    area->attachPanel (this);
                // attachPanel only brings the panel into the area; its place in the column comes
                // from the release height in the area's own coordinates.
                area->movePanel (this, areaPos.y);
                area->resized();
                area->repaint();
                break;
            }
    }

    // A floating panel docked just above does not enter here, as mouseDrag sets dragStarted only
    // for panels that were docked during the drag.
    if (docked && dragStarted)
    {
        dragStarted = false;
        // A release over either area is left to that area's drop handling; only one outside both
        // makes the panel float.
        for (auto* area : { &dockManager.leftArea, &dockManager.rightArea })
            if (area->getScreenBounds().contains (screenPos))
                return;
        floatAt (screenPos);
    }
}
