/*
 * Draws plug-in types as a grid of lightweight cells and reports the clicked one. Mouse positions
 * and clip regions are turned into cell indices by the layout base class, and the cells at those
 * indices are repainted or painted. A cell refers to its type, held in copies or by the caller,
 * and fills its cached fields when paint or a getter first needs them. Hover and highlight are
 * kept as two separate indices, and either one makes a cell lit.
 */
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

        // The lookup adds a null entry for a format seen for the first time, which the next lines
        // fill. The drawable stays at its address when other formats are added, so cells may keep
        // the plain pointer.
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
    // The parent check catches names that are legal but still lead elsewhere: ".." resolves to the
    // folder above, whose parent is not the thumbnails folder.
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

// Defined here because releasing the shared badges needs the complete FormatBadges type.
PluginGrid::~PluginGrid() = default;

void PluginGrid::addPlugin (const juce::PluginDescription& description)
{
    // A deque does not move its elements when it grows at the end, so the reference that the cell
    // takes to the new copy stays valid.
    cells.emplace_back (copies.emplace_back (description), *this);
}

void PluginGrid::addPlugins (const juce::Array<const juce::PluginDescription*>& types)
{
    for (const auto* type : types)
        cells.emplace_back (*type, *this);
}

int PluginGrid::getCellAt (juce::Point<int> position) const
{
    const int index = getCellIndexAt (position);
    // The layout can answer with a place after the last cell, which counts as no cell. A negative
    // index passes through as it is.
    return index < getNumCells() ? index : -1;
}

juce::File PluginGrid::findThumbnail (const juce::PluginDescription& description)
{
    const auto folder = ThumbnailFile::getFolder();
    if (! folder.isDirectory())
        return {};

    const auto libraryName = ThumbnailFile::fileNameFor (description);
    // Tried in this order, so the library's own name wins. With a library name of a.jpg and a uid
    // of 7, the last candidate is a-7.jpg.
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
    // "Reverb" has six characters and becomes "Rever", while "Delay" with five stays whole.
    return descriptiveName.length() >= 6 ? descriptiveName.substring (0, 5) : descriptiveName;
}

void PluginGrid::repaintCell (int index)
{
    if (juce::isPositiveAndBelow (index, getNumCells()))
        repaint (getCellBounds (index));
}

void PluginGrid::setHighlightedCell (int index)
{
    const int old = highlightedCell;
    // An index outside the cells clears the mark instead of being kept, so a cell added later
    // cannot become lit by it.
    highlightedCell = juce::isPositiveAndBelow (index, getNumCells()) ? index : -1;
    if (highlightedCell != old)
    {
        repaintCell (old);
        repaintCell (highlightedCell);
    }
}

void PluginGrid::setHoveredCell (int index)
{
    // Mouse moves inside one cell end here and cause no repaint.
    if (index != hoveredCell)
    {
        repaintCell (hoveredCell);
        hoveredCell = index;
        repaintCell (hoveredCell);
    }
}

void PluginGrid::mouseEnter (const juce::MouseEvent& event) { setHoveredCell (getCellAt (event.getPosition())); }
void PluginGrid::mouseMove (const juce::MouseEvent& event) { setHoveredCell (getCellAt (event.getPosition())); }
void PluginGrid::mouseExit (const juce::MouseEvent&) { setHoveredCell (-1); }

void PluginGrid::mouseUp (const juce::MouseEvent& event)
{
    // The press position counts, not the release: dragging to another cell before letting go still
    // chooses the first one.
    const int index = getCellAt (event.getEventRelativeTo (this).getMouseDownPosition());
    if (index >= 0)
    {
        chosenPlugin = getCell (index).getDescription();
        // Change messages are merged, so after two quick clicks a listener may be called once and
        // then finds the later type.
        sendChangeMessage();
    }
}

void PluginGrid::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));

    // Only the cells in the clip region: the grid is as large as all its
    // cells, the screen shows a few of them.
    const auto clip = g.getClipBounds();
    const auto range = getCellRangeIn (clip);
    // The range may reach past the last cell, hence the limit; the intersection test below then
    // drops cells of the range that lie outside the clip.
    for (int i = range.getStart(); i < juce::jmin (range.getEnd(), getNumCells()); ++i)
    {
        const auto area = getCellBounds (i);
        if (area.intersects (clip))
            getCell (i).paint (g, area, i == hoveredCell || i == highlightedCell);
    }
}

void PluginGrid::resized()
{
    GridLayout::resized();
    repaint();
}

//==============================================================================
PluginGrid::PluginGridCell::PluginGridCell (const juce::PluginDescription& type, const PluginGrid& owner)
    : description (type),
      grid (owner)
{
}

const juce::Drawable* PluginGrid::PluginGridCell::getBadge() const
{
    // The optional tells "not looked up yet" from a stored null, which means that the format has
    // no badge.
    if (! badge.has_value())
        badge = grid.badges->find (description.pluginFormatName);
    return *badge;
}

const juce::String& PluginGrid::PluginGridCell::getShortName() const
{
    if (! shortName.has_value())
        shortName = shortNameOf (description.descriptiveName);
    return *shortName;
}

juce::Colour PluginGrid::PluginGridCell::getAccentColour() const
{
    // The key is the hash of the short name, so plug-ins with equal short names ask for the same
    // colour.
    if (! accentColour.has_value())
        accentColour = HalvendorLookAndFeel::findAccentColour (grid, getShortName().hashCode())
                           .value_or (juce::Colour (placeholderColour));
    return *accentColour;
}

juce::Rectangle<int> PluginGrid::PluginGridCell::getPictureArea (juce::Rectangle<int> cell)
{
    // A 100 by 100 cell at the origin gets a picture of 98 by 67 from y 2 to 69; the caption
    // follows directly, from 69 to 99.
    return { cell.getX() + 1, cell.getY() + 2, cell.getWidth() - 2, cell.getHeight() - 3 - captionHeight };
}

juce::Rectangle<int> PluginGrid::PluginGridCell::getCaptionArea (juce::Rectangle<int> cell)
{
    return { cell.getX() + 1, cell.getBottom() - 1 - captionHeight, cell.getWidth() - 2, captionHeight };
}

juce::Rectangle<float> PluginGrid::PluginGridCell::getBadgeArea (juce::Rectangle<int> cell)
{
    // In the picture's lower right corner.
    return { (float) cell.getRight() - 33.0f, (float) (getPictureArea (cell).getBottom() - 16), 30.0f, 15.0f };
}

void PluginGrid::PluginGridCell::paint (juce::Graphics& g, juce::Rectangle<int> area, bool lit) const
{
    juce::Graphics::ScopedSaveState state (g);
    // Keeps a cell's drawing out of its neighbours, which may not be repainted in this pass. The
    // saved state restores the clip on return.
    g.reduceClipRegion (area);

    const juce::Colour background (backgroundColour);
    g.setColour (lit ? background.brighter (0.4f) : background);
    g.fillRect (area);

    const auto pictureArea = getPictureArea (area);
    // An empty file is stored too, so a type without a picture is not searched for again at the
    // next paint.
    if (! thumbnail.has_value())
        thumbnail = findThumbnail (description);
    const auto image = *thumbnail != juce::File() ? juce::ImageCache::getFromFile (*thumbnail) : juce::Image();

    if (image.isValid())
    {
        g.drawImage (image, pictureArea.toFloat(), juce::RectanglePlacement::centred);
    }
    else
    {
        const auto accent = getAccentColour();
        g.setColour (lit ? accent.brighter (0.4f) : accent);
        g.fillRect (pictureArea);
        g.setColour (juce::Colours::black);
        // A quarter of the cell height, 25 for a cell of 100.
        g.setFont ((float) (area.getHeight() / 4));
        g.drawFittedText (getShortName(), pictureArea, juce::Justification::centred, 1);
    }

    // Two lines, so that the ends of long names that differ only there
    // (the variants of one plug-in) can be told apart.
    g.setColour (juce::Colours::white);
    g.setFont (captionFontHeight);
    // The scale of 1.0 forbids squeezing the letters; a name too long for two lines is cut short
    // instead.
    g.drawFittedText (description.descriptiveName, getCaptionArea (area), juce::Justification::centredBottom, 2, 1.0f);

    if (auto* formatBadge = getBadge())
        formatBadge->drawWithin (g, getBadgeArea (area), juce::RectanglePlacement::fillDestination, 1.0f);
}
