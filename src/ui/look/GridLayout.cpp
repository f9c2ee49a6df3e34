/*
 * Turns a child index into a cell rectangle, and a point or an area back into indices, all from
 * the sizes getCells works out, so layout and hit testing agree. A drop changes the child order,
 * and resized then places the children by their new indices.
 */
#include "ui/look/GridLayout.h"
#include "ui/look/DragDescriptions.h"

GridLayout::GridLayout() = default;

void GridLayout::itemMoved (int, int) {}

GridLayout::Cells GridLayout::getCells() const
{
    // The cell sizes are public and divide the grid's size: never by zero.
    const int w = juce::jmax (1, cellWidth);
    const int h = juce::jmax (1, cellHeight);
    // 350 pixels with 100-pixel cells give 3 per line. The minimum of 1 keeps the divisions and
    // modulos by perLine valid.
    const int perLine = juce::jmax (1, vertical == 0 ? getWidth() / w : getHeight() / h);
    return { w, h, perLine };
}

juce::Rectangle<int> GridLayout::getCellBounds (int index) const
{
    const auto [w, h, perLine] = getCells();
    if (vertical == 0)
        return { (index % perLine) * w + 1, (index / perLine) * h, w, h };
    return { (index / perLine) * w, (index % perLine) * h + 1, w, h };
}

int GridLayout::getCellIndexAt (juce::Point<int> position) const
{
    const auto [w, h, perLine] = getCells();

    if (vertical == 0)
    {
        // Takes off the one-pixel shift of getCellBounds. The sign test below is needed because -5
        // / 100 truncates to 0, the first column.
        const int x = position.x - 1, y = position.y;
        if (x < 0 || y < 0 || x / w >= perLine)
            return -1;
        return (y / h) * perLine + x / w;
    }

    const int x = position.x, y = position.y - 1;
    if (x < 0 || y < 0 || y / h >= perLine)
        return -1;
    return (x / w) * perLine + y / h;
}

juce::Range<int> GridLayout::getCellRangeIn (juce::Rectangle<int> area) const
{
    const auto [w, h, perLine] = getCells();
    // The bottom edge is exclusive, hence the - 1: with 3 per line and height 100, y 100 to 200
    // gives indices 3 up to, but not including, 6.
    if (vertical == 0)
        return { juce::jmax (0, area.getY() / h) * perLine, (juce::jmax (0, area.getBottom() - 1) / h + 1) * perLine };
    return { juce::jmax (0, area.getX() / w) * perLine, (juce::jmax (0, area.getRight() - 1) / w + 1) * perLine };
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
