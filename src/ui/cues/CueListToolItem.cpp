#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CueListToolFactory.h"
#include "look/EmbeddedImages.h"

CueListToolItem::CueListToolItem (int cueTypeId, const juce::String& label, const juce::String& tooltip)
    : juce::ToolbarButton (cueTypeId, label, CueListToolFactory::getTypeIcon (cueTypeId).createDrawable(), nullptr),
      CueFactory (cueTypeId)
{
    setTooltip (tooltip);
}

CueListToolItem::~CueListToolItem() = default;

bool CueListToolItem::getToolbarItemSizes (int toolbarDepth, bool, int& preferredSize, int& minSize, int& maxSize)
{
    // Square where there is room; where there is not (a narrow window) the
    // items narrow down to two thirds, rather than leave the bar for its
    // overflow menu, from which no drag starts.
    preferredSize = maxSize = toolbarDepth;
    minSize = juce::jmax (1, toolbarDepth * 2 / 3);
    return true;
}

void CueListToolItem::mouseDown (const juce::MouseEvent&)
{
    auto* toolbar = dynamic_cast<juce::Toolbar*> (getParentComponent());
    if (toolbar == nullptr)
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (toolbar))
        container->startDragging (dragDescription, this, juce::ScaledImage(), false);
}

void CueListToolItem::mouseDrag (const juce::MouseEvent&)
{
}
