/*
 * Produces a picture of a plug-in editor by one of two routes. capture looks the format name up
 * through isForeignEditor: an editor of an unlisted format is rendered by JUCE, while for a listed
 * one the screen bounds are scaled and handed to grabScreenArea. That function opens its own X
 * connection, reads the rectangle from the root window and uses maskShape and channel to convert
 * the display's pixel layout to 8-bit RGB.
 */
#include "engine/hosting/PluginEditorCapture.h"
#include "engine/hosting/PluginFormatList.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <memory>

namespace
{
/** The shift and width of a colour mask of an X image (e.g. 0xff0000: 16, 8). */
void maskShape (unsigned long mask, int& shift, int& bits)
{
    // Trailing zeros of the mask give the shift, and the run of ones after them gives the width:
    // 0x07e0 yields shift 5 and bits 6.
    shift = 0;
    bits = 0;
    // A zero mask has no set bit to stop at, so the first loop below would never end.
    if (mask == 0)
        return;
    while ((mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

juce::uint8 channel (unsigned long pixel, int shift, int bits)
{
    // A width of 0 would make the divisor below 0.
    if (bits == 0)
        return 0;
    const auto value = (pixel >> shift) & ((1ul << bits) - 1);
    // Wide channels keep their top eight bits, narrower ones are stretched so that full intensity
    // still reaches 255. For 5 bits, 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131.
    return (juce::uint8) (bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}
} // namespace

juce::Image PluginEditorCapture::capture (juce::AudioProcessorEditor& editor, const juce::String& formatName)
{
    if (! isForeignEditor (formatName))
        return editor.getWidth() > 0 && editor.getHeight() > 0 ? editor.createComponentSnapshot (editor.getLocalBounds())
                                                                : juce::Image();

    if (! editor.isShowing())
        return {};

    double scale = 1.0;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        scale = display->scale;

    // Fractional edges are rounded outwards so that no edge pixel is lost: at scale 1.5, x 101
    // with width 301 spans 151.5 to 603 and becomes 151 to 603.
    return grabScreenArea ((editor.getScreenBounds().toDouble() * scale).getSmallestIntegerContainer());
}

bool PluginEditorCapture::isForeignEditor (const juce::String& formatName)
{
    return PluginFormatList::getIndexOfFormat (formatName) >= 0;
}

juce::Image PluginEditorCapture::grabScreenArea (juce::Rectangle<int> area)
{
    // A connection of its own: the framework's is not reachable from here,
    // and a short one for one picture costs nothing worth noting.
    std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
    if (display == nullptr)
        return {};

    const auto screen = DefaultScreen (display.get());
    const auto root = RootWindow (display.get(), screen);
    // XGetImage on the root window raises an X error, not just a null result, for a rectangle that
    // reaches beyond the screen, so the area is cut first.
    area = area.getIntersection ({ 0, 0, DisplayWidth (display.get(), screen), DisplayHeight (display.get(), screen) });
    if (area.isEmpty())
        return {};

    // Everything drawn so far (also by the plug-in's own connection) is on
    // the screen before it is read.
    XSync (display.get(), False);

    // XDestroyImage is a macro and has no address to pass as a deleter, hence the lambda.
    const auto destroy = [] (XImage* image) { XDestroyImage (image); };
    std::unique_ptr<XImage, decltype (destroy)> pixels (
        XGetImage (display.get(), root, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                   AllPlanes, ZPixmap),
        destroy);
    if (pixels == nullptr)
        return {};

    int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
    maskShape (pixels->red_mask, redShift, redBits);
    maskShape (pixels->green_mask, greenShift, greenBits);
    maskShape (pixels->blue_mask, blueShift, blueBits);
    if (redBits == 0 || greenBits == 0 || blueBits == 0) // not a true-colour screen
        return {};

    // The pixels start uncleared, because the loop below writes each of them.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            bitmap.setPixelColour (x, y,
                                   juce::Colour (channel (pixel, redShift, redBits), channel (pixel, greenShift, greenBits),
                                                 channel (pixel, blueShift, blueBits)));
        }

    return image;
}
