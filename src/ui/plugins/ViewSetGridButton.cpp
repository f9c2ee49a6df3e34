/*
 * Lets a grid button be dragged while it still behaves as a normal button.
 */
#include "ui/plugins/ViewSetGridButton.h"
#include "ui/look/DragDescriptions.h"

ViewSetGridButton::ViewSetGridButton (int id)
    : FlatButton ("button", {}, "Recall View Set, right click for options"), viewSetId (id)
{
}

void ViewSetGridButton::mouseDrag (const juce::MouseEvent& e)
{
    FlatButton::mouseDrag (e);
    // Drag events keep coming while the mouse moves, so a drag is started only if none is active.
    // The empty image makes JUCE use a snapshot of the button.
    if (auto* container = dynamic_cast<juce::DragAndDropContainer*> (getParentComponent()))
        if (! container->isDragAndDropActive())
            container->startDragging (DragDescriptions::GridDrag, this, juce::ScaledImage(), false);
}
