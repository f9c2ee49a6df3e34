// The MIDI set-up: devices with unique ids as graph nodes, the stored set-up
// finding its ports by name, the default set-up file, names and fan-outs.
#include "engine/support/GraphTestSupport.h"
#include "engine/support/PlayerTestSupport.h"
#include "base/AppData.h"
#include "engine/midi/MidiHandler.h"
#include "engine/ids/ProjectIds.h"
#include "support/Deadline.h"
#include "support/HostileXml.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TestMidiPortSystem.h"
#include <gtest/gtest.h>

using PlayerTesting::ChangeCounter;

namespace
{
// Fixture with a handler on a graph, two input ports and three output ports. Members are built in
// the order declared, so the folder, prompts, ports and graph are in place before the handler and
// are destroyed after it.
struct MidiSetup : public ::testing::Test
{
    MidiSetup() { handler.addChangeListener (&changes); }
    // The counter is declared after the handler and so is destroyed first; without this removal
    // the handler would keep a pointer to a dead listener.
    ~MidiSetup() override { handler.removeChangeListener (&changes); }

    /** The node of the graph with that id holds exactly this processor. */
    bool isNodeOf (int id, juce::AudioProcessor* processor)
    {
        // An id without a node gives null here, which counts as a mismatch and not as a crash.
        auto* node = rig.graph.getNodeForId ((juce::uint32) id);
        return node != nullptr && node->getProcessor() == processor;
    }

    juce::ValueTree stored()
    {
        juce::ValueTree tree ("MidiDevices");
        handler.writeToValueTree (tree);
        return tree;
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    // Tests address ports by their index in these lists: input 0 is "Keys", output 2 is "Lights".
    TestMidiPortSystem ports { { "Keys", "Pads" }, { "Synth", "Drums", "Lights" } };
    GraphTesting::GraphRig rig;
    MidiHandler handler { rig.graph };
    ChangeCounter changes;
};

// Notes the id of the input a message came through together with its status byte, so a test can
// tell which device delivered it.
struct MidiHandlerRecordingListener : public MidiListener
{
    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override
    {
        received.push_back ({ (int) source->getDeviceId(), message.getRawData()[0] });
    }

    std::vector<std::pair<int, int>> received;
};
} // namespace

//==============================================================================
TEST_F (MidiSetup, NewDevicesTakeFreeIdsAndNeverReplaceANode)
{
    // The arguments are the port's index, the wanted id, the label and the enabled state. A port
    // of -1 means none, an id of -1 means any free one, and an empty label takes the port's name.
    auto* keys = handler.addInputDevice (0, -1, {}, true);
    auto* pedal = handler.addInputDevice (-1, 11, "Pedal", false);
    auto* pads = handler.addInputDevice (1, 13, {}, true);
    auto* gap = handler.addInputDevice (-1, -1, "Gap", true);

    EXPECT_EQ (keys->getDeviceId(), 10u);
    EXPECT_EQ (keys->getLabel(), "Keys"); // the port's name
    EXPECT_TRUE (keys->hasPort());
    EXPECT_EQ (pedal->getDeviceId(), 11u);
    EXPECT_EQ (pedal->getLabel(), "Pedal");
    EXPECT_FALSE (pedal->hasPort());
    EXPECT_FALSE (pedal->isEnabled());
    EXPECT_EQ (pads->getDeviceId(), 13u);
    EXPECT_EQ (gap->getDeviceId(), 12u); // with 10, 11 and 13 taken

    for (auto* device : { keys, pedal, pads, gap })
        EXPECT_TRUE (isNodeOf ((int) device->getDeviceId(), device));

    // Ids that other nodes or devices hold, or that belong to the other
    // direction, are not taken from them.
    struct Case
    {
        const char* what;
        bool input;
        int id;
        juce::uint32 expected;
    };

    // The rows build on each other, because each device stays in the graph. Inputs already hold 10
    // to 13, so the first row gets 14, and the second, asking for 12, gets 15. The outputs start
    // with none and fill 64, 65, 66 and 67 in turn, whatever unusable id was asked for.
    const Case cases[] = {
        { "the hardware input's id", true, 1, 14 },
        { "an input's id", true, 12, 15 },
        { "the listen bus's id", false, 158, 64 },
        { "the hardware output's id", false, 2, 65 },
        { "an input id for an output", false, 10, 66 },
        { "an output's id", false, 64, 67 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The casts give both branches the common base type that the conditional operator needs.
        MidiDeviceProcessor* device = c.input ? (MidiDeviceProcessor*) handler.addInputDevice (-1, c.id, {}, true)
                                              : (MidiDeviceProcessor*) handler.addOutputDevice (-1, c.id, {}, true);
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getDeviceId(), c.expected);
        EXPECT_TRUE (isNodeOf ((int) c.expected, device));
    }

    // Nodes 1 and 2 must still hold the graph's own input and output processors after devices have
    // asked for those ids.
    EXPECT_NE (dynamic_cast<GraphTesting::TestGraph::AudioGraphIOProcessor*> (
                   rig.graph.getNodeForId (1)->getProcessor()), nullptr);
    EXPECT_NE (dynamic_cast<GraphTesting::TestGraph::AudioGraphIOProcessor*> (
                   rig.graph.getNodeForId (2)->getProcessor()), nullptr);
    EXPECT_TRUE (isNodeOf (12, gap));
    EXPECT_TRUE (isNodeOf (64, handler.getOutputList().getDevice (0)));

    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count > 0; }, 1000));

    // When every input id is taken, the device is refused and says why.
    while (handler.getInputList().size() < 54)
        ASSERT_NE (handler.addInputDevice (-1, -1, {}, true), nullptr);

    // The input range 10 to 63 has 54 ids. Six inputs were there before the loop, which adds 48
    // more, so the next one finds no id.
    juce::String error;
    EXPECT_EQ (handler.addInputDevice (0, -1, {}, true, &error), nullptr);
    EXPECT_TRUE (error.contains ("MIDI input")) << error;
    EXPECT_EQ (ports.getNumOpenInputs (0), 1); // no port left open by the refused device
}

TEST_F (MidiSetup, RemovingADeviceClosesItsPortAndNodeAndTellsAtOnce)
{
    handler.addInputDevice (0, -1, {}, true);
    auto* pads = handler.addInputDevice (1, -1, {}, true);
    handler.addOutputDevice (0, -1, {}, true);
    // Notices still pending from the three additions are delivered now; otherwise they could be
    // counted after the reset.
    TestHelpers::runMessageLoopFor (20);
    changes.count = 0;

    // Removal goes by position in the list, not by device id. Positions 5 and -1 do not exist, so
    // nothing is removed and no listener is told.
    handler.removeInputDevice (5);
    handler.removeOutputDevice (-1);
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (handler.getInputList().size(), 2);

    handler.removeInputDevice (0);
    EXPECT_EQ (changes.count, 1); // synchronously
    EXPECT_EQ (ports.getNumOpenInputs (0), 0);
    EXPECT_EQ (rig.graph.getNodeForId (10), nullptr);
    // The later device moves up, so the one that was at position 1 is now at 0.
    ASSERT_EQ (handler.getInputList().size(), 1);
    EXPECT_EQ (handler.getInputList().getDevice (0), pads);

    handler.removeOutputDevice (0);
    EXPECT_EQ (changes.count, 2);
    EXPECT_EQ (ports.getNumOpenOutputs (0), 0);
    EXPECT_EQ (rig.graph.getNodeForId (64), nullptr);

    handler.addInputDevice (0, -1, {}, true);
    // The message loop does not run between this reset and the check below, so a notice still
    // pending from the addition cannot be counted. The single change is therefore one for the
    // whole removal, not one for each of the two devices.
    changes.count = 0;
    handler.removeAllInputDevices();
    EXPECT_EQ (handler.getInputList().size(), 0);
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (ports.getNumOpenInputs (0) + ports.getNumOpenInputs (1), 0);
}

//==============================================================================
// A stored set-up finds its ports by name, so it survives ports that were
// renumbered or unplugged; the stored index only says whether there was one.
TEST_F (MidiSetup, AStoredSetUpFindsItsPortsByName)
{
    ports.setInputNames ({ "Keys", "Pads", "Drum Pads" });
    ports.setOutputNames ({ "Synth", "Drums", "Lights", "FX" });

    // Devices are added in another order than the ports, so that list position, id and port index
    // differ and cannot be mixed up unnoticed. "Effects" also has a label that differs from its
    // port name "FX", which shows that the port name is what the search uses.
    auto* effects = handler.addOutputDevice (3, -1, "Effects", true);      // 64
    handler.addOutputDevice (-1, -1, "Spare", true);                       // 65
    auto* drums = handler.addOutputDevice (1, -1, {}, false);              // 66
    handler.addInputDevice (1, -1, {}, true)->setThruDevice (effects, false); // 10 Pads
    handler.addInputDevice (0, -1, {}, true);                               // 11 Keys
    handler.addInputDevice (2, -1, {}, true)->setThruDevice (drums, false);   // 12 Drum Pads

    auto tree = stored();
    auto inputs = tree.getChildWithName (ProjectIds::MidiInputDevices);
    auto outputs = tree.getChildWithName (ProjectIds::MidiOutputDevices);
    ASSERT_EQ (inputs.getNumChildren(), 3);
    ASSERT_EQ (outputs.getNumChildren(), 3);

    // The stored form, property by property, in order.
    const juce::Identifier inputOrder[] = { ProjectIds::ID, ProjectIds::HWname, ProjectIds::HWindex, ProjectIds::UserLabel,
                                            ProjectIds::ThruDeviceId, ProjectIds::ThruDeviceName, ProjectIds::Enabled };
    // Outputs store the same properties as inputs except the two for thru. The checks below go by
    // position, so adding or reordering a property in the stored form fails here.
    const juce::Identifier outputOrder[] = { ProjectIds::ID, ProjectIds::HWname, ProjectIds::HWindex, ProjectIds::UserLabel, ProjectIds::Enabled };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (inputs.getChild (0).getPropertyName (i), inputOrder[i]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (outputs.getChild (0).getPropertyName (i), outputOrder[i]);
    EXPECT_EQ (inputs.getChild (0).getType(), ProjectIds::InputDevice);
    EXPECT_EQ (outputs.getChild (0).getType(), ProjectIds::OutputDevice);
    EXPECT_TRUE (inputs.getChild (0)[ProjectIds::ID].isInt64());
    EXPECT_EQ (inputs.getChild (0)[ProjectIds::ThruDeviceName].toString(), "Effects");
    // A device without a port is written with this placeholder name and index -1.
    EXPECT_EQ (outputs.getChild (1)[ProjectIds::HWname].toString(), "No Device");
    EXPECT_EQ ((int) outputs.getChild (1)[ProjectIds::HWindex], -1);

    // A device stored without a port stays without one even when a port has
    // the stored name.
    outputs.getChild (1).setProperty (ProjectIds::HWname, "Synth", nullptr);

    // Later, on a system whose ports came back in another order, without
    // "Pads" and "Lights"; through the binary stream of a project file.
    ports.setInputNames ({ "Drum Pads", "Keys" });
    // "FX" moves from index 3 to 0, "Synth" from 0 to 1 and "Drums" from 1 to 2, so the stored
    // indexes now point to wrong or absent ports.
    ports.setOutputNames ({ "FX", "Synth", "Drums" });
    // Reading back from bytes gives a tree independent of the first one, with the property types
    // kept by the binary format.
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    const auto reread = juce::ValueTree::readFromData (stream.getData(), stream.getDataSize());

    changes.count = 0;
    // Passing true makes the handler tell its listeners before it returns. With false, as in the
    // inputs-only case of the next test, the notice is waited for in the message loop.
    EXPECT_TRUE (handler.readFromValueTree (reread, true).wasOk());
    EXPECT_EQ (changes.count, 1); // at once, and only once

    // What a device should look like after the read. A port of -1 means it was stored without one;
    // -2 means it had one whose name is no longer present.
    struct Expected
    {
        juce::uint32 id;
        juce::String label;
        int port;
        bool enabled;
    };

    // "Effects" finds "FX" at 0 and "Drums" is now at 2, still disabled. "Spare" keeps -1, since
    // its stored index says there was no port, whatever name stands beside it.
    const Expected expectedOutputs[] = { { 64, "Effects", 0, true }, { 65, "Spare", -1, true }, { 66, "Drums", 2, false } };
    // "Pads" is gone and gets -2, "Keys" moved from 0 to 1 and "Drum Pads" from 2 to 0.
    const Expected expectedInputs[] = { { 10, "Pads", -2, true }, { 11, "Keys", 1, true }, { 12, "Drum Pads", 0, true } };

    ASSERT_EQ (handler.getOutputList().size(), 3);
    ASSERT_EQ (handler.getInputList().size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* output = handler.getOutputList().getDevice (i);
        EXPECT_EQ (output->getDeviceId(), expectedOutputs[i].id);
        EXPECT_EQ (output->getLabel(), expectedOutputs[i].label);
        EXPECT_EQ (output->getHardwareIndex(), expectedOutputs[i].port);
        EXPECT_EQ (output->isEnabled(), expectedOutputs[i].enabled);
        EXPECT_TRUE (isNodeOf ((int) output->getDeviceId(), output));

        auto* input = handler.getInputList().getDevice (i);
        EXPECT_EQ (input->getDeviceId(), expectedInputs[i].id);
        EXPECT_EQ (input->getLabel(), expectedInputs[i].label);
        EXPECT_EQ (input->getHardwareIndex(), expectedInputs[i].port);
        EXPECT_EQ (input->isEnabled(), expectedInputs[i].enabled);
        EXPECT_TRUE (isNodeOf ((int) input->getDeviceId(), input));
    }

    EXPECT_EQ (ports.getNumOpenOutputs (0), 1);
    EXPECT_EQ (ports.getNumOpenOutputs (1), 0); // "Synth" was not opened for "Spare"
    // A thru link does not depend on the input's own port: "Pads" has lost its port but still
    // leads to "Effects".
    EXPECT_EQ (handler.getInputList().getDevice (0)->getThruDevice(), handler.getOutputList().getDevice (0));
    EXPECT_EQ (handler.getInputList().getDevice (1)->getThruDeviceId(), -1);
    EXPECT_EQ (handler.getInputList().getDevice (2)->getThruDevice(), handler.getOutputList().getDevice (2));

    // The missing port is written as such, so that later loads leave the
    // device without a port until the user chooses one.
    const auto again = stored().getChildWithName (ProjectIds::MidiInputDevices).getChild (0);
    EXPECT_EQ (again[ProjectIds::HWname].toString(), "No Device");
    // The placeholder name is the same for both cases, so only the index tells a missing port (-2)
    // from none chosen (-1).
    EXPECT_EQ ((int) again[ProjectIds::HWindex], -2);
}

// Stored ids that would take another node's place, or repeat within the
// file, are replaced; thru links follow the outputs to their new ids, and
// a link to an output that is not there shows as missing.
TEST_F (MidiSetup, ClashingStoredIdsAreReplacedAndThruLinksFollow)
{
    // Builds one stored device without a port, so that only ids and thru links decide the outcome.
    // No thru name is written, so a link has to be resolved through its id alone.
    auto device = [] (const juce::Identifier& type, juce::int64 id, const juce::String& label, int thru = -1)
    {
        juce::ValueTree child (type);
        child.setProperty (ProjectIds::ID, id, nullptr);
        child.setProperty (ProjectIds::HWname, "No Device", nullptr);
        child.setProperty (ProjectIds::HWindex, -1, nullptr);
        child.setProperty (ProjectIds::UserLabel, label, nullptr);
        if (type == ProjectIds::InputDevice)
            child.setProperty (ProjectIds::ThruDeviceId, thru, nullptr);
        child.setProperty (ProjectIds::Enabled, true, nullptr);
        return child;
    };

    juce::ValueTree tree ("MidiDevices");
    juce::ValueTree outputs (ProjectIds::MidiOutputDevices), inputs (ProjectIds::MidiInputDevices);
    // The outputs get their ids in this order: 2 is outside the output range and becomes 64, which
    // pushes the first stored 64 to 65 and the second to 66.
    outputs.appendChild (device (ProjectIds::OutputDevice, 2, "On the hardware output's id"), nullptr);
    outputs.appendChild (device (ProjectIds::OutputDevice, 64, "First 64"), nullptr);
    outputs.appendChild (device (ProjectIds::OutputDevice, 64, "Second 64"), nullptr);
    // This link names the output by its stored id 2 and must end at the device that now has 64.
    // Taking the number literally would find the hardware output's node.
    inputs.appendChild (device (ProjectIds::InputDevice, 1, "On the hardware input's id", 2), nullptr);
    inputs.appendChild (device (ProjectIds::InputDevice, 40, "Thru the first 64", 64), nullptr);
    inputs.appendChild (device (ProjectIds::InputDevice, 41, "Thru nowhere", 99), nullptr);
    inputs.appendChild (device (ProjectIds::InputDevice, 42, "No thru", -1), nullptr);
    tree.appendChild (outputs, nullptr);
    tree.appendChild (inputs, nullptr);

    ASSERT_TRUE (handler.readFromValueTree (tree, false).wasOk());

    auto& outs = handler.getOutputList();
    auto& ins = handler.getInputList();
    ASSERT_EQ (outs.size(), 3);
    ASSERT_EQ (ins.size(), 4);
    EXPECT_EQ (outs.getDevice (0)->getDeviceId(), 64u);
    EXPECT_EQ (outs.getDevice (1)->getDeviceId(), 65u);
    EXPECT_EQ (outs.getDevice (2)->getDeviceId(), 66u);
    // Input 1 is below the input range and becomes 10, while 40 is free and stays.
    EXPECT_EQ (ins.getDevice (0)->getDeviceId(), 10u);
    EXPECT_EQ (ins.getDevice (1)->getDeviceId(), 40u);

    // The hardware nodes are still there.
    EXPECT_NE (dynamic_cast<GraphTesting::TestGraph::AudioGraphIOProcessor*> (
                   rig.graph.getNodeForId (1)->getProcessor()), nullptr);
    EXPECT_NE (dynamic_cast<GraphTesting::TestGraph::AudioGraphIOProcessor*> (
                   rig.graph.getNodeForId (2)->getProcessor()), nullptr);

    EXPECT_EQ (ins.getDevice (0)->getThruDevice(), outs.getDevice (0));
    // Two outputs were stored as 64 and neither has that id now. The link goes to the first of
    // them, at 65, and not to the device that currently holds 64.
    EXPECT_EQ (ins.getDevice (1)->getThruDevice(), outs.getDevice (1)); // the first stored as 64
    // -2 marks a link whose output is not there, apart from -1 for no link at all; the two names
    // below show the difference to the user.
    EXPECT_EQ (ins.getDevice (2)->getThruDeviceId(), -2);
    EXPECT_EQ (ins.getDevice (2)->getThruDeviceName(), "Device Missing");
    EXPECT_EQ (ins.getDevice (3)->getThruDeviceName(), "Not Connected");

    // A set-up with inputs only leaves the outputs as they are; its thru
    // links name the outputs there are.
    juce::ValueTree inputsOnly ("MidiDevices");
    juce::ValueTree newInputs (ProjectIds::MidiInputDevices);
    newInputs.appendChild (device (ProjectIds::InputDevice, 20, "Thru 66", 66), nullptr);
    inputsOnly.appendChild (newInputs, nullptr);

    // The pointer is kept to prove that the output is the same object afterwards, not an equal one
    // built anew.
    auto* keptOutput = outs.getDevice (2);
    // Earlier notices are let through before the reset, so that the wait at the end sees the one
    // from this read.
    TestHelpers::runMessageLoopFor (20);
    changes.count = 0;
    ASSERT_TRUE (handler.readFromValueTree (inputsOnly, false).wasOk());
    ASSERT_EQ (outs.size(), 3);
    EXPECT_EQ (outs.getDevice (2), keptOutput);
    // The inputs, unlike the outputs, are replaced: the four from before are gone.
    ASSERT_EQ (ins.size(), 1);
    EXPECT_EQ (ins.getDevice (0)->getThruDevice(), keptOutput);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count > 0; }, 1000));
}

//==============================================================================
TEST_F (MidiSetup, WithoutADefaultFileEveryPortGetsADevice)
{
    // A device without a port and with an id outside the default numbering, so that a leftover
    // would be noticed in the lists and at node 30.
    handler.addInputDevice (-1, 30, "Old", true);
    changes.count = 0;

    handler.resetToDefaultDevices();

    // One device goes and five come, but the listeners hear of it once.
    EXPECT_EQ (changes.count, 1);
    ASSERT_EQ (handler.getInputList().size(), 2);
    ASSERT_EQ (handler.getOutputList().size(), 3);

    const juce::StringArray inputNames { "Keys", "Pads" }, outputNames { "Synth", "Drums", "Lights" };
    for (int i = 0; i < 2; ++i)
    {
        auto* input = handler.getInputList().getDevice (i);
        // Ids follow the port order from the start of each range: 10 and 11 for the inputs, 64 to
        // 66 for the outputs.
        EXPECT_EQ (input->getDeviceId(), (juce::uint32) (10 + i));
        EXPECT_EQ (input->getLabel(), inputNames[i]);
        EXPECT_EQ (input->getHardwareIndex(), i);
        EXPECT_TRUE (input->isEnabled());
    }
    for (int i = 0; i < 3; ++i)
    {
        auto* output = handler.getOutputList().getDevice (i);
        EXPECT_EQ (output->getDeviceId(), (juce::uint32) (64 + i));
        EXPECT_EQ (output->getLabel(), outputNames[i]);
        EXPECT_EQ (output->getHardwareIndex(), i);
        EXPECT_TRUE (output->isEnabled());
    }
    EXPECT_EQ (rig.graph.getNodeForId (30), nullptr);
}

TEST_F (MidiSetup, TheDefaultFileReplacesTheDevicesWhenAProjectCloses)
{
    // Label, id and port are all different from what the ports alone would give ("Keys" at 10), so
    // the later checks can only pass if the file was used.
    handler.addInputDevice (1, 20, "Main Keys", true);
    handler.addOutputDevice (2, -1, {}, false);
    ASSERT_TRUE (handler.saveDefaultDeviceSetup().wasOk());

    const auto file = getAppDataFile (MidiHandler::defaultSetupFileName);
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    // The default file has its own root tag, not the "MidiDevices" used for a tree in the other
    // tests.
    EXPECT_TRUE (xml->hasTagName ("MidiDeviceSetup"));

    // Added after the save, so it is not in the file and must disappear with the reset.
    handler.addInputDevice (0, -1, "Extra", true);
    handler.resetToDefaultDevices();

    ASSERT_EQ (handler.getInputList().size(), 1);
    EXPECT_EQ (handler.getInputList().getDevice (0)->getDeviceId(), 20u);
    EXPECT_EQ (handler.getInputList().getDevice (0)->getLabel(), "Main Keys");
    EXPECT_EQ (handler.getInputList().getDevice (0)->getHardwareIndex(), 1);
    ASSERT_EQ (handler.getOutputList().size(), 1);
    EXPECT_FALSE (handler.getOutputList().getDevice (0)->isEnabled());

    // A default set-up holding only inputs: those inputs and no outputs.
    ASSERT_TRUE (file.replaceWithText ("<MidiDeviceSetup><MidiInputDevices>"
                                       "<InputDevice ID=\"15\" HWname=\"Pads\" HWindex=\"7\" UserLabel=\"Pads\""
                                       " ThruDeviceId=\"-1\" Enabled=\"1\"/>"
                                       "</MidiInputDevices></MidiDeviceSetup>"));
    // The file's index 7 has no port behind it. It only says that there was one, and the name then
    // leads to index 1.
    handler.resetToDefaultDevices();
    ASSERT_EQ (handler.getInputList().size(), 1);
    EXPECT_EQ (handler.getInputList().getDevice (0)->getDeviceId(), 15u);
    EXPECT_EQ (handler.getInputList().getDevice (0)->getHardwareIndex(), 1); // "Pads" by name
    // A default file without an output list clears the outputs, whereas reading an inputs-only
    // tree through readFromValueTree leaves them alone.
    EXPECT_EQ (handler.getOutputList().size(), 0);

    // "Load Default Midi Devices" from the options page: the project hears of it.
    changes.count = 0;
    EXPECT_TRUE (handler.loadDefaultDeviceSetup());
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count > 0; }, 1000));
}

TEST_F (MidiSetup, AnUnusableDefaultFileChangesNothingStaysAsItIsAndIsReported)
{
    const auto file = getAppDataFile (MidiHandler::defaultSetupFileName);
    // Wraps the given attributes in an otherwise well-formed set-up whose port exists, so a
    // refusal can only come from the attributes.
    auto device = [] (const juce::String& attributes)
    {
        return "<MidiDeviceSetup><MidiOutputDevices/><MidiInputDevices><InputDevice HWname=\"Keys\" " + attributes
               + "/></MidiInputDevices></MidiDeviceSetup>";
    };
    // Each text must be refused as a whole. Some values would pass a lenient conversion: "12abc"
    // would read as 12. An index of -3 is an integer, but below the two negative values in use, -1
    // and -2.
    juce::StringArray contents {
        "<MidiDeviceSetup><MidiInputDevices><InputDevice ID=\"15\"",  // cut short
        "not XML at all",
        "<MidiDeviceSetup><Something/></MidiDeviceSetup>",           // neither device list
        "",
        device ("ID=\"15\"") + "<MidiDeviceSetup/>",                  // more after the set-up
        device ("ID=\"abc\""),
        device ("ID=\"12abc\""),
        device ("ID=\"15\" HWindex=\"x\""),
        device ("ID=\"15\" HWindex=\"-3\""),
        device ("ID=\"15\" ThruDeviceId=\"1e99\""),
        device ("ID=\"15\" Enabled=\"maybe\""),
    };
    for (const auto& hostile : HostileXml::all ("MidiDeviceSetup"))
        contents.add (hostile.text);

    for (const auto& content : contents)
    {
        SCOPED_TRACE (content.substring (0, 100));
        ASSERT_TRUE (file.replaceWithText (content));
        // The round before ended with a device for every port, so both lists are emptied to start
        // from the one device below.
        handler.removeAllInputDevices();
        handler.removeAllOutputDevices();
        handler.addInputDevice (-1, 33, "Mine", true);
        // The failed load shows an alert, so its answer has to be queued before the call.
        prompts.replyAlert (1);

        {
            // The deadline's scope covers only the load, so input that makes the parser run on is
            // reported against this step.
            Deadline deadline (10000, "reading the MIDI set-up");
            EXPECT_FALSE (handler.loadDefaultDeviceSetup());
        }
        // The file has to be judged before the present devices are removed; a set-up applied
        // halfway would have lost this one.
        ASSERT_EQ (handler.getInputList().size(), 1);
        EXPECT_EQ (handler.getInputList().getDevice (0)->getLabel(), "Mine");
        ASSERT_FALSE (prompts.getAsked().empty());
        EXPECT_EQ (prompts.getAsked().back().title, "MIDI set-up not loaded");

        // The reset tries the same file and alerts again, so it needs a second answer. The pending
        // count of 0 below shows that both answers were used.
        prompts.replyAlert (1);
        handler.resetToDefaultDevices(); // falls back to the ports present
        EXPECT_EQ (handler.getInputList().size(), 2);
        EXPECT_EQ (handler.getOutputList().size(), 3);
        // The fallback must not write over the file, so the user can still repair it.
        EXPECT_EQ (file.loadFileAsString(), content);
        EXPECT_EQ (prompts.getNumPending(), 0);
    }
}

//==============================================================================
TEST_F (MidiSetup, NamesLookUpsAndFanOuts)
{
    auto* keys = handler.addInputDevice (0, -1, "Keys", true);   // 10
    auto* pads = handler.addInputDevice (1, -1, "Pads", true);   // 11
    auto* synth = handler.addOutputDevice (0, -1, {}, true);     // 64
    handler.addOutputDevice (-1, -1, "Portless", true);           // 65
    auto* lights = handler.addOutputDevice (2, -1, {}, true);    // 66

    // 0 and -1 have names of their own and are not looked up as ids. 64 exists, but as an output,
    // so an input name look-up does not find it.
    const std::pair<int, const char*> names[] = {
        { 0, "No Device Selected" }, { -1, "Not Connected" }, { 10, "Keys" }, { 11, "Pads" },
        { 64, "Device Not Found" }, { 99, "Device Not Found" },
    };
    for (const auto& [id, name] : names)
        EXPECT_EQ (handler.getInputDeviceName (id), name) << id;

    // The handler searches inputs and outputs alike, while a list searches only its own direction.
    EXPECT_EQ (handler.findDeviceById (10), keys);
    EXPECT_EQ (handler.findDeviceById (64), synth);
    EXPECT_EQ (handler.findDeviceById (99), nullptr);
    EXPECT_EQ (handler.getInputList().findDeviceById (11), pads);

    // To every output with a port, at once.
    handler.sendToAllOutputs (juce::MidiMessage::controllerEvent (1, 7, 100));
    // The counts are read without waiting, so the messages must have left when the call returns.
    // Port 1 has no device, and the portless output is passed over.
    EXPECT_EQ (ports.getNumSent (0), 1);
    EXPECT_EQ (ports.getNumSent (1), 0);
    EXPECT_EQ (ports.getNumSent (2), 1);
    EXPECT_TRUE (lights->hasPort());

    // A listener on every input, once each.
    MidiHandlerRecordingListener listener;
    handler.addListenerToAllInputs (&listener);
    // The second call must not register the listener again, or each message would be received
    // twice.
    handler.addListenerToAllInputs (&listener);
    EXPECT_EQ (keys->getNumMidiListeners(), 1);
    EXPECT_EQ (pads->getNumMidiListeners(), 1);
    // Port 1 belongs to the "Pads" device with id 11, and 0xfa is the status byte of a MIDI start
    // message.
    ports.inject (1, juce::MidiMessage::midiStart());
    ASSERT_EQ (listener.received.size(), 1u);
    EXPECT_EQ (listener.received[0], std::make_pair (11, 0xfa));

    handler.removeListenerFromAllInputs (&listener);
    ports.inject (0, juce::MidiMessage::midiStart());
    EXPECT_EQ (listener.received.size(), 1u);

    // An edit in the options tables reaches the handler's listeners.
    changes.count = 0;
    // The list sends its change through the message loop, and the handler passes it on, so the
    // loop has to run before the counter moves.
    handler.getInputList().sendChangeMessage();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count > 0; }, 1000));
}

// These machines have no MIDI ports at all: the set-up still works.
TEST (MidiHandlerWithoutPorts, EverythingWorksWithoutMidiPorts)
{
    TemporaryAppDataFolder appData;
    TestMidiPortSystem ports;
    GraphTesting::GraphRig rig;
    MidiHandler handler (rig.graph);

    handler.resetToDefaultDevices();
    EXPECT_EQ (handler.getInputList().size(), 0);
    EXPECT_EQ (handler.getOutputList().size(), 0);
    EXPECT_FALSE (handler.loadDefaultDeviceSetup());

    auto* input = handler.addInputDevice (-1, -1, "New Input Device", true);
    auto* output = handler.addOutputDevice (-1, -1, "New Output Device", true);
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);
    EXPECT_FALSE (input->hasPort());
    // The only output has no port; sending to it must simply do nothing.
    handler.sendToAllOutputs (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    juce::ValueTree tree ("MidiDevices");
    handler.writeToValueTree (tree);
    // The read replaces the devices, so the checks fetch them from the lists again and do not use
    // the earlier pointers.
    ASSERT_TRUE (handler.readFromValueTree (tree, true).wasOk());
    ASSERT_EQ (handler.getInputList().size(), 1);
    EXPECT_EQ (handler.getInputList().getDevice (0)->getLabel(), "New Input Device");
    EXPECT_EQ (handler.getInputList().getDevice (0)->getDeviceId(), 10u);
    EXPECT_EQ (handler.getOutputList().getDevice (0)->getDeviceId(), 64u);

    ASSERT_TRUE (handler.saveDefaultDeviceSetup().wasOk());
    // A default file now exists, so the reset takes one input and one output from it. The same
    // call at the start, without a file, went by the ports and gave none.
    handler.resetToDefaultDevices();
    EXPECT_EQ (handler.getInputList().size(), 1);
    EXPECT_EQ (handler.getOutputList().size(), 1);
}
