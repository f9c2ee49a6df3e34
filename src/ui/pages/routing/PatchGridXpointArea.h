#pragma once

#include "engine/routing/PatchContainer.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PatchGridLabelArea;
class Router;

/** The matrix of the patch grid: one 25-pixel cell per pair of a shown
    source channel (row) and a shown destination channel (column).  It
    draws the router's audio connections (those into the listen bus left
    out) from a copy taken at the router's last change, so it always shows
    what the router holds, never what was clicked.

    A click toggles one connection; a diagonal drag toggles a run of
    channel pairs down and to the right of the pressed cell, each on its
    own.  The area broadcasts (asynchronously) on every mouse move, drag
    and exit so that the label strips can follow the hovered cell.  Its size
    follows the label strips.  Message thread only. */
class PatchGridXpointArea : public juce::Component,
                            public juce::ChangeBroadcaster,
                            public juce::ChangeListener,
                            public juce::ComponentListener
{
public:
    static constexpr int cellSize = 25;

    PatchGridXpointArea (DataModule* dataModule, PatchGridLabelArea* sourceArea, PatchGridLabelArea* destinationArea);
    ~PatchGridXpointArea() override;

    /** The router changed: the copy of its connections is taken again. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    int getHoveredColumn() const noexcept { return hoveredColumn; }
    int getHoveredRow() const noexcept { return hoveredRow; }
    bool isDragging() const noexcept { return dragging; }
    /** The copy of the router's audio connections shown now. */
    const PatchContainer& getPatch() const noexcept { return patch; }

    /** The fill of the cells a drag is about to toggle. */
    static juce::Colour getDragFillColour();

private:
    void setHovered (int column, int row);
    void toggleCell (int column, int row);
    void capturePatch();

    DataModule* const dataModule;
    Router* const router;
    PatchGridLabelArea* const sourceArea;
    PatchGridLabelArea* const destinationArea;
    PatchContainer patch;

    int hoveredColumn = -1, hoveredRow = -1;
    int pressedColumn = 0, pressedRow = 0;
    int dragEndColumn = -1, dragEndRow = -1;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridXpointArea)
};
