/*
 * Gives the program's widgets their look by filling JUCE's colour table once and overriding the
 * drawing and layout callbacks. The constructor copies the palette into the look, and most
 * callbacks read it back through findColour, so a single component can still override a colour;
 * some paint straight from the palette constants. Painting keeps no state between calls: sizes are
 * worked out from the width and height handed in. Pictures come from EmbeddedImages, as drawables
 * in alert boxes and as cached images in title bars. Cases without a special look go on to
 * LookAndFeel_V3.
 */
#include "look/HalvendorLookAndFeel.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include <cmath>

using namespace juce;

// The base class has already filled in its own colours when this body runs. The table below
// replaces the listed ones, and an id that is not listed keeps the base's value, as
// Slider::thumbColourId does.
HalvendorLookAndFeel::HalvendorLookAndFeel()
{
    // Text that asks for the default sans-serif font gets this typeface, including the Font
    // objects below that are made from a height alone.
    setDefaultSansSerifTypefaceName (getSansSerifTypefaceName());

    // Pairs of colour id and value. If an id were entered twice, the later pair would win, because
    // setColour replaces the earlier value.
    const std::pair<int, Colour> colours[] = {
        { TextButton::buttonColourId, Colour (0xff3c3c3c) },
        { TextButton::buttonOnColourId, colourActiveGreen },
        { TextButton::textColourOffId, colourWhite },
        { TextButton::textColourOnId, Colour (0xff000000) },
        { ToggleButton::textColourId, colourWhite },
        { TextEditor::backgroundColourId, colourControlGrey },
        { TextEditor::textColourId, colourWhite },
        { TextEditor::highlightColourId, colourControlLight },
        { TextEditor::highlightedTextColourId, Colours::black },
        { TextEditor::outlineColourId, Colours::black },
        { TextEditor::focusedOutlineColourId, Colour (0xff1e1e1e) },
        { ComboBox::backgroundColourId, colourRowDark },
        { ComboBox::textColourId, colourWhite },
        { ComboBox::outlineColourId, Colours::black },
        { ComboBox::buttonColourId, colourLightGrey },
        { ScrollBar::backgroundColourId, Colour (0xff1e1e1e) },
        { ScrollBar::thumbColourId, Colour (0xffebebeb) },
        { ScrollBar::trackColourId, Colour (0xff3c3c3c) },
        { ListBox::backgroundColourId, colourRowDark },
        { ListBox::outlineColourId, Colour (0xff000000) },
        { ListBox::textColourId, colourWhite },
        { Slider::textBoxTextColourId, colourWhite },
        { Slider::textBoxBackgroundColourId, colourControlGrey },
        { Slider::textBoxHighlightColourId, colourControlLight },
        { Slider::textBoxOutlineColourId, Colours::black },
        { PopupMenu::backgroundColourId, colourDarkGrey }, // dark like every other window
        { PopupMenu::textColourId, colourWhite },
        { PopupMenu::highlightedBackgroundColourId, Colour (0xff3399ff) },
        { PopupMenu::highlightedTextColourId, Colours::white },
        { TabbedButtonBar::frontOutlineColourId, Colours::black },
        { TreeView::backgroundColourId, colourRowDark },
        { TreeView::selectedItemBackgroundColourId, colourRowSelected },
        { FileSearchPathListComponent::backgroundColourId, colourRowDark },
        { AlertWindow::backgroundColourId, colourDarkGrey },
        { AlertWindow::textColourId, colourWhite },
        { AlertWindow::outlineColourId, Colours::black },
        { Label::textColourId, colourWhite },
        { Label::backgroundWhenEditingColourId, Colours::darkgrey },
        { Label::textWhenEditingColourId, colourWhite },
        { Label::outlineWhenEditingColourId, colourHighlightBlue },
        { Toolbar::backgroundColourId, colourDarkGrey },
        { Toolbar::buttonMouseOverBackgroundColourId, colourDarkGrey.darker (0.4f) },
        { Toolbar::buttonMouseDownBackgroundColourId, colourDarkGrey.brighter (0.4f) },
        { iconButtonColourId, Colour (0xff6f798a) },
        { iconButtonOnColourId, Colour (0xff535353) },

        // Framework widgets that would otherwise draw black text on the dark
        // backgrounds above: the file chooser's dialog, its path and name
        // boxes, list and tree, tree lines, the text caret, property rows,
        // group boxes, the key-mapping editor and links.  (Tooltips keep
        // their light background with black text.)
        { FileChooserDialogBox::titleTextColourId, colourWhite },
        { FileBrowserComponent::currentPathBoxBackgroundColourId, colourRowDark },
        { FileBrowserComponent::currentPathBoxTextColourId, colourWhite },
        { FileBrowserComponent::currentPathBoxArrowColourId, colourLightGrey },
        { FileBrowserComponent::filenameBoxBackgroundColourId, colourControlGrey },
        { FileBrowserComponent::filenameBoxTextColourId, colourWhite },
        { DirectoryContentsDisplayComponent::textColourId, colourWhite },
        { DirectoryContentsDisplayComponent::highlightColourId, colourRowSelected },
        { DirectoryContentsDisplayComponent::highlightedTextColourId, Colours::black },
        { TreeView::linesColourId, colourWhite.withAlpha (0.3f) },
        { CaretComponent::caretColourId, colourWhite },
        { PropertyComponent::backgroundColourId, colourRowDark },
        { PropertyComponent::labelTextColourId, colourWhite },
        { TextPropertyComponent::backgroundColourId, colourControlGrey },
        { TextPropertyComponent::textColourId, colourWhite },
        { BooleanPropertyComponent::backgroundColourId, colourControlGrey },
        { GroupComponent::outlineColourId, colourWhite.withAlpha (0.4f) },
        { GroupComponent::textColourId, colourWhite },
        { KeyMappingEditorComponent::backgroundColourId, colourRowDark },
        { KeyMappingEditorComponent::textColourId, colourWhite },
        { HyperlinkButton::textColourId, colourHighlightBlue.brighter (0.6f) },
    };

    // Stores the colours in the look itself. A component's own setColour still takes precedence
    // over them when findColour searches.
    for (auto& [id, colour] : colours)
        setColour (id, colour);

    // The order matters, because findAccentColour picks by index: inserting a colour in the middle
    // changes the accent of each higher number. The leading ff is the alpha byte, which makes the
    // colours opaque.
    for (auto argb : { 0xff4fc4f6, 0xfffcb150, 0xffe36176, 0xff11a8ab, 0xff8de690, 0xff728cb8, 0xffffd673,
                       0xff225b66, 0xff8dbf67 })
        accentColours.add (Colour ((uint32) argb));
}

HalvendorLookAndFeel::~HalvendorLookAndFeel() = default;

// Maps any number, negative ones too, onto the accent table by wrapping round. The result is empty
// when the component is drawn by another kind of look or the table holds nothing, so the caller
// needs a colour of its own to fall back on.
std::optional<Colour> HalvendorLookAndFeel::findAccentColour (const Component& component, int n)
{
    // getLookAndFeel() searches the component, its parents and then the default look, so the
    // accents come from the look the component is really painted with.
    if (auto* look = dynamic_cast<HalvendorLookAndFeel*> (&component.getLookAndFeel()))
    {
        const int count = look->accentColours.size();
        // The remainder of a negative number is negative in C++, hence the added count and the
        // second remainder. With nine colours, n = 10 gives 1, and n = -1 gives -1, then 8, the
        // last colour. The test for an empty table also prevents a division by zero.
        if (count > 0)
            return look->accentColours[((n % count) + count) % count];
    }
    return std::nullopt;
}

// Looks for the candidates in order of preference, so Liberation Sans is taken only where Arial is
// not installed.
String HalvendorLookAndFeel::getSansSerifTypefaceName()
{
    // The initialiser runs once, at the first call, because listing the installed typefaces is
    // slow. A font installed while the program runs is not noticed until the next start.
    static const String name = [] {
        const auto installed = Font::findAllTypefaceNames();
        for (auto* candidate : { "Arial", "Liberation Sans" })
            if (installed.contains (candidate))
                return String (candidate);
        // Neither is installed: keep asking for Arial, as the program always has.
        return String ("Arial");
    }();
    return name;
}

//==============================================================================
void HalvendorLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                                 bool isMouseOverButton, bool isButtonDown)
{
    // The layers go from back to front: filled body, dark outline, then light and dark edges that
    // give a raised look.
    const int w = button.getWidth(), h = button.getHeight();

    Path outline;
    // Set in by one pixel on each side, so that the outline, which is centred on this path, is not
    // cut off at the component's border.
    outline.addRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 1.0f);

    // The pressed shade needs the mouse over the button as well. A button held down while the
    // pointer is elsewhere keeps its plain colour.
    auto base = backgroundColour;
    if (isMouseOverButton)
        base = isButtonDown ? backgroundColour.brighter (0.2f) : backgroundColour.brighter (0.03f);

    // Runs from slightly lighter at the top to the base colour at the bottom edge.
    g.setGradientFill (ColourGradient (base.brighter (0.07f), 0.0f, 0.0f, base, 0.0f, (float) h, false));
    g.fillPath (outline);

    g.setColour (Colour (0xff0a0a0a));
    g.strokePath (outline, PathStrokeType (1.0f));

    // Both helpers treat the end coordinate as exclusive and draw nothing when the range is empty,
    // so tiny buttons do no harm. For w = 100 the horizontal line covers x = 2 to 97; for w = 4 it
    // would run from 2 to 2 and is left out.
    auto horizontalLine = [&g] (int y, int x1, int x2) { if (x2 > x1) g.fillRect (x1, y, x2 - x1, 1); };
    auto verticalLine = [&g] (int x, int y1, int y2) { if (y2 > y1) g.fillRect (x, y1, 1, y2 - y1); };

    // Light falls from the top left: these two edges are brighter than the body, and the bottom
    // and right ones below are darker. They are derived from base, so they follow the hover and
    // pressed shades. Drawn after the outline, they lie over its inner half.
    g.setColour (base.brighter (0.3f));
    horizontalLine (1, 2, w - 2);
    verticalLine (1, 1, h - 2);

    g.setColour (base.darker (0.12f));
    horizontalLine (h - 2, 2, w - 2);
    verticalLine (w - 2, 1, h - 2);
}

// The box and the text scale with the height until the font reaches 15. At h = 16 the font is 12
// and the box area 13.2, placed 1.4 from the top; at h = 24 the font stops at 15 and the area at
// 16.5.
void HalvendorLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool isMouseOverButton,
                                             bool isButtonDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    const float fontSize = jmin (15.0f, (float) h * 0.75f);
    const float tickSize = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) h - tickSize) * 0.5f, tickSize, tickSize, button.getToggleState(),
                 button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (fontSize);
    // Has to come after setColour, which would replace the reduced opacity with that of the new
    // colour.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // Leaves a small gap after the box. With a box area of 16.5 the text starts at 16 + 5 = 21,
    // while the painted box ends at 18.5.
    const int textX = (int) tickSize + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, w - textX - 2, h, Justification::centredLeft, 10);
}

// Draws no tick mark: the fill colour alone tells ticked from unticked. The colour is first
// darkened for a disabled box and then brightened for hover or press, so a disabled box under the
// mouse gets both changes.
void HalvendorLookAndFeel::drawTickBox (Graphics& g, Component&, float x, float y, float w, float h, bool ticked,
                                        bool isEnabled, bool isMouseOverButton, bool isButtonDown)
{
    auto colour = ticked ? colourTickGreen : Colour (0xff646464);
    if (! isEnabled)
        colour = colour.darker (0.5f);
    if (isMouseOverButton || isButtonDown)
        colour = colour.brighter (0.4f);

    // Smaller than the area passed in, which leaves room around the frame. An area 16.5 wide that
    // starts at x = 4 gives a box from 5 to 18.5.
    const Rectangle<float> box (x + 1.0f, y + 2.0f, w - 3.0f, h - 3.0f);
    g.setColour (colour);
    g.fillRect (box);
    g.setColour (Colours::black);
    g.drawRect (box, 1.0f);
}

void HalvendorLookAndFeel::drawScrollbar (Graphics& g, ScrollBar& scrollbar, int x, int y, int width, int height,
                                          bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                          bool isMouseOver, bool isMouseDown)
{
    // Paints the whole component, so the thumb below always lands on a fresh background.
    g.fillAll (scrollbar.findColour (ScrollBar::backgroundColourId, true));

    // Remains empty when thumbSize is 0, and then the fill and the stroke at the end draw nothing.
    Path thumb;
    if (thumbSize > 0)
    {
        if (isScrollbarVertical)
        {
            // A quarter of the width is kept free on each side and at both ends. For a width of 16
            // the indent is 4 and the thumb 8 wide with round ends of radius 4; a thumb from 20
            // with length 40 is painted from 24 to 56.
            const float indent = (float) width * 0.25f;
            const float thumbWidth = (float) width - 2.0f * indent;
            thumb.addRoundedRectangle ((float) x + indent, (float) thumbStartPosition + indent, thumbWidth,
                                       (float) thumbSize - 2.0f * indent, thumbWidth * 0.5f);
        }
        else
        {
            // The same geometry with the axes exchanged: the height now sets the indent and the
            // rounding.
            const float indent = (float) height * 0.25f;
            const float thumbHeight = (float) height - 2.0f * indent;
            thumb.addRoundedRectangle ((float) thumbStartPosition + indent, (float) y + indent,
                                       (float) thumbSize - 2.0f * indent, thumbHeight, thumbHeight * 0.5f);
        }
    }

    // Dragging counts as active too, so the thumb stays highlighted when the pointer leaves the
    // bar during a drag.
    const bool active = isMouseOver || isMouseDown;
    const auto thumbColour = active ? colourHighlightBlue : scrollbar.findColour (ScrollBar::thumbColourId, true);

    g.setColour (thumbColour);
    g.fillPath (thumb);
    // The edge colour is derived from the fill, with a stronger contrast while the thumb is
    // highlighted, so it stays visible on either colour.
    g.setColour (thumbColour.contrasting (active ? 0.2f : 0.1f));
    g.strokePath (thumb, PathStrokeType (1.0f));
}

// Paints vertical sliders as a fader with a large cap. The other styles are passed to the base
// class unchanged.
void HalvendorLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float minSliderPos, float maxSliderPos,
                                             const Slider::SliderStyle style, Slider& slider)
{
    if (style != Slider::LinearVertical)
    {
        LookAndFeel_V3::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                          slider);
        return;
    }

    // The cap is sized from the width, and its travel is what remains of the length. With width
    // 40, y 0 and height 200 the cap is 28 by 47.6 and travel is 152.4, so a position of 200 puts
    // its top at 152.4 and its lower edge exactly at 200.
    const float thumbWidth = (float) width * 0.7f;
    const float thumbHeight = thumbWidth * 1.7f;
    const float bottom = (float) (y + height);
    const float travel = bottom - thumbHeight;
    const float half = thumbHeight * 0.5f;
    const float quarter = thumbHeight * 0.25f;

    // The constructor does not set this id, so the colour comes from the slider itself or from the
    // base look.
    const auto thumbColour = slider.findColour (Slider::thumbColourId);
    const auto top = thumbColour.darker (0.4f), low = thumbColour.brighter (0.1f);

    g.setColour (Colours::dimgrey);
    // Scale marks at fixed slider values, placed by the slider's own value-to-position mapping, so
    // a skewed range moves them correctly.
    for (double value : { 1.0, 0.5, 0.316, 0.1 })
    {
        const auto position = (float) slider.getPositionOfValue (value);
        // Uses the same scaling as the cap plus half its height, so a mark meets the line on the
        // cap when the slider has that value. With the sizes above, position 50 gives 38.1 + 23.8
        // = 61.9, so row 62.
        g.fillRect (x, roundToInt (position / bottom * travel + half), width, 1);
    }

    // The groove goes over the marks and under the cap, which is why it is drawn between them.
    g.setColour (Colours::black);
    g.fillRect (x + width / 2 - 1, y, 2, height);

    // Squeezes the position into the travel, so the cap stays whole at both ends instead of being
    // cut off. It must match the formula of the marks above.
    const float thumbTop = sliderPos / bottom * travel;
    const float thumbLeft = (float) x + ((float) width - thumbWidth) * 0.5f;

    // One strip of the cap, shaded from dark at its top to light at its bottom. The repeated
    // shading makes three strips look like ridges.
    auto band = [&] (float bandTop, float bandHeight) {
        g.setGradientFill (ColourGradient (top, 0.0f, bandTop, low, 0.0f, bandTop + bandHeight, false));
        g.fillRect (thumbLeft, bandTop, thumbWidth, bandHeight);
    };
    // The heights of a quarter, a half and a quarter add up to the full cap without a gap.
    band (thumbTop, quarter);
    band (thumbTop + quarter, half);
    band (thumbTop + quarter + half, quarter);

    g.setColour (Colours::black);
    // The centre line that is read against the marks. It is rounded to a whole pixel as they are,
    // so the two can coincide.
    g.fillRect (thumbLeft, (float) roundToInt (thumbTop + half), thumbWidth, 1.0f);
    g.drawRect (Rectangle<float> (thumbLeft - 0.1f, thumbTop, thumbWidth + 0.2f, thumbHeight), 1.5f);
}

// While pressed, the button area and its arrows exchange colours. The outline is drawn after both
// fills, so the button area cannot cover it.
void HalvendorLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                         int buttonY, int buttonW, int buttonH, ComboBox& box)
{
    const auto background = box.findColour (ComboBox::backgroundColourId);
    const auto button = box.findColour (ComboBox::buttonColourId);

    g.fillAll (background);
    g.setColour (isButtonDown ? button : background);
    g.fillRect (buttonX, buttonY, buttonW, buttonH);
    g.setColour (box.findColour (ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    // A disabled box shows no arrows, which is the only sign of that state drawn here.
    if (box.isEnabled())
    {
        const float bx = (float) buttonX, by = (float) buttonY, bw = (float) buttonW, bh = (float) buttonH;
        Path arrows;
        // The first triangle points up and the second down, mirrored about the middle. In an area
        // of 20 by 20 at the origin the tips are at y = 3 and 17 and the bases at 9 and 11, both
        // from x = 4 to 16.
        arrows.addTriangle (bx + 0.5f * bw, by + 0.15f * bh, bx + 0.8f * bw, by + 0.45f * bh, bx + 0.2f * bw,
                            by + 0.45f * bh);
        arrows.addTriangle (bx + 0.5f * bw, by + 0.85f * bh, bx + 0.8f * bw, by + 0.55f * bh, bx + 0.2f * bw,
                            by + 0.55f * bh);
        g.setColour (isButtonDown ? background : button);
        g.fillPath (arrows);
    }
}

Font HalvendorLookAndFeel::getComboBoxFont (ComboBox& box)
{
    // Follows the height up to a limit of 15: a box 16 high gets 13.6, and one 20 high gets 15
    // instead of 17. The letters are narrowed to fit longer entries.
    return Font (jmin (15.0f, (float) box.getHeight() * 0.85f)).withHorizontalScale (0.9f);
}

// Shows a plain bar for a progress from 0 up to but not including 1, and moving stripes for other
// values. The stripes take their position from the clock, so no animation state is kept, but they
// move only if the bar is repainted.
void HalvendorLookAndFeel::drawProgressBar (Graphics& g, ProgressBar&, int width, int height, double progress,
                                            const String& textToShow)
{
    g.fillAll (colourProgressBackground);
    const auto foreground = colourTickGreen;

    if (progress >= 0.0 && progress < 1.0)
    {
        g.setColour (foreground);
        // The two-pixel margin on each side is taken off before scaling: with width 204 and
        // progress 0.5 the bar is 100 wide.
        g.fillRect (2, 2, roundToInt ((width - 4) * progress), height - 4);
    }
    else if (width > 0 && height > 0)
    {
        // No known progress (negative, complete or not a number): moving stripes.
        g.setColour (foreground.darker (0.4f));
        g.fillRect (2, 2, width - 4, height - 4);

        // One period of the pattern, a coloured half and a gap. The test for a positive height
        // above keeps it from being zero, which the remainder below could not take.
        const int stripe = height * 2;
        // Moves by one pixel every 40 ms and starts again after a full period, where the pattern
        // looks the same, so no jump is seen. For a height of 20 that is 40 pixels in 1.6 seconds.
        // A growing offset shifts the stripes to the left.
        const int offset = (int) ((Time::getMillisecondCounter() / 40) % (uint32) stripe);

        Path stripes;
        // Runs one period past the right edge, because each stripe leans to the left towards its
        // lower end and would otherwise leave the bottom corner bare.
        for (float x = (float) -offset; x < (float) (width + stripe); x += (float) stripe)
            stripes.addQuadrilateral (x, 0.0f, x + (float) stripe * 0.5f, 0.0f, x, (float) height,
                                      x - (float) stripe * 0.5f, (float) height);

        // A transparent image whose colour stops two pixels short of each edge. Used as the fill,
        // it clips the slanted stripes to the same margin as the plain bar.
        Image fill (Image::ARGB, width, height, true);
        {
            // Drawing into the image ends with this block, before the image is used as a fill.
            Graphics fillGraphics (fill);
            fillGraphics.setColour (foreground);
            fillGraphics.fillRect (2, 2, width - 4, height - 4);
        }

        // The image is as large as the bar and anchored at its origin, so its margins line up. The
        // darker fill beneath shows faintly through the 85 per cent opacity.
        g.setTiledImageFill (fill, 0, 0, 0.85f);
        g.fillPath (stripes);
    }

    if (textToShow.isNotEmpty())
    {
        // The text can lie over the background and the bar at once, so its colour is chosen to
        // contrast with both.
        g.setColour (Colour::contrasting (colourProgressBackground, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, Justification::centred, false);
    }
}

//==============================================================================
void HalvendorLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    // Asks the look and not a component, so the colour set in the constructor applies to all menus
    // that use this look.
    g.fillAll (findColour (PopupMenu::backgroundColourId));
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawRect (0, 0, width, height, 1);
}

Font HalvendorLookAndFeel::getPopupMenuFont() { return Font (15.0f); }

void HalvendorLookAndFeel::drawCallOutBoxBackground (CallOutBox& box, Graphics& g, const Path& path, Image& cachedImage)
{
    // A window is see-through only with a compositing manager; without one
    // (a bare X server) what lies around the box's outline and arrow shows
    // black.  There the whole window takes the box's colour, with a thin
    // black frame, and the outline is drawn on it.
    if (! Desktop::canUseSemiTransparentWindows())
    {
        g.fillAll (colourDarkGrey);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawRect (box.getLocalBounds(), 1);
        g.setColour (Colours::white.withAlpha (0.8f));
        g.strokePath (path, PathStrokeType (2.0f));
        return;
    }
    // Only this route hands over cachedImage; the opaque one above paints directly and leaves it
    // alone.
    LookAndFeel_V3::drawCallOutBoxBackground (box, g, path, cachedImage);
}

void HalvendorLookAndFeel::drawMenuBarBackground (Graphics&, int, int, bool, MenuBarComponent&)
{
    // Transparent: the menu bar shows whatever lies behind it.
}

// Measuring and painting an item both take their font from here, so the text fits the width
// reserved for it. A bar 25 high gives a font of 20.
Font HalvendorLookAndFeel::getMenuBarFont (MenuBarComponent& menuBar, int, const String&)
{
    return Font ((float) menuBar.getHeight() * 0.8f);
}

int HalvendorLookAndFeel::getMenuBarItemWidth (MenuBarComponent& menuBar, int itemIndex, const String& itemText)
{
    // Rounds up so that the last letter is not cut, then adds 12 pixels, about six on each side of
    // the centred text. A text 40.3 wide gives 53.
    return (int) std::ceil (getMenuBarFont (menuBar, itemIndex, itemText).getStringWidthFloat (itemText)) + 12;
}

int HalvendorLookAndFeel::getDefaultMenuBarHeight() { return 25; }

void HalvendorLookAndFeel::drawMenuBarItem (Graphics& g, int width, int height, int itemIndex,
                                            const String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                            MenuBarComponent& menuBar)
{
    // An item stays highlighted while its menu is open, even after the pointer has moved into the
    // menu. Otherwise nothing is filled, and what lies behind the transparent bar shows through.
    if (isMouseOverItem || isMenuOpen)
        g.fillAll (colourTitleBar.brighter (0.1f));

    g.setColour (colourWhite);
    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, Justification::centred, 1);
}

//==============================================================================
void HalvendorLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea,
                                         TextLayout& textLayout)
{
    g.fillAll (alert.findColour (AlertWindow::backgroundColourId));

    // Stays 0 for an alert without an icon, so the text then uses its full area.
    int textOffset = 0;
    const auto type = alert.getAlertType();
    if (type != MessageBoxIconType::NoIcon)
    {
        const auto& picture = type == MessageBoxIconType::WarningIcon ? EmbeddedImages::alertWarningIcon
                              : type == MessageBoxIconType::InfoIcon  ? EmbeddedImages::alertInfoIcon
                                                                      : EmbeddedImages::alertQuestionIcon;
        // A new drawable is parsed at each paint and freed at the end of this block. If it cannot
        // be made, the box is still drawn, just without a picture.
        if (auto icon = picture.createDrawable())
            icon->drawWithin (g, Rectangle<float> (15.0f, (float) (alert.getHeight() / 2 - 40), 70.0f, 70.0f),
                              RectanglePlacement::stretchToFit, 1.0f);
        // The icon spans x = 15 to 85, so the text moves by 85 to clear it.
        textOffset = 85;
    }

    g.setColour (alert.findColour (AlertWindow::textColourId));
    // The left edge moves right and the width shrinks by the same amount, which leaves the right
    // edge in place: an area at 30 with width 300 becomes 115 with width 215.
    textLayout.draw (g, Rectangle<int> (textArea.getX() + textOffset, textArea.getY(),
                                        textArea.getWidth() - textOffset, textArea.getHeight())
                            .toFloat());

    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight(), 1);
}

Font HalvendorLookAndFeel::getAlertWindowMessageFont() { return Font (15.0f); }

Font HalvendorLookAndFeel::getAlertWindowFont() { return Font (18.0f); }

//==============================================================================
void HalvendorLookAndFeel::drawTitleBarBackground (DocumentWindow& window, Graphics& g, int w, int h)
{
    // An inactive window gets the slightly lighter bar.
    g.fillAll (window.isActiveWindow() ? colourTitleBar : colourTitleBar.brighter (0.1f));
    g.setColour (colourTitleBar.darker (0.4f));
    // The line is centred on the lower edge, so only its upper half falls inside the bar.
    g.drawLine (0.0f, (float) h, (float) w, (float) h, 1.0f);
}

// Places the icon and the title as one block, then draws the icon and gives the rest of the block
// to the text.
void HalvendorLookAndFeel::drawDocumentWindowTitleBar (DocumentWindow& window, Graphics& g, int w, int h,
                                                       int titleSpaceX, int titleSpaceW, const Image* icon,
                                                       bool drawTitleTextOnLeft)
{
    if (w <= 0 || h <= 0)
        return;

    drawTitleBarBackground (window, g, w, h);

    const Font font ((float) h * 0.55f);
    g.setFont (font);

    int textW = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    int iconW = 0, iconH = 0;
    // The height is tested because it is the divisor below; an empty image counts as no icon.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        // The icon is scaled to the font's height in its own proportions, plus 4 pixels of space.
        // With a font height of 14, a square icon of 32 takes 14 + 4 = 18.
        iconH = (int) font.getHeight();
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    textW = jmin (titleSpaceW, textW + iconW);
    // Centres on the whole bar, not on the free space, and then keeps the block within that space.
    // With w = 400 and space from 10 to 310, a block of 100 goes to 150; one of 260 would start at
    // 70 and end at 330, so it moves back to 50.
    int textX = drawTitleTextOnLeft ? titleSpaceX : jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (iconW > 0)
    {
        // Dims the icon of an inactive window. The colour set for the text afterwards also resets
        // this opacity.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // Derived from the bar's colour, so the title stays readable if the palette changes.
    g.setColour (colourTitleBar.contrasting (1.0f).darker (0.4f));
    g.drawText (window.getName(), textX, 0, textW, h, Justification::centredLeft, true);
}

// Creates the button for one title-bar function. The window that calls it takes ownership, and the
// images come from getImage(), so the entries used have to be PNG.
Button* HalvendorLookAndFeel::createDocumentWindowButton (int buttonType)
{
    auto makeButton = [] (const String& name, const EmbeddedImage& normal, const Image& down) {
        auto* button = new ImageButton (name);
        // The button takes the image's size at first, and later changes of its bounds do not scale
        // the picture. With no hover image the normal one is shown, and an empty down image falls
        // back the same way. The threshold of 0 makes the transparent parts clickable too.
        button->setImages (true, false, true, normal.getImage(), 1.0f, {}, Image(), 1.0f, {}, down, 1.0f, {}, 0.0f);
        return button;
    };

    switch (buttonType)
    {
        case DocumentWindow::closeButton:
            return makeButton ("closeWindowButton", EmbeddedImages::titleBarCloseImage, Image());
        case DocumentWindow::maximiseButton:
            // The second image appears while the button is pressed or toggled on, and
            // DocumentWindow toggles this button on when the window is full screen.
            return makeButton ("maximiseWindowButton", EmbeddedImages::titleBarMaximiseImage,
                               EmbeddedImages::titleBarRestoreImage.getImage());
        case DocumentWindow::minimiseButton:
            return makeButton ("minimiseWindowButton", EmbeddedImages::titleBarMinimiseImage, Image());
        default:
            return nullptr;
    }
}

// Starts with the close button at the outer edge and works inwards. A button that is null takes no
// room, so the others close up.
void HalvendorLookAndFeel::positionDocumentWindowButtons (DocumentWindow&, int titleBarX, int titleBarY,
                                                          int titleBarW, int titleBarH, Button* minimiseButton,
                                                          Button* maximiseButton, Button* closeButton,
                                                          bool positionTitleBarButtonsOnLeft)
{
    // With a bar 24 high the buttons are 21 wide. On the right of a bar 400 wide, close is at 374,
    // the next at 348 and the last at 327; the extra quarter width sets the close button apart.
    const int buttonW = titleBarH - titleBarH / 8;
    const bool left = positionTitleBarButtonsOnLeft;
    int x = left ? titleBarX + 4 : titleBarX + titleBarW - buttonW - buttonW / 4;

    if (closeButton != nullptr)
    {
        closeButton->setBounds (x, titleBarY, buttonW, titleBarH);
        x += left ? buttonW : -(buttonW + buttonW / 4);
    }

    // Exchanges the local pointers only. On the left the order becomes close, minimise, maximise,
    // so the branch below then places the minimise button.
    if (left)
        std::swap (minimiseButton, maximiseButton);

    if (maximiseButton != nullptr)
    {
        maximiseButton->setBounds (x, titleBarY, buttonW, titleBarH);
        x += left ? buttonW : -buttonW;
    }

    if (minimiseButton != nullptr)
        minimiseButton->setBounds (x, titleBarY, buttonW, titleBarH);
}

//==============================================================================
void HalvendorLookAndFeel::drawTableHeaderBackground (Graphics& g, TableHeaderComponent& header)
{
    const int w = header.getWidth(), h = header.getHeight();
    g.fillAll (Colour (0xffbababa));

    g.setColour (Colours::black);
    g.drawRect (0, 0, w, h, 1);
    // Counts visible columns only, as the true asks for, so the index given to getColumnPosition
    // matches. Each divider is the last pixel column inside its header cell.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).getRight() - 1, 0, 1, h);
}

void HalvendorLookAndFeel::paintToolbarBackground (Graphics& g, int width, int height, Toolbar& toolbar)
{
    const auto background = toolbar.findColour (Toolbar::backgroundColourId);
    const bool vertical = toolbar.isVertical();
    // The shading runs across the bar's thickness: from left to right in a vertical toolbar, from
    // top to bottom in a horizontal one.
    g.setGradientFill (ColourGradient (background, 0.0f, 0.0f, background.darker (0.1f),
                                       vertical ? (float) width - 1.0f : 0.0f,
                                       vertical ? 0.0f : (float) height - 1.0f, false));
    g.fillAll();
}

void HalvendorLookAndFeel::paintToolbarButtonBackground (Graphics& g, int, int, bool isMouseOver, bool isMouseDown,
                                                         ToolbarItemComponent& item)
{
    // Pressed is tested first because a pressed button usually has the mouse over it as well. With
    // neither, nothing is painted and the toolbar shows through.
    if (isMouseDown)
        g.fillAll (item.findColour (Toolbar::buttonMouseDownBackgroundColourId, true));
    else if (isMouseOver)
        g.fillAll (item.findColour (Toolbar::buttonMouseOverBackgroundColourId, true));
}

// Draws seven blocks in a rounded frame and lights them from the left; level is a fraction, with 1
// for a full meter.
void HalvendorLookAndFeel::drawLevelMeter (Graphics& g, int width, int height, float level)
{
    const float w = (float) width, h = (float) height;

    g.setColour (Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (Colours::white.withAlpha (0.15f));
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 3.0f, 1.0f);

    constexpr int blocks = 7;
    // Rounds to the nearest block: 0.6 gives 4.2, so four are lit, and the seventh needs about
    // 0.93. A level above 1 lights all seven and a negative one none, since the loop below only
    // compares with the index.
    const int lit = roundToInt ((float) blocks * level);
    // Three pixels stay free at each end. A width of 76 leaves 10 for each block, of which 8 are
    // painted and 2 form the gap.
    const float blockW = (w - 6.0f) / (float) blocks;

    for (int i = 0; i < blocks; ++i)
    {
        // Only the last block lights up in the alert colour; unlit ones stay faintly visible.
        g.setColour (i < lit ? (i < blocks - 1 ? colourActiveGreen : colourAlertPink)
                             : colourPanelBackground.withAlpha (0.6f));
        g.fillRoundedRectangle (3.0f + (float) i * blockW + blockW * 0.1f, 3.0f, blockW * 0.8f, h - 6.0f,
                                blockW * 0.1f);
    }
}

void HalvendorLookAndFeel::layoutFileBrowserComponent (FileBrowserComponent& browser,
                                                       DirectoryContentsDisplayComponent* fileList,
                                                       FilePreviewComponent* preview, ComboBox* currentPathBox,
                                                       TextEditor* filenameBox, Button* goUpButton)
{
    // The base class places the parts; only the colours are changed afterwards.
    LookAndFeel_V3::layoutFileBrowserComponent (browser, fileList, preview, currentPathBox, filenameBox, goUpButton);

    // Gives the labels directly inside the browser the light text of the alert windows. A colour
    // set on the label itself takes precedence over the one from its look, and setting it again at
    // each layout changes nothing.
    for (auto* child : browser.getChildren())
        if (auto* label = dynamic_cast<Label*> (child))
            label->setColour (Label::textColourId, findColour (AlertWindow::textColourId));
}
