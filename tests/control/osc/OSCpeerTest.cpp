// The OSC controller with a real peer on the loopback interface: liblo's
// oscsend drives a whole rig (a hosted plug-in's parameter, a global
// snapshot, a command) and oscdump receives the feedback.  A flood of
// packets, malformed and hostile ones among them, leaves the program
// answering.  Skipped when liblo-tools are not installed.
#include "control/ControlTestDoubles.h"
#include "support/HostedRig.h"
#include "control/OscTestPeer.h"
#include "control/TestCommandTarget.h"
#include "control/osc/OSCcontrol.h"
#include "control/osc/OSCcontroller.h"
#include "control/program/ProgramActionControl.h"
#include "engine/hosting/PluginContainer.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "plugins/TestPlugins.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// Spaces drop out of a command's address: "Fire Next Cue" in "Cue Lists" is reached as
// /Command/CueLists/FireNextCue. "Quit" is the command that must not run when a stranger or a
// flood addresses it.
const std::vector<TestCommand> oscPeerProgramCommands = {
    { 0x3001, "Fire Next Cue", "Cue Lists" },
    { 0x1002, "Quit", "General" },
};

// Each test gets a full rig, with oscdump listening on one port and the controller on another. One
// control at /Velarion/gain is assigned to the hosted plug-in's gain, so the same address carries
// input to the parameter and feedback from it.
class OSCpeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp before anything is built, but TearDown still runs.
        // dataModule is then still null, and TearDown tests for that.
        if (! OscTestPeer::toolsInstalled())
            GTEST_SKIP() << "oscsend and oscdump (Debian's liblo-tools) are not installed";
        ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
        rig.start();
        dataModule = rig.dataModule.get();
        // The data module only gets a raw pointer to the list. The fixture owns the list and must
        // detach it before freeing it.
        snapshots = std::make_unique<GlobalSnapshotList> (dataModule, nullptr);
        dataModule->setGlobalSnapshotList (snapshots.get());

        manager = dataModule->getControllerManager();
        commands.registerAllCommandsForTarget (&root);
        commands.setFirstCommandTarget (&root);
        actions = std::make_unique<ProgramActionControl> (commands, nullptr, manager);

        plugin = rig.addGain();
        ASSERT_NE (plugin, nullptr);
        gain = TestPlugins::findParameter (*plugin->getPlugin(), "Gain");
        ASSERT_NE (gain, nullptr);

        inPort = OscTestPeer::freePort();
        dump = std::make_unique<OscTestPeer::Dump>();
        ASSERT_TRUE (dump->isRunning());

        // The controller is handed to the manager's list and is not deleted here; TearDown takes
        // it out again through removeController.
        osc = new OSCcontroller (*dataModule);
        manager->getControllers().add (osc);
        // createControl returns the general control type. The cast relies on an OSC controller
        // making OSC controls, and is needed to set the address.
        fader = static_cast<OSCcontrol*> (osc->createControl (VrControl::knob));
        fader->setAddress ("/Velarion/gain");
        manager->getActiveMap()->addAssignment (fader, plugin->getControllableId(), gain->getParameterIndex());

        osc->setName ("Tablet");
        // This address is both where feedback goes and the one sender whose packets the input gate
        // lets in. Ports are opened last, when the control and its assignment already exist, so no
        // early packet meets a half-built rig.
        osc->setHostAddress ("127.0.0.1");
        osc->setOutputPort (dump->port);
        osc->setInputPort (inPort);
        ASSERT_TRUE (osc->isReceiverConnected()) << osc->getReceiverStatus();
        ASSERT_TRUE (osc->isSenderConnected()) << osc->getSenderStatus();
    }

    void TearDown() override
    {
        if (dataModule != nullptr)
        {
            // The controller goes while the data module and the snapshot list are still alive. The
            // list is then detached before it is freed, so the data module is not left with a
            // dangling pointer.
            manager->removeController (osc);
            dataModule->setGlobalSnapshotList (nullptr);
            snapshots.reset();
            actions.reset();
        }
        // root is declared after commands and so is destroyed before it; the manager must not keep
        // pointing at it.
        commands.setFirstCommandTarget (nullptr);
        rig.stop();
    }

    bool gainReaches (float value, int timeoutMs = 5000)
    {
        // The packet is handled while the message loop runs, so the value is polled rather than
        // read once. The tolerance absorbs the rounding of values such as 0.1 that have no exact
        // float; a timeout gives false.
        return TestHelpers::runMessageLoopUntil ([&] { return std::abs (gain->getValue() - value) < 1.0e-4f; },
                                                 timeoutMs);
    }

    bool performed (juce::CommandID id)
    {
        // Stops at the first match and says nothing about how often the command ran. A test that
        // cares must also check the size of root.performed.
        return TestHelpers::runMessageLoopUntil ([&] {
            for (auto& info : root.performed)
                if (info.commandID == id)
                    return true;
            return false;
        });
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    HostedRig rig;
    DataModule* dataModule = nullptr;
    ControllerManager* manager = nullptr;
    std::unique_ptr<GlobalSnapshotList> snapshots;
    juce::ApplicationCommandManager commands;
    TestCommandTarget root { oscPeerProgramCommands };
    std::unique_ptr<ProgramActionControl> actions;
    PluginContainer* plugin = nullptr;
    juce::AudioProcessorParameter* gain = nullptr;
    int inPort = 0;
    std::unique_ptr<OscTestPeer::Dump> dump;
    OSCcontroller* osc = nullptr;
    OSCcontrol* fader = nullptr;
};

/** Datagrams, raw or OSC messages, from a chosen loopback address. */
struct RawSender
{
    // Port 0 lets the system choose a free port; only the source address matters here. The socket
    // stays null if binding fails, and both send methods then return false.
    explicit RawSender (const juce::String& fromAddress) : socket (OscTestPeer::bindExclusively (0, fromAddress)) {}

    bool send (int port, const void* data, int size)
    {
        // True means that the whole datagram left the socket, not that the receiver accepted it.
        return socket != nullptr && socket->write ("127.0.0.1", port, data, size) == size;
    }

    bool send (int port, const juce::OSCMessage& message)
    {
        // The sender borrows the already bound socket, so the message leaves from the chosen
        // address. With a plain connect it would use a socket of its own.
        juce::OSCSender sender;
        return socket != nullptr && sender.connectToSocket (*socket, "127.0.0.1", port) && sender.send (message);
    }

    std::unique_ptr<juce::DatagramSocket> socket;
};
} // namespace

TEST_F (OSCpeer, APeerMovesAParameterRecallsASnapshotAndInvokesACommand)
{
    ASSERT_TRUE (OscTestPeer::send (inPort, { "/Velarion/gain", "f", "0.5" }));
    EXPECT_TRUE (gainReaches (0.5f));

    for (auto name : { "Intro", "Verse" })
        ASSERT_NE (snapshots->addNewSnapshot (name), nullptr);
    // No snapshot is active before the recall, so the wait below can only succeed through the
    // message.
    snapshots->setActiveSnapshot (nullptr);
    // The index counts from 0, so 1 recalls "Verse", the second one added.
    ASSERT_TRUE (OscTestPeer::send (inPort, { "/GlobalSnapshots/Recall", "i", "1" }));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return snapshots->getActiveSnapshot() == snapshots->getSnapshot (1); }));

    ASSERT_TRUE (OscTestPeer::send (inPort, { "/Command/CueLists/FireNextCue", "i", "1" }));
    EXPECT_TRUE (performed (0x3001));
    // One message with the value 1 must run the command exactly once.
    EXPECT_EQ (root.performed.size(), 1u);
}

TEST_F (OSCpeer, FeedbackAndSnapshotNamesReachThePeer)
{
    gain->setValueNotifyingHost (0.25f);
    // The line is compared as oscdump prints it. 0.25 is exact in binary, so the text has no
    // rounding digits.
    EXPECT_TRUE (dump->waitForLine ("/Velarion/gain f 0.25")) << dump->lines().joinIntoString ("\n");

    auto* intro = snapshots->addNewSnapshot ("Intro");
    ASSERT_NE (intro, nullptr);
    // Renaming sends the new name to an address ending in the snapshot's index, here 0 for the
    // only snapshot.
    snapshots->renameSnapshot (intro, "Chorus");
    EXPECT_TRUE (dump->waitForLine ("/Velarion/GlobalSnapshots/Name/0 s \"Chorus\""))
        << dump->lines().joinIntoString ("\n");

    // Without a connected sender, names are not sent.
    const int before = dump->lines().size();
    osc->setOutputPort (0);
    snapshots->renameSnapshot (intro, "Bridge");
    // Something that must not arrive can't be waited for, so a stray line gets 200 ms to show up
    // before the count is compared.
    TestHelpers::runMessageLoopFor (200);
    EXPECT_EQ (dump->lines().size(), before);
}

// Anything on the network could send: only the peer's packets count.
TEST_F (OSCpeer, PacketsFromAnotherSenderAreRefused)
{
    RawSender stranger ("127.0.0.2");
    ASSERT_NE (stranger.socket, nullptr);
    ASSERT_TRUE (stranger.send (inPort, juce::OSCMessage ("/Command/General/Quit")));
    ASSERT_TRUE (stranger.send (inPort, juce::OSCMessage ("/Velarion/gain", 0.9f)));
    // Waiting for both refusals proves that the packets arrived. Without it, the checks below
    // could pass merely because nothing had come in yet.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return osc->getInputGate().getNumRefused() >= 2; }));
    TestHelpers::runMessageLoopFor (100);
    EXPECT_TRUE (root.performed.empty());
    EXPECT_NE (gain->getValue(), 0.9f);

    // The peer's own packets pass.
    RawSender peer ("127.0.0.1");
    ASSERT_TRUE (peer.send (inPort, juce::OSCMessage ("/Velarion/gain", 0.75f)));
    EXPECT_TRUE (gainReaches (0.75f));

    // With another peer, even the loopback address is a stranger.
    osc->setHostAddress ("127.0.0.3");
    // Changing the host address must leave the receiver listening; otherwise the next packet would
    // be lost instead of refused.
    ASSERT_TRUE (osc->isReceiverConnected()) << osc->getReceiverStatus();
    ASSERT_TRUE (OscTestPeer::send (inPort, { "/Velarion/gain", "f", "0.1" }));
    // The count runs on across the address change: two refusals from before plus this one make
    // three. The accepted 0.75 added none.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return osc->getInputGate().getNumRefused() >= 3; }));
    EXPECT_TRUE (gainReaches (0.75f, 100));
}

TEST_F (OSCpeer, AFloodWithMalformedPacketsLeavesTheProgramAnswering)
{
    RawSender peer ("127.0.0.1");
    ASSERT_NE (peer.socket, nullptr);
    // A fixed seed gives the same random bytes on every run, so a failure can be repeated.
    juce::Random random (4711);
    std::atomic<bool> done { false };

    // Sent from another thread while the message loop runs and handles what
    // gets through.
    const auto starsPattern = juce::String ("/") + juce::String::repeatedString ("*a", 40) + "/" + juce::String::repeatedString ("*", 40);
    // The lambda uses the test's locals by reference, so the thread must be joined before they go.
    // Of the 5000 packets, each of the cases 0 to 6 sends 500 and the default sends 1500.
    std::thread flood ([&] {
        for (int i = 0; i < 5000; ++i)
        {
            switch (i % 10)
            {
                case 0: { // random bytes
                    char bytes[64];
                    // nextInt (64) gives 0 to 63, so the size is 1 to 64: never empty and never
                    // beyond the buffer.
                    const int size = 1 + random.nextInt (64);
                    for (int b = 0; b < size; ++b)
                        bytes[b] = (char) random.nextInt (256);
                    peer.send (inPort, bytes, size);
                    break;
                }
                case 1: // a float cut short
                    // The size is passed explicitly because the data contains zero bytes. The
                    // padded address takes 16 bytes and the type tag 4; only 2 of the float's 4
                    // bytes follow, which makes 22.
                    peer.send (inPort, "/Velarion/gain\0\0,f\0\0\x3f\x00", 22);
                    break;
                case 2: // an unknown type tag
                    peer.send (inPort, "/Velarion/gain\0\0,x\0\0\0\0\0\0", 24);
                    break;
                case 3:
                    // Many stars in a row can make a simple wildcard matcher try a huge number of
                    // splits, which would stall the program.
                    peer.send (inPort, juce::OSCMessage (juce::OSCAddressPattern (starsPattern), 0.3f));
                    break;
                case 4:
                    // The pattern fits the address of both commands but carries no argument, and
                    // must run neither.
                    peer.send (inPort, juce::OSCMessage ("/Command/*/*"));
                    break;
                case 5:
                    // C++ defines no result for converting NaN to an integer, so it must not be
                    // turned into an index unchecked.
                    peer.send (inPort, juce::OSCMessage ("/GlobalSnapshots/Recall", std::numeric_limits<float>::quiet_NaN()));
                    break;
                case 6: // a bundle that claims more than it holds
                    // The tag and the time take 8 bytes each. The last 4 announce an element of
                    // 0x7fffffff bytes, and then the packet ends.
                    peer.send (inPort, "#bundle\0\0\0\0\0\0\0\0\0\x7f\xff\xff\xff", 20);
                    break;
                default:
                    // Valid traffic with values from 0.2 to 0.26, well away from the 0.625 that is
                    // sent at the end.
                    peer.send (inPort, juce::OSCMessage ("/Velarion/gain", 0.2f + 0.01f * (float) (i % 7)));
                    break;
            }
        }
        done = true;
    });
    TestHelpers::runMessageLoopUntil ([&] { return done.load(); }, 60000);
    // Joins even if the wait above timed out, since destroying a running std::thread ends the
    // process.
    flood.join();

    // The program answers: once what got through is handled, a last message
    // takes effect; no command ran.
    TestHelpers::runMessageLoopFor (500);
    ASSERT_TRUE (OscTestPeer::send (inPort, { "/Velarion/gain", "f", "0.625" }));
    // The long timeout leaves room for packets of the flood that are still queued ahead of this
    // one.
    EXPECT_TRUE (gainReaches (0.625f, 20000));
    TestHelpers::runMessageLoopFor (100);
    EXPECT_TRUE (root.performed.empty());
    EXPECT_GT (osc->getInputGate().getNumMalformed(), 0);

    // Feedback still leaves.
    gain->setValueNotifyingHost (0.125f);
    EXPECT_TRUE (dump->waitForLine ("/Velarion/gain f 0.125")) << dump->lines().joinIntoString ("\n");
}
