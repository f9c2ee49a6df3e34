#include "ui/look/GridLayout.h"
#include "ui/look/DragDescriptions.h"

GridLayout::GridLayout() = default;

void GridLayout::itemMoved (int, int) {}

void GridLayout::resized()
{
    // The cell sizes are public and divide the grid's size: never by zero.
    const int w = juce::jmax (1, cellWidth);
    const int h = juce::jmax (1, cellHeight);
    const int n = getNumChildComponents();

    if (vertical == 0)
    {
        const int perRow = juce::jmax (1, getWidth() / w);
        for (int i = 0; i < n; ++i)
            getChildComponent (i)->setBounds ((i % perRow) * w + 1, (i / perRow) * h, w, h);
    }
    else
    {
        const int perColumn = juce::jmax (1, getHeight() / h);
        for (int i = 0; i < n; ++i)
            getChildComponent (i)->setBounds ((i / perColumn) * w, (i % perColumn) * h + 1, w, h);
    }
}

bool GridLayout::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == DragDescriptions::GridDrag;
}

void GridLayout::itemDropped (const SourceDetails& details)
{
    const int n = getNumChildComponents();
    auto* source = details.sourceComponent.get();
    const int s = source != nullptr ? getIndexOfChildComponent (source) : -1;
    if (n == 0 || s < 0)
        return;

    auto* target = getComponentAt (details.localPosition);
    const int t = target != nullptr ? getIndexOfChildComponent (target) : -1;
    if (t < 0)
        return;

    auto* before = (s < t && t + 1 < n) ? getChildComponent (t + 1) : getChildComponent (t);
    if (before != source)
        source->toBehind (before);

    itemMoved (s, t);
    resized();
}
