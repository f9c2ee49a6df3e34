/*
 * Replaces the steps by which JUCE draws a tab. drawTabButton asks createTabButtonShape for an
 * outline at the origin, moves it to the button's active area, and then draws shadow, fill and
 * title in that order, each over the last. The mouse state is passed along but changes nothing, so
 * a tab looks the same when hovered or pressed.
 */
#include "ui/look/SpecialLooks.h"
#include "look/ColourPalette.h"

using namespace juce;

int SpecialLooks::getTabButtonSpaceAroundImage() { return 4; }

// Zero overlap also makes the indent in createTabButtonShape zero, so the tabs have straight
// sides; a larger value would slant them.
int SpecialLooks::getTabButtonOverlap (int) { return 0; }

// The length ignores the title, so a long title has to be fitted by drawTabButtonText.
int SpecialLooks::getTabButtonBestWidth (TabBarButton&, int) { return 40; }

void SpecialLooks::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    Path shape;
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);

    const auto area = button.getActiveArea();
    // The shape is built from (0, 0), so it must be moved before the shadow and the fill use it.
    shape.applyTransform (AffineTransform::translation ((float) area.getX(), (float) area.getY()));

    DropShadow (Colour (0x7f000000), 2, { 0, 1 }).drawForPath (g, shape);

    fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void SpecialLooks::createTabButtonShape (TabBarButton& button, Path& p, bool, bool)
{
    const auto area = button.getActiveArea();
    const float w = (float) area.getWidth(), h = (float) area.getHeight();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const bool vertical = orientation == TabbedButtonBar::TabsAtLeft || orientation == TabbedButtonBar::TabsAtRight;
    // The overlap is asked for with the tab's depth, which is its width on a vertical bar and its
    // height on a horizontal one.
    const float indent = (float) getTabButtonOverlap ((int) (vertical ? w : h));

    Path shape;
    switch (orientation)
    {
        case TabbedButtonBar::TabsAtLeft:
            // A plain rectangle that leaves 2 pixels free on its right side.
            shape.addRectangle (0.0f, 0.0f, w - 2.0f, h);
            break;

        case TabbedButtonBar::TabsAtRight:
            // The side at x = 0 flares 4 pixels beyond the tab: a 40 x 30 tab gives a shape from x
            // -4 to 40 and y -4 to 34. The top and bottom cases do the same on their own inner
            // side.
            shape.startNewSubPath (0.0f, 0.0f);
            shape.lineTo (w, indent);
            shape.lineTo (w, h - indent);
            shape.lineTo (0.0f, h);
            shape.lineTo (-4.0f, h + 4.0f);
            shape.lineTo (-4.0f, -4.0f);
            shape.closeSubPath();
            break;

        case TabbedButtonBar::TabsAtBottom:
            shape.startNewSubPath (0.0f, 0.0f);
            shape.lineTo (indent, h);
            shape.lineTo (w - indent, h);
            shape.lineTo (w, 0.0f);
            shape.lineTo (w + 4.0f, -4.0f);
            shape.lineTo (-4.0f, -4.0f);
            shape.closeSubPath();
            break;

        case TabbedButtonBar::TabsAtTop:
        default:
            shape.startNewSubPath (0.0f, h);
            shape.lineTo (indent, 0.0f);
            shape.lineTo (w - indent, 0.0f);
            shape.lineTo (w, h);
            shape.lineTo (w + 4.0f, h + 4.0f);
            shape.lineTo (-4.0f, h + 4.0f);
            shape.closeSubPath();
            break;
    }

    p = shape.createPathWithRoundedCorners (3.0f);
}

void SpecialLooks::fillTabButtonShape (TabBarButton& button, Graphics& g, const Path& path, bool, bool)
{
    const bool front = button.isFrontTab();
    // The alpha is multiplied, not replaced, so a tab behind the front one lets what lies under it
    // show through.
    g.setColour (front ? colourPanelBackground : colourPanelBackground.withMultipliedAlpha (0.3f));
    g.fillPath (path);

    g.setColour (Colours::black);
    g.strokePath (path, PathStrokeType (1.0f, PathStrokeType::mitered, PathStrokeType::butt));
}

void SpecialLooks::drawTabButtonText (TabBarButton& button, Graphics& g, bool, bool)
{
    const auto area = button.getTextArea();
    g.setFont (Font (15.0f));
    g.setColour (button.isFrontTab() ? Colours::white : Colours::white.darker (0.1f));
    // Only the size of the text area is used; the box starts 2 pixels down, which lowers the
    // centred title by as much. A long title may take two lines and be squeezed to 90 % of its
    // width.
    g.drawFittedText (button.getButtonText(), Rectangle<int> (0, 2, area.getWidth(), area.getHeight()),
                      Justification::centred, 2, 0.9f);
}
