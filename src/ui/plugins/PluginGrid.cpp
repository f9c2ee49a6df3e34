#include "ui/plugins/PluginGrid.h"
#include "library/plugins/ThumbnailFile.h"
#include "look/EmbeddedImages.h"
#include "look/HalvendorLookAndFeel.h"
#include <map>

/** The format badges, parsed once while any grid lives and drawn by every
    cell of their format. */
struct PluginGrid::FormatBadges
{
    /** The badge of a format; null for formats without one. */
    const juce::Drawable* find (const juce::String& formatName)
    {
        const EmbeddedImage* picture = nullptr;
        if (formatName == "VST")
            picture = &EmbeddedImages::PlugFormatVST2;
        else if (formatName == "VST3")
            picture = &EmbeddedImages::PlugFormatVST3;
        else if (formatName == "AudioUnit")
            picture = &EmbeddedImages::PlugFormatAU;
        else
            return nullptr;

        auto& badge = parsed[formatName];
        if (badge == nullptr)
            badge = picture->createDrawable();
        return badge.get();
    }

    std::map<juce::String, std::unique_ptr<juce::Drawable>> parsed;
};

namespace
{
/** A name inside the thumbnails folder, or an empty file when the name
    cannot be made one. */
juce::File thumbnailNamed (const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (juce::File::createLegalFileName (name));
    return file.getParentDirectory() == folder ? file : juce::File();
}
} // namespace

//==============================================================================
PluginGrid::PluginGrid()
{
    cellWidth = 100;
    cellHeight = 100;
    vertical = 0;
    setOpaque (true);
}

PluginGrid::~PluginGrid() { deleteAllChildren(); }

void PluginGrid::addPlugin (const juce::PluginDescription& description)
{
    auto* cell = new PluginGridCell (description, badges->find (description.pluginFormatName));
    addAndMakeVisible (cell);
    cell->addMouseListener (this, false);
}

juce::File PluginGrid::findThumbnail (const juce::PluginDescription& description)
{
    const auto folder = ThumbnailFile::getFolder();
    if (! folder.isDirectory())
        return {};

    const auto libraryName = ThumbnailFile::fileNameFor (description);
    const juce::File candidates[] = {
        thumbnailNamed (folder, libraryName),
        thumbnailNamed (folder, description.createIdentifierString() + ".jpg"),
        thumbnailNamed (folder, libraryName.dropLastCharacters (4) + "-" + juce::String (description.uniqueId) + ".jpg"),
    };

    for (const auto& file : candidates)
        if (file != juce::File() && file.existsAsFile())
            return file;

    return {};
}

juce::String PluginGrid::shortNameOf (const juce::String& descriptiveName)
{
    return descriptiveName.length() >= 6 ? descriptiveName.substring (0, 5) : descriptiveName;
}

void PluginGrid::setHighlightedCell (int index)
{
    if (auto* old = dynamic_cast<PluginGridCell*> (getChildComponent (highlightedCell)))
        old->setHighlighted (false);

    highlightedCell = juce::isPositiveAndBelow (index, getNumChildComponents()) ? index : -1;

    if (auto* cell = dynamic_cast<PluginGridCell*> (getChildComponent (highlightedCell)))
        cell->setHighlighted (true);
}

void PluginGrid::mouseUp (const juce::MouseEvent& event)
{
    if (auto* cell = dynamic_cast<PluginGridCell*> (event.eventComponent))
    {
        chosenPlugin = cell->getDescription();
        sendChangeMessage();
    }
}

void PluginGrid::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

//==============================================================================
PluginGrid::PluginGridCell::PluginGridCell (const juce::PluginDescription& type, const juce::Drawable* formatBadge)
    : description (type),
      shortName (shortNameOf (type.descriptiveName)),
      badge (formatBadge)
{
    setOpaque (true);

    // Not yet in a grid: the default look-and-feel decides.
    accentColour = HalvendorLookAndFeel::findAccentColour (*this, shortName.hashCode())
                       .value_or (juce::Colour (placeholderColour));
}

juce::Rectangle<int> PluginGrid::PluginGridCell::getPictureArea() const
{
    return { 1, 2, getWidth() - 2, getHeight() - 3 - captionHeight };
}

juce::Rectangle<int> PluginGrid::PluginGridCell::getCaptionArea() const
{
    return { 1, getHeight() - 1 - captionHeight, getWidth() - 2, captionHeight };
}

juce::Rectangle<float> PluginGrid::PluginGridCell::getBadgeArea() const
{
    // In the picture's lower right corner.
    return { (float) getWidth() - 33.0f, (float) (getPictureArea().getBottom() - 16), 30.0f, 15.0f };
}

void PluginGrid::PluginGridCell::setHighlighted (bool shouldBeHighlighted)
{
    if (highlighted != shouldBeHighlighted)
    {
        highlighted = shouldBeHighlighted;
        repaint();
    }
}

void PluginGrid::PluginGridCell::paint (juce::Graphics& g)
{
    const int h = getHeight();
    const bool hovered = highlighted || isMouseOver (true);

    const juce::Colour background (backgroundColour);
    g.fillAll (hovered ? background.brighter (0.4f) : background);

    const auto pictureArea = getPictureArea();
    if (! thumbnail.has_value())
        thumbnail = findThumbnail (description);
    const auto image = *thumbnail != juce::File() ? juce::ImageCache::getFromFile (*thumbnail) : juce::Image();

    if (image.isValid())
    {
        g.drawImage (image, pictureArea.toFloat(), juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (hovered ? accentColour.brighter (0.4f) : accentColour);
        g.fillRect (pictureArea);
        g.setColour (juce::Colours::black);
        g.setFont ((float) (h / 4));
        g.drawFittedText (shortName, pictureArea, juce::Justification::centred, 1);
    }

    // Two lines, so that the ends of long names that differ only there
    // (the variants of one plug-in) can be told apart.
    g.setColour (juce::Colours::white);
    g.setFont (captionFontHeight);
    g.drawFittedText (description.descriptiveName, getCaptionArea(), juce::Justification::centredBottom, 2, 1.0f);

    if (badge != nullptr)
        badge->drawWithin (g, getBadgeArea(), juce::RectanglePlacement::fillDestination, 1.0f);
}
