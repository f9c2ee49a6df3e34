/*
 * Owns its copies of both drawings, so a caller may delete the originals once setImages has
 * returned.
 */
#include "ui/options/DrawableMeter.h"

DrawableMeter::DrawableMeter() = default;

DrawableMeter::~DrawableMeter() = default;

void DrawableMeter::setImages (const juce::Drawable* onDrawing, const juce::Drawable* offDrawing)
{
    onImage = onDrawing != nullptr ? onDrawing->createCopy() : nullptr;
    offImage = offDrawing != nullptr ? offDrawing->createCopy() : nullptr;
    repaint();
}
