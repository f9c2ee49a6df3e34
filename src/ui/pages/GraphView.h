#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;
class Router;

/** The wire page's drawing of the graph: nodes and wires, scaled by the
    zoom.  For now a named panel that zooms. */
class GraphView : public PlaceholderPanel
{
public:
    GraphView (DataModule* dataModule, Router* router);

    /** Scales the view by 1.1. */
    void zoomIn();
    /** Scales the view by 0.9. */
    void zoomOut();

    /** The current scale, 1 at construction. */
    float getScale() const noexcept { return scale; }

private:
    void applyScale (float factor);

    DataModule* dataModule;
    Router* router;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphView)
};
