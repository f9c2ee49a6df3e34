// MIDI send, cue-control and recall cues, and every action cue type through
// a project: stored forms, what the cues do when the cue list manager's tick
// performs them, and what they leave alone.
#include "cues/CueEngineRig.h"
#include "cues/CueTestSupport.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "cues/actions/AudioRouteCue.h"
#include "cues/actions/CommentCue.h"
#include "cues/actions/ControllerMapCue.h"
#include "cues/actions/CueControlCue.h"
#include "cues/list/CueFactory.h"
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/actions/MidiMuteCue.h"
#include "cues/actions/MidiRouteCue.h"
#include "cues/actions/MidiSendCue.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "cues/actions/PluginStateCue.h"
#include "cues/actions/TempoChangeCue.h"
#include "cues/actions/ViewSetCue.h"
#include "cues/actions/WorkspaceCue.h"
#include "cues/list/CueIds.h"
#include "engine/support/GraphTestSupport.h"

namespace
{
// Copies the raw bytes out so that two messages can be compared with ==. The time stamp is left
// out of the comparison.
std::vector<juce::uint8> bytesOf (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawData() + message.getRawDataSize() };
}

// Takes ints so that values such as 0x90 can be written without a cast; each is cut to its low
// eight bits on the way in.
juce::MemoryBlock block (std::initializer_list<int> bytes)
{
    juce::MemoryBlock data;
    for (auto b : bytes)
    {
        const auto byte = (juce::uint8) b;
        data.append (&byte, 1);
    }
    return data;
}

// What a new send cue holds as its main message, and what a stored main message that is too short
// turns into.
const std::vector<juce::uint8> emptySysEx { 0xf0, 0xf7 };
} // namespace

//==============================================================================
TEST (MidiSendCue, MessagesReadBackAsStoredAndShortEntriesAreSkipped)
{
    MidiSendCue cue;
    EXPECT_EQ (cue.getDefaultName(), "Send Midi Data");
    EXPECT_EQ (bytesOf (cue.midiData), emptySysEx);

    cue.midiData = juce::MidiMessage::controllerEvent (2, 7, 100);
    // Index 5 lies past the end of an empty list, so the message is appended and becomes number 0.
    // The next one, at index 1 of a list of one, is appended as well, which gives note on before
    // program change when read back.
    cue.setExtraMessage (std::make_unique<juce::MidiMessage> (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)), 5);
    cue.setExtraMessage (std::make_unique<juce::MidiMessage> (juce::MidiMessage::programChange (1, 3)), 1);
    cue.outputId = 70;
    cue.messageFormat = 2;
    juce::ValueTree tree (CueIds::VRCue);
    cue.saveToTree (tree);
    // Each extra message is stored as a property of its own in one child tree.
    EXPECT_EQ (tree.getChildWithName ("ExtraMessages").getNumProperties(), 2);

    MidiSendCue read;
    read.loadFromTree (tree, false);
    EXPECT_EQ (bytesOf (read.midiData), bytesOf (cue.midiData));
    ASSERT_EQ (read.getExtraMessages().size(), 2);
    EXPECT_TRUE (read.getExtraMessages()[0]->isNoteOn());
    EXPECT_TRUE (read.getExtraMessages()[1]->isProgramChange());
    EXPECT_EQ (read.outputId, 70);
    EXPECT_EQ (read.messageFormat, 2);

    // A one-byte entry is skipped; a one-byte main message is the empty
    // system exclusive one; no main message keeps the one held.
    juce::ValueTree shortOnes (CueIds::VRCue), extras ("ExtraMessages");
    extras.setProperty ("Extra0", block ({ 0x90, 64, 100 }), nullptr);
    extras.setProperty ("Extra1", block ({ 0xf8 }), nullptr);
    // The entry after the short one must still be read. It moves up to index 1, so the stored
    // number of a message is not its index after loading.
    extras.setProperty ("Extra2", block ({ 0x80, 64, 0 }), nullptr);
    shortOnes.appendChild (extras, nullptr);
    shortOnes.setProperty ("MidiData", block ({ 0xfe }), nullptr);
    read.loadFromTree (shortOnes, false);
    ASSERT_EQ (read.getExtraMessages().size(), 2);
    EXPECT_TRUE (read.getExtraMessages()[1]->isNoteOff());
    EXPECT_EQ (bytesOf (read.midiData), emptySysEx);

    // The main message and the extras treat a missing entry differently: the main one keeps the
    // note set here, while the two extras held from the load before are cleared.
    read.midiData = juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1);
    read.loadFromTree (juce::ValueTree (CueIds::VRCue), false);
    EXPECT_TRUE (read.midiData.isNoteOn());
    EXPECT_EQ (read.getExtraMessages().size(), 0);
}

// Each case starts from the notes 60 and 61 and sets note 99 at an index. 0 and 1 replace the
// message there, 2 and 10 are at or past the end and append without leaving a gap, and -1 changes
// nothing.
TEST (MidiSendCue, ExtraMessagesAreReplacedAppendedOrLeftAlone)
{
    struct Case
    {
        int index;
        std::vector<int> notesAfter;
    };
    for (const auto& c : { Case { 0, { 99, 61 } }, Case { 1, { 60, 99 } }, Case { 2, { 60, 61, 99 } },
                           Case { 10, { 60, 61, 99 } }, Case { -1, { 60, 61 } } })
    {
        MidiSendCue cue;
        // Index 100 is past the end both times, so this simply appends.
        for (int note : { 60, 61 })
            cue.setExtraMessage (std::make_unique<juce::MidiMessage> (juce::MidiMessage::noteOn (1, note, 1.0f)), 100);
        cue.setExtraMessage (std::make_unique<juce::MidiMessage> (juce::MidiMessage::noteOn (1, 99, 1.0f)), c.index);
        std::vector<int> notes;
        for (auto* m : cue.getExtraMessages())
            notes.push_back (m->getNoteNumber());
        EXPECT_EQ (notes, c.notesAfter) << c.index;
    }
}

//==============================================================================
namespace
{
/** The engine rig with a MIDI-taking test processor as graph node 64, the
    first id of the MIDI devices, wired to the hardware output. */
struct MidiSendOnTheGraph : CueEngineRig
{
    void SetUp() override
    {
        // The base class has to go first, since the router used below comes from it.
        CueEngineRig::SetUp();
        GraphTesting::TestNode::Options options;
        options.acceptsMidi = true;
        receiver = new GraphTesting::TestNode (options);
        ASSERT_NE (router->addNode (receiver, 64), nullptr);
        router->addConnection (64, Router::hardwareOutputNodeId, 0, 0, 0);
        // Renders once with the node in place, so that the graph is running with it before a test
        // fires its cue.
        render();
    }

    // Not owned here: the router takes the node over in addNode.
    GraphTesting::TestNode* receiver = nullptr;
};
} // namespace

TEST_F (MidiSendOnTheGraph, TheMessagesArriveInOrderAtTheStartOfTheNodesNextBlock)
{
    auto* cue = add (new MidiSendCue());
    cue->outputId = 64;
    cue->midiData = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    for (int note : { 61, 62 })
        cue->setExtraMessage (std::make_unique<juce::MidiMessage> (juce::MidiMessage::noteOn (1, note, 1.0f)), 9);
    // Waits for the cue to end before the next block is rendered, so all three messages are
    // already waiting when that block starts.
    ASSERT_TRUE (fireAndWait (cue));

    render (1);
    // Pairs of sample position and note number. All three are at position 0, with the main message
    // ahead of the extras.
    const std::vector<std::pair<int, int>> expected { { 0, 60 }, { 0, 61 }, { 0, 62 } };
    EXPECT_EQ (receiver->lastMidiIn, expected);
    render (1);
    EXPECT_TRUE (receiver->lastMidiIn.empty()) << "sent once";

    // An id that names no node sends nothing, and the cue still finishes.
    cue->outputId = 65;
    // The same cue is fired again with only its output changed, so silence at the receiver is due
    // to the id and not to missing messages.
    ASSERT_TRUE (fireAndWait (cue));
    render (1);
    EXPECT_TRUE (receiver->lastMidiIn.empty());
}

//==============================================================================
namespace
{
/** Two lists of the data module's manager: the one the cues are fired in,
    and the one they act on (three cues, the last two in a group). */
struct CueControl : ::testing::Test
{
    CueControl()
    {
        // The cues are performed by this tick. Without it a fired cue would keep its running flag
        // and each wait in perform would run out.
        manager.startTick();
        own = manager.addNewCueList();
        target = manager.addNewCueList();
        first = new StepCue();
        target->insertCue (first, -1, false);
        auto* group = new CueGroup();
        target->insertCue (group, -1, false);
        inGroup = new StepCue();
        // Goes into the group and not into the list, which puts it out of reach of a search
        // through the list's own cues.
        group->insertCue (inGroup, -1, false);
        target->setNextCue (first);
    }

    // Takes the lists down while the data module still exists. The bare list and cue pointers of
    // the fixture must not be used after this.
    ~CueControl() override { manager.clear(); }

    // Fires the cue in the first list and runs the message loop until the tick has ended it. A cue
    // that is in no list yet is inserted first, so one cue can be performed more than once. False
    // means the list refused to fire it or it did not end in time.
    bool perform (CueControlCue* cue)
    {
        if (cue->getCueList() == nullptr)
            own->insertCue (cue, -1, false);
        if (! own->fireCue (cue, false))
            return false;
        return TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); });
    }

    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    // Bound to the data module above, so it has to stay declared after it: members are initialised
    // in the order of their declaration.
    CueListManager& manager = dataModule->getCueListManager();
    CueList* own = nullptr;
    CueList* target = nullptr;
    StepCue* first = nullptr;
    StepCue* inGroup = nullptr;
};
} // namespace

TEST_F (CueControl, EachActionReachesTheOtherListOrDoesNothing)
{
    // One step: the action and the ids the cue is given, then the state expected in the other
    // list. The cases include a list id that does not exist and an action number, 9, that names no
    // action.
    struct Case
    {
        int action;
        bool rightList;
        bool cueInGroup; // the named cue lies inside a group of the list
        const char* fired;
        // Setting a grouped cue as next leaves no next cue at all, while firing the same grouped
        // cue leaves the next cue as it was.
        const char* next;
        bool armed;
    };
    // What was fired ("first", "none"), what the next cue is after the step.
    const Case cases[] = {
        { CueControlCue::goNext, true, false, "first", "group", false },
        { CueControlCue::fireCue, true, false, "first", "group", false },
        { CueControlCue::fireCue, true, true, "none", "first", false },
        { CueControlCue::setNextCue, true, false, "none", "first", false },
        { CueControlCue::setNextCue, true, true, "none", "none", false },
        { CueControlCue::armList, true, false, "none", "first", true },
        { CueControlCue::goNext, false, false, "none", "first", false },
        { 9, true, false, "none", "first", false },
    };

    // Turns a cue into a word, so that a failed comparison prints something readable instead of an
    // address.
    const auto nameOf = [this] (Cue* cue) -> juce::String {
        if (cue == nullptr)
            return "none";
        if (cue == first)
            return "first";
        return cue->isGroup() ? "group" : "other";
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "action " << c.action << (c.rightList ? "" : " on no list")
                                         << (c.cueInGroup ? " with a cue in a group" : ""));
        // The lists are shared by the cases, so the armed list and the next cue are put back
        // before each one. Without this, a goNext that moved on to the group would decide what the
        // following case fires.
        manager.setArmedList (own, true);
        target->setNextCue (first);
        // The counters run on through all cases, so a case can only be judged by what it adds.
        const auto firedBefore = first->performs + inGroup->performs;

        auto* cue = new CueControlCue();
        cue->controlAction = c.action;
        // 12345 is the uid of neither list, so the lookup of the list has to fail.
        cue->externalListId = c.rightList ? target->getCueUid() : 12345u;
        cue->externalCueId = (c.cueInGroup ? inGroup : first)->getCueUid();
        ASSERT_TRUE (perform (cue));
        // A fired cue runs its course on the tick: waited for where the case
        // fires one; where none may fire, a while in which nothing must.
        if (juce::String (c.fired) == "first")
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
                // Both halves are needed. The running flag is also clear before the cue has
                // started, and the count may go up while the cue is still running.
                return ! first->isRunningFlagSet() && first->performs + inGroup->performs > firedBefore;
            }, 30)) << "waited for the first cue of the other list to be performed and end";
        else
            TestHelpers::runMessageLoopFor (30);

        const bool firedFirst = target->getCurrentCue() == first && first->performs + inGroup->performs > firedBefore;
        EXPECT_EQ (juce::String (firedFirst ? "first" : "none"), juce::String (c.fired));
        EXPECT_EQ (nameOf (target->getNextCue()), juce::String (c.next));
        EXPECT_EQ (manager.getArmedList() == target, c.armed);
        EXPECT_EQ (inGroup->performs, 0) << "a cue inside a group is never found";
        // Takes the mark off the current cue, so that the next case does not begin with this one's
        // mark.
        target->setCurrentCueMark (false);
    }
}

TEST (CueControlCue, TheActionNamesTheCue)
{
    CueControlCue cue;
    const char* names[] = { "Go Next", "Fire Cue", "Set Next Cue", "Arm List" };
    for (int action = 0; action < 4; ++action)
    {
        cue.controlAction = action;
        // Assigning the action does not rename the cue; the name follows only when this is called.
        cue.updateDefaultName();
        EXPECT_EQ (cue.getDefaultName(), names[action]);
    }
    // One past the last action. The name left over from the turn before, "Arm List", has to stay.
    cue.controlAction = 4;
    cue.updateDefaultName();
    EXPECT_EQ (cue.getDefaultName(), "Arm List") << "another action leaves the name";
    EXPECT_FALSE (cue.acceptsDroppedCues());
}

//==============================================================================
namespace
{
// Adds what the recall cues act on: a snapshot list with a user interface host that logs the calls
// it gets, and three controller maps.
struct RecallCues : CueControl
{
    RecallCues()
    {
        dataModule->setGlobalSnapshotList (&snapshots);
        auto* controllers = dataModule->getControllerManager();
        // Id 12 is given out twice on purpose, so that a test can tell which of two maps with one
        // id is chosen.
        for (int id : { 11, 12, 12 })
        {
            maps.push_back (controllers->getMaps().add (new ControllerMap (*dataModule)));
            maps.back()->setMapId (id);
        }
        // Starts on the map with id 11, so that a recall of id 12 is a visible change.
        controllers->setActiveMap (maps[0]);
    }

    // Runs before the members go, so the data module, which belongs to the base class and outlives
    // them, is not left pointing at a destroyed snapshot list.
    ~RecallCues() override { dataModule->setGlobalSnapshotList (nullptr); }

    // Puts the cue in the first list, fires it there and waits for the tick to end it; false if
    // either the firing or the wait fails.
    bool fire (RecallCue* cue)
    {
        own->insertCue (cue, -1, false);
        return own->fireCue (cue, false)
               && TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); });
    }

    TemporaryAppDataFolder appData;
    LoggingUiHost ui;
    // Takes the address of the host, so the host has to stay declared before it.
    GlobalSnapshotList snapshots { dataModule.get(), &ui };
    std::vector<ControllerMap*> maps; // map ids 11, 12 and 12
};
} // namespace

TEST_F (RecallCues, WorkspaceViewSetAndControllerMapAreRecalledById)
{
    auto* workspace = new WorkspaceCue();
    workspace->setRecallId (7);
    auto* viewSet = new ViewSetCue();
    viewSet->setRecallId (3);
    ASSERT_TRUE (fire (workspace));
    ASSERT_TRUE (fire (viewSet));
    // Compares the whole log, so a call made twice, in another order or for the wrong id fails
    // too.
    EXPECT_EQ (ui.log, juce::StringArray ({ "workspace 7", "view set 3" }));

    auto* controllers = dataModule->getControllerManager();
    auto* map = new ControllerMapCue();
    map->setRecallId (12);
    ASSERT_TRUE (fire (map));
    EXPECT_EQ (controllers->getActiveMap(), maps[1]) << "the first map with the id";

    // A map deleted since leaves the active one.
    map->setRecallId (99);
    ASSERT_TRUE (fire (map));
    EXPECT_EQ (controllers->getActiveMap(), maps[1]);
}

TEST_F (CueControl, WithoutAUserInterfaceTheLayoutCuesDoNothing)
{
    TemporaryAppDataFolder appData;
    GlobalSnapshotList snapshots (dataModule.get(), nullptr);
    // There are two ways to be without a user interface: no snapshot list is set at all, or one is
    // set whose host is null. The cues have to get through both and still finish.
    for (bool withList : { false, true })
    {
        dataModule->setGlobalSnapshotList (withList ? &snapshots : nullptr);
        // The casts give both entries one type, without which the braced list could not be
        // deduced.
        for (Cue* cue : { (Cue*) new WorkspaceCue(), (Cue*) new ViewSetCue() })
        {
            own->insertCue (cue, -1, false);
            ASSERT_TRUE (own->fireCue (cue, false));
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); }));
        }
    }
    // The list is a local of this test while the data module belongs to the fixture, so it is
    // taken out before it goes out of scope.
    dataModule->setGlobalSnapshotList (nullptr);
}

//==============================================================================
TEST_F (CueControl, EveryActionTypeKeepsItsSettingsThroughAProject)
{
    // One cue of every type, each holding settings that differ from a new
    // cue's.
    auto* snapshotCue = new PluginSnapshotCue();
    snapshotCue->loadChunks = false;
    snapshotCue->parameterFilter.set (3, 1);
    auto* globalCue = new GlobalSnapshotCue();
    globalCue->setDuration (250);
    auto* route = new AudioRouteCue();
    route->audioMute = true;
    route->audioPatch.appendOutput (5, 1).points.add (new PatchPoint { 5, 1, 2, 0, false });
    auto* gain = new GainChangeCue();
    gain->outputGain = 0.5f;
    auto* state = new PluginStateCue();
    state->bypass = true;
    auto* tempo = new TempoChangeCue();
    tempo->tempo = 93.5f;
    tempo->timeSigLower = 8;
    auto* send = new MidiSendCue();
    send->outputId = 66;
    send->midiData = juce::MidiMessage::controllerEvent (1, 1, 2);
    send->setExtraMessage (std::make_unique<juce::MidiMessage> (juce::MidiMessage::noteOn (1, 60, 1.0f)), 0);
    auto* midiRoute = new MidiRouteCue();
    midiRoute->recallZones = false;
    midiRoute->midiProps.keyZone.upperNote = 90;
    auto* mute = new MidiMuteCue();
    mute->setMidiMute (8, true, false);
    auto* control = new CueControlCue();
    control->controlAction = CueControlCue::armList;
    // Above 2147483647, the largest signed 32-bit number, so an id that passed through a signed
    // int on its way to the project or back would come out changed.
    control->externalListId = 4000000000u;
    control->externalCueId = 17;
    // Needed after setting the action by hand, so that the cue is saved under the name "Arm List"
    // that is checked after loading.
    control->updateDefaultName();
    auto* comment = new CommentCue();
    comment->setComment ("Doors open");
    auto* workspace = new WorkspaceCue();
    workspace->setRecallId (4);
    auto* viewSet = new ViewSetCue();
    viewSet->setRecallId (5);
    auto* map = new ControllerMapCue();
    map->setRecallId (6);

    // The order matters: it follows the type ids from 17 to 30, and the checks below find a cue's
    // type as its index plus 17.
    for (Cue* cue : std::initializer_list<Cue*> { snapshotCue, globalCue, route, gain, state, tempo, send, midiRoute,
                                                  mute, control, comment, workspace, viewSet, map })
        own->insertCue (cue, -1, true);
    for (auto* list : { own, target })
        list->updateDefaultName(); // as a list read from a project has it

    juce::ValueTree saved ("CueLists");
    manager.saveToProject (saved);
    // From here on the pointers to the cues and to both lists are out of use; what follows works
    // on the objects made by loading.
    manager.clear();
    manager.loadFromProject (saved);
    manager.startTick();

    ASSERT_EQ (manager.getNumCueLists(), 2);
    auto* read = manager.getCueList (0);
    ASSERT_EQ (read->getNumChildren(), 14);
    // The send cue, for example, is at index 6 and must have type 6 + 17 = 23.
    for (int id = 17; id <= 30; ++id)
        EXPECT_EQ (read->getChild (id - 17)->getCueTypeId(), id);

    // Saving what was loaded and comparing the two trees covers each stored setting without naming
    // it. A setting that is never written would be missing from both trees, which is why some
    // values are also read from the cues themselves.
    juce::ValueTree again ("CueLists");
    manager.saveToProject (again);
    const auto cuesOf = [] (const juce::ValueTree& lists) {
        return lists.getChild (0).getChildWithName (CueIds::CueGroupSubItems);
    };
    // Cue by cue first, so that a failure names the type at fault. The comparison of the whole
    // trees after it takes in the lists' own settings and the second list.
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE (cuesOf (again).getChild (i).isEquivalentTo (cuesOf (saved).getChild (i))) << "type " << i + 17;
    EXPECT_TRUE (again.isEquivalentTo (saved));

    // A few values seen through the classes themselves.
    auto* readSend = dynamic_cast<MidiSendCue*> (read->getChild (6));
    ASSERT_NE (readSend, nullptr);
    EXPECT_EQ (readSend->outputId, 66);
    ASSERT_EQ (readSend->getExtraMessages().size(), 1);
    // Index 9 is the cue-control cue, type 26.
    auto* readControl = dynamic_cast<CueControlCue*> (read->getChild (9));
    ASSERT_NE (readControl, nullptr);
    EXPECT_EQ (readControl->externalListId, 4000000000u);
    EXPECT_EQ (readControl->getDefaultName(), "Arm List");
    EXPECT_EQ (dynamic_cast<ControllerMapCue*> (read->getChild (13))->getRecallId(), 6);
    EXPECT_EQ (dynamic_cast<GlobalSnapshotCue*> (read->getChild (1))->getFadeTime(), 250);
}
