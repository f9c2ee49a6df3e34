// The "MIDI Devices" page over the rig's MIDI handler, with MIDI ports
// injected by the test: its tables, adding and removing devices, the
// default set-up stored and loaded back, and the handler's device lists
// after the page has gone.
#include "base/AppData.h"
#include "engine/midi/MidiHandler.h"
#include "support/TestMidiPortSystem.h"
#include "ui/UiTestSupport.h"
#include "ui/look/tableEditLabel.h"
#include "ui/options/MidiOptionsComponent.h"
#include "ui/options/OptionsTestSupport.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>
#include <memory>

using OptionsTestSupport::click;
using OptionsTestSupport::findControl;

namespace
{
class MidiOptionsPage : public ::testing::Test
{
protected:
    MidiOptionsPage()
    {
        page = std::make_unique<MidiOptionsComponent> (handler());
        page->setSize (555, 560);
    }

    MidiHandler& handler() { return rig.core->getMidiHandler(); }
    MidiInputDeviceList& inputs() { return handler().getInputList(); }
    MidiOutputDeviceList& outputs() { return handler().getOutputList(); }

    juce::Button& button (const juce::String& name)
    {
        auto* found = findControl<juce::Button> (*page, name);
        if (found == nullptr)
            throw std::runtime_error (("no button " + name).toStdString());
        return *found;
    }

    TestMidiPortSystem ports { { "Keys", "Pads" }, { "Synth", "Drums" } };
    ShellModelRig rig;
    std::unique_ptr<MidiOptionsComponent> page;
};
} // namespace

TEST_F (MidiOptionsPage, TablesShowTheHandlersDevices)
{
    auto& in = page->getInputTable();
    auto& out = page->getOutputTable();
    EXPECT_EQ (in.getComponentID(), "inputPatchList");
    EXPECT_EQ (out.getComponentID(), "outputPatchList");
    EXPECT_EQ (in.getBounds(), juce::Rectangle<int> (10, 29, 535, 187));
    EXPECT_EQ (in.getHeader().getNumColumns (true), 4);
    EXPECT_EQ (in.getHeader().getColumnName (3), "Hardware Device");
    EXPECT_EQ (in.getHeader().getColumnName (4), "MIDI Thru / Direct Out");
    EXPECT_EQ (out.getHeader().getNumColumns (true), 3);
    EXPECT_FALSE (in.getHeader().isPopupMenuActive());
    EXPECT_EQ (in.getModel(), &page->getInputModel());
    EXPECT_EQ (out.getModel(), &page->getOutputModel());
    EXPECT_EQ (button ("RestoreDefaultButton").getButtonText(), "Load Default");
    EXPECT_EQ (button ("SaveDefaultButton").getButtonText(), "Use As Default");
    EXPECT_EQ (button ("buttonAddInputDevice").getTooltip(), "Add a new input device");
    EXPECT_EQ (in.getNumRows(), inputs().size());
}

// Adding twice gives two devices with one label and two ids; the tables
// follow.  A device gets an injected port through its "Hardware Device"
// cell; removing needs a selected row.
TEST_F (MidiOptionsPage, DevicesAreAddedGivenPortsAndRemoved)
{
    const struct
    {
        const char* add;
        const char* remove;
        const char* label;
        MidiDeviceList* list;
        MidiDeviceTable* model;
        juce::TableListBox* table;
    } cases[] {
        { "buttonAddInputDevice", "buttonRemoveInputDevice", "New Input Device", &inputs(), &page->getInputModel(),
          &page->getInputTable() },
        { "buttonAddOutputDevice", "buttonRemoveOutputDevice", "New Output Device", &outputs(), &page->getOutputModel(),
          &page->getOutputTable() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto& list = *c.list;
        const int before = list.size();
        click (button (c.add));
        click (button (c.add));
        ASSERT_EQ (list.size(), before + 2);
        auto* first = list.getDeviceProcessor (before);
        auto* second = list.getDeviceProcessor (before + 1);
        EXPECT_EQ (first->getLabel(), c.label);
        EXPECT_EQ (second->getLabel(), c.label);
        EXPECT_NE (first->getDeviceId(), second->getDeviceId());
        EXPECT_TRUE (first->isEnabled());
        EXPECT_EQ (c.table->getNumRows(), before + 2);
        EXPECT_EQ (c.model->getCellText (before, MidiDeviceTable::portColumn), "No Device");

        // The second port of the system, chosen in the cell's menu.
        rig.prompts.replyMenu (1 + 2);
        c.model->cellClicked (before, MidiDeviceTable::portColumn, UiTestSupport::mouseEventAt (*c.table, { 5.0f, 5.0f }));
        const auto menu = rig.prompts.getAsked().back().buttons;
        EXPECT_EQ (menu[0], "No Device");
        EXPECT_EQ (c.model->getCellText (before, MidiDeviceTable::portColumn), c.list == &inputs() ? "Pads" : "Drums");

        // Nothing selected: nothing removed.
        c.table->deselectAllRows();
        click (button (c.remove));
        EXPECT_EQ (list.size(), before + 2);

        c.table->selectRow (before);
        click (button (c.remove));
        ASSERT_EQ (list.size(), before + 1);
        EXPECT_EQ (list.getDeviceProcessor (before), second);
        EXPECT_EQ (c.table->getNumRows(), before + 1);
    }
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}

TEST_F (MidiOptionsPage, DefaultSetupIsStoredAndLoadedBackAfterTheQuestion)
{
    handler().addInputDevice (-1, -1, "Stored", true);
    const int stored = inputs().size();
    click (button ("SaveDefaultButton"));
    const auto file = getAppDataFile ("DefaultMidiDeviceSetup.xml");
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MidiDeviceSetup");
    EXPECT_TRUE (file.loadFileAsString().contains ("Stored"));

    click (button ("buttonAddInputDevice"));
    ASSERT_EQ (inputs().size(), stored + 1);

    // Cancel changes nothing.
    rig.prompts.replyAlert (0);
    click (button ("RestoreDefaultButton"));
    const auto& question = rig.prompts.getAsked().back();
    EXPECT_EQ (question.title, "Load Default Midi Devices");
    EXPECT_TRUE (question.message.startsWith ("Loading the default midi devices will clear all midi routing"));
    EXPECT_EQ (inputs().size(), stored + 1);

    rig.prompts.replyAlert (1);
    click (button ("RestoreDefaultButton"));
    TestHelpers::runMessageLoopFor (20);
    ASSERT_EQ (inputs().size(), stored);
    EXPECT_EQ (inputs().getDeviceProcessor (stored - 1)->getLabel(), "Stored");
    EXPECT_EQ (page->getInputTable().getNumRows(), stored);
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}

// The lists live in the handler: once the page is gone they draw and edit
// without its tables and its look.
TEST_F (MidiOptionsPage, ListsLetGoOfThePageWhenItGoes)
{
    handler().addInputDevice (-1, -1, "Keys", true);
    const int row = inputs().size() - 1;
    {
        std::unique_ptr<juce::Component> cell (
            page->getInputModel().refreshComponentForCell (row, MidiDeviceTable::labelColumn, false, nullptr));
        EXPECT_NE (dynamic_cast<tableEditLabel*> (cell.get()), nullptr);
    }

    // The table models go with the page; the handler's device lists stay
    // and change on without reaching for the page or its tables.
    page.reset();

    inputs().getDeviceProcessor (row)->setEnabled (false);
    EXPECT_FALSE (inputs().getDeviceProcessor (row)->isEnabled());
    handler().addInputDevice (-1, -1, "Pads", true);
    handler().addOutputDevice (-1, -1, "Later", true);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (inputs().size(), row + 2);
}
