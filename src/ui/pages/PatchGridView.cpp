#include "ui/pages/PatchGridView.h"

PatchGridView::PatchGridView (DataModule* module) : PlaceholderPanel ("Patch Grid"), dataModule (module)
{
}

void PatchGridView::refreshHardwareChannelNames()
{
    resized();
    repaint();
}
