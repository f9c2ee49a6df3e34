/*
 * Holds the two dock areas, the centre component and every panel, and turns their arrangement into
 * a ValueTree and back. Panels enter through addPanel and stay in the panels array whether docked,
 * floating or hidden, so findPanel and saveLayout reach them in each of these states. The layout
 * in resized depends on areaWidth, which reads the areas' panel lists, drag state and expanded
 * state; a change to these shows only after resized runs again. restoreLayout works in a fixed
 * order: remembered sizes, placement, rolled-up state, visibility, and the areas last.
 */
#include "ui/shell/docking/DockManager.h"

namespace
{
namespace Ids
{
// These strings are the keys of stored layouts. saveLayout and restoreLayout share them, so
// renaming one makes restoreLayout treat that value as missing in every layout stored before.
const juce::Identifier panel ("dockablePanel");
const juce::Identifier leftArea ("LeftArea");
const juce::Identifier rightArea ("RightArea");
const juce::Identifier id ("ID");
const juce::Identifier docked ("docked");
const juce::Identifier rolledUp ("rolledUp");
const juce::Identifier iconView ("iconView");
const juce::Identifier width ("Width");
const juce::Identifier height ("Height");
const juce::Identifier xPos ("xPos");
const juce::Identifier yPos ("yPos");
const juce::Identifier dockHeight ("dockHeight");
const juce::Identifier floatingX ("floatingX");
const juce::Identifier floatingY ("floatingY");
const juce::Identifier floatingHeight ("floatingHeight");
const juce::Identifier floatingWidth ("floatingWidth");
const juce::Identifier visible ("Visible");
const juce::Identifier dockPos ("dockPos");
} // namespace Ids
} // namespace

DockManager::DockManager()
{
    setName ("DockManager");
    addAndMakeVisible (leftArea);
    addAndMakeVisible (rightArea);
}

DockManager::~DockManager()
{
    // Last to first; each panel deletes its content.  The areas go after the
    // panels (members, in reverse order); the centre and the top bar are the
    // owner's.
    for (int i = panels.size(); --i >= 0;)
        panels.remove (i);
}

DockablePanelComponent* DockManager::addPanel (juce::Component* content, const juce::Drawable* icon, int panelId,
                                               const juce::String& title)
{
    // The panel's constructor is private and DockManager is its friend, so panels are made here.
    // OwnedArray::add takes ownership and returns the same pointer, which stays valid until the
    // destructor removes the panel.
    return panels.add (new DockablePanelComponent (*this, content, icon, panelId, title));
}

void DockManager::dockPanel (DockablePanelComponent* panel, int side)
{
    // The numbers match the side given to leftArea and rightArea in the header, and are what
    // saveLayout writes as "dockPos".
    if (side == 0)
        leftArea.attachPanel (panel);
    else if (side == 1)
        rightArea.attachPanel (panel);
}

void DockManager::setCentreComponent (juce::Component* component)
{
    // The previous component is only detached, not deleted, because it belongs to the owner.
    if (centreComponent != nullptr)
        removeChildComponent (centreComponent);
    centreComponent = component;
    if (centreComponent != nullptr)
        addAndMakeVisible (centreComponent);
    // Swapping a child does not change the manager's own size, so the layout has to be run by hand
    // for the new component to get its bounds.
    resized();
}

DockablePanelComponent* DockManager::findPanel (int panelId) const
{
    for (auto* panel : panels)
        if (panel->panelId == panelId)
            return panel;
    return nullptr;
}

//==============================================================================
int DockManager::areaWidth (const DockAreaComponent& area) const
{
    // An empty area shrinks to a narrow strip, but takes its full width while a drag hovers over
    // it, which gives the drop a visible target.
    if (area.panels.isEmpty() && ! area.dragHover)
        return DockAreaComponent::emptyWidth;
    return area.expanded ? area.expandedWidth : area.collapsedSize;
}

void DockManager::resized()
{
    const int w = getWidth(), h = getHeight();
    // The middle column gets what the areas leave: with w = 1000, a left area of 200 and a right
    // one of 55, the right area starts at 945 and the centre is 745 wide from x = 200.
    const int leftWidth = areaWidth (leftArea), rightWidth = areaWidth (rightArea);

    leftArea.setBounds (0, 0, leftWidth, h);
    rightArea.setBounds (w - rightWidth, 0, rightWidth, h);

    int top = 0;
    if (topBar != nullptr)
    {
        // The top bar keeps the height its owner gave it; only its position and width are set
        // here, and the centre starts right below it.
        topBar->setBounds (leftArea.getRight(), 0, w - leftWidth - rightWidth, topBar->getHeight());
        top = topBar->getHeight();
    }

    if (centreComponent != nullptr)
        centreComponent->setBounds (leftWidth, top, w - leftWidth - rightWidth, h - top);
}

//==============================================================================
void DockManager::saveLayout (juce::ValueTree& out) const
{
    for (auto* panel : panels)
    {
        // The nullptr passed with each property is the undo manager: saving a layout is not an
        // undoable action.
        juce::ValueTree entry (Ids::panel);
        entry.setProperty (Ids::id, panel->panelId, nullptr);
        entry.setProperty (Ids::docked, panel->docked, nullptr);
        entry.setProperty (Ids::rolledUp, panel->rolledUp, nullptr);
        entry.setProperty (Ids::iconView, panel->iconView, nullptr);
        // The current size, which for a rolled-up panel is only the title bar's height. The open
        // heights are therefore stored separately as "dockHeight" and "floatingHeight".
        entry.setProperty (Ids::width, panel->getWidth(), nullptr);
        entry.setProperty (Ids::height, panel->getHeight(), nullptr);
        entry.setProperty (Ids::xPos, panel->getX(), nullptr);
        entry.setProperty (Ids::yPos, panel->getY(), nullptr);
        entry.setProperty (Ids::dockHeight, panel->dockHeight, nullptr);
        entry.setProperty (Ids::floatingX, panel->floatingX, nullptr);
        entry.setProperty (Ids::floatingY, panel->floatingY, nullptr);
        entry.setProperty (Ids::floatingHeight, panel->floatingHeight, nullptr);
        entry.setProperty (Ids::floatingWidth, panel->floatingWidth, nullptr);
        entry.setProperty (Ids::visible, panel->isVisible(), nullptr);
        // A floating panel has no area and writes 0, which does not mean the left side:
        // restoreLayout reads "dockPos" only when "docked" is true.
        entry.setProperty (Ids::dockPos, panel->dockArea != nullptr ? panel->dockArea->side : 0, nullptr);
        out.appendChild (entry, nullptr);
    }

    juce::ValueTree left (Ids::leftArea);
    leftArea.saveState (left);
    out.appendChild (left, nullptr);

    juce::ValueTree right (Ids::rightArea);
    rightArea.saveState (right);
    out.appendChild (right, nullptr);
}

// With displays covering 0, 0, 1920 x 1080, a 300 x 400 window stored at 1800, 100 would end at
// 2100, so x becomes 1920 - 300 = 1620. One stored at x = -500 comes back at 0. A window 2500 wide
// first gets x = -580 and is then pulled to 0.
juce::Rectangle<int> DockManager::fitOnDisplays (juce::Rectangle<int> stored, juce::Rectangle<int> displays)
{
    auto x = stored.getX(), y = stored.getY();
    // Negative sizes count as 0, so that the right and bottom edges computed below never lie
    // before the corner.
    const auto w = juce::jmax (0, stored.getWidth()), h = juce::jmax (0, stored.getHeight());

    if (x + w > displays.getRight())
        x = displays.getRight() - w;
    if (y + h > displays.getBottom())
        y = displays.getBottom() - h;

    // Last, so that the top-left corner (the title bar) is on a screen even
    // when the window is larger than every display together; a window stored
    // left of every display (one since removed) comes back at the left edge.
    x = juce::jmax (x, displays.getX());
    y = juce::jmax (y, displays.getY());
    return { x, y, w, h };
}

void DockManager::restoreLayout (const juce::ValueTree& in)
{
    if (! in.isValid())
        return;

    for (const auto& entry : in)
    {
        // The tree also holds the two area children, which are restored after the loop.
        if (! entry.hasType (Ids::panel))
            continue;
        auto* panel = findPanel (entry.getProperty (Ids::id));
        if (panel == nullptr)
            continue;

        // A size that is missing or not positive (a damaged file) keeps the
        // panel's own, so that no panel comes back as an empty window.
        auto sizeOr = [&entry] (const juce::Identifier& name, int current) {
            // A missing property yields the current size by default; text that is not a number
            // converts to 0 and falls back to it as well.
            const int stored = entry.getProperty (name, current);
            return stored > 0 ? stored : current;
        };

        const bool shouldBeDocked = entry.getProperty (Ids::docked);
        const bool shouldBeRolledUp = entry.getProperty (Ids::rolledUp);
        // The floating bounds must be set before the placement below, because floatAtMouse ends in
        // makeFloating, which applies them.
        panel->floatingX = entry.getProperty (Ids::floatingX);
        panel->floatingY = entry.getProperty (Ids::floatingY);
        panel->floatingWidth = sizeOr (Ids::floatingWidth, panel->floatingWidth);
        panel->floatingHeight = sizeOr (Ids::floatingHeight, panel->floatingHeight);
        panel->dockHeight = sizeOr (Ids::dockHeight, panel->dockHeight);

        if (shouldBeDocked)
        {
            dockPanel (panel, entry.getProperty (Ids::dockPos));
            // The stored height is applied here because setRolledUp below returns at once for a
            // panel that is already open.
            if (! shouldBeRolledUp)
                panel->setSize (panel->getWidth(), panel->dockHeight);
        }
        else
        {
            // A docked panel leaves its area first; one never shown yet is
            // put on the desktop the same way.
            if (panel->docked || ! panel->isOnDesktop())
                panel->floatAtMouse();

            // Evaluated after floatAtMouse, so a missing width or height falls back to the
            // floating size and not to the size the panel had in its area.
            const juce::Rectangle<int> stored (entry.getProperty (Ids::xPos), entry.getProperty (Ids::yPos),
                                               sizeOr (Ids::width, panel->getWidth()),
                                               sizeOr (Ids::height, panel->getHeight()));
            // Passing false asks for the full display areas, including space taken by task bars or
            // menu bars.
            panel->setBounds (fitOnDisplays (stored, juce::Desktop::getInstance().getDisplays().getTotalBounds (false)));
        }

        // Has to follow the placement, since makeFloating unrolls the panel. Visibility comes
        // after it because floatAt shows a panel that had no area.
        panel->setRolledUp (shouldBeRolledUp);
        panel->setVisible (entry.getProperty (Ids::visible, true));
    }

    // The areas come last, when the loop has docked the panels whose order they restore. If the
    // tree has no such child, restoreState receives an invalid ValueTree.
    leftArea.restoreState (in.getChildWithName (Ids::leftArea));
    rightArea.restoreState (in.getChildWithName (Ids::rightArea));
}
