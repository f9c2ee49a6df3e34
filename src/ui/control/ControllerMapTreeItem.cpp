/*
 * Paints one target row and turns clicks on it into changes of the active map. Nothing about the
 * mapping is stored in the row: colours and boxes are worked out from the tree's current map and
 * control at each paint, and groups derive theirs by searching the rows below. A click is sorted
 * by its x position into opening a transform, toggling a group or toggling a binding, and a
 * changed binding shows through a repaint of the tree.
 */
#include "ui/control/ControllerMapTreeItem.h"
#include "control/ControlAssignment.h"
#include "control/maps/ControllerMap.h"
#include "control/VrControl.h"
#include "control/program/ProgramActionControl.h"
#include "engine/ids/ControllableIds.h"
#include "ui/control/ControllerMapParentItem.h"
#include "ui/control/ControllerMapTree.h"
#include "look/ColourPalette.h"

namespace
{
const juce::Colour mapBoxOn (0xff646464);
const juce::Colour boxOff (0xff3c3c3c);
const juce::Colour usedElsewhere (0xff164725);

/** Whether the test holds for the row or, for a group, for some row below it. */
template <typename Test>
bool holdsBelow (const ControllerMapTreeItem& row, Test test)
{
    // A row without children is tested itself, even if its node is a processor with parameter id
    // -1. A group's own ids are not tested, so one mapped parameter marks its plug-in row and the
    // chain row above it as well.
    if (row.getNumSubItems() == 0)
        return test (row);
    for (int i = 0; i < row.getNumSubItems(); ++i)
        if (holdsBelow (*static_cast<const ControllerMapTreeItem*> (row.getSubItem (i)), test))
            return true;
    return false;
}
} // namespace

ControllerMapTreeItem::ControllerMapTreeItem (ControllerMapTree& owner, const juce::ValueTree& treeNode)
    : tree (owner),
      node (treeNode),
      controllableId (treeNode.getProperty (ControllableIds::ctrl_ControllableId, "unknown").toString()),
      parameterId ((int) treeNode.getProperty (ControllableIds::ctrl_ParameterId, -1))
{
}

juce::String ControllerMapTreeItem::getParameterName() const
{
    return node.getProperty (ControllableIds::ctrl_ParameterName, "Unknown").toString();
}

juce::String ControllerMapTreeItem::getUniqueName() const
{
    // Parameter 3 "Gain" of controllable "abc" gives "abc-3Gain", a group named "Gain" gives
    // "abc--1Gain". The tree restores open groups by this name, so it must not depend on anything
    // that changes between rebuilds.
    return controllableId + "-" + juce::String (parameterId) + getParameterName();
}

bool ControllerMapTreeItem::hasMapBox() const
{
    return getNumSubItems() == 0 && controllableId != "unknown" && parameterId >= 0;
}

bool ControllerMapTreeItem::isMapped() const
{
    auto* map = tree.getActiveMap();
    auto* control = tree.getControl();
    if (map == nullptr || control == nullptr)
        return false;
    return holdsBelow (*this, [map, control] (const ControllerMapTreeItem& row) {
        return map->hasAssignment (control, row.getControllableId(), row.getParameterId());
    });
}

bool ControllerMapTreeItem::isUsedElsewhere() const
{
    auto* map = tree.getActiveMap();
    if (map == nullptr)
        return false;
    // The current control's own bindings count here too; getFillColour tests isMapped first, so
    // the dark green is left for rows bound to other controls only.
    return holdsBelow (*this, [map] (const ControllerMapTreeItem& row) {
        return map->isParameterAssigned (row.getControllableId(), row.getParameterId());
    });
}

juce::Colour ControllerMapTreeItem::getFillColour() const
{
    const bool group = getNumSubItems() > 0;
    if (isMapped())
        return group ? colourOutputOrange : colourActiveGreen;
    if (isUsedElsewhere())
        return usedElsewhere;
    return group ? colourTreeItemBackground.brighter (0.3f) : colourTreeItemBackground;
}

std::unique_ptr<juce::Component> ControllerMapTreeItem::createItemComponent()
{
    const bool processor = (bool) node.getProperty (ControllableIds::ctrl_isProcessor, false);
    // The commands row is recognised by its name in the node, so this text must match the one the
    // parameter tree is built with. Other rows get no component and are just painted.
    const bool commands = node.getProperty (ControllableIds::ctrl_ParameterName).toString() == "Velarion Commands";
    if (processor || commands)
        return std::make_unique<ControllerMapParentItem> (tree, node);
    return nullptr;
}

void ControllerMapTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const bool group = getNumSubItems() > 0;
    const bool mapped = isMapped();
    const auto w = (float) width, h = (float) height;

    g.setColour (getFillColour());
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 1.0f);

    // The name starts after whatever is drawn at the left: the "+" or "-" of a group (14 wide) or
    // the "Map" box, which ends at x = 54.
    int textX = group ? 17 : 5;
    if (hasMapBox())
    {
        textX = 60;
        g.setColour (mapped ? mapBoxOn : boxOff);
        g.fillRoundedRectangle (1.0f, 1.0f, (float) mapBoxWidth, h - 2.0f, 2.0f);
        g.setColour (mapped ? juce::Colours::black : colourActiveGreen);
        g.setFont (0.6f * h);
        g.drawText ("Map", 1, 1, mapBoxWidth, height, juce::Justification::centred, false);

        if (mapped)
        {
            // The box is four row heights wide, so 4 * 24 = 96 pixels, and ends 4 pixels before
            // the row's right edge.
            const juce::Rectangle<float> box (w - 4.0f * h - 4.0f, 1.0f, 4.0f * h, h - 2.0f);
            g.setColour (boxOff);
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (juce::Colours::white);
            g.drawText ("Transform", box, juce::Justification::centred, false);
        }
    }

    g.setColour (mapped ? juce::Colours::black : juce::Colours::white);
    g.setFont (0.7f * h);
    g.drawFittedText (getParameterName(), textX, 0, width, height, juce::Justification::centredLeft, 1);

    if (group)
    {
        g.setColour (mapped ? juce::Colours::black : juce::Colours::white);
        g.drawText (isOpen() ? "-" : "+", 0, 0, 14, height, juce::Justification::centred, false);
    }
}

void ControllerMapTreeItem::itemClicked (const juce::MouseEvent& event)
{
    // event is relative to the row; x measured from the tree's left edge:
    const auto rowLeft = getItemPosition (true).getX();
    const auto x = event.x;

    if (x >= mapClickWidth)
    {
        // The right-hand zone is measured in the tree, since rows are indented: with a tree 400
        // wide and a row starting at 20, x must be at least 285 (20 + 285 is more than 400 - 96).
        // Clicks between the two zones do nothing.
        if (rowLeft + x <= tree.getWidth() - transformClickWidth)
            return;
        auto* map = tree.getActiveMap();
        auto* control = tree.getControl();
        if (map == nullptr || control == nullptr)
            return;
        if (auto* assignment = map->findAssignment (control, controllableId, parameterId))
        {
            // getItemPosition (true) is relative to the tree's visible top left, so adding the
            // tree's screen position gives the screen area the call-out box needs.
            const auto area = getItemPosition (true).withHeight (getItemHeight()) + tree.getScreenPosition();
            tree.showTransformEditor (assignment->getTransform(), area);
        }
        return;
    }

    if (getNumSubItems() > 0)
    {
        setOpen (! isOpen());
        return;
    }

    toggleMapping (event.mods);
}

void ControllerMapTreeItem::toggleMapping (const juce::ModifierKeys& mods)
{
    auto* map = tree.getActiveMap();
    auto* control = tree.getControl();
    if (map == nullptr || control == nullptr || parameterId < 0)
        return;

    // Modifiers matter only when binding. For a control bound to A and B, a click on B leaves A; a
    // plain click on C leaves just C, and a Shift click gives A, B and C.
    if (map->hasAssignment (control, controllableId, parameterId))
    {
        map->removeAssignment (control, controllableId, parameterId);
    }
    else
    {
        // A plain click moves the control here; Shift, Ctrl or the
        // controllable's select mode add a binding to those it has.
        if (! (mods.isShiftDown() || mods.isCommandDown() || map->getSelectMode (controllableId)))
            map->removeAssignmentsForControl (control);
        map->addAssignment (control, controllableId, parameterId);
    }

    // The whole tree, because the groups above and rows that lost their binding change colour too.
    tree.repaint();
}
