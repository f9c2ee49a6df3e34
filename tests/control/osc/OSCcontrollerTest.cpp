// The OSC controller's handling of messages as they reach the message
// thread: control values, learning, addresses, snapshot and cue recall,
// commands, and the checks of host and ports before it connects.
#include "control/ControlTestDoubles.h"
#include "control/OscTestPeer.h"
#include "control/TestCommandTarget.h"
#include "base/AppUndoManager.h"
#include "base/ProgramSettings.h"
#include "control/osc/OSCcontrol.h"
#include "control/osc/OSCcontroller.h"
#include "control/osc/OSCPacketReader.h"
#include "control/program/ProgramActionControl.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ids/SettingsKeys.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <iostream>
#include <limits>
#include <unistd.h>

namespace
{
using OSCcontrollerMsg = juce::OSCMessage;
// One constant serves two tests: a control value that is not finite must cause no move at all, and
// a snapshot index that is not a number must recall nothing.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Each entry gives an ID, a name and a category, and the command's address is built from the last
// two. Characters such as spaces and slashes drop out, so "Start / Stop Transport" in "Transport"
// becomes /Command/Transport/StartStopTransport. The order counts:
// CommandsAnswerToTheirLiteralAddressOnly compares the address list entry by entry.
const std::vector<TestCommand> programCommands = {
    { 0x3001, "Fire Next Cue", "Cue Lists" },
    { 0x1001, "Start / Stop Transport", "Transport" },
    { 0x1002, "Quit", "General" },
    { 0x1003, "#,*?", "General" }, // nothing left of the name: no address
};

// Gives each test a fresh controller on a data module with its own snapshot list and command
// manager. Tests hand messages straight to osc and read the effects from heard, root, snapshots or
// the cue lists. Member order is part of the setup, since members are built from top to bottom and
// destroyed in reverse.
struct OSCcontrollerFixture : ::testing::Test
{
    // Stays the first member, so it is built before the others and outlives them all.
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    ControlRig rig;
    // Takes its data module from rig, so it must be declared after it. It is also destroyed before
    // rig, which is why TearDown takes the list's pointer back out of the data module.
    GlobalSnapshotList snapshots { rig.dataModule.get(), nullptr };
    juce::ApplicationCommandManager commands;
    TestCommandTarget root { programCommands };
    std::unique_ptr<ProgramActionControl> actions;
    // A pointer rather than a plain member, so SetUp can build it after the snapshot list and
    // commands are in place, and a test can destroy it early, as TheTreeKeepsPortsHostAndAddresses
    // does.
    std::unique_ptr<OSCcontroller> osc;
    // One recorder listens to every control made by addControl, so its moves are not told apart by
    // control. Tests that send several rounds clear it in between.
    OutputRecorder heard;

    void SetUp() override
    {
        rig.dataModule->setGlobalSnapshotList (&snapshots);
        commands.registerAllCommandsForTarget (&root);
        // Invoked commands look for their target from here, so they end up in root.performed,
        // which performedAfterLoop reads.
        commands.setFirstCommandTarget (&root);
        actions = std::make_unique<ProgramActionControl> (commands, nullptr, &rig.manager);
        osc = std::make_unique<OSCcontroller> (*rig.dataModule);
    }

    void TearDown() override
    {
        // The controller goes first, while the snapshot list, the commands and the recorder still
        // exist. Resetting is harmless when a test has already emptied the pointer.
        osc.reset();
        rig.dataModule->setGlobalSnapshotList (nullptr);
        commands.setFirstCommandTarget (nullptr);
        // The undo manager is a shared instance and not part of the fixture, so its history would
        // otherwise carry over into the next test.
        AppUndoManager::get().clearUndoHistory();
    }

    // Makes a control on osc and has heard listen to it. The cast relies on an OSCcontroller
    // creating OSCcontrol objects only. The listener is added after the address is set, so the
    // recorder starts with messages and not with the setup.
    OSCcontrol& addControl (const juce::String& address, int style = VrControl::knob)
    {
        auto* control = static_cast<OSCcontrol*> (osc->createControl (style));
        control->setAddress (address);
        control->addListener (&heard);
        return *control;
    }

    // Returns the IDs of the commands performed since the last call, in order, and empties the
    // record so that the next call reports new ones only.
    std::vector<juce::CommandID> performedAfterLoop()
    {
        // Commands do not run inside oscMessageReceived but later, from the message loop. The loop
        // runs for a fixed time and does not stop at the first command, because callers also have
        // to show that none arrives.
        TestHelpers::runMessageLoopFor (50);
        std::vector<juce::CommandID> ids;
        for (auto& info : root.performed)
            ids.push_back (info.commandID);
        root.performed.clear();
        return ids;
    }
};
} // namespace

TEST_F (OSCcontrollerFixture, ArgumentsGiveControlValues)
{
    addControl ("/Velarion/fader1");
    struct Case
    {
        OSCcontrollerMsg message;
        // The complete list of expected moves. An empty list means the message was ignored, which
        // is different from { 0.0f }, where the control did move, to zero.
        std::vector<float> moves;
    };
    juce::MemoryBlock blob ("ab", 2);
    // A matching address with unusable arguments (none, two, or a blob) still moves the control to
    // 0.0. Only values that are not finite and addresses that do not match leave it alone. The two
    // int32 cases also show that a repeated value is reported again: 0 and 77 both give 1.0, and
    // each is expected as a move.
    const Case cases[] = {
        { OSCcontrollerMsg ("/Velarion/fader1", 0.25f), { 0.25f } },
        { OSCcontrollerMsg ("/Velarion/fader1", 0), { 1.0f } }, // an int32 means 1.0, whatever its value
        { OSCcontrollerMsg ("/Velarion/fader1", 77), { 1.0f } },
        { OSCcontrollerMsg ("/Velarion/fader1", juce::String ("0.75")), { 0.0f } }, // leading digits only
        { OSCcontrollerMsg ("/Velarion/fader1", juce::String ("1")), { 1.0f } },
        { OSCcontrollerMsg ("/Velarion/fader1", juce::String ("99999999999999")), { 1.0f } }, // limited, no overflow
        { OSCcontrollerMsg ("/Velarion/fader1", 0.5f, 0.5f), { 0.0f } },                     // two arguments
        { OSCcontrollerMsg ("/Velarion/fader1"), { 0.0f } },
        { OSCcontrollerMsg ("/Velarion/fader1", blob), { 0.0f } },
        { OSCcontrollerMsg ("/Velarion/fader1", 7.5f), { 1.0f } }, // limited by the transform
        { OSCcontrollerMsg ("/Velarion/fader1", notANumber), {} },        // not finite: ignored
        { OSCcontrollerMsg ("/Velarion/fader1", -infinity), {} },
        { OSCcontrollerMsg ("/Velarion/fader2", 0.25f), {} },
        { OSCcontrollerMsg ("/Velarion", 0.25f), {} },
        { OSCcontrollerMsg ("/Velarion/fader1/x", 0.25f), {} },
    };
    for (const auto& c : cases)
    {
        heard.moves.clear();
        osc->oscMessageReceived (c.message);
        EXPECT_EQ (heard.moves, c.moves) << c.message.getAddressPattern().toString() << " " << c.message.size();
    }
}

TEST_F (OSCcontrollerFixture, IncomingWildcardsMatchWithinTheirLimits)
{
    addControl ("/Velarion/fader1");
    const std::pair<juce::String, bool> cases[] = {
        { "/Velarion/fader?", true },
        { "/Velarion/fad*", true },
        { "/*/fader[0-9]", true },
        { "/{Velarion,Other}/*", true },
        { "/*/*", true },
        { "/*/f*d*", false },                                     // a third wildcard group
        { "/Velarion/" + juce::String::repeatedString ("?", 300), false }, // too long
        { "/Velarion/fader1" + juce::String::repeatedString ("/", 1), true },
    };
    for (const auto& [pattern, moves] : cases)
    {
        heard.moves.clear();
        osc->oscMessageReceived (OSCcontrollerMsg (juce::OSCAddressPattern (pattern), 0.5f));
        // Only the number of moves is compared, since each message carries the same 0.5.
        EXPECT_EQ (heard.moves.size(), moves ? 1u : 0u) << pattern;
    }
}

TEST_F (OSCcontrollerFixture, LearningTakesAPlainAddressAndItsLastPartAsName)
{
    auto& control = addControl ("/Velarion");
    ChangeSpy spy (control);

    control.setLearning (true);
    // A refused pattern does not end learning, so the control keeps waiting and takes the next
    // plain address.
    osc->oscMessageReceived (OSCcontrollerMsg ("/page1/*", 0.5f));
    EXPECT_TRUE (control.isLearning()) << "a pattern is no address to learn";
    EXPECT_TRUE (spy.sent());

    osc->oscMessageReceived (OSCcontrollerMsg ("/page1/volume", 0.5f));
    EXPECT_FALSE (control.isLearning());
    EXPECT_TRUE (spy.sent());
    EXPECT_EQ (control.getAddress().toString(), "/page1/volume");
    EXPECT_EQ (control.getName(), "volume");
    // Exactly one move is expected, so this also shows that the refused pattern before it did not
    // move the control.
    EXPECT_EQ (heard.moves, (std::vector<float> { 0.5f })) << "the learning message moves it too";

    // With renaming off, a learned address leaves the name alone, so "volume" from the first round
    // has to survive. Learning must be switched on again because it ends with each address
    // learned. The message that follows has no arguments, which is enough to learn from.
    ProgramSettings::get().setValue (SettingsKeys::renameOSCLearn, false);
    control.setLearning (true);
    osc->oscMessageReceived (OSCcontrollerMsg ("/page2/pan"));
    EXPECT_EQ (control.getAddress().toString(), "/page2/pan");
    EXPECT_EQ (control.getName(), "volume");
}

// The two ways in treat bad text differently. setAddress repairs what it can and keeps the old
// address if nothing is left, while loadFromTree repairs nothing and falls back to "/error".
TEST_F (OSCcontrollerFixture, EnteredAddressesAreCleanedAndStoredOnesChecked)
{
    auto& control = addControl ("/Velarion");
    const std::pair<juce::String, juce::String> entered[] = {
        { "page/fader[1]/", "/page/fader1" },
        { "/a b#c,d/*e?{f}", "/abcd/ef" },
        { "//x///y//", "/x/y" },
        { juce::String (juce::CharPointer_UTF8 ("\xc3\xa4/ok")), "/ok" },
        { "", "/ok" }, // nothing left: unchanged
        { "*?/[]", "/ok" },
    };
    for (const auto& [text, address] : entered)
    {
        control.setAddress (text);
        EXPECT_EQ (control.getAddress().toString(), address) << text;
    }

    // "/has space" becomes "/error" here, although setAddress would merely have removed the space.
    // The last entry also sets the address that the messages after the loop are tried against.
    const std::pair<juce::var, juce::String> stored[] = {
        { juce::var(), "/error" },            // missing
        { "no/slash", "/error" },
        { "/has space", "/error" },
        { "/page/fader1", "/page/fader1" },
        { "/page/*", "/page/*" },             // kept, but matches nothing
    };
    for (const auto& [text, address] : stored)
    {
        juce::ValueTree tree ("HardwareControl");
        // A void value leaves the property out altogether, so the first case tests a tree without
        // an address and not one with an empty address.
        if (! text.isVoid())
            tree.setProperty (ControllableIds::OSCAddressPatern, text, nullptr);
        control.loadFromTree (tree);
        EXPECT_EQ (control.getAddress().toString(), address);
    }

    heard.moves.clear();
    osc->oscMessageReceived (OSCcontrollerMsg ("/page/*", 0.5f));
    osc->oscMessageReceived (OSCcontrollerMsg ("/page/x", 0.5f));
    EXPECT_TRUE (heard.moves.empty());
}

TEST_F (OSCcontrollerFixture, SnapshotRecallTakesIndexesInTheListAndNames)
{
    for (auto name : { "A", "B", "C" })
        ASSERT_NE (snapshots.addNewSnapshot (name), nullptr);
    snapshots.setActiveSnapshot (nullptr);

    struct Case
    {
        OSCcontrollerMsg message;
        const char* recalled; // nullptr: nothing
    };
    // With three snapshots the valid indexes are 0 to 2. Floats are rounded before the range
    // check: 1.6 gives 2 and recalls "C", while -0.6 gives -1 and recalls nothing. Names must
    // match in case, so "b" does not find "B". Something in front of the address, as in
    // /x/GlobalSnapshots/Recall, is accepted, unlike with commands.
    const Case cases[] = {
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", 1.6f), "C" },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", 0.5f), "A" }, // a half goes to the even neighbour
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", 1.5f), "C" },
        { OSCcontrollerMsg ("/x/GlobalSnapshots/Recall", 1), "B" },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", juce::String ("B")), "B" },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", -1), nullptr },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", 3), nullptr },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", -0.6f), nullptr },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", notANumber), nullptr }, // once recalled the first snapshot
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", infinity), nullptr },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", 3.0e9f), nullptr },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", 4294967296.0f), nullptr }, // would wrap to 0 as an int
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", juce::String ("b")), nullptr },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall", 1, 2), nullptr },
        { OSCcontrollerMsg ("/GlobalSnapshots/Recall"), nullptr },
    };
    for (const auto& c : cases)
    {
        // Without this, a message that recalls nothing would leave the snapshot of the case before
        // active and look like a recall.
        snapshots.setActiveSnapshot (nullptr);
        osc->oscMessageReceived (c.message);
        auto* active = snapshots.getActiveSnapshot();
        EXPECT_EQ (active != nullptr ? active->getName() : juce::String ("none"),
                   c.recalled != nullptr ? juce::String (c.recalled) : juce::String ("none"))
            << c.message.getAddressPattern().toString();
    }
}

// With one argument the message names a cue in the armed list; with two it names the list and then
// the cue. Firing this way must leave the armed list's next cue where it was.
TEST_F (OSCcontrollerFixture, CueRecallFiresWithoutMovingTheNextCue)
{
    auto& lists = rig.dataModule->getCueListManager();
    lists.clear();
    const auto addNumbered = [] (CueList& list, const juce::String& number) {
        auto* cue = new CueGroup();
        cue->setCueNumber (number);
        list.insertCue (cue, -1, false);
        return cue;
    };
    auto* armed = lists.addNewCueList();
    armed->setListNumber ("1");
    addNumbered (*armed, "1");
    auto* armedNext = addNumbered (*armed, "2");
    auto* armedThree = addNumbered (*armed, "3");
    // The next cue is number 2, which no case fires, so a recall that moved it could not go
    // unnoticed.
    armed->setNextCue (armedNext);
    auto* second = lists.addNewCueList();
    second->setListNumber ("2");
    // Both lists have a cue 3, so the cases show which list was searched and not only which number
    // was found.
    auto* secondThree = addNumbered (*second, "3");
    // The expectations below depend on the first list being the armed one, so this is made certain
    // before any case runs.
    ASSERT_EQ (lists.getArmedList(), armed);

    struct Case
    {
        OSCcontrollerMsg message;
        Cue* fired;
        CueList* in;
    };
    // Cue numbers may be strings or ints, and the kinds can be mixed between list and cue. A float
    // is refused as a cue number, with or without a list, but as a list number 1.0f still ends in
    // the armed list. An unknown cue and a third argument fire nothing.
    const Case cases[] = {
        { OSCcontrollerMsg ("/Cue/Recall", juce::String ("3")), armedThree, armed },
        { OSCcontrollerMsg ("/Cue/Recall", 3), armedThree, armed },
        { OSCcontrollerMsg ("/Cue/Recall", 2, juce::String ("3")), secondThree, second },
        { OSCcontrollerMsg ("/Cue/Recall", juce::String ("2"), 3), secondThree, second },
        { OSCcontrollerMsg ("/Cue/Recall", juce::String ("9"), juce::String ("3")), armedThree, armed }, // no list 9: the armed one
        { OSCcontrollerMsg ("/Cue/Recall", 1.0f, juce::String ("3")), armedThree, armed },
        { OSCcontrollerMsg ("/Cue/Recall", juce::String ("7")), nullptr, nullptr },
        { OSCcontrollerMsg ("/Cue/Recall", 3.0f), nullptr, nullptr },
        { OSCcontrollerMsg ("/Cue/Recall", 2, 3.0f), nullptr, nullptr },
        { OSCcontrollerMsg ("/Cue/Recall", 1, 2, 3), nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        // Cues fired by the case before are taken off both lists, so a count of one afterwards can
        // only come from the current message. Index 0 is removed repeatedly because the list
        // shrinks with each removal.
        for (auto* list : { armed, second })
            while (list->getNumRunningCues() > 0)
                list->removeRunningCue (list->getRunningCue (0));

        osc->oscMessageReceived (c.message);
        for (auto* list : { armed, second })
        {
            const auto what = c.message.getAddressPattern().toString() + " " + juce::String (c.message.size());
            if (list == c.in)
            {
                EXPECT_EQ (list->getCurrentCue(), c.fired) << what;
                EXPECT_EQ (list->getNumRunningCues(), 1) << what;
            }
            else
            {
                // Where a case expects nothing, its list is nullptr and equals neither list, so
                // both are checked here for having no running cue.
                EXPECT_EQ (list->getNumRunningCues(), 0) << what;
            }
        }
        EXPECT_EQ (armed->getNextCue(), armedNext);
    }
}

TEST_F (OSCcontrollerFixture, CommandsAnswerToTheirLiteralAddressOnly)
{
    // The list keeps a place for every command: the one whose name leaves nothing gives an empty
    // string and is not skipped.
    EXPECT_EQ (osc->getCommandAddresses(),
               juce::StringArray ({ "/Command/CueLists/FireNextCue", "/Command/Transport/StartStopTransport",
                                    "/Command/General/Quit", "" }));

    // The arguments play no part. Even 0.0, which could be taken for a released button, fires the
    // command.
    osc->oscMessageReceived (OSCcontrollerMsg ("/Command/CueLists/FireNextCue", 0.0f, juce::String ("any")));
    EXPECT_EQ (performedAfterLoop(), (std::vector<juce::CommandID> { 0x3001 }));
    ASSERT_TRUE (root.performed.empty());

    // The first three would reach real commands under OSC pattern matching, so they show that
    // wildcards are not applied to commands. The others are too long, differ in case or stop at
    // the category.
    for (auto pattern : { "/Command/*/*", "/Command/General/Qui?", "/Command/{General,Transport}/Quit",
                          "/Command/CueLists/FireNextCue/x", "/Command/cuelists/firenextcue", "/Command/General" })
    {
        osc->oscMessageReceived (OSCcontrollerMsg (juce::OSCAddressPattern (pattern)));
        EXPECT_TRUE (performedAfterLoop().empty()) << pattern;
    }

    osc->oscMessageReceived (OSCcontrollerMsg ("/x/Command/General/Quit"));
    EXPECT_TRUE (performedAfterLoop().empty()) << "the whole address, not a part of it";
}

TEST_F (OSCcontrollerFixture, BundlesAreHandledInOrderToALimitedDepth)
{
    addControl ("/a");
    juce::OSCBundle inner, outer;
    inner.addElement (OSCcontrollerMsg ("/a", 0.75f));
    outer.addElement (OSCcontrollerMsg ("/a", 0.25f));
    outer.addElement (inner);
    osc->oscBundleReceived (outer);
    // The nested bundle is handled in its place among the elements, so the outer 0.25 comes before
    // the inner 0.75.
    EXPECT_EQ (heard.moves, (std::vector<float> { 0.25f, 0.75f }));

    juce::OSCBundle deep;
    deep.addElement (OSCcontrollerMsg ("/a", 0.5f));
    // deep is already one bundle before the loop, so it ends up as maxBundleDepth + 1 bundles
    // around the message, one more than the controller follows.
    for (int i = 0; i < OSCcontroller::maxBundleDepth; ++i)
    {
        // The wrapper gets a copy of deep before deep is replaced, so no bundle ever holds itself.
        juce::OSCBundle wrapper;
        wrapper.addElement (deep);
        deep = wrapper;
    }
    heard.moves.clear();
    osc->oscBundleReceived (deep);
    EXPECT_TRUE (heard.moves.empty());
}

// Input and output are judged separately: a bad host or output port stops only the sender, and a
// taken input port stops only the receiver.
TEST_F (OSCcontrollerFixture, HostAndPortsAreCheckedBeforeConnecting)
{
    const int taken = OscTestPeer::freePort();
    // Holds its port until the test ends, so the cases can use it both as an input that is already
    // taken and as an output that would lead back into this program.
    OSCcontroller first (*rig.dataModule);
    first.setInputPort (taken);
    ASSERT_TRUE (first.isReceiverConnected()) << first.getReceiverStatus();

    const int free = OscTestPeer::freePort();
    struct Case
    {
        juce::String host;
        int in, out;
        bool receiver, sender;
    };
    // A host has to be a full dotted address or localhost: "1.2.3" is too short, 300 is beyond the
    // range of a byte, and other names are refused. Ports 0, -5 and 70000 lie outside 1 to 65535
    // and stop both directions.
    const Case cases[] = {
        { "127.0.0.1", free, free + 1, true, true },
        { "localhost", free, free + 1, true, true },
        { "", free, free + 1, true, false },            // no peer
        { "127.0.0.1", 0, 0, false, false },            // not configured
        { "127.0.0.1", 70000, 70000, false, false },
        { "127.0.0.1", -5, -5, false, false },
        { "300.1.2.3", free, free + 1, true, false },
        { "1.2.3", free, free + 1, true, false },
        { "peer.example", free, free + 1, true, false },
        { "127.0.0.1", taken, free + 1, false, true },  // another controller's port
        { "127.0.0.1", free, taken, true, false },      // back into this program
        { "127.0.0.1", free, free, true, false },       // into itself
    };
    for (const auto& c : cases)
    {
        juce::ValueTree tree (ControllableIds::VRController);
        tree.setProperty (ControllableIds::ControllerType, OSCcontroller::typeName, nullptr);
        tree.setProperty (ControllableIds::OSChostIp, c.host, nullptr);
        tree.setProperty (ControllableIds::OSCInPort, c.in, nullptr);
        tree.setProperty (ControllableIds::OSCOutPort, c.out, nullptr);
        // The same controller is loaded for every case, so each load must also drop what the case
        // before had connected. The third case, for example, expects no sender right after the
        // second had one.
        osc->loadFromTree (tree, true);

        const auto what = c.host + " " + juce::String (c.in) + " " + juce::String (c.out);
        EXPECT_EQ (osc->isReceiverConnected(), c.receiver) << what << ": " << osc->getReceiverStatus();
        EXPECT_EQ (osc->isSenderConnected(), c.sender) << what << ": " << osc->getSenderStatus();
        // The status text is empty exactly when the connection stands, so every refusal has to
        // come with a reason.
        EXPECT_EQ (osc->getReceiverStatus().isEmpty(), c.receiver) << what;
        EXPECT_EQ (osc->getSenderStatus().isEmpty(), c.sender) << what;
    }

    // Another program's port is refused too, not shared.
    auto elsewhere = OscTestPeer::bindExclusively (0);
    ASSERT_NE (elsewhere, nullptr);
    // This socket belongs to no OSCcontroller, so the port can only turn out to be taken when the
    // controller tries to bind it. The status then speaks of another program, although the socket
    // lives in this process.
    osc->setInputPort (elsewhere->getBoundPort());
    EXPECT_FALSE (osc->isReceiverConnected());
    EXPECT_TRUE (osc->getReceiverStatus().contains ("another program"));
}

// Feedback goes out only while the output is connected: a control that
// moves while it is not sends nothing (and trips none of JUCE's checks);
// once the output connects, the next value is the first the peer hears.
TEST_F (OSCcontrollerFixture, FeedbackWaitsForAConnectedOutput)
{
    // A debug build tells of a failed assertion on the standard error.
    struct StandardErrorCatcher
    {
        // Redirects the file descriptor itself, so text is caught whether it is written through C
        // or C++ streams. The flush first sends earlier output to its proper place, and the
        // duplicate in saved keeps the real standard error for release.
        StandardErrorCatcher()
        {
            std::cerr.flush();
            saved = ::dup (STDERR_FILENO);
            ::dup2 (::fileno (caught), STDERR_FILENO);
        }
        // Restores the standard error even when an ASSERT leaves the test early.
        ~StandardErrorCatcher() { release(); }

        // Puts the standard error back and returns everything caught. It may be called twice, as
        // it is here by the test and then by the destructor: saved is -1 after the first call, so
        // the descriptors are restored and closed only once.
        juce::String release()
        {
            if (saved >= 0)
            {
                // Text still buffered must go out before the descriptor is switched back, or it
                // would miss the file.
                std::cerr.flush();
                ::dup2 (saved, STDERR_FILENO);
                ::close (saved);
                saved = -1;
            }
            // Writing has left the file position at the end, so reading has to start over from the
            // beginning.
            std::rewind (caught);
            juce::MemoryOutputStream text;
            char chunk[4096];
            for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), caught)) > 0;)
                text.write (chunk, n);
            return text.toString();
        }

        // Declared before caught, which is initialised from it. The file is closed only after the
        // destructor body has put the standard error back.
        std::unique_ptr<std::FILE, int (*) (std::FILE*)> file { std::tmpfile(), &std::fclose };
        std::FILE* caught = file.get();
        int saved = -1;
    } standardError;

    auto peer = OscTestPeer::bindExclusively (0);
    ASSERT_NE (peer, nullptr);
    auto& control = addControl ("/mix/fader3", VrControl::fader);

    // Not configured, then configured but refused (the output would be
    // this controller's own input).
    control.setOutputValue (0.25f);
    // The input has to be connected first, so that choosing its port as the output is refused for
    // leading back into this controller.
    osc->setInputPort (OscTestPeer::freePort());
    ASSERT_TRUE (osc->isReceiverConnected()) << osc->getReceiverStatus();
    osc->setHostAddress ("127.0.0.1");
    osc->setOutputPort (osc->getInputPort());
    ASSERT_FALSE (osc->isSenderConnected());
    control.setOutputValue (0.5f);

    osc->setOutputPort (peer->getBoundPort());
    ASSERT_TRUE (osc->isSenderConnected()) << osc->getSenderStatus();
    // The third value, but the first with the output connected. If 0.25 or 0.5 had been kept and
    // sent late, the peer would read that one first.
    control.setOutputValue (0.75f);

    juce::HeapBlock<char> buffer (1024);
    ASSERT_EQ (peer->waitUntilReady (true, TestHelpers::generousMs (1000)), 1);
    const int size = peer->read (buffer.getData(), 1024, false);
    // A failed read returns -1, which would turn into a huge size as size_t, so it is raised to 0
    // and fails the next check instead. This local heard hides the fixture's recorder of the same
    // name.
    const auto heard = OSCPacketReader::read (buffer.getData(), (size_t) juce::jmax (0, size));
    ASSERT_TRUE (heard.has_value() && heard->isMessage());
    EXPECT_EQ (heard->getMessage().getAddressPattern().toString(), "/mix/fader3");
    ASSERT_EQ (heard->getMessage().size(), 1);
    EXPECT_FLOAT_EQ (heard->getMessage()[0].getFloat32(), 0.75f);

    const auto said = standardError.release();
    EXPECT_FALSE (said.contains ("JUCE Assertion failure")) << said;
}

TEST_F (OSCcontrollerFixture, TheTreeKeepsPortsHostAndAddresses)
{
    addControl ("/mix/fader3", VrControl::fader);
    osc->setName ("Tablet");
    const int in = OscTestPeer::freePort();
    osc->setInputPort (in);
    osc->setOutputPort (9001);
    osc->setHostAddress ("127.0.0.1");

    juce::ValueTree tree (ControllableIds::VRController);
    osc->saveToTree (tree);
    // Compared with the literal text and not with OSCcontroller::typeName, so a change of the name
    // written into trees shows up here.
    EXPECT_EQ (tree[ControllableIds::ControllerType].toString(), "OSC Controller");
    EXPECT_EQ (tree.getChildWithName (ControllableIds::Controls).getChild (0)[ControllableIds::OSCAddressPatern].toString(),
               "/mix/fader3");

    osc.reset(); // frees the port for the copy
    // The cast gives nullptr both when the manager creates nothing and when it creates another
    // kind of controller, so the check below covers both.
    auto* copy = dynamic_cast<OSCcontroller*> (rig.manager.createControllerFromTree (tree, true));
    ASSERT_NE (copy, nullptr) << "the manager knows the kind";
    EXPECT_EQ (copy->getName(), "Tablet");
    EXPECT_EQ (copy->getShortTypeName(), "OSC");
    EXPECT_EQ (copy->getInputPort(), in);
    EXPECT_EQ (copy->getOutputPort(), 9001);
    EXPECT_EQ (copy->getHostAddress(), "127.0.0.1");
    EXPECT_TRUE (copy->isReceiverConnected()) << "loading connects";
    EXPECT_TRUE (copy->isSenderConnected());
    ASSERT_EQ (copy->getControls().size(), 1);
    EXPECT_EQ (static_cast<OSCcontrol*> (copy->getControls()[0])->getAddress().toString(), "/mix/fader3");
    // The test never sets this flag itself: the copy has to get it from being created or loaded as
    // a fader.
    EXPECT_TRUE (copy->getControls()[0]->getTransform().expCurve);
}
