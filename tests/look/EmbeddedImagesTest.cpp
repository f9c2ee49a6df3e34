/*
 * Checks the embedded pictures against two hand-kept tables, one for SVG drawings and one for
 * bitmaps. A drawing is parsed as XML to compare its colours and elements, then turned into a
 * drawable to compare its geometry, and finally painted to see that it shows. A bitmap is decoded
 * and its pixels are counted by alpha. The tables' lengths are asserted and add up to the length
 * of the full list, so a new picture needs a row here and new counts. The last test paints the
 * drawings into one sheet for a person to look at.
 */
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/EmbeddedImages.h"
#include <gtest/gtest.h>
#include <set>

using namespace UiTestSupport;

namespace
{
// One expected row for an SVG. The image is held by reference, so a row points at the embedded
// object itself and copies nothing.
struct Drawing
{
    const EmbeddedImage& image;
    // Chooses how the size is tested: with a view box, width and height must match its numbers;
    // without one, only their ratio is compared, within a tenth.
    bool hasViewBox;
    float width, height; // the view box, or the drawing's approximate size
    // Written in lower case, because collectColours lowers what it reads and the two sets must be
    // equal.
    std::set<std::string> colours;
};

// Every drawing with its size or proportions and the colours it is drawn in.
const Drawing drawings[] = {
    { EmbeddedImages::AddChainIcon, true, 89.44f, 27.0f, { "#ade861", "#f5f5f5" } },
    { EmbeddedImages::AddIcon, false, 45.0f, 45.0f, { "#000000" } },
    { EmbeddedImages::AddPlugIcon, true, 79.66f, 27.06f, { "#ade861", "#f5f5f5" } },
    { EmbeddedImages::alertInfoIcon, false, 78.0f, 78.0f, { "#000000", "#96d480" } },
    { EmbeddedImages::alertQuestionIcon, false, 78.0f, 78.0f, { "#000000", "#92bed7" } },
    { EmbeddedImages::alertWarningIcon, false, 83.0f, 72.0f, { "#000000", "#f14e65" } },
    { EmbeddedImages::ArrowDown, false, 38.0f, 42.0f, { "#d2d5d8" } },
    { EmbeddedImages::ArrowRight, false, 42.0f, 38.0f, { "#d2d5d8" } },
    { EmbeddedImages::AudioCueIcon, false, 52.0f, 52.0f, { "#8fe954" } },
    { EmbeddedImages::AudioMuteIcon, false, 30.0f, 44.0f, { "#000000" } },
    { EmbeddedImages::AudioMuteOnIcon, false, 50.0f, 40.0f, { "#000000" } },
    { EmbeddedImages::AudioPanelIcon, false, 60.0f, 39.0f, { "#ffffff" } },
    { EmbeddedImages::BusWarning, true, 143.98f, 126.97f, { "#d55734" } },
    { EmbeddedImages::ButtonControlIcon, false, 35.0f, 35.0f, { "#8dbf67", "#d4d4d4" } },
    { EmbeddedImages::BypassIcon, false, 54.0f, 50.0f, { "#84c7cf", "#a7ea59" } },
    { EmbeddedImages::BypassOnIcon, false, 54.0f, 50.0f, { "#000000" } },
    { EmbeddedImages::ChainInputsIcon, false, 59.0f, 30.0f, { "#25a7fc", "#fccb56" } },
    { EmbeddedImages::ChainOutputsIcon, false, 59.0f, 30.0f, { "#fccb56" } },
    { EmbeddedImages::ChannelChangeIcon, false, 28.0f, 19.0f, { "#cccccc" } },
    { EmbeddedImages::CloseIcon, false, 33.0f, 29.0f, { "#000000" } },
    { EmbeddedImages::CommentCueIcon, false, 60.0f, 57.0f, { "#225b66", "#d2d5d8" } },
    { EmbeddedImages::ControllerMapCueIcon, false, 42.0f, 47.0f, { "#000000", "#ffffff" } },
    { EmbeddedImages::CueAudioStopAction, true, 54.0f, 54.0f, { "#d2d4d7", "#db1278" } },
    { EmbeddedImages::CueCueAction, true, 58.0f, 32.0f, { "#b3da5c" } },
    { EmbeddedImages::CueGroupIcon, false, 54.0f, 54.0f, { "#fccb56" } },
    { EmbeddedImages::CueListSettingsIcon, false, 50.0f, 50.0f, { "#000000" } },
    { EmbeddedImages::CueListsPanelIcon, false, 51.0f, 51.0f, { "#ffffff" } },
    { EmbeddedImages::CueViewSetAction, true, 43.0f, 41.0f, { "#8ee6e8" } },
    { EmbeddedImages::CueWorkSpaceChange, true, 59.0f, 59.0f, { "#61acec" } },
    { EmbeddedImages::DeleteIcon, false, 33.0f, 29.0f, { "#ff0a7b" } },
    { EmbeddedImages::duplicateSymbol, true, 40.0f, 46.0f, { "#598527", "#8fe954" } },
    { EmbeddedImages::EditorIcon, false, 60.0f, 31.0f, { "#000000" } },
    { EmbeddedImages::EditorOnIcon, false, 60.0f, 31.0f, { "#8fe954" } },
    { EmbeddedImages::FaderControlIcon, false, 35.0f, 35.0f, { "#17a3a5", "#ffffff" } },
    { EmbeddedImages::FadeSymbol, true, 48.28f, 45.72f, { "#b3da5c" } },
    { EmbeddedImages::FilterIcon, false, 25.0f, 37.0f, { "#ffffff" } },
    { EmbeddedImages::FolderIcon, true, 27.0f, 22.0f, { "#bda663", "#ebce7b" } },
    { EmbeddedImages::GainCueIcon, false, 36.0f, 36.0f, { "#fccb56" } },
    { EmbeddedImages::GenericCueIcon, false, 41.0f, 42.0f, { "#a3e757" } },
    { EmbeddedImages::GlobalSnapshotCueIcon, false, 54.0f, 54.0f, { "#8fe954" } },
    { EmbeddedImages::GlobalSnapshotsPanelIcon, false, 58.0f, 58.0f, { "#ffffff" } },
    { EmbeddedImages::HardwareInputsIcon, false, 68.0f, 50.0f, { "#25a7fc", "#6f798a" } },
    { EmbeddedImages::IsolateIcon, false, 46.0f, 41.0f, { "#000000" } },
    { EmbeddedImages::KnobControlIcon, false, 36.0f, 36.0f, { "#fccb56" } },
    { EmbeddedImages::LedOffIcon, false, 10.0f, 10.0f, { "#2f2f2f" } },
    { EmbeddedImages::LedOnIcon, false, 10.0f, 10.0f, { "#8fe954" } },
    { EmbeddedImages::MapEditorIcon, false, 58.0f, 22.0f, { "#25a7fc" } },
    { EmbeddedImages::MarkerEnd, true, 35.0f, 65.0f, { "#ca0088" } },
    { EmbeddedImages::MarkerPlay, true, 35.0f, 65.0f, { "#61acec" } },
    { EmbeddedImages::MarkerStart, true, 35.0f, 65.0f, { "#99eb3f" } },
    { EmbeddedImages::MidiIndicatorIcon, false, 34.0f, 34.0f, { "#000000" } },
    { EmbeddedImages::MidiIndicatorOnIcon, false, 34.0f, 34.0f, { "#25a7fc" } },
    { EmbeddedImages::MidiMuteCueIcon, false, 40.0f, 40.0f, { "#6f798a", "#ff0a7b", "#ffffff" } },
    { EmbeddedImages::MidiMuteIcon, false, 48.0f, 48.0f, { "#000000" } },
    { EmbeddedImages::MidiMuteOnIcon, false, 48.0f, 48.0f, { "#000000" } },
    { EmbeddedImages::MidiPanelIcon, false, 55.0f, 55.0f, { "#ffffff" } },
    { EmbeddedImages::MidiPatchCueIcon, false, 40.0f, 45.0f, { "#29aae1", "#6f798a", "#ffffff" } },
    { EmbeddedImages::MidiSendCueIcon, false, 47.0f, 40.0f, { "#6f798a", "#99eb3f", "#ffffff" } },
    { EmbeddedImages::MidiSyncIcon, false, 42.0f, 42.0f, { "#000000" } },
    { EmbeddedImages::NavigatorPanelIcon, false, 54.0f, 35.0f, { "#ffffff" } },
    { EmbeddedImages::OptionsIcon, false, 19.0f, 19.0f, { "#000000" } },
    { EmbeddedImages::OutputSymbol, true, 76.0f, 53.0f, { "#717888", "#fca525" } },
    { EmbeddedImages::PanelCloseIcon, false, 33.0f, 29.0f, { "#ffffff" } },
    { EmbeddedImages::PlugFormatAU, true, 78.0f, 36.0f, { "#3f4048", "#fca525" } },
    { EmbeddedImages::PlugFormatVST2, true, 78.0f, 36.0f, { "#29aae1", "#3f4048" } },
    { EmbeddedImages::PlugFormatVST3, true, 78.0f, 36.0f, { "#3f4048", "#99eb3f" } },
    { EmbeddedImages::PluginSnapshotCueIcon, false, 55.0f, 41.0f, { "#4fc4f6" } },
    { EmbeddedImages::PluginStateCueIcon, false, 54.0f, 50.0f, { "#84c7cf", "#a7ea59" } },
    { EmbeddedImages::PlugPresetsPanel, true, 53.84f, 55.84f, { "#ffffff" } },
    { EmbeddedImages::PlugSnapshotPanel, true, 56.0f, 42.0f, { "#ffffff" } },
    { EmbeddedImages::PlussSymbolGreen, true, 45.0f, 44.91f, { "#99eb3f" } },
    { EmbeddedImages::PowerIcon, false, 47.0f, 47.0f, { "#000000" } },
    { EmbeddedImages::QuickAssignIcon, false, 49.0f, 26.0f, { "#25a7fc" } },
    { EmbeddedImages::RecallIcon, true, 48.0f, 40.0f, { "#99eb3f" } },
    { EmbeddedImages::RenameIcon, false, 47.0f, 35.0f, { "#000000" } },
    { EmbeddedImages::ReturnToZeroIcon, false, 43.0f, 35.0f, { "#ebebeb" } },
    { EmbeddedImages::RouteCueIcon, false, 33.0f, 35.0f, { "#ffffff" } },
    { EmbeddedImages::SaveIcon, false, 52.0f, 55.0f, { "#000000", "#379bc0", "#8fe954" } },
    { EmbeddedImages::soloPFL, true, 18.0f, 29.59f, { "#000000" } },
    { EmbeddedImages::TapTempoIcon, false, 47.0f, 24.0f, { "#a3d39c" } },
    { EmbeddedImages::TapTempoOnIcon, false, 47.0f, 24.0f, { "#000000" } },
    { EmbeddedImages::TempoCueIcon, false, 32.0f, 41.0f, { "#d2d5d8", "#fccb56" } },
    { EmbeddedImages::TimeIcon, false, 42.0f, 42.0f, { "#000000" } },
    { EmbeddedImages::TransportPanelIcon, false, 44.0f, 44.0f, { "#ffffff" } },
    { EmbeddedImages::TransportPlay, true, 31.0f, 35.0f, { "#99eb3f" } },
    { EmbeddedImages::TransportStop, false, 31.0f, 40.0f, { "#ff0a7b" } },
    { EmbeddedImages::TransposeIcon, false, 21.0f, 19.0f, { "#cccccc" } },
    { EmbeddedImages::UpdateIcon, true, 37.0f, 41.0f, { "#29aae1" } },
    { EmbeddedImages::WorkspacesPanelIcon, false, 56.0f, 56.0f, { "#ffffff" } },
    { EmbeddedImages::ZoomMinus, true, 31.0f, 6.0f, { "#ade861" } },
    { EmbeddedImages::ZoomPlus, true, 32.47f, 32.94f, { "#ade861" } },
};

// One expected row for a bitmap; width and height are exact pixel counts, unlike the approximate
// sizes some drawings have.
struct Bitmap
{
    const EmbeddedImage& image;
    int width, height;
};

const Bitmap bitmaps[] = {
    { EmbeddedImages::AddDeviceImage, 21, 21 },
    { EmbeddedImages::AddDeviceOverImage, 21, 21 },
    { EmbeddedImages::DoubleArrowLeft, 14, 10 },
    { EmbeddedImages::DoubleArrowRight, 14, 10 },
    { EmbeddedImages::folderClosedImage, 14, 12 },
    { EmbeddedImages::folderOpenImage, 14, 12 },
    { EmbeddedImages::RemoveDeviceImage, 21, 21 },
    { EmbeddedImages::RemoveDeviceOverImage, 21, 21 },
    { EmbeddedImages::SplashImage, 585, 316 },
    { EmbeddedImages::TickImage, 13, 13 },
    { EmbeddedImages::titleBarCloseImage, 16, 14 },
    { EmbeddedImages::titleBarMaximiseImage, 16, 14 },
    { EmbeddedImages::titleBarMinimiseImage, 16, 14 },
    { EmbeddedImages::titleBarRestoreImage, 16, 14 },
    { EmbeddedImages::TriangleDown, 14, 15 },
    { EmbeddedImages::TriangleRight, 14, 15 },
};

// Walks the tree depth first, the element itself before its children, and adds to the caller's two
// collections without clearing them. The caller therefore passes them in empty and finds the whole
// document's colours and distinct tag names there afterwards.
void collectColours (const juce::XmlElement& element, std::set<std::string>& colours, juce::StringArray& elements)
{
    elements.addIfNotAlreadyThere (element.getTagName());
    for (auto* attribute : { "fill", "stroke" })
    {
        // A missing attribute reads as an empty string and is skipped below. Lowering the case
        // first makes #ADE861 and #ade861 one entry, and lets a single comparison catch "none" in
        // whatever case it is written.
        auto value = element.getStringAttribute (attribute).toLowerCase();
        if (value.isNotEmpty() && value != "none")
            colours.insert (value.toStdString());
    }
    for (auto* child : element.getChildIterator())
        collectColours (*child, colours, elements);
}
} // namespace

TEST (EmbeddedImages, EveryDrawingLoadsInItsSizeOrProportionsAndColours)
{
    // Has to change together with the table, and with the total of 107 in the bitmap test: 91
    // drawings and 16 bitmaps.
    ASSERT_EQ (std::size (drawings), 91u);
    for (auto& d : drawings)
    {
        // Adds the picture's name to failures in this round of the loop. An ASSERT that fails ends
        // the whole test, so later rows are then not looked at, while an EXPECT lets the loop go
        // on.
        SCOPED_TRACE (d.image.name);
        ASSERT_TRUE (d.image.isSvg);
        const juce::String text (juce::CharPointer_UTF8 ((const char*) d.image.getData()), (size_t) d.image.size);
        auto xml = juce::parseXML (text);
        // parseXML returns null for text that is not well formed, and the pointer is dereferenced
        // from here on.
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (xml->hasTagName ("svg"));

        std::set<std::string> colours;
        juce::StringArray elements;
        collectColours (*xml, colours, elements);
        // Set equality works both ways: a colour missing from the drawing fails, and so does one
        // the table does not list.
        EXPECT_EQ (colours, d.colours);
        // Tag names are compared with their case. A style element matters to the colour check too,
        // since colours set inside it would never reach collectColours, which reads attributes
        // only.
        for (auto* forbidden : { "text", "filter", "mask", "image", "use", "style" })
            EXPECT_FALSE (elements.contains (forbidden)) << forbidden;

        auto drawable = d.image.createDrawable();
        ASSERT_NE (drawable, nullptr);
        const auto bounds = drawable->getDrawableBounds();
        // Must come before the ratio below: an empty rectangle can have a height of 0, which would
        // then be the divisor.
        ASSERT_FALSE (bounds.isEmpty());

        if (d.hasViewBox)
        {
            // A view box reads x, y, width, height, so the size is in tokens 2 and 3. Each space
            // or comma splits by itself, so "0, 0" with both would produce an empty token and
            // break the count of four.
            auto numbers = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), " ,", "");
            ASSERT_EQ (numbers.size(), 4);
            EXPECT_FLOAT_EQ (numbers[2].getFloatValue(), d.width);
            EXPECT_FLOAT_EQ (numbers[3].getFloatValue(), d.height);
            // The paths have to lie inside the view box, measured from 0, 0, with 0.01 to spare on
            // each side for float error; the size grows by 0.02 because the origin moves back by
            // 0.01.
            EXPECT_TRUE (juce::Rectangle<float> (-0.01f, -0.01f, d.width + 0.02f, d.height + 0.02f).contains (bounds))
                << bounds.toString();
            // The paths must also fill most of the box, or the icon would look too small once
            // scaled. For ZoomMinus, 31 by 6, that means wider than 24.8 and taller than 4.8.
            EXPECT_GT (bounds.getWidth(), 0.8f * d.width);
            EXPECT_GT (bounds.getHeight(), 0.8f * d.height);
        }
        else
        {
            // With none of the three attributes present, the file states no size of its own, so
            // the bounds of the paths are all there is to measure.
            EXPECT_FALSE (xml->hasAttribute ("viewBox") || xml->hasAttribute ("width") || xml->hasAttribute ("height"));
            // The tolerance is a tenth of the expected ratio, not a fixed number: 59 by 30 gives
            // 1.97, so about 1.77 to 2.16 passes. The absolute size is not compared.
            EXPECT_NEAR (bounds.getWidth() / bounds.getHeight(), d.width / d.height, 0.1f * d.width / d.height)
                << bounds.toString();
            // x and y are summed, so a drawing may sit close to one axis as long as it is far
            // along the other. Code that paints such a drawing has to fit its bounds into a target
            // area, as drawWithin does below, and not draw it at its own coordinates.
            EXPECT_GT (bounds.getX() + bounds.getY(), 100.0f) << "paths lie far from the origin";
        }

        // Scaled into a button's image area, keeping proportions, it shows.
        auto image = paintImage (
            40, 40,
            [&] (juce::Graphics& g) {
                // The target leaves a border of 2 pixels around the 40 by 40 image, which the
                // strip check below relies on.
                drawable->drawWithin (g, { 2.0f, 2.0f, 36.0f, 36.0f }, juce::RectanglePlacement::centred, 1.0f);
            },
            juce::Colour (0xff808080));
        // Of 1600 pixels fewer than 1570 may still be background, so at least 31 have changed. The
        // mid grey ground lets both black and white drawings show.
        EXPECT_LT (countPixels (image, image.getBounds(), juce::Colour (0xff808080), 0), 40 * 40 - 30);
        // The strip is the top border, 80 pixels, of which at least 71 must be untouched; up to 9
        // may differ.
        EXPECT_GT (countPixels (image, { 0, 0, 40, 2 }, juce::Colour (0xff808080), 0), 70); // nothing outside
    }
}

TEST (EmbeddedImages, EveryBitmapDecodesAtItsSizeWithAlpha)
{
    ASSERT_EQ (std::size (bitmaps), 16u);
    for (auto& b : bitmaps)
    {
        SCOPED_TRACE (b.image.name);
        ASSERT_FALSE (b.image.isSvg);
        // A bitmap gives no drawable, so callers have to choose between getImage and
        // createDrawable by isSvg or test for null.
        EXPECT_EQ (b.image.createDrawable(), nullptr);
        auto image = b.image.getImage();
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), b.width);
        EXPECT_EQ (image.getHeight(), b.height);
        EXPECT_TRUE (image.hasAlphaChannel());

        int opaque = 0, clear = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                // Each comparison adds 0 or 1. Alpha from 20 to 200 counts for neither side, which
                // keeps half-transparent edge pixels out of both totals.
                opaque += alpha > 200;
                clear += alpha < 20;
            }
        EXPECT_GT (opaque, 5);
        // Identified by address, which works because the row refers to the embedded object. The
        // splash picture is let off the transparency share only; it still needs an alpha channel
        // and opaque pixels.
        if (&b.image != &EmbeddedImages::SplashImage)
        {
            // Integer division: 43 opaque pixels give 10, so at least 11 clear ones are needed.
            EXPECT_GT (clear, opaque / 4) << "a marker on transparent ground";
        }
    }

    // Every picture has its own name, and the list holds them all.
    std::set<std::string> names;
    for (auto* image : EmbeddedImages::all)
        names.insert (image->name);
    // The set drops repeated names, so 107 names from a list of 107 entries means that no two
    // pictures share one.
    EXPECT_EQ (names.size(), 107u);
    EXPECT_EQ (std::size (EmbeddedImages::all), 107u);
}

TEST (EmbeddedImages, BitmapsAreDecodedOnceHoweverOftenTheyAreUsed)
{
    for (auto* image : { &EmbeddedImages::titleBarCloseImage, &EmbeddedImages::folderOpenImage,
                         &EmbeddedImages::folderClosedImage })
    {
        auto first = image->getImage();
        auto second = image->getImage();
        // A juce::Image is a counted handle to its pixels, so equal pointers mean one shared
        // decode. first is still in scope here, so a second decode could not have reused its
        // address.
        EXPECT_TRUE (first.getPixelData() == second.getPixelData()) << image->name;
    }
}

TEST (EmbeddedImages, ContactSheetForTheEye)
{
    // Not a check: a picture of every drawing, kept with the test artefacts.
    const int cell = 64, columns = 13;
    // Rounds up to whole rows: 91 drawings give 103 / 13 = 7, and a 92nd would give 104 / 13 = 8.
    const int rows = (int) (std::size (drawings) + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, columns * cell, rows * cell, true);
    juce::Graphics g (sheet);
    int index = 0;
    for (auto& d : drawings)
    {
        // Fills row by row: index 14 is column 1 of row 1, with its corner at 64, 64.
        const auto area = juce::Rectangle<float> ((float) (index % columns * cell), (float) (index / columns * cell),
                                                  (float) cell, (float) cell);
        // Row plus column, odd or even, makes a chequerboard, so cells that share an edge differ
        // in grey and their borders can be seen.
        g.setColour ((index / columns + index % columns) % 2 == 0 ? juce::Colour (0xff3b3b3b) : juce::Colour (0xff9a9a9a));
        g.fillRect (area);
        // A drawing that fails to load leaves its cell blank, and index still moves on, so the
        // others keep their places in table order.
        if (auto drawable = d.image.createDrawable())
            drawable->drawWithin (g, area.reduced (6.0f), juce::RectanglePlacement::centred, 1.0f);
        ++index;
    }
    // Only the writing of the file can fail this test; how the drawings look is left to the
    // viewer.
    EXPECT_TRUE (saveArtefact (sheet, "embedded-drawings.png").existsAsFile());
}
