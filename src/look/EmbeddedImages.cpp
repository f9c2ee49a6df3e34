/*
 * Decodes one embedded picture in the form its isSvg flag allows; the accessor for the other form
 * returns an empty result.
 */
#include "look/EmbeddedImages.h"

std::unique_ptr<juce::Drawable> EmbeddedImage::createDrawable() const
{
    if (! isSvg)
        return nullptr;
    return juce::Drawable::createFromImageData (getData(), (size_t) size);
}

juce::Image EmbeddedImage::getImage() const
{
    if (isSvg)
        return {};
    return juce::ImageCache::getFromMemory (getData(), size);
}
