/*
 * Drives the MIDI device table models directly, without a table on screen: the tests ask for cell
 * texts, menus, painted cells and label components, and click cells with made-up mouse events. A
 * fixture puts an input and an output device list over a test port system, and each table model
 * reads and edits the devices of its list. Menus opened by a click are answered by scripted
 * replies, so a reply has to be queued before the click that needs it. List changes are counted by
 * listeners that are called from the message loop, so the loop must run before a count is read.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "support/TestMidiPortSystem.h"
#include "engine/midi/MidiInputDeviceList.h"
#include "ui/options/MidiInputDeviceTable.h"
#include <gtest/gtest.h>

namespace
{
struct MenuItem
{
    int id;
    juce::String text;
};

// Flattens a menu to its ids and texts in menu order, so a test can compare it whole. The iterator
// starts before the first item, which is why next() is called before getItem().
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text });
    return items;
}

// Lets EXPECT_EQ compare whole vectors of items; order counts, because vectors are compared
// element by element.
bool operator== (const MenuItem& a, const MenuItem& b) { return a.id == b.id && a.text == b.text; }

// Counts calls without looking at who sent them, so the fixture keeps one counter for each list.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Two input and three output ports; devices as the MIDI handler would add them.
struct MidiDeviceTables : public ::testing::Test
{
    // The test's port numbers are positions in these names: input 1 is "Pads", output 2 is
    // "Lights". Members are destroyed in reverse order, so the ports outlive the lists and devices
    // declared below.
    TestMidiPortSystem ports { { "Keys", "Pads" }, { "Synth", "Drums", "Lights" } };
    ScriptedPrompts prompts;
    MidiOutputDeviceList outputs;
    // Takes the output list by name, so outputs must be declared before it.
    MidiInputDeviceList inputs { outputs };
    MidiInputDeviceTable inputTable { inputs };
    MidiDeviceTable outputTable { outputs };
    // The lists are given bare pointers; the devices are owned here and stay alive after a test
    // removes them from a list.
    std::vector<std::unique_ptr<MidiDeviceProcessor>> owned; // the graph's part in the program
    ChangeCounter inputChanges, outputChanges;

    MidiDeviceTables()
    {
        inputs.addChangeListener (&inputChanges);
        outputs.addChangeListener (&outputChanges);
    }

    // Port is an index into the input ports, negative for a device without one. Id and label are
    // set before the device joins the list. An empty label is not passed on, which leaves the
    // device to name itself: port 0 then shows as "Keys". The returned pointer is the list's last
    // entry, and stays valid because moving the unique_ptr does not move the device.
    MidiInputDevice* addInput (int port, int id, const juce::String& label = {})
    {
        auto device = std::make_unique<MidiInputDevice> (port);
        device->setDeviceId ((juce::uint32) id);
        if (label.isNotEmpty())
            device->setLabel (label);
        inputs.add (device.get());
        owned.push_back (std::move (device));
        return inputs.getDevice (inputs.size() - 1);
    }

    // Same steps as addInput, with port indexing the output names and the device going to the
    // output list.
    MidiOutputDevice* addOutput (int port, int id, const juce::String& label = {})
    {
        auto device = std::make_unique<MidiOutputDevice> (port);
        device->setDeviceId ((juce::uint32) id);
        if (label.isNotEmpty())
            device->setLabel (label);
        outputs.add (device.get());
        owned.push_back (std::move (device));
        return outputs.getDevice (outputs.size() - 1);
    }

    // Gives the message loop 20 ms to deliver change messages that are still waiting.
    void settle() { TestHelpers::runMessageLoopFor (20); }
};

// Builds a single click with no drag and no modifier keys. The event keeps pointers to its
// component, so the dummy is static and outlives the call.
juce::MouseEvent click()
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    static juce::Component dummy;
    return { source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dummy, &dummy, juce::Time(), {}, juce::Time(), 1, false };
}
} // namespace

TEST_F (MidiDeviceTables, ShowPortsThruLinksAndLabels)
{
    auto* synth = addOutput (0, 64);
    addOutput (-1, 65, "Spare");
    auto* keys = addInput (0, 10);
    addInput (-2, 11, "Gone");
    keys->setThruDevice (synth, false);
    // A null device with the flag set stands for a link whose target cannot be found: the cell
    // reads "Device Missing", not "Not Connected".
    inputs.getDevice (1)->setThruDevice (nullptr, true);

    EXPECT_EQ (inputTable.getNumRows(), 2);
    EXPECT_EQ (outputTable.getNumRows(), 2);

    EXPECT_EQ (inputTable.getCellText (0, MidiDeviceTable::portColumn), "Keys");
    EXPECT_EQ (inputTable.getCellText (1, MidiDeviceTable::portColumn), "No Device");
    EXPECT_EQ (inputTable.getCellText (0, MidiDeviceTable::thruColumn), "Synth");
    EXPECT_EQ (inputTable.getCellText (1, MidiDeviceTable::thruColumn), "Device Missing");
    EXPECT_EQ (outputTable.getCellText (0, MidiDeviceTable::portColumn), "Synth");
    EXPECT_EQ (outputTable.getCellText (1, MidiDeviceTable::portColumn), "No Device");
    EXPECT_EQ (inputTable.getCellText (5, MidiDeviceTable::portColumn), "");

    // Painting every cell of every row, selected or not, also past the end.
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    juce::Graphics g (image);
    // Both tables have two rows, so -1 and 2 lie just outside. Nothing is asserted here; the calls
    // only have to survive.
    for (int row = -1; row <= 2; ++row)
        for (int column = 1; column <= 4; ++column)
            for (bool selected : { false, true })
            {
                inputTable.paintRowBackground (g, row, 200, 20, selected);
                inputTable.paintCell (g, row, column, 200, 20, selected);
                outputTable.paintCell (g, row, column, 200, 20, selected);
            }

    // The use column shows a tick on an enabled device only.
    const auto paintsSomethingOnTheRow = [&] (MidiDeviceTable& list) {
        juce::Image cellImage (juce::Image::RGB, 40, 20, true);
        juce::Graphics cellGraphics (cellImage);
        list.paintRowBackground (cellGraphics, 0, 40, 20, false);
        // Sampled after the row background and before the cell, so a differing pixel later means
        // the cell drew something. This relies on a background of one colour over the scanned
        // area.
        const auto background = cellImage.getPixelAt (20, 10);
        list.paintCell (cellGraphics, 0, MidiDeviceTable::useColumn, 40, 20, false);
        // Stops at y = 18 of a 20 pixel row, so the bottom line is not compared.
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 40; ++x)
                if (cellImage.getPixelAt (x, y) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE (paintsSomethingOnTheRow (inputTable));
    keys->setEnabled (false);
    EXPECT_FALSE (paintsSomethingOnTheRow (inputTable));
    keys->setEnabled (true);

    // Only the label column has a component: without a look, a plain label,
    // reused when the table hands it back, whose edits go to the row it shows
    // now (tests/ui/look/DeviceTableLookTest.cpp checks the program's look).
    EXPECT_EQ (inputTable.refreshComponentForCell (0, MidiDeviceTable::portColumn, false, nullptr), nullptr);
    std::unique_ptr<juce::Component> cell (
        inputTable.refreshComponentForCell (1, MidiDeviceTable::labelColumn, false, nullptr));
    auto* label = dynamic_cast<juce::Label*> (cell.get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Gone");

    // The unique_ptr still owns the label during this call. That works because the same pointer
    // comes back, now showing row 0 instead of row 1.
    EXPECT_EQ (inputTable.refreshComponentForCell (0, MidiDeviceTable::labelColumn, true, label), label);
    EXPECT_EQ (label->getText(), "Keys");
    // The synchronous notification reaches the table before setText returns, so the device can be
    // checked at once.
    label->setText ("Keyboard", juce::sendNotificationSync);
    EXPECT_EQ (keys->getLabel(), "Keyboard");
    EXPECT_EQ (inputs.getDevice (1)->getLabel(), "Gone");

    // A label the list did not make is replaced, and its edits are ignored.
    juce::Label stranger;
    stranger.addListener (&inputTable);
    stranger.setText ("Stranger", juce::sendNotificationSync);
    EXPECT_EQ (keys->getLabel(), "Keyboard");
    std::unique_ptr<juce::Component> replaced (
        inputTable.refreshComponentForCell (0, MidiDeviceTable::labelColumn, false, new juce::Label()));
    ASSERT_NE (dynamic_cast<juce::Label*> (replaced.get()), nullptr);
    EXPECT_EQ (dynamic_cast<juce::Label*> (replaced.get())->getText(), "Keyboard");

    // A component handed back for another column is deleted (no leak, no crash).
    EXPECT_EQ (inputTable.refreshComponentForCell (0, MidiDeviceTable::useColumn, false, cell.release()), nullptr);
}

// A menu id is the port index plus 2, as 1 is "No Device" and 0 means dismissed. Ids keep their
// gaps when a port is left out: for output row 1, "Synth" is taken by row 0, so "Drums" stays 3
// and "Lights" 4. A device's own port remains on offer, as "Pads" does for input row 0.
TEST_F (MidiDeviceTables, TheHardwareMenuNeverOffersAPortAnotherDeviceUses)
{
    addInput (1, 10);  // Pads
    addInput (-1, 11); // no port
    addOutput (0, 64);
    addOutput (2, 65);

    using Items = std::vector<MenuItem>;
    EXPECT_EQ (itemsOf (inputTable.createHardwareMenu (0)), (Items { { 1, "No Device" }, { 2, "Keys" }, { 3, "Pads" } }));
    EXPECT_EQ (itemsOf (inputTable.createHardwareMenu (1)), (Items { { 1, "No Device" }, { 2, "Keys" } }));
    EXPECT_EQ (itemsOf (outputTable.createHardwareMenu (0)), (Items { { 1, "No Device" }, { 2, "Synth" }, { 3, "Drums" } }));
    EXPECT_EQ (itemsOf (outputTable.createHardwareMenu (1)), (Items { { 1, "No Device" }, { 3, "Drums" }, { 4, "Lights" } }));

    // Choosing a port opens it; "No Device" closes the port; a dismissed menu changes nothing.
    prompts.replyMenu (2);
    // Reply 2 is port index 0. The device had no label, so it also takes the port's name.
    inputTable.cellClicked (1, MidiDeviceTable::portColumn, click());
    EXPECT_EQ (inputs.getDevice (1)->getHardwareIndex(), 0);
    EXPECT_EQ (ports.getNumStartedInputs (0), 1);
    EXPECT_EQ (inputs.getDevice (1)->getLabel(), "Keys");

    prompts.replyMenu (1);
    outputTable.cellClicked (1, MidiDeviceTable::portColumn, click());
    EXPECT_EQ (outputs.getDevice (1)->getHardwareIndex(), -1);
    EXPECT_EQ (ports.getNumOpenOutputs (2), 0);

    prompts.replyMenu (0);
    outputTable.cellClicked (0, MidiDeviceTable::portColumn, click());
    EXPECT_EQ (outputs.getDevice (0)->getHardwareIndex(), 0);

    // Adding the devices and choosing ports changed each list several times, but the loop had not
    // run until now, so the messages merge into one for each list.
    settle();
    EXPECT_EQ (inputChanges.count, 1);
    EXPECT_EQ (outputChanges.count, 1);
    EXPECT_EQ (prompts.getNumPending(), 0);
}

// Unlike the hardware menu, this one uses device ids as item ids, with -1 for "Not Connected".
// Output 66 is disabled and therefore missing.
TEST_F (MidiDeviceTables, TheThruMenuOffersEnabledOutputsAndNotConnected)
{
    addInput (0, 10);
    auto* synth = addOutput (0, 64);
    auto* drums = addOutput (1, 65);
    addOutput (2, 66)->setEnabled (false);

    EXPECT_EQ (itemsOf (inputTable.createThruMenu (0)),
               (std::vector<MenuItem> { { -1, "Not Connected" }, { 64, "Synth" }, { 65, "Drums" } }));

    prompts.replyMenu (65);
    inputTable.cellClicked (0, MidiDeviceTable::thruColumn, click());
    EXPECT_EQ (inputs.getDevice (0)->getThruDevice(), drums);
    EXPECT_EQ (inputs.getDevice (0)->getThruDeviceId(), 65);

    prompts.replyMenu (0); // dismissed
    inputTable.cellClicked (0, MidiDeviceTable::thruColumn, click());
    EXPECT_EQ (inputs.getDevice (0)->getThruDevice(), drums);

    prompts.replyMenu (-1);
    inputTable.cellClicked (0, MidiDeviceTable::thruColumn, click());
    EXPECT_EQ (inputs.getDevice (0)->getThruDeviceId(), -1);
    EXPECT_EQ (inputTable.getCellText (0, MidiDeviceTable::thruColumn), "Not Connected");

    // The thru output receives what arrives at the input.
    prompts.replyMenu (64);
    inputTable.cellClicked (0, MidiDeviceTable::thruColumn, click());
    // Input port 0 feeds the device on row 0, whose thru is now the synth on output port 0, so one
    // message must be counted there.
    ports.inject (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    EXPECT_EQ (ports.getNumSent (0), 1);
    EXPECT_EQ (inputs.getDevice (0)->getThruDevice(), synth);
}

TEST_F (MidiDeviceTables, UseClicksAndLabelEditsChangeTheDeviceAndAreAnnounced)
{
    auto* keys = addInput (0, 10);
    auto* synth = addOutput (0, 64);

    inputTable.cellClicked (0, MidiDeviceTable::useColumn, click());
    EXPECT_FALSE (keys->isEnabled());
    outputTable.cellClicked (0, MidiDeviceTable::useColumn, click());
    EXPECT_FALSE (synth->isEnabled());
    inputTable.cellClicked (0, MidiDeviceTable::useColumn, click());
    EXPECT_TRUE (keys->isEnabled());
    settle();
    // Only a lower bound, since adding the devices is announced too; the counts are cleared below
    // before exact ones are expected.
    EXPECT_GE (inputChanges.count, 1);
    EXPECT_GE (outputChanges.count, 1);

    inputChanges.count = outputChanges.count = 0;
    for (auto [list, table] : { std::pair<MidiDeviceList*, MidiDeviceTable*> { &inputs, &inputTable },
                                std::pair<MidiDeviceList*, MidiDeviceTable*> { &outputs, &outputTable } })
    {
        std::unique_ptr<juce::Component> cell (table->refreshComponentForCell (0, MidiDeviceTable::labelColumn, false, nullptr));
        auto* label = dynamic_cast<juce::Label*> (cell.get());
        ASSERT_NE (label, nullptr);
        // One edit changes both label and name, yet each list is expected to announce a single
        // change.
        label->setText ("Stage Left", juce::sendNotificationSync);
        EXPECT_EQ (list->getDeviceProcessor (0)->getLabel(), "Stage Left");
        EXPECT_EQ (list->getDeviceProcessor (0)->getName(), "Stage Left");
    }
    settle();
    EXPECT_EQ (inputChanges.count, 1);
    EXPECT_EQ (outputChanges.count, 1);
    EXPECT_EQ (keys->getLabel(), "Stage Left");
    EXPECT_EQ (synth->getLabel(), "Stage Left");

    // Clicks outside the list, and on the label column, do nothing.
    inputTable.cellClicked (3, MidiDeviceTable::useColumn, click());
    inputTable.cellClicked (0, MidiDeviceTable::labelColumn, click());
    EXPECT_TRUE (keys->isEnabled());
}

// The five inputs cover what decides a chooser entry. Disabled "Pads" is left out, while device 12
// stays although it has no port and its label is a single space.
TEST_F (MidiDeviceTables, FindsDevicesByIdAndFillsDeviceChoosers)
{
    addInput (0, 10, "Keys");
    addInput (1, 11, "Pads")->setEnabled (false);
    addInput (-1, 12, " ");
    addInput (-1, 13)->setLabel ({}); // no label: left out
    addInput (-1, 0, "No Id");        // id 0: left out
    addOutput (0, 64);

    EXPECT_EQ (inputs.findDeviceById (11)->getLabel(), "Pads");
    EXPECT_EQ (inputs.findDeviceById (64), nullptr);
    EXPECT_EQ (outputs.findDeviceById (64)->getHardwareName(), "Synth");
    EXPECT_EQ (outputs.findDeviceById (-1), nullptr);

    juce::ComboBox box;
    // A leftover entry that must vanish, showing that filling clears the box first; the second
    // pass checks the same over the first pass's items.
    box.addItem ("old", 99);
    for (bool withAll : { false, true })
    {
        MidiInputDeviceTable::fillDeviceComboBox (box, inputs, withAll);
        juce::StringArray texts;
        juce::Array<int> ids;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            texts.add (box.getItemText (i));
            ids.add (box.getItemId (i));
        }
        if (withAll)
        {
            EXPECT_EQ (texts, juce::StringArray ({ "No Device Selected", "Keys", " ", "All input devices" }));
            EXPECT_EQ (ids, juce::Array<int> ({ -1, 10, 12, 10001 }));
        }
        else
        {
            EXPECT_EQ (texts, juce::StringArray ({ "No Device Selected", "Keys", " " }));
            EXPECT_EQ (ids, juce::Array<int> ({ -1, 10, 12 }));
        }
    }

    // Five inputs less id 10 leaves four with "Pads" at index 0; removing that leaves three.
    inputs.remove (inputs.getDevice (0));
    EXPECT_EQ (inputs.findDeviceById (10), nullptr);
    inputs.removeAt (0);
    EXPECT_EQ (inputs.size(), 3);
}
