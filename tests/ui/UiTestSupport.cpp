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
    return { source, position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks,
             false };
}

juce::File saveArtefact (const juce::Image& image, const juce::String& fileName)
{
    auto file = TestHelpers::artefactFolder().getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace UiTestSupport
