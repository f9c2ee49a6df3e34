// The global snapshot list on its own: naming, removing, moving, listeners,
// MIDI triggers through the queue and the 100 ms timer, and the stored form
// (a data module without an audio core: no rig is recalled here).
#include "library/snapshots/GlobalSnapshotList.h"
#include "base/AppUndoManager.h"
#include "control/ControllerManager.h"
#include "cues/list/CueIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotListener.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
/** Records every call in order; may remove itself when told to. */
struct RecordingListener : GlobalSnapshotListener
{
    // Each callback adds one line to the log, so a test can compare the order and number of calls
    // as well as their content. The name is copied at the time of the call, so a later rename does
    // not change what was recorded.
    void globalSnapshotAdded (GlobalSnapshot* s) override { log.add ("added " + s->getName()); }
    void globalSnapshotRemoved (GlobalSnapshot* s) override { log.add ("removed " + s->getName()); }
    void globalSnapshotsChanged() override
    {
        log.add ("changed");
        // The call is logged before the listener leaves, so the round in which it removes itself
        // still counts.
        if (removeSelfFrom != nullptr)
            removeSelfFrom->removeListener (this);
    }
    void globalSnapshotsCleared() override { log.add ("cleared"); }
    // The index counts from 0. The name is a new name after a rename, or a placeholder such as
    // "Snapshot 2" for index 1 when a place falls free.
    void globalSnapshotRenamed (int index, const juce::String& name) override
    {
        log.add ("renamed " + juce::String (index) + " " + name);
    }

    juce::StringArray log;
    // Not owned. Null, the default, leaves the listener registered.
    GlobalSnapshotList* removeSelfFrom = nullptr;
};

// Members are built in the order they are declared and destroyed in reverse, so the application
// data folder and the scripted prompts exist before the data module, and the data module before
// the list that keeps working with it.
class GlobalSnapshotListTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Resetting the list here ends it while the data module and the listener still exist. Left
        // to the destructors, the listener would go first, and a test that stopped early at an
        // ASSERT would leave the list with a dangling pointer to it. The undo history is reached
        // through a static accessor and outlives the fixture, so it is emptied for the next test.
        list.reset();
        AppUndoManager::get().clearUndoHistory();
    }

    // An empty name makes the list ask for one, so tests that are not about naming pass one and
    // need no scripted reply.
    GlobalSnapshot* add (const juce::String& name) { return list->addNewSnapshot (name); }

    /** Pushes the message as a MIDI input would and waits for the timer. */
    void arrive (const juce::MidiMessage& message)
    {
        // The tick that takes the queue, called here: the timer's own can
        // come late on a loaded machine.
        list->handleMidiMessage (nullptr, message);
        // The message only waits in the queue until this call compares it with the triggers, so a
        // recall has happened by the time arrive() returns.
        list->timerCallback();
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    // The null is the place of the user interface host, which the recall tests fill in; without
    // it, workspaces and view sets play no part here.
    std::unique_ptr<GlobalSnapshotList> list = std::make_unique<GlobalSnapshotList> (dataModule.get(), nullptr);
    RecordingListener listener;
};
} // namespace

TEST_F (GlobalSnapshotListTest, NewSnapshotsAreNamedCopyTheDefaultFilterAndBecomeActive)
{
    list->addListener (&listener);

    // The reply has to be scripted before the call, because addNewSnapshot asks for the name and
    // uses the answer before it returns.
    prompts.replyName ("Verse");
    auto* verse = list->addNewSnapshot ({});
    ASSERT_NE (verse, nullptr);
    ASSERT_FALSE (prompts.getAsked().empty());
    EXPECT_EQ (prompts.getAsked().back().title, "New Global Snapshot");
    EXPECT_EQ (verse->getName(), "Verse");

    // A cancelled prompt gives null and adds nothing, so the count stays at the one snapshot made
    // before.
    prompts.replyCancel();
    EXPECT_EQ (list->addNewSnapshot ({}), nullptr);
    EXPECT_EQ (list->getNumSnapshots(), 1);

    auto* chorus = add ("Chorus");
    EXPECT_TRUE (chorus->isActive());
    EXPECT_FALSE (verse->isActive());
    EXPECT_EQ (list->getActiveSnapshot(), chorus);

    // A filtered aspect is one that a recall leaves alone. A new snapshot starts with these four
    // protected and the next four open to recall.
    for (auto* aspect : { &SnapshotFilterIds::workspace, &SnapshotFilterIds::audioPatch, &SnapshotFilterIds::midiPatch,
                          &SnapshotFilterIds::chainOrder })
        EXPECT_TRUE (chorus->getFilter().isAspectFiltered (*aspect)) << aspect->toString();
    for (auto* aspect : { &SnapshotFilterIds::pluginSettings, &SnapshotFilterIds::tempoSync,
                          &SnapshotFilterIds::viewSet, &SnapshotFilterIds::controllerMap })
        EXPECT_FALSE (chorus->getFilter().isAspectFiltered (*aspect)) << aspect->toString();

    EXPECT_TRUE (listener.log.contains ("added Verse"));
    EXPECT_TRUE (listener.log.contains ("added Chorus"));

    // A filter edit of a listed snapshot reaches the list's listeners once.
    listener.log.clear();
    // The filter belongs to the snapshot, but the edit has to travel up to the list. Comparing the
    // whole log with one entry fails both on a lost call and on a doubled one.
    chorus->getFilter().setAspectFiltered (SnapshotFilterIds::tempoSync, true);
    EXPECT_EQ (listener.log, juce::StringArray ("changed"));
    list->removeListener (&listener);
}

TEST_F (GlobalSnapshotListTest, RemovingTellsTheListenersAndNamesTheFreedPlace)
{
    auto* a = add ("A");
    auto* b = add ("B");
    add ("C");
    // Set before the listener joins, so nothing it may report gets into the log compared below.
    list->setMidiTrigger (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), b);
    list->addListener (&listener);

    list->removeSnapshot (b);
    // B stood at index 1. The index counts from 0 and the placeholder from 1, hence "renamed 1
    // Snapshot 2", and it has to come after the removal.
    EXPECT_EQ (listener.log, juce::StringArray ({ "removed B", "renamed 1 Snapshot 2" }));
    EXPECT_EQ (list->getNumSnapshots(), 2);
    EXPECT_TRUE (list->getMidiTriggers().isEmpty()) << "its trigger goes with it";
    // C was added last and so was active; removing another snapshot must not change that.
    EXPECT_EQ (list->getActiveSnapshot()->getName(), "C");

    // A snapshot of no list, and null, change nothing and tell nobody.
    listener.log.clear();
    // It lives on the stack, so the list must neither delete it nor report it as removed.
    GlobalSnapshot stranger (dataModule.get(), nullptr, nullptr);
    list->removeSnapshot (&stranger);
    list->removeSnapshot (nullptr);
    EXPECT_TRUE (listener.log.isEmpty()) << listener.log.joinIntoString (", ");
    EXPECT_EQ (list->getNumSnapshots(), 2);

    // The active snapshot becomes none when it is deleted.
    list->setActiveSnapshot (a);
    // C is still in the list but does not take over: the active snapshot becomes null.
    list->removeSnapshot (a);
    EXPECT_EQ (list->getActiveSnapshot(), nullptr);

    list->clear();
    // Only the last entry is compared, so other calls during clear() are allowed as long as
    // "cleared" ends them.
    EXPECT_EQ (listener.log.strings.getLast(), "cleared");
    EXPECT_EQ (list->getNumSnapshots(), 0);
    list->removeListener (&listener);
}

TEST_F (GlobalSnapshotListTest, RenamingMovingAndFindingByNameOrId)
{
    auto* a = add ("A");
    auto* b = add ("B");
    auto* c = add ("C");
    list->addListener (&listener);

    prompts.replyName ("Bridge");
    list->renameSnapshot (b, {});
    EXPECT_EQ (prompts.getAsked().back().title, "Rename Global Snapshot");
    // An empty new name asks by prompt, as adding does. Listeners hear the general change first
    // and then the new name with its index.
    EXPECT_EQ (listener.log, juce::StringArray ({ "changed", "renamed 1 Bridge" }));

    prompts.replyCancel();
    list->renameSnapshot (b, {});
    EXPECT_EQ (b->getName(), "Bridge");

    // The order goes from A, Bridge, C to Bridge, C, A, and after the second move to C, Bridge, A.
    list->moveSnapshot (a, 99);
    EXPECT_EQ (list->indexOf (a), 2) << "clamped to the last place";
    list->moveSnapshot (c, 0);
    EXPECT_EQ (list->getSnapshot (0), c);

    // C is active at this point because it was added last, so a name that matches nothing must
    // leave it so.
    list->recallSnapshotByName ("bridge");
    EXPECT_NE (list->getActiveSnapshot(), b) << "names are compared with their case";
    list->recallSnapshotByName ("Bridge");
    EXPECT_EQ (list->getActiveSnapshot(), b);
    // A now stands at the last place; the id finds it wherever it was moved.
    list->recallSnapshotById (a->getId());
    EXPECT_EQ (list->getActiveSnapshot(), a);
    // The test does not know which ids were given out, so it looks for a free one. With three
    // snapshots in the list the search ends at 4 at the latest.
    int unknownId = 1;
    while (list->findSnapshotById (unknownId) != nullptr)
        ++unknownId;
    list->recallSnapshotById (unknownId);
    EXPECT_EQ (list->getActiveSnapshot(), a) << "an unknown id recalls nothing";
    list->removeListener (&listener);
}

TEST_F (GlobalSnapshotListTest, AListenerMayRemoveItselfWhileBeingTold)
{
    RecordingListener other;
    list->addListener (&other);
    list->addListener (&listener);
    listener.removeSelfFrom = list.get();

    // The first round reaches both listeners, and one of them leaves while the round is running.
    // The second round reaches only the other, which gives one entry against two.
    list->callGlobalSnapshotsChanged();
    list->callGlobalSnapshotsChanged();
    EXPECT_EQ (listener.log, juce::StringArray ("changed"));
    EXPECT_EQ (other.log, juce::StringArray ({ "changed", "changed" }));
    // This listener is a local and is destroyed before TearDown resets the list, so it has to be
    // taken off here.
    list->removeListener (&other);
}

TEST_F (GlobalSnapshotListTest, TriggersRecallThroughTheQueueAndTimer)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage trigger, incoming;
        bool recalls;
    };
    // Together the cases give the matching rule. A note-on trigger ignores the velocity (100 is
    // set, 1 recalls) but needs the same note, and velocity 0 counts as a note-off. A controller
    // has to agree in channel, number and value, so 65 does not fire a trigger set to 64.
    const Case cases[] = {
        { "note-on, other velocity", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
          juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), true },
        { "note-on against note-off", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
          juce::MidiMessage::noteOff (1, 60), false },
        { "note-on against velocity 0", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
          juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), false },
        { "note-on, other note", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
          juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), false },
        { "controller, same value", juce::MidiMessage::controllerEvent (2, 7, 64),
          juce::MidiMessage::controllerEvent (2, 7, 64), true },
        { "controller, other value", juce::MidiMessage::controllerEvent (2, 7, 64),
          juce::MidiMessage::controllerEvent (2, 7, 65), false },
        { "controller, other channel", juce::MidiMessage::controllerEvent (2, 7, 64),
          juce::MidiMessage::controllerEvent (3, 7, 64), false },
        { "controller, other number", juce::MidiMessage::controllerEvent (2, 7, 64),
          juce::MidiMessage::controllerEvent (2, 8, 64), false },
        { "program change", juce::MidiMessage::programChange (1, 5), juce::MidiMessage::programChange (1, 5), true },
    };

    auto* home = add ("Home");
    auto* target = add ("Target");
    for (const auto& c : cases)
    {
        // A case that recalls leaves Target active, so each round starts from Home again;
        // otherwise the next case would seem to recall as well.
        list->setActiveSnapshot (home);
        // This replaces the message of Target's trigger, so the message of the previous case can
        // no longer fire.
        list->setMidiTrigger (c.trigger, target);
        arrive (c.incoming);
        EXPECT_EQ (list->getActiveSnapshot() == target, c.recalls) << c.what;
    }
    EXPECT_EQ (list->getMidiTriggers().size(), 1) << "one trigger per snapshot, its message replaced";
}

TEST_F (GlobalSnapshotListTest, SeveralTriggersFireInOrderAndATriggerOfADeletedSnapshotNever)
{
    auto* first = add ("First");
    auto* second = add ("Second");
    auto* home = add ("Home");
    const auto note = juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90);
    // The triggers are set in the opposite order to the snapshots' places, so the result shows
    // that the order of setting decides: Second is recalled, then First.
    list->setMidiTrigger (note, second);
    list->setMidiTrigger (note, first);
    list->addListener (&listener);

    // Home is already active as the last one added, so this must add nothing to the log, which has
    // room for just the two recalls.
    list->setActiveSnapshot (home);
    arrive (note);
    EXPECT_EQ (list->getActiveSnapshot(), first) << "the later trigger recalls last";
    EXPECT_EQ (listener.log, juce::StringArray ({ "changed", "changed" }));

    // Many messages wait for one tick; the queue holds 1024.
    listener.log.clear();
    // The remainder keeps the value within 0 to 127. None of these controller messages matches the
    // note triggers, and with the note 301 messages wait, which fits the queue. One tick has to
    // empty it rather than take a single message.
    for (int i = 0; i < 300; ++i)
        list->handleMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 1, i % 128));
    list->handleMidiMessage (nullptr, note);
    list->timerCallback();
    EXPECT_EQ (listener.log.size(), 2) << "the note behind 300 other messages still recalls in one tick";
    list->removeListener (&listener);
}

TEST_F (GlobalSnapshotListTest, TheStoredFormKeepsSnapshotsFilterAndTriggers)
{
    auto* a = add ("A");
    auto* b = add ("B");
    // No processor with this id is made here; the filter has to store the id without one.
    a->getFilter().setProcessorFiltered (77, true);
    list->getDefaultFilter().setAspectFiltered (SnapshotFilterIds::tempoSync, true);
    list->setMidiTrigger (juce::MidiMessage::controllerEvent (3, 20, 127), b);

    juce::ValueTree node (ProjectIds::GlobalSnapshots);
    list->writeToValueTree (node);
    // Two snapshots, then the default filter, then the node that holds the triggers. The indexes
    // used below rely on this order.
    ASSERT_EQ (node.getNumChildren(), 4);
    EXPECT_TRUE (node.getChild (0).hasType (ProjectIds::GlobalSnapshot));
    EXPECT_TRUE (node.getChild (2).hasType (ProjectIds::GlobalSnapshotFilter));
    const auto trigger = node.getChild (3).getChild (0);
    // The types are checked before the trip through XML, which turns properties into text.
    EXPECT_TRUE (trigger[ProjectIds::snapId].isInt64());
    EXPECT_TRUE (trigger[CueIds::triggerMessage].isBinaryData());

    // A trigger of a snapshot that is not in the file stays, bound to nothing.
    auto orphan = trigger.createCopy();
    // The cast applies before the addition, so the sum is made in 64 bits and cannot overflow an
    // int.
    orphan.setProperty (ProjectIds::snapId, (juce::int64) b->getId() + 1, nullptr);
    node.getChild (3).appendChild (orphan, nullptr);

    GlobalSnapshotList copy (dataModule.get(), nullptr);
    copy.addListener (&listener);
    // A trigger without its snapshot is no error, so reading still succeeds.
    EXPECT_TRUE (copy.readFromValueTree (juce::ValueTree::fromXml (node.toXmlString())).wasOk());
    copy.removeListener (&listener);

    ASSERT_EQ (copy.getNumSnapshots(), 2);
    EXPECT_EQ (copy.getSnapshot (0)->getId(), a->getId());
    EXPECT_EQ (copy.getSnapshot (1)->getName(), "B");
    EXPECT_TRUE (copy.getSnapshot (0)->getFilter().isProcessorFiltered (77));
    EXPECT_TRUE (copy.getDefaultFilter().isAspectFiltered (SnapshotFilterIds::tempoSync));
    EXPECT_TRUE (listener.log.contains ("renamed 1 B"));

    ASSERT_EQ (copy.getMidiTriggers().size(), 2);
    // The trigger must point to the copy's own B, found again by its stored id, and not to the
    // snapshot of the first list.
    EXPECT_EQ (copy.getMidiTriggers()[0]->snapshot.get(), copy.getSnapshot (1));
    EXPECT_TRUE (copy.getMidiTriggers()[0]->message.isController());
    EXPECT_EQ (copy.getMidiTriggers()[1]->snapshot.get(), nullptr);

    copy.setActiveSnapshot (copy.getSnapshot (0));
    // Both triggers match this message. The orphan comes second and must not undo the recall of B
    // by making nothing active.
    copy.handleMidiMessage (nullptr, juce::MidiMessage::controllerEvent (3, 20, 127));
    // (Through the list's own timer.)
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return copy.getActiveSnapshot() == copy.getSnapshot (1); }, 250));
}

TEST_F (GlobalSnapshotListTest, BrokenTriggerBytesAreLeftEmptyAndNeverFire)
{
    add ("A");
    const juce::uint8 shortNoteOn[] = { 0x90, 60 };           // one data byte short
    const juce::uint8 statusInData[] = { 0x90, 0x90, 0x40 }; // a status byte where data belongs
    const juce::uint8 openSysEx[] = { 0xf0, 1, 2 };          // no end byte
    const juce::uint8 oneByte[] = { 0x90 };                  // shorter than 2: the empty message

    for (const auto& bytes : { juce::MemoryBlock (shortNoteOn, sizeof (shortNoteOn)),
                               juce::MemoryBlock (statusInData, sizeof (statusInData)),
                               juce::MemoryBlock (openSysEx, sizeof (openSysEx)),
                               juce::MemoryBlock (oneByte, sizeof (oneByte)) })
    {
        juce::ValueTree node (ProjectIds::GlobalSnapshots);
        list->writeToValueTree (node);
        juce::ValueTree trigger (ProjectIds::GlobalSnapshotTrigger);
        // The trigger names a snapshot that exists, so only its bytes can be the reason why it
        // does not fire.
        trigger.setProperty (ProjectIds::snapId, (juce::int64) list->getSnapshot (0)->getId(), nullptr);
        trigger.setProperty (CueIds::triggerMessage, juce::var (bytes), nullptr);
        node.getOrCreateChildWithName (ProjectIds::GlobalSnapshotTriggers, nullptr).appendChild (trigger, nullptr);

        GlobalSnapshotList copy (dataModule.get(), nullptr);
        const auto result = copy.readFromValueTree (node);
        // The first three cases have 2, 3 and 3 bytes and must report a failure. The single byte
        // is read as an empty message and succeeds.
        EXPECT_EQ (result.failed(), bytes.getSize() >= 2) << "a clear message for damaged bytes";
        ASSERT_EQ (copy.getMidiTriggers().size(), 1);
        // JUCE's empty MidiMessage is a SysEx without data. The trigger stays in the list in that
        // form and is not dropped.
        EXPECT_TRUE (copy.getMidiTriggers()[0]->message.isSysEx());
        EXPECT_EQ (copy.getMidiTriggers()[0]->message.getSysExDataSize(), 0);

        copy.setActiveSnapshot (nullptr);
        // Two of the damaged triggers begin with the status byte of this message, so a comparison
        // by status alone would fire them.
        copy.handleMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        copy.timerCallback();
        EXPECT_EQ (copy.getActiveSnapshot(), nullptr);
    }
}

TEST_F (GlobalSnapshotListTest, WithoutTriggersNothingIsQueuedAndTheTimerRests)
{
    auto* home = add ("Home");
    auto* target = add ("Target");
    const auto note = juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100);
    list->setActiveSnapshot (home);
    EXPECT_FALSE (list->isTimerRunning());

    // A message from before the trigger existed never recalls through it.
    list->handleMidiMessage (nullptr, note);
    list->setMidiTrigger (note, target);
    EXPECT_TRUE (list->isTimerRunning());
    list->timerCallback();
    EXPECT_EQ (list->getActiveSnapshot(), home);

    arrive (note);
    EXPECT_EQ (list->getActiveSnapshot(), target);

    list->removeMidiTrigger (target);
    // Taking away the last trigger stops the timer again.
    EXPECT_FALSE (list->isTimerRunning());

    // Triggers read from a stored list wake it again.
    juce::ValueTree stored (ProjectIds::GlobalSnapshots);
    list->setMidiTrigger (note, home);
    list->writeToValueTree (stored);
    GlobalSnapshotList copy (dataModule.get(), nullptr);
    EXPECT_FALSE (copy.isTimerRunning());
    ASSERT_TRUE (copy.readFromValueTree (stored).wasOk());
    EXPECT_TRUE (copy.isTimerRunning());
}
