#pragma once

#include "engine/midi/MidiListener.h"
#include "engine/midi/MidiMessageFifo.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "engine/processors/SnapshotFilter.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <functional>

class DataModule;
class GlobalSnapshot;
class GlobalSnapshotListener;
class SnapshotUiHost;

/** The project's global snapshots in their user-defined order, the default
    filter that new snapshots copy and the MIDI triggers that recall a
    snapshot when a given message arrives.  recallSnapshot is the one place
    where a stored rig state is written back, through the snapshot's filter.

    As a processor add-and-remove listener of the data module (it registers
    itself) it applies the program setting "defaultGsFilterState" to
    plug-ins and chains added later: "Filtered" excludes them in every
    snapshot, "Chain" gives a plug-in inside a chain its chain's flag, and
    anything else ("UnFiltered") leaves them to every snapshot that has data
    for them.

    MIDI triggers: the MIDI input threads only push into a 1024-message
    queue (handleMidiMessage); a 100 ms timer on the message thread matches
    the queued messages against the triggers and recalls.

    Stored form (writeToValueTree, the project's "GlobalSnapshots" node):

        GlobalSnapshots
            GlobalSnapshot ...          one per snapshot, in list order
            GlobalSnapshotFilter        the default filter
            GlobalSnapshotTriggers
                GlobalSnapshotTrigger   snapId (int64), triggerMessage (binary)

    Everything runs on the message thread, except handleMidiMessage and a
    global snapshot cue's recallSnapshotById (cue timer thread, holding the
    message-thread lock). */
class GlobalSnapshotList : public MidiListener,
                           public juce::Timer,
                           public juce::ChangeListener,
                           public ProcessorAddRemoveListener
{
public:
    /** No snapshots, triggers or listeners; the default filter excludes
        "workspace", "audioPatch", "midiPatch" and "chainOrder".  Listens to
        the MIDI handler's inputs and device changes and to the data
        module's processors, and starts the 100 ms trigger timer. */
    GlobalSnapshotList (DataModule* dataModule, SnapshotUiHost* uiHost);
    ~GlobalSnapshotList() override;

    /** A MIDI trigger: the message that recalls its snapshot. */
    class GlobalSnapshotMidiTrigger
    {
    public:
        virtual ~GlobalSnapshotMidiTrigger() = default;

        int snapId = 0;
        juce::MidiMessage message { juce::MidiMessage::createSysExMessage (nullptr, 0) };
        juce::WeakReference<GlobalSnapshot> snapshot;
    };

    //==========================================================================
    /** With an empty name the user is asked ("New Global Snapshot"); Cancel
        adds nothing.  The new snapshot copies the default filter, becomes
        active, is announced (globalSnapshotAdded) and takes the live state.
        Returns it, or null. */
    GlobalSnapshot* addNewSnapshot (const juce::String& name);

    /** Writes the snapshot back into the rig through its filter: chains,
        plug-ins, audio and MIDI routing, transport, workspace or view set,
        controller map, in this order; isolated processors are left alone.
        The snapshot becomes active and the listeners hear
        globalSnapshotsChanged.  Null does nothing. */
    void recallSnapshot (GlobalSnapshot* snapshot);
    void recallSnapshotById (int id);
    /** Exact, case-sensitive. */
    void recallSnapshotByName (const juce::String& name);

    void setActiveSnapshot (GlobalSnapshot* snapshot);
    GlobalSnapshot* getActiveSnapshot() const;

    /** With an empty name the user is asked ("Rename Global Snapshot");
        then globalSnapshotsChanged and globalSnapshotRenamed. */
    void renameSnapshot (GlobalSnapshot* snapshot, const juce::String& name);

    /** Deletes a snapshot of this list with its triggers, after telling
        the listeners (globalSnapshotRemoved, then globalSnapshotRenamed
        with its old index and a default name).  A snapshot that is not in
        the list is left alone and nobody is told. */
    void removeSnapshot (GlobalSnapshot* snapshot);

    /** Deletes every snapshot and trigger (the default filter stays), then
        globalSnapshotsCleared. */
    void clear();

    /** Moves to newIndex, clamped to the last position; listeners are not
        told. */
    void moveSnapshot (GlobalSnapshot* snapshot, int newIndex);

    int getNumSnapshots() const noexcept { return snapshots.size(); }
    GlobalSnapshot* getSnapshot (int index) const noexcept { return snapshots[index]; }
    int indexOf (const GlobalSnapshot* snapshot) const noexcept { return snapshots.indexOf (snapshot); }
    GlobalSnapshot* findSnapshotById (int id) const;

    SnapshotFilter& getDefaultFilter() noexcept { return defaultFilter; }

    /** The user interface the list was made with; null without one. */
    SnapshotUiHost* getUiHost() const noexcept { return uiHost; }

    //==========================================================================
    void addListener (GlobalSnapshotListener* listener);
    void removeListener (GlobalSnapshotListener* listener);

    /** globalSnapshotsChanged on every listener (snapshots and their
        filters call it). */
    void callGlobalSnapshotsChanged();

    //==========================================================================
    /** Replaces the message of the snapshot's trigger, or appends one. */
    void setMidiTrigger (const juce::MidiMessage& message, GlobalSnapshot* snapshot);
    GlobalSnapshotMidiTrigger* getMidiTrigger (GlobalSnapshot* snapshot) const;
    void removeMidiTrigger (GlobalSnapshot* snapshot);
    const juce::OwnedArray<GlobalSnapshotMidiTrigger>& getMidiTriggers() const noexcept { return triggers; }

    //==========================================================================
    void writeToValueTree (juce::ValueTree& node) const;

    /** Adds the node's snapshots, default filter and triggers to the list
        (an invalid node adds nothing).  A trigger message that is not one
        whole MIDI message is left empty, so it never fires; a trigger whose
        snapshot is missing is kept, bound to nothing.  The result names
        what was left out. */
    juce::Result readFromValueTree (const juce::ValueTree& node);

    //==========================================================================
    /** MIDI input thread: queues the message for the timer. */
    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override;

    /** Matches every queued message against the triggers and recalls. */
    void timerCallback() override;

    /** The MIDI handler changed its devices: listen to every input again. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void processorAdded (VrProcessorBase*) override {}
    void processorRemoved (VrProcessorBase*) override {}
    void processorAddedByUser (VrProcessorBase* processor) override;
    void chainAdded (ProcessorChain* chain) override;

private:
    void callListeners (const std::function<void (GlobalSnapshotListener&)>& call);
    /** The program setting "defaultGsFilterState", compared with its case. */
    static juce::String newProcessorPolicy();
    void setFilteredInEverySnapshot (int processorId, bool filtered);
    void handleTriggers (const juce::MidiMessage& incoming);

    DataModule* dataModule;
    SnapshotUiHost* uiHost;
    juce::WeakReference<GlobalSnapshot> active;
    juce::OwnedArray<GlobalSnapshot> snapshots;
    juce::Array<GlobalSnapshotListener*> listeners;
    SnapshotFilter defaultFilter;
    juce::OwnedArray<GlobalSnapshotMidiTrigger> triggers;
    MidiMessageFifo midiFifo;

    JUCE_DECLARE_NON_COPYABLE (GlobalSnapshotList)
};
