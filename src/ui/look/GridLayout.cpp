#include "ui/look/GridLayout.h"
#include "ui/look/DragDescriptions.h"

GridLayout::GridLayout() = default;

void GridLayout::itemMoved (int, int) {}

juce::Rectangle<int> GridLayout::getCellBounds (int index) const
{
    // The cell sizes are public and divide the grid's size: never by zero.
    const int w = juce::jmax (1, cellWidth);
    const int h = juce::jmax (1, cellHeight);

    if (vertical == 0)
    {
        const int perRow = juce::jmax (1, getWidth() / w);
        return { (index % perRow) * w + 1, (index / perRow) * h, w, h };
    }

    const int perColumn = juce::jmax (1, getHeight() / h);
    return { (index / perColumn) * w, (index % perColumn) * h + 1, w, h };
}

int GridLayout::getCellIndexAt (juce::Point<int> position) const
{
    const int w = juce::jmax (1, cellWidth);
    const int h = juce::jmax (1, cellHeight);

    if (vertical == 0)
    {
        const int perRow = juce::jmax (1, getWidth() / w);
        const int x = position.x - 1, y = position.y;
        if (x < 0 || y < 0 || x / w >= perRow)
            return -1;
        return (y / h) * perRow + x / w;
    }

    const int perColumn = juce::jmax (1, getHeight() / h);
    const int x = position.x, y = position.y - 1;
    if (x < 0 || y < 0 || y / h >= perColumn)
        return -1;
    return (x / w) * perColumn + y / h;
}

juce::Range<int> GridLayout::getCellRangeIn (juce::Rectangle<int> area) const
{
    const int w = juce::jmax (1, cellWidth);
    const int h = juce::jmax (1, cellHeight);

    if (vertical == 0)
    {
        const int perRow = juce::jmax (1, getWidth() / w);
        return { juce::jmax (0, area.getY() / h) * perRow, (juce::jmax (0, area.getBottom() - 1) / h + 1) * perRow };
    }

    const int perColumn = juce::jmax (1, getHeight() / h);
    return { juce::jmax (0, area.getX() / w) * perColumn, (juce::jmax (0, area.getRight() - 1) / w + 1) * perColumn };
}

void GridLayout::resized()
{
    const int n = getNumChildComponents();
    for (int i = 0; i < n; ++i)
        getChildComponent (i)->setBounds (getCellBounds (i));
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
