#include "ChooserTestSupport.h"
#include "library/plugins/ThumbnailFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "ui/UiTestSupport.h"
#include "look/HalvendorLookAndFeel.h"
#include "ui/plugins/RecentPluginsComp.h"
#include "library/plugins/PluginManager.h"
#include <gtest/gtest.h>

using ChooserTestSupport::makeType;
using UiTestSupport::near;

namespace
{
/** A cell of 120 x 120 for the type, in a grid as the chooser builds it. */
struct OneCell
{
    explicit OneCell (const juce::PluginDescription& type)
    {
        grid.cellWidth = grid.cellHeight = 120;
        grid.setSize (240, 120);
        grid.addPlugin (type);
        grid.resized();
    }

    const PluginGrid::PluginGridCell& cell() { return grid.getCell (0); }
    juce::Image paint() { return grid.createComponentSnapshot (grid.getCellBounds (0)); }

    PluginGrid grid;
};

/** A plain JPEG of one colour, as the image service or a capture writes it. */
void writeJpeg (const juce::File& file, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 60, 40, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream data;
    juce::JPEGImageFormat jpeg;
    ASSERT_TRUE (jpeg.writeImageToStream (image, data));
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getDataSize()));
}

// The folders below the home folder, except the desktop's own cache
// (".cache", which the X libraries may create on first use).
juce::StringArray foldersBelow (const juce::File& root)
{
    juce::StringArray folders;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories))
        if (! entry.getFile().getRelativePathFrom (root).startsWith (".cache"))
            folders.add (entry.getFile().getRelativePathFrom (root));
    folders.sort (false);
    return folders;
}

class PluginGridTest : public ::testing::Test
{
protected:
    TemporaryAppDataFolder folder;
    ScriptedPrompts prompts;
};
} // namespace

TEST_F (PluginGridTest, PlaceholdersShowTheFirstFiveLettersInAnAccentColour)
{
    struct Case
    {
        const char* name;
        const char* shortName;
    };
    for (const auto& c : { Case { "Reverb", "Rever" }, Case { "Delay", "Delay" }, Case { "EQ", "EQ" }, Case { "", "" } })
        EXPECT_EQ (PluginGrid::shortNameOf (c.name), juce::String (c.shortName)) << c.name;

    // Both signs of the name's hash land in the look's accent table (five
    // letters of the Latin alphabet never overflow it; five of a wider one
    // do).
    juce::StringArray names { "Reverb", "Delay", "Compressor", "Zz" };
    names.add (juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x82\xa8\xe3\x82\xb3\xe3\x83\xbc"));
    bool negative = false, positive = false;
    juce::String hashes;
    {
        UiTestSupport::ScopedDefaultLook<HalvendorLookAndFeel> look;
        const auto& accents = look.look.accentColours;
        for (auto& name : names)
        {
            const int hash = PluginGrid::shortNameOf (name).hashCode();
            hashes << name << " " << hash << "; ";
            negative = negative || hash < 0;
            positive = positive || hash >= 0;
            OneCell one (makeType (name, "/x/" + name + ".so"));
            EXPECT_EQ (one.cell().getAccentColour(), accents[((hash % accents.size()) + accents.size()) % accents.size()])
                << name.toStdString();
        }
    }
    EXPECT_TRUE (negative && positive) << hashes;

    // Without the program's look: one colour for all.
    OneCell plain (makeType ("Reverb", "/x/Reverb.so"));
    EXPECT_EQ (plain.cell().getAccentColour(), juce::Colour (PluginGrid::placeholderColour));

    // The painted cell: background, the box, the black letters, the caption.
    const auto image = plain.paint();
    UiTestSupport::saveArtefact (image, "PluginGridPlaceholder.png");
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 0, 0, juce::Colour (PluginGrid::backgroundColour)));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 4, 6, juce::Colour (PluginGrid::placeholderColour)));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 4, 86, juce::Colour (PluginGrid::placeholderColour)));
    EXPECT_GT (UiTestSupport::countPixels (image, { 1, 2, 118, 87 }, juce::Colours::black, 40), 20);
    EXPECT_GT (UiTestSupport::countPixels (image, { 1, 89, 118, 30 }, juce::Colours::white, 40), 20);
}

// Variants of one plug-in whose names differ only at their ends: each
// cell's caption shows its own name, so no two look alike.
TEST_F (PluginGridTest, CaptionsOfVariantsWithLongNamesCanBeToldApart)
{
    const juce::StringArray names { "Graphic Equalizer x16 Mono", "Graphic Equalizer x16 Stereo",
                                    "Graphic Equalizer x32 Mono", "Graphic Equalizer x32 Stereo" };
    PluginGrid grid;
    grid.cellWidth = grid.cellHeight = 120;
    grid.setSize (480, 120);
    for (auto& name : names)
        grid.addPlugin (makeType (name, "/x/" + name + ".so"));
    grid.resized();
    UiTestSupport::saveArtefact (grid.createComponentSnapshot (grid.getLocalBounds()), "PluginGridVariants.png");

    juce::Array<juce::Image> captions;
    for (int i = 0; i < names.size(); ++i)
    {
        const auto cell = grid.getCellBounds (i);
        const auto area = PluginGrid::PluginGridCell::getCaptionArea (cell);
        EXPECT_TRUE (UiTestSupport::textFits (juce::Font (PluginGrid::PluginGridCell::captionFontHeight), names[i],
                                              area.toFloat()))
            << names[i];
        EXPECT_LE (PluginGrid::PluginGridCell::getBadgeArea (cell).getBottom(), (float) area.getY())
            << "the badge covers the caption";
        captions.add (grid.createComponentSnapshot (area));
    }

    auto same = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    for (int i = 0; i < captions.size(); ++i)
        for (int j = i + 1; j < captions.size(); ++j)
            EXPECT_FALSE (same (captions[i], captions[j])) << names[i] << " looks like " << names[j];
}

TEST_F (PluginGridTest, BadgesOnlyForTheThreeKnownFormats)
{
    struct Case
    {
        const char* format;
        juce::uint32 textColour; // 0: no badge
    };
    const Case cases[] = { { "VST", 0xff29aae1 }, { "VST3", 0xff99eb3f }, { "AudioUnit", 0xfffca525 },
                           { "LV2", 0 },          { "vst3", 0 } };
    const juce::Colour badgeFill (0xff3f4048);

    for (const auto& c : cases)
    {
        OneCell one (makeType ("Comp", "/x/Comp", {}, {}, c.format));
        EXPECT_EQ (one.cell().getBadge() != nullptr, c.textColour != 0) << c.format;
        EXPECT_EQ (PluginGrid::PluginGridCell::getBadgeArea ({ 0, 0, 120, 120 }), juce::Rectangle<float> (87, 73, 30, 15));

        // Painted in the picture's lower right corner, above the caption:
        // the dark box and its text.
        const auto image = one.paint();
        const juce::Rectangle<int> area (85, 73, 34, 15);
        if (c.textColour != 0)
        {
            EXPECT_GT (UiTestSupport::countPixels (image, area, badgeFill, 8), 60) << c.format;
            EXPECT_GT (UiTestSupport::countPixels (image, area, juce::Colour (c.textColour), 40), 5) << c.format;
        }
        else
        {
            EXPECT_EQ (UiTestSupport::countPixels (image, area, badgeFill, 8), 0) << c.format;
        }
    }
}

TEST_F (PluginGridTest, CellsShowTheFirstThumbnailFoundUnderItsThreeNames)
{
    const auto type = makeType ("Tape Echo", "/x/TapeEcho.vst3", "Acme", "Delay", "VST3", 4242);
    const auto thumbnails = ThumbnailFile::getFolder();
    const auto library = ThumbnailFile::forDescription (type);
    const auto byIdentifier = thumbnails.getChildFile (type.createIdentifierString() + ".jpg");
    const auto withUid = thumbnails.getChildFile ("VST3-" + ThumbnailFile::hashText ("Tape Echo") + "-4242.jpg");
    const juce::Colour red (0xffd02020), green (0xff20b040), blue (0xff2040d0);

    struct Case
    {
        bool library, identifier, uid;
        juce::Colour expected; // transparent: the placeholder
    };
    const Case cases[] = {
        { false, false, false, {} },  { true, false, false, red },  { false, true, false, green },
        { false, false, true, blue }, { true, true, true, red },     { false, true, true, green },
    };

    for (const auto& c : cases)
    {
        thumbnails.deleteRecursively();
        juce::ImageCache::releaseUnusedImages();
        if (c.library)
            writeJpeg (library, red);
        if (c.identifier)
            writeJpeg (byIdentifier, green);
        if (c.uid)
            writeJpeg (withUid, blue);

        OneCell one (type);
        const auto image = one.paint();
        const auto centre = image.getPixelAt (60, 52);
        if (c.expected.isTransparent())
        {
            EXPECT_EQ (PluginGrid::findThumbnail (type), juce::File());
            EXPECT_TRUE (near (centre, one.cell().getAccentColour(), 1)) << UiTestSupport::hex (centre);
        }
        else
        {
            EXPECT_TRUE (near (centre, c.expected, 12)) << UiTestSupport::hex (centre) << " against "
                                                        << UiTestSupport::hex (c.expected);
            // The 3:2 picture keeps its proportions: the corner of the
            // picture area stays the cell's background.
            EXPECT_TRUE (UiTestSupport::pixelIs (image, 3, 5, juce::Colour (PluginGrid::backgroundColour)));
        }
    }
    UiTestSupport::saveArtefact (OneCell (type).paint(), "PluginGridThumbnail.png");

    // A file that is no picture leaves the placeholder.
    thumbnails.deleteRecursively();
    juce::ImageCache::releaseUnusedImages();
    ASSERT_TRUE (thumbnails.createDirectory());
    ASSERT_TRUE (library.replaceWithText ("not a picture"));
    OneCell broken (type);
    EXPECT_TRUE (UiTestSupport::pixelIs (broken.paint(), 60, 52, broken.cell().getAccentColour()));
}

TEST_F (PluginGridTest, NamesWithSlashesOrDotsNeverLeaveTheThumbnailsFolder)
{
    const auto home = folder.getHome();
    ThumbnailFile::getFolder(); // the application-support folder itself exists in a running program
    const auto before = foldersBelow (home);

    for (const juce::String name : { "../../../escaped/x", "a/b/c", "..", "/etc/passwd" })
    {
        auto type = makeType (name, "/x/" + name, {}, {}, "VST3");
        type.pluginFormatName = "../VST3";

        // Painting looks, and creates nothing.
        OneCell one (type);
        one.paint();
        EXPECT_EQ (foldersBelow (home), before) << name << ": " << foldersBelow (home).joinIntoString (", ");

        // A picture stored under the identifier made a plain file name is found.
        const auto thumbnails = ThumbnailFile::getFolder();
        const auto stored =
            thumbnails.getChildFile (juce::File::createLegalFileName (type.createIdentifierString() + ".jpg"));
        writeJpeg (stored, juce::Colours::green);
        const auto found = PluginGrid::findThumbnail (type);
        EXPECT_EQ (found, stored) << name;
        EXPECT_EQ (found.getParentDirectory(), thumbnails) << name;
        thumbnails.deleteRecursively();
    }
}

TEST_F (PluginGridTest, AClickOnACellChoosesItsTypeAndTellsTheListeners)
{
    PluginGrid grid;
    grid.cellWidth = grid.cellHeight = 120;
    grid.setSize (400, 240);
    grid.addPlugin (makeType ("Alpha", "/x/Alpha.vst3"));
    grid.addPlugin (makeType ("Beta", "/x/Beta.vst3"));
    grid.resized();

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } counter;
    grid.addChangeListener (&counter);

    // Between the cells: nothing.
    grid.mouseUp (UiTestSupport::mouseEventAt (grid, { 300.0f, 200.0f }));
    grid.dispatchPendingMessages();
    EXPECT_EQ (grid.getChosenPlugin(), nullptr);
    EXPECT_EQ (counter.changes, 0);

    // The badge and the caption belong to the cell.
    const auto beta = grid.getCellBounds (1);
    ASSERT_NE (grid.getCell (1).getBadge(), nullptr);
    EXPECT_EQ (grid.getCellAt (PluginGrid::PluginGridCell::getBadgeArea (beta).getCentre().toInt()), 1);
    EXPECT_EQ (grid.getCellAt (beta.getPosition() + juce::Point<int> (60, 110)), 1);

    grid.mouseUp (UiTestSupport::mouseEventAt (grid, beta.getPosition().toFloat() + juce::Point<float> (100.0f, 100.0f)));
    grid.dispatchPendingMessages();
    ASSERT_NE (grid.getChosenPlugin(), nullptr);
    EXPECT_EQ (grid.getChosenPlugin()->name, "Beta");
    EXPECT_EQ (counter.changes, 1);
    grid.removeChangeListener (&counter);
}

// The grid paints only the cells its clip region touches: any part of it,
// row by row or column by column, looks as in a picture of the whole grid,
// and the cell under the mouse or marked for Return is the brighter one.
TEST_F (PluginGridTest, AnyPaintedPartLooksAsTheWholeGridAndTheLitCellIsBrighter)
{
    const juce::Colour background (PluginGrid::backgroundColour);
    for (const int vertical : { 0, 1 })
    {
        SCOPED_TRACE (vertical == 0 ? "row by row" : "column by column");
        // 14 cells, three to a row (or column): five rows, the last with two.
        const auto flip = [vertical] (juce::Rectangle<int> r) {
            return vertical == 0 ? r : juce::Rectangle<int> (r.getY(), r.getX(), r.getHeight(), r.getWidth());
        };
        PluginGrid grid;
        grid.cellWidth = grid.cellHeight = 120;
        grid.vertical = vertical;
        grid.setBounds (flip ({ 0, 0, 370, 600 }));
        for (int i = 0; i < 14; ++i)
            grid.addPlugin (makeType ("Type " + juce::String (i), "/x/" + juce::String (i) + ".so", {}, {},
                                      i % 2 == 0 ? "VST" : "VST3"));
        grid.resized();
        const auto whole = grid.createComponentSnapshot (grid.getLocalBounds());

        // Across rows, the first lines of a row, the last lines of a row,
        // a corner of the last row with a missing cell, the whole grid.
        // (Text is drawn where its box meets the clip, so no area ends in
        // the pixels a caption's descenders spill below its box; the edges
        // of glyphs and badges may differ by a shade.)
        for (const auto area : { juce::Rectangle<int> (50, 130, 200, 240), juce::Rectangle<int> (0, 240, 370, 2),
                                 juce::Rectangle<int> (0, 110, 370, 10), juce::Rectangle<int> (230, 490, 140, 110),
                                 juce::Rectangle<int> (0, 0, 370, 600) })
        {
            const auto part = grid.createComponentSnapshot (flip (area));
            const auto expected = whole.getClippedImage (flip (area));
            int differing = 0;
            for (int y = 0; y < part.getHeight(); ++y)
                for (int x = 0; x < part.getWidth(); ++x)
                    differing += near (part.getPixelAt (x, y), expected.getPixelAt (x, y), 16) ? 0 : 1;
            EXPECT_EQ (differing, 0) << flip (area).toString();
        }

        // Cell 4 under the mouse, then cell 5 marked for Return; a cell's
        // corner shows its background.
        const auto corner = [&grid] (int i) {
            const auto at = grid.getCellBounds (i).getPosition();
            return grid.createComponentSnapshot ({ at.x, at.y, 1, 1 }).getPixelAt (0, 0);
        };
        grid.mouseMove (UiTestSupport::mouseEventAt (grid, grid.getCellBounds (4).getCentre().toFloat()));
        EXPECT_EQ (grid.getHoveredCell(), 4);
        EXPECT_TRUE (near (corner (4), background.brighter (0.4f), 1)) << UiTestSupport::hex (corner (4));
        EXPECT_TRUE (near (corner (3), background, 1));
        grid.mouseExit (UiTestSupport::mouseEventAt (grid, { -5.0f, -5.0f }));
        EXPECT_EQ (grid.getHoveredCell(), -1);
        EXPECT_TRUE (near (corner (4), background, 1));

        grid.setHighlightedCell (5);
        EXPECT_TRUE (near (corner (5), background.brighter (0.4f), 1));
        grid.setHighlightedCell (14); // no such cell
        EXPECT_EQ (grid.getHighlightedCell(), -1);
        EXPECT_TRUE (near (corner (5), background, 1));
    }
}

TEST_F (PluginGridTest, TheRecentColumnStacksFiveRowsInItsHeight)
{
    PluginManager manager { juce::File(), juce::File() };
    for (auto* name : { "One", "Two", "Three" })
    {
        const auto type = makeType (name, juce::String ("/x/") + name + ".vst3");
        manager.getKnownList().addType (type);
        manager.addRecentPlugin (type.createIdentifierString());
    }

    RecentPluginsComp recent (&manager);
    EXPECT_EQ (recent.getWidth(), 600);
    recent.setSize (120, 374);
    auto& grid = recent.getGrid();
    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (1, 22, 118, 351));
    EXPECT_EQ (grid.cellHeight, 68); // (374 - 30) / 5
    EXPECT_EQ (grid.cellWidth, 116);
    ASSERT_EQ (grid.getNumCells(), 3);
    EXPECT_EQ (grid.getCellBounds (0), juce::Rectangle<int> (1, 0, 116, 68));
    EXPECT_EQ (grid.getCellBounds (2), juce::Rectangle<int> (1, 136, 116, 68));
    // Newest first.
    EXPECT_EQ (grid.getCell (0).getDescription().name, "Three");

    auto* label = dynamic_cast<juce::Label*> (recent.findChildWithID ("recentLabel"));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Recent:");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 0, 150, 24));
}
