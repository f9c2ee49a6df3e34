#include "ui/pages/GraphView.h"

GraphView::GraphView (DataModule* module, Router* graphRouter)
    : PlaceholderPanel ("Wire View"), dataModule (module), router (graphRouter)
{
}

void GraphView::zoomIn() { applyScale (1.1f); }
void GraphView::zoomOut() { applyScale (0.9f); }

void GraphView::applyScale (float factor)
{
    scale *= factor;
    setTransform (juce::AffineTransform::scale (scale));
}
