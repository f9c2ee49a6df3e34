/*
 * Shows the router's connections as filled cells and turns clicks and diagonal drags into
 * connection edits. The mouse handlers only record cells; mouseUp passes them to toggleCell, which
 * asks the label strips for node ids and channels and edits the router. The picture is not touched
 * there: it changes when the router's change message makes changeListenerCallback copy the
 * connections again. In the other direction, hover changes are broadcast, and a resized strip
 * resizes the matrix. The router and both strips are held by plain pointers and must outlive this
 * component.
 */
#include "ui/pages/routing/PatchGridXpointArea.h"

#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "ui/pages/routing/PatchGridLabelArea.h"

PatchGridXpointArea::PatchGridXpointArea (DataModule* module, PatchGridLabelArea* sources,
                                          PatchGridLabelArea* destinations)
    : dataModule (module), router (module != nullptr ? module->getRouter() : nullptr), sourceArea (sources),
      destinationArea (destinations)
{
    setName ("crosspointArea");
    // A starting size only; it is set before listening begins and gives way to the strips' lengths
    // at their first resize.
    setSize (300, 800);

    if (router != nullptr)
        router->addChangeListener (this);
    if (sourceArea != nullptr)
        sourceArea->addComponentListener (this);
    if (destinationArea != nullptr)
        destinationArea->addComponentListener (this);

    // What is patched already shows at once, not only after the next edit.
    capturePatch();
}

PatchGridXpointArea::~PatchGridXpointArea()
{
    if (router != nullptr)
        router->removeChangeListener (this);
    if (sourceArea != nullptr)
        sourceArea->removeComponentListener (this);
    if (destinationArea != nullptr)
        destinationArea->removeComponentListener (this);
}

void PatchGridXpointArea::capturePatch()
{
    // Cleared even without a router, so the drawn copy is then empty rather than out of date.
    patch.clear();
    if (router != nullptr)
        router->captureAudioPatch (patch);
}

void PatchGridXpointArea::changeListenerCallback (juce::ChangeBroadcaster*)
{
    capturePatch();
    repaint();
}

void PatchGridXpointArea::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves are ignored because only the lengths matter: the destination strip gives the width,
    // the source strip the height, and a missing strip counts as 0.
    if (! wasResized || (&component != sourceArea && &component != destinationArea))
        return;
    setSize (destinationArea != nullptr ? destinationArea->getWidth() : 0,
             sourceArea != nullptr ? sourceArea->getHeight() : 0);
    repaint();
}

//==============================================================================
void PatchGridXpointArea::setHovered (int column, int row)
{
    hoveredColumn = column;
    hoveredRow = row;
    repaint();
    // Sent after both fields are set, since listeners read them back through the getters.
    sendChangeMessage();
}

void PatchGridXpointArea::mouseMove (const juce::MouseEvent& e)
{
    setHovered (e.x / cellSize, e.y / cellSize);
}

void PatchGridXpointArea::mouseExit (const juce::MouseEvent&)
{
    setHovered (-1, -1);
}

void PatchGridXpointArea::mouseDown (const juce::MouseEvent& e)
{
    pressedColumn = e.x / cellSize;
    pressedRow = e.y / cellSize;
    // -1 marks that no drag has happened yet; mouseUp relies on it to recognise a plain click.
    dragEndColumn = -1;
    dragEndRow = -1;
}

void PatchGridXpointArea::mouseDrag (const juce::MouseEvent& e)
{
    // The straight-line distance: the run always goes down and right.
    const int steps = juce::roundToInt (e.getOffsetFromDragStart().toFloat().getDistanceFromOrigin()) / cellSize;
    // The end is exclusive. An offset of (30, 40) is 50 pixels long, so steps is 2 and the run
    // covers the pressed cell and the next one. The distance has no sign, so dragging up or left
    // also extends the run down and right.
    dragEndColumn = pressedColumn + steps;
    dragEndRow = pressedRow + steps;
    dragging = true;
    setHovered (dragEndColumn, dragEndRow);
}

void PatchGridXpointArea::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    const int span = dragEndColumn - pressedColumn;
    // Pressed at column 4 with the end at 7 gives 3 cells: columns 4, 5 and 6, each one row lower
    // than the last. A plain click gives -1 - 4 = -5, and a drag shorter than 25 pixels gives 0;
    // both fall back to the pressed cell alone.
    const int count = span > 0 ? span : 1;

    for (int i = 0; i < count; ++i)
        toggleCell (pressedColumn + i, pressedRow + i);

    dragEndColumn = -1;
    dragEndRow = -1;
    repaint();
}

void PatchGridXpointArea::toggleCell (int column, int row)
{
    if (router == nullptr || sourceArea == nullptr || destinationArea == nullptr || column < 0 || row < 0)
        return;

    int sourceChannel = 0, destinationChannel = 0;
    const int source = sourceArea->getNodeAndChannelAt (row, sourceChannel);
    const int destination = destinationArea->getNodeAndChannelAt (column, destinationChannel);
    // Id 0 means that no visible header covers the cell, which also drops the part of a run that
    // goes past the edge of the matrix.
    if (source == 0 || destination == 0)
        return;

    if (router->getConnectionBetween ((juce::uint32) source, sourceChannel, (juce::uint32) destination,
                                      destinationChannel)
        != nullptr)
    {
        router->removeConnection ((juce::uint32) source, sourceChannel, (juce::uint32) destination, destinationChannel);
        // The cell stays filled until the router's change message arrives, so the removal has to
        // be announced.
        router->sendChangeMessage();
    }
    else
    {
        // The argument order differs from the calls above: both ids come first, then both
        // channels.
        router->addConnection ((juce::uint32) source, (juce::uint32) destination, sourceChannel, destinationChannel, 1);
    }
}

//==============================================================================
juce::Colour PatchGridXpointArea::getDragFillColour()
{
    // Halves the distance to white: 100 becomes 255 - 155 / 2 = 178 in whole numbers. Alpha is
    // kept.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) / 2); };
    const auto c = colourTickGreen;
    return juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha());
}

void PatchGridXpointArea::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (colourPanelBackground);

    if (hoveredColumn >= 0 && hoveredRow >= 0)
    {
        g.setColour (colourSelectedBlue.withAlpha ((juce::uint8) 0x3f));
        g.fillRect (0, hoveredRow * cellSize, w, cellSize);
        g.fillRect (hoveredColumn * cellSize, 0, cellSize, h);
    }

    const auto clip = g.getClipBounds();
    g.setColour (juce::Colours::black);
    // Starts on the grid line at or before the clip edge, so a clip starting at 60 begins at 50
    // and partial repaints line up with the rest.
    for (int x = (clip.getX() / cellSize) * cellSize; x <= juce::jmin (w, clip.getRight()); x += cellSize)
        g.fillRect (x, 0, 1, h);
    for (int y = (clip.getY() / cellSize) * cellSize; y <= juce::jmin (h, clip.getBottom()); y += cellSize)
        g.fillRect (0, y, w, 1);

    if (sourceArea != nullptr && destinationArea != nullptr)
    {
        for (auto* output : patch.getOutputs())
        {
            const int row = sourceArea->getCellIndexFor ((int) output->nodeId, output->channelId);
            // A connection whose source or destination header is hidden or missing has no cell; it
            // stays in the router and is merely not drawn.
            if (row < 0)
                continue;
            for (auto* point : output->points)
            {
                const int column = destinationArea->getCellIndexFor ((int) point->inputNodeId, point->inputChannelId);
                if (column < 0)
                    continue;
                const juce::Rectangle<int> cellArea (column * cellSize, row * cellSize, cellSize, cellSize);
                if (! cellArea.intersects (clip))
                    continue;
                g.setColour (colourTickGreen);
                g.fillRect (cellArea);
                g.setColour (juce::Colours::black);
                // One pixel larger than the cell, so that the outline's right and bottom edges
                // fall on the next grid lines.
                g.drawRect (cellArea.withSize (cellSize + 1, cellSize + 1), 1);
            }
        }
    }

    if (dragging)
    {
        g.setColour (getDragFillColour());
        // Uses the same exclusive end as mouseUp, so the preview covers the cells of the run about
        // to be toggled; a drag under one step shows none.
        for (int i = 0; i < dragEndColumn - pressedColumn; ++i)
            g.fillRect ((pressedColumn + i) * cellSize, (pressedRow + i) * cellSize, cellSize, cellSize);
    }
}
