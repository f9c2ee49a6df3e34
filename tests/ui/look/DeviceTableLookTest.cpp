/*
 * Checks the cells that the MIDI device tables produce once a DeviceTableLook is attached. The
 * fixture puts two device lists over a test port system, gives both tables the same look, and adds
 * input devices through addInput, which also keeps them alive. One test follows a label cell
 * through creation, reuse for another row, editing and disposal. The other paints a cell into an
 * image and compares its pixels with the row colour and the tick picture. Both call the table's
 * model methods directly, without a list box.
 */
#include "support/TestMidiPortSystem.h"
#include "ui/UiTestSupport.h"
#include "engine/midi/MidiInputDeviceList.h"
#include "look/ColourPalette.h"
#include "ui/look/DeviceTableLook.h"
#include "look/EmbeddedImages.h"
#include "ui/look/tableEditLabel.h"
#include "ui/options/MidiInputDeviceTable.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;

namespace
{
// The MIDI device lists drawn in the program's look, as the MIDI options page
// shows them.
struct LookedDeviceLists : public ::testing::Test
{
    // Declared first, so the ports exist before the device lists are built and outlive them.
    TestMidiPortSystem ports { { "Keys", "Pads" }, { "Synth" } };
    DeviceTableLook look;
    MidiOutputDeviceList outputs;
    MidiInputDeviceList inputs { outputs };
    MidiInputDeviceTable inputTable { inputs };
    MidiDeviceTable outputTable { outputs };
    // Owns the devices, of which the lists are given raw pointers. Being declared last, it is
    // destroyed first, while the lists still exist.
    std::vector<std::unique_ptr<MidiDeviceProcessor>> owned;

    LookedDeviceLists()
    {
        inputTable.setTable (nullptr, &look);
        outputTable.setTable (nullptr, &look);
    }

    MidiInputDevice* addInput (int port, int id, const juce::String& label = {})
    {
        auto device = std::make_unique<MidiInputDevice> (port);
        device->setDeviceId ((juce::uint32) id);
        // Without a label the device keeps the one it has by itself; on port 0 that is "Keys",
        // which the first test relies on.
        if (label.isNotEmpty())
            device->setLabel (label);
        // The list gets the raw pointer before the move below, which leaves device empty.
        inputs.add (device.get());
        owned.push_back (std::move (device));
        return inputs.getDevice (inputs.size() - 1);
    }
};
} // namespace

TEST_F (LookedDeviceLists, LabelCellsAreTableEditLabelsThatKnowTheirRow)
{
    addInput (0, 10);
    // Port -2 is not an index of either input port, so the given label supplies this row's text.
    addInput (-2, 11, "Gone");

    // Only the label column has a component: an editable label that knows its
    // row, reused when the table hands it back, black on a selected row.
    EXPECT_EQ (inputTable.refreshComponentForCell (0, MidiDeviceTable::portColumn, false, nullptr), nullptr);
    // The caller owns a newly made cell component, so it goes straight into a unique_ptr.
    std::unique_ptr<juce::Component> cell (inputTable.refreshComponentForCell (1, MidiDeviceTable::labelColumn, false, nullptr));
    auto* label = dynamic_cast<tableEditLabel*> (cell.get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Gone");
    EXPECT_EQ (label->getRow(), 1);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);

    // The same pointer must come back: cell still owns the label, so a replacement here would
    // leave two owners or a leak.
    EXPECT_EQ (inputTable.refreshComponentForCell (0, MidiDeviceTable::labelColumn, true, label), label);
    EXPECT_EQ (label->getText(), "Keys");
    EXPECT_EQ (label->getRow(), 0);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::black);

    // The synchronous notification runs the label's change handling before the next line. The
    // label was last given row 0, so device 0 takes the new text and device 1 keeps its own.
    label->setText ("Stage Left", juce::sendNotificationSync);
    EXPECT_EQ (inputs.getDevice (0)->getLabel(), "Stage Left");
    EXPECT_EQ (inputs.getDevice (1)->getLabel(), "Gone");

    // A component handed back for another column is deleted (no leak, no crash).
    EXPECT_EQ (inputTable.refreshComponentForCell (0, MidiDeviceTable::useColumn, false, cell.release()), nullptr);
}

TEST_F (LookedDeviceLists, RowsAreDarkAndEnabledDevicesShowTheTickPicture)
{
    auto* keys = addInput (0, 10);
    const auto tick = EmbeddedImages::TickImage.getImage();
    ASSERT_TRUE (tick.isValid());

    for (bool selected : { false, true })
    {
        // Needed on each pass, because the previous one ended with the device disabled.
        keys->setEnabled (true);
        auto image = paintImage (40, 20, [&] (juce::Graphics& g) {
            inputTable.paintRowBackground (g, 0, 40, 20, selected);
            inputTable.paintCell (g, 0, MidiDeviceTable::useColumn, 40, 20, selected);
        });
        EXPECT_TRUE (pixelIs (image, 1, 1, selected ? colourRowSelected : colourRowDark, 0));

        // The picture sits centred in the cell, pixel for pixel where it is opaque.
        const int x0 = (40 - tick.getWidth()) / 2, y0 = (20 - tick.getHeight()) / 2;
        // Counts the compared pixels, so a picture without opaque ones can't pass unnoticed. A 16
        // by 16 picture, for example, would start at (12, 2).
        int opaque = 0;
        for (int y = 0; y < tick.getHeight(); ++y)
            for (int x = 0; x < tick.getWidth(); ++x)
                if (tick.getPixelAt (x, y).getAlpha() == 255)
                {
                    ++opaque;
                    EXPECT_TRUE (pixelIs (image, x0 + x, y0 + y, tick.getPixelAt (x, y), 0));
                }
        EXPECT_GT (opaque, 5);

        keys->setEnabled (false);
        auto untickedImage = paintImage (40, 20, [&] (juce::Graphics& g) {
            inputTable.paintRowBackground (g, 0, 40, 20, selected);
            inputTable.paintCell (g, 0, MidiDeviceTable::useColumn, 40, 20, selected);
        });
        // The count covers rows 0 to 18, 760 pixels, and leaves out the bottom one. All of them
        // must be plain row colour, so no part of a tick is left there.
        EXPECT_EQ (countPixels (untickedImage, { 0, 0, 40, 19 }, selected ? colourRowSelected : colourRowDark, 0), 40 * 19);
    }
}
