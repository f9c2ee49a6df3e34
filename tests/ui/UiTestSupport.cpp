/*
 * Captures and checks what a user interface shows, for tests on an X11 screen. Pictures come from
 * paintImage(), which draws off screen, or from grabScreen(), which reads the root window;
 * pixelIs() and countPixels() then compare them through near(). grabWhen() and focusWindow() poll
 * while the message loop runs, since a window paints and gains focus some time after it is asked
 * to. findCutTexts() works without pixels: it walks a component tree and measures labels and
 * toggle buttons with textFits().
 */
#include "ui/UiTestSupport.h"
#include "support/TestHelpers.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace UiTestSupport
{
juce::Image paintImage (int w, int h, const std::function<void (juce::Graphics&)>& fn, juce::Colour background)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (juce::Colours::black);
    fn (g);
    return image;
}

// Compares each channel on its own, limit included, and ignores alpha: red 128 against 132 passes
// with tolerance 4 and fails with 3.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

std::string hex (juce::Colour c) { return ("0x" + c.toString()).toStdString(); }

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << hex (actual)
                                         << ", expected " << hex (expected);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    // Clipping keeps the loops on real pixels: in an image 10 wide, an area from x 8 with width 5
    // counts columns 8 and 9.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    juce::Image result (juce::Image::RGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return result;

    const auto root = DefaultRootWindow (display);
    XSync (display, False);
    if (auto* xImage = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                  (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (xImage, x, y);
                // The shifts assume 8-bit channels laid out as 0xRRGGBB: a pixel of 0x336699 gives
                // red 0x33, green 0x66 and blue 0x99.
                pixels.setPixelColour (x, y,
                                       juce::Colour ((juce::uint8) ((p & xImage->red_mask) >> 16),
                                                     (juce::uint8) ((p & xImage->green_mask) >> 8),
                                                     (juce::uint8) (p & xImage->blue_mask)));
            }
        XDestroyImage (xImage);
    }
    XCloseDisplay (display);
    return result;
}

// Returns the last picture taken even when the time ran out, so the caller must check it again.
juce::Image grabWhen (juce::Component& component, const std::function<bool (const juce::Image&)>& check,
                      int timeoutMs)
{
    juce::Image picture;
    TestHelpers::runMessageLoopUntil (
        [&] {
            picture = grabScreen (component.getScreenBounds());
            return check (picture);
        },
        timeoutMs);
    return picture;
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                               int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // position and now serve for the press as well, so the event has no drag distance and no time
    // since the press.
    return { source, position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks,
             false };
}

bool focusWindow (juce::Component& window)
{
    return TestHelpers::runMessageLoopUntil ([&window] {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return false;
        if (! peer->isFocused())
            peer->grabFocus();
        return peer->isFocused() && juce::Process::isForegroundProcess();
    });
}

juce::File saveArtefact (const juce::Image& image, const juce::String& fileName)
{
    auto file = TestHelpers::artefactFolder().getChildFile (fileName);
    // FileOutputStream appends to an existing file, so an old picture is removed first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
bool textFits (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area)
{
    if (text.trim().isEmpty())
        return true;
    // A shortfall of up to one pixel in height is allowed: a font 15 high fits an area of 14.5,
    // but not one of 13.
    if (area.getWidth() <= 0.0f || area.getHeight() + 1.0f < font.getHeight())
        return false; // no room, or a line taller than the area spills over its neighbours

    // Wrapping breaks between words, so a word wider than the area is cut whatever the height.
    for (const auto& word : juce::StringArray::fromTokens (text, " \n", {}))
        if (font.getStringWidthFloat (word) > area.getWidth())
            return false;

    // Rounded down, but at least 1 for an area that the tolerance above let through. A font 15
    // high in an area 32 high gives 2 lines; a text that wraps to a height of 45 counts as 3 and
    // is cut.
    const int maxLines = juce::jmax (1, (int) (area.getHeight() / font.getHeight()));
    if (maxLines == 1)
        return ! text.containsChar ('\n') && font.getStringWidthFloat (text) <= area.getWidth();

    juce::GlyphArrangement wrapped;
    wrapped.addJustifiedText (font, text, 0.0f, 0.0f, area.getWidth(), juce::Justification::left);
    const auto lines = juce::roundToInt (wrapped.getBoundingBox (0, -1, true).getHeight() / font.getHeight());
    return lines <= maxLines;
}

juce::StringArray findCutTexts (juce::Component& root)
{
    juce::StringArray cut;

    // The part of a component inside all its parents up to root, in its own
    // coordinates.
    auto visiblePart = [&root] (juce::Component& c) {
        auto area = c.getLocalBounds();
        // Each parent's bounds are brought into c's coordinates and intersected, ending with
        // root's own. A child 100 wide at x 60 in a parent 120 wide keeps 60.
        for (auto* p = &c; p != &root && p->getParentComponent() != nullptr; p = p->getParentComponent())
            area = area.getIntersection (c.getLocalArea (p->getParentComponent(),
                                                        p->getParentComponent()->getLocalBounds()));
        return area;
    };

    // A std::function, as the lambda calls itself. root's own text is not measured, just that of
    // its descendants, and a hidden child takes its whole subtree out.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            const auto shown = visiblePart (*child);
            // Text clipped fully out of view does not count as cut, nor does a label directly
            // inside a Slider.
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && ! shown.isEmpty()
                                                                  && dynamic_cast<juce::Slider*> (&parent) == nullptr)
            {
                const auto textArea = label->getBorderSize().subtractedFrom (shown).toFloat();
                if (! textFits (label->getFont(), label->getText(), textArea))
                    cut.add (label->getName() + " \"" + label->getText() + "\" in " + textArea.toString());
            }
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child); toggle != nullptr && ! shown.isEmpty())
            {
                // As the program's look draws a toggle: the tick, then the
                // text in a font of at most 15.
                const auto fontHeight = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
                // A toggle 20 high has a font of 15, so the text starts at 16 + 5 = 21; 100
                // visible pixels leave 77 after the 2 trimmed on the right.
                const auto textX = (int) (fontHeight * 1.1f) + 5;
                const auto textArea = shown.withTrimmedLeft (textX).withTrimmedRight (2).toFloat();
                if (! textFits (juce::Font (fontHeight), toggle->getButtonText(), textArea))
                    cut.add (toggle->getName() + " \"" + toggle->getButtonText() + "\" in " + textArea.toString());
            }
            visit (*child);
        }
    };
    visit (root);
    return cut;
}
} // namespace UiTestSupport
