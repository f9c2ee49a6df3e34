/*
 * Stacks docked panels in a scrolling column and handles their dragging, reordering and saved
 * order. The panel list is the source of truth: methods change the list or the expanded flag, and
 * relayout derives every position from them. Changes that affect the area's width go through
 * layOutParent, since the parent decides the width and then resizes the area, which runs relayout
 * again. The area also listens to its panels, so a panel that changes height restacks the column.
 */
#include "ui/shell/docking/DockAreaComponent.h"
#include "look/EmbeddedImages.h"
#include "ui/shell/docking/DockablePanelComponent.h"

namespace
{
const juce::Identifier panelOrderType ("PanelOrder");
const juce::Identifier expandedProperty ("DockAreaExpanded");

juce::Identifier indexProperty (int position)
{
    return "Index" + juce::String (position);
}
} // namespace

DockAreaComponent::DockAreaComponent (int areaSide) : side (areaSide)
{
    setName (side == 0 ? "LeftDockArea" : "RightDockArea");
    column.setName ("DockColumn");

    addAndMakeVisible (expandButton);
    expandButton.addListener (this);
    expandButton.setImages (false, true, true, EmbeddedImages::DoubleArrowRight.getImage(), 1.0f,
                            juce::Colours::transparentBlack, juce::Image(), 1.0f, juce::Colours::transparentBlack,
                            EmbeddedImages::DoubleArrowLeft.getImage(), 1.0f, juce::Colours::transparentBlack);
    // The toggled state shows the left arrow. The left area starts expanded and toggled, the right
    // one expanded and untoggled, so each arrow points to the area's own window edge, the way it
    // will collapse.
    expandButton.setToggleState (side == 0, juce::dontSendNotification);

    addAndMakeVisible (viewport);
    // The column is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&column, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (scrollBarThickness);

    // This width also marks the area as empty: attachPanel compares against it.
    setSize (emptyWidth, emptyWidth);
    setOpaque (true);
}

DockAreaComponent::~DockAreaComponent()
{
    // The manager deletes the panels before the areas: the list may hold
    // pointers to deleted panels here and is not touched.
    viewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void DockAreaComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff323232));
    g.fillRect (0, 0, getWidth(), headerHeight);
}

void DockAreaComponent::resized()
{
    if (side == 0)
        expandButton.setBounds (getWidth() - 18, 4, 14, 10);
    else
        expandButton.setBounds (5, 4, 14, 10);

    viewport.setBounds (0, headerHeight, getWidth(), getHeight() - headerHeight);
    relayout();
}

void DockAreaComponent::relayout()
{
    // Laying the panels out moves them, and the area listens to their moves.
    if (layingOut)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    // Hidden panels take no space. Two visible panels of 100 and 60 give 102 + 62 = 164 when
    // expanded and 2 x 57 = 114 when collapsed.
    int total = 0;
    for (auto* panel : panels)
        if (panel->isVisible())
            total += (expanded ? panel->getHeight() : collapsedSize) + panelGap;

    auto& scrollBar = viewport.getVerticalScrollBar();
    auto columnWidth = [&] { return getWidth() - (scrollBar.isVisible() ? scrollBarThickness : 0); };
    // Setting the column's height can show or hide the scroll bar, which changes the width left
    // for the column: 224 without it, 209 with it. The bounds are then set a second time.
    const bool scrollBarBefore = scrollBar.isVisible();
    column.setBounds (0, 0, columnWidth(), total);
    if (scrollBar.isVisible() != scrollBarBefore)
        column.setBounds (0, 0, columnWidth(), total);

    int y = 0;
    for (auto* panel : panels)
    {
        if (! panel->isVisible())
            continue;
        if (expanded)
        {
            // An open panel keeps its own height and only takes the column's width; in the example
            // above the second panel starts at y = 102.
            panel->setBounds (0, y, column.getWidth(), panel->getHeight());
            y += panel->getHeight() + panelGap;
        }
        else
        {
            panel->setBounds (0, y, collapsedSize, collapsedSize);
            y += collapsedSize + panelGap;
        }
    }
    repaint();
}

void DockAreaComponent::setExpanded (bool shouldBeExpanded)
{
    if (shouldBeExpanded != expanded)
    {
        expanded = shouldBeExpanded;
        // The panels switch view before setSize, because the resize runs relayout, which already
        // uses the new flag and sizes.
        for (auto* panel : panels)
            panel->setIconView (! expanded);
        setSize (expanded ? expandedWidth : collapsedSize, getHeight());
        layOutParent();
    }
    // Clicks do not toggle the button by themselves, so its state is set from the flag here, even
    // when nothing changed. Expanded means on for the left area and off for the right.
    expandButton.setToggleState (side == 0 ? expanded : ! expanded, juce::dontSendNotification);
}

void DockAreaComponent::layOutParent()
{
    // Does nothing while the area has no parent.
    if (auto* parent = getParentComponent())
        parent->resized();
}

//==============================================================================
void DockAreaComponent::attachPanel (DockablePanelComponent* panel)
{
    if (panel == nullptr)
        return;

    if (getWidth() == emptyWidth)
        setSize (expandedWidth, getHeight());

    // A panel from another area must leave that area's list and listeners first, or both areas
    // would position it.
    if (panel->docked && panel->dockArea != nullptr && panel->dockArea != this)
    {
        panel->dockArea->removePanel (panel);
    }
    else if (! panel->docked)
    {
        // Remembers the floating bounds before docking changes them. A panel that comes from
        // another area skips this, as its present bounds are docked ones and would overwrite the
        // remembered ones.
        panel->floatingX = panel->getX();
        panel->floatingY = panel->getY();
        panel->floatingWidth = panel->getWidth();
        panel->floatingHeight = panel->getHeight();
    }

    panel->docked = true;
    panel->dockArea = this;
    panel->setIconView (! expanded);
    if (! expanded)
        panel->showIconFloater (false);

    // Attaching a listed panel again neither duplicates it nor moves it.
    panels.addIfNotAlreadyThere (panel);
    panel->setVisible (true);
    column.addAndMakeVisible (panel);

    layOutParent();
    // Listening starts after the parent's layout; the relayout that follows places the panel in
    // its final state.
    panel->addComponentListener (this);
    relayout();
}

// Drops the panel from the list and stops listening, then closes the gap. The docked flag and
// dockArea are left to the area that takes the panel over, and so is the change of parent
// component.
void DockAreaComponent::removePanel (DockablePanelComponent* panel)
{
    panels.removeAllInstancesOf (panel);
    panel->removeComponentListener (this);
    resized();
}

void DockAreaComponent::movePanel (DockablePanelComponent* panel, int y)
{
    // The comparisons use the positions of the last layout, which stay fixed while the list is
    // reordered; the caller lays out afterwards.
    int i = panels.indexOf (panel);
    if (i < 0)
        return;

    if (panel->getY() > y)
    {
        // Moving up, the panel passes each neighbour whose middle lies below y. With 100-pixel
        // panels at 0, 102 and 204, the third dropped at 40 passes middles 152 and 50 and becomes
        // first; dropped at 60 it stops second.
        while (i > 0 && panels[i - 1]->getY() + panels[i - 1]->getHeight() / 2 > y)
        {
            panels.swap (i, i - 1);
            --i;
        }
    }
    else if (panel->getY() < y)
    {
        // Moving down, it passes each neighbour whose top lies above y: the first panel dropped at
        // 150 passes the one at 102, stops before 204 and becomes second.
        while (i + 1 < panels.size() && panels[i + 1]->getY() < y)
        {
            panels.swap (i, i + 1);
            ++i;
        }
    }
}

//==============================================================================
bool DockAreaComponent::isInterestedInDragSource (const SourceDetails&)
{
    // Accepts every drag; itemDropped sorts out what is not a panel.
    return true;
}

void DockAreaComponent::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void DockAreaComponent::itemDragMove (const SourceDetails&)
{
    // The parent lays out with dragHover set, which lets an empty area open under the drag.
    layOutParent();
    repaint();
}

void DockAreaComponent::itemDragExit (const SourceDetails&)
{
    // Cleared before the parent lays out, so that an empty area can shrink again.
    dragHover = false;
    layOutParent();
    repaint();
}

void DockAreaComponent::itemDropped (const SourceDetails& details)
{
    // A drop may come without an itemDragExit, so the flag is cleared here as well.
    dragHover = false;

    // The source may have been deleted during the drag; the cast then gives null and the drop is
    // treated like that of a foreign component.
    if (auto* panel = dynamic_cast<DockablePanelComponent*> (details.sourceComponent.get()))
    {
        if (panels.contains (panel))
            movePanel (panel, details.localPosition.y);
        else
            attachPanel (panel);
        resized();
        repaint();
    }
    else
    {
        // Nothing changes, but an empty area that opened under the drag
        // closes again.
        layOutParent();
    }
}

void DockAreaComponent::buttonClicked (juce::Button* button)
{
    if (button == &expandButton)
        setExpanded (! expanded);
}

void DockAreaComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Moves made by relayout itself also arrive here and are stopped by its layingOut guard.
    relayout();
}

//==============================================================================
void DockAreaComponent::saveState (juce::ValueTree& out) const
{
    juce::ValueTree order (panelOrderType);
    // Panels with ids 4 and 7 are stored as Index0 = 4 and Index1 = 7; hidden ones are included.
    for (int i = 0; i < panels.size(); ++i)
        order.setProperty (indexProperty (i), panels[i]->panelId, nullptr);
    out.appendChild (order, nullptr);
    out.setProperty (expandedProperty, expanded, nullptr);
}

void DockAreaComponent::restoreState (const juce::ValueTree& in)
{
    const auto order = in.getChildWithName (panelOrderType);
    // Reorders only panels that are already attached, so they must be docked before this runs; an
    // id without a listed panel is skipped. With the list 1, 2, 3 and the saved order 3, 1, 2, the
    // first step moves 3 to the front and the others already fit.
    for (int i = 0; i < order.getNumProperties(); ++i)
    {
        const int id = order.getProperty (indexProperty (i), 0);
        for (int current = 0; current < panels.size(); ++current)
            if (panels[current]->panelId == id)
            {
                panels.move (current, i);
                break;
            }
    }

    setExpanded (in.getProperty (expandedProperty, true));
    // setExpanded lays out only when the flag changes, so the new order needs its own relayout.
    relayout();
}
