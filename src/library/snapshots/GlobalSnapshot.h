#pragma once

#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/routing/PatchContainer.h"
#include "engine/chains/ChainSettingsContainer.h"
#include "engine/processors/SnapshotFilter.h"
#include "engine/processors/SnapshotFilterOwner.h"
#include <juce_events/juce_events.h>
#include <memory>

class CueAction;
class DataModule;
class GlobalSnapshotList;
class PluginContainer;
class SnapshotUiHost;
class SnapshotWorkspace;

/** One stored state of the whole rig: the settings of every plug-in and
    every chain, the audio and MIDI routing, tempo and transport, the
    workspace and the active controller map, with its own filter saying
    which of these a recall writes back (the list's recallSnapshot does the
    writing).  Global snapshot cues morph plug-in parameters towards it
    first (prepareFade, applyFadeStep, setActiveFadeCue).

    Stored form (writeToValueTree; a list's "GlobalSnapshot" node or the
    project's extra live-state one):

        <node>              GSid (int64), GSname, GSupdateTime (int64)
            Workspace       the workspace's own tree
            MidiPatch       the MIDI routing (PatchContainer)
            AudioPatch      the audio routing
            TempoAndSync    Tempo (double), Playing, MidiClockActive (bool),
                            TimeSigNum, TimeSigDenum (int)
            Chains
                Chain       ChainId (int64) + ChainSettingsContainer
            Plugins
                Plugin      PluginId (int64) + PluginSettingsContainer
            GlobalSnapshotFilter   the filter

    The active flag and the controller map id are held in memory only.

    Capture, read, write and recall run on the message thread.  The morph
    calls run on the cue list manager's timer thread: each takes the
    message-thread lock for its pass over the loaded plug-ins, because the
    message thread adds and deletes plug-ins; a plug-in removed between two
    steps is no longer found and so skipped. */
class GlobalSnapshot : public juce::ChangeBroadcaster,
                       public SnapshotFilterOwner
{
public:
    /** A new snapshot: empty name, a random id, the update time now, a new
        workspace from the user interface (when there is one), empty
        routing, no entries, controller map 0.  The transport fields start
        as the graph player's current ones (120 BPM, 4/4, stopped without
        one), so that a snapshot never recalls a transport it never held. */
    GlobalSnapshot (DataModule* dataModule, SnapshotUiHost* uiHost, GlobalSnapshotList* ownerList);
    ~GlobalSnapshot() override;

    //==========================================================================
    struct ChainEntry
    {
        int processorId = 0;
        ChainSettingsContainer settings;
    };

    struct PluginEntry
    {
        int processorId = 0;
        PluginSettingsContainer settings;
        juce::Array<float> steps; // per-parameter fade steps (prepareFade)
    };

    /** Takes the live state: update time, workspace layout, every loaded
        plug-in (found by id or appended), every chain, both routings, the
        active controller map's id and the transport; then a change message.
        Entries of processors that are gone keep their last data, and the
        plug-ins that the project keeps as missing keep their places in
        their chains' order. */
    void captureCurrentState();

    void writeToValueTree (juce::ValueTree& node) const;

    /** Replaces the snapshot's content with the node's (an invalid node
        changes nothing).  A node without "TempoAndSync" keeps the transport
        fields; a missing key inside it reads as 0 or false.  A chain or
        plug-in entry whose stored settings are unusable is left out and
        named in the result; the rest is read.  Afterwards the owner list's
        listeners hear globalSnapshotsChanged. */
    juce::Result readFromValueTree (const juce::ValueTree& node);

    //==========================================================================
    /** For every plug-in entry the filter does not exclude whose plug-in is
        loaded and not isolated: one step per parameter, (stored - current)
        / (fadeTimeMs / 5), the whole difference when that count is 0, and
        0 where the values are equal. */
    void prepareFade (int fadeTimeMs);

    /** One 5 ms step of the morph for the same plug-ins: every parameter
        moves by its step, never past its stored value. */
    void applyFadeStep();

    /** The cue (or null) becomes the fading cue of the plug-in of every
        entry the filter does not exclude. */
    void setActiveFadeCue (CueAction* cue);

    //==========================================================================
    int getId() const noexcept { return id; }
    void setId (int newId) noexcept { id = newId; }

    const juce::String& getName() const noexcept { return name; }
    void setName (const juce::String& newName) { name = newName; }

    juce::int64 getUpdateTime() const noexcept { return updateTime; }

    bool isActive() const noexcept { return active; }
    void setActive (bool isActive) noexcept { active = isActive; }

    GlobalSnapshotList* getOwnerList() const noexcept { return ownerList; }

    SnapshotFilter& getFilter() noexcept { return filter; }
    const SnapshotFilter& getFilter() const noexcept { return filter; }

    /** Null without a user interface. */
    SnapshotWorkspace* getWorkspace() const noexcept { return workspace.get(); }

    PatchContainer& getMidiPatch() noexcept { return midiPatch; }
    PatchContainer& getAudioPatch() noexcept { return audioPatch; }

    const juce::OwnedArray<ChainEntry>& getChainEntries() const noexcept { return chains; }
    const juce::OwnedArray<PluginEntry>& getPluginEntries() const noexcept { return plugins; }
    ChainEntry* findChainEntry (int processorId) const;
    PluginEntry* findPluginEntry (int processorId) const;

    int getControllerMapId() const noexcept { return controllerMapId; }

    // The stored transport.
    bool playing = false;
    bool midiClockActive = false;
    double tempo = 120.0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;

    /** The filter tells the owner list's listeners. */
    void snapshotFilterChanged() override;

private:
    /** The loaded plug-in with this id that the morph may move (loaded, not
        isolated), or null.  Call with the message-thread lock held. */
    PluginContainer* findMorphTarget (const PluginEntry& entry) const;
    /** Puts the plug-ins of the chain that the project keeps as missing
        into its captured order, at their places. */
    void addMissingPluginsToOrder (int chainId, juce::Array<ChainSettingsContainer::OrderEntry>& order) const;

    DataModule* dataModule;
    SnapshotUiHost* uiHost;
    SnapshotFilter filter;
    int id;
    juce::String name;
    juce::int64 updateTime;
    bool active = false;
    GlobalSnapshotList* ownerList;
    std::unique_ptr<SnapshotWorkspace> workspace;
    juce::ValueTree storedWorkspace; // the "Workspace" node, kept as read without a user interface
    PatchContainer midiPatch, audioPatch;
    juce::OwnedArray<ChainEntry> chains;
    juce::OwnedArray<PluginEntry> plugins;
    int controllerMapId = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSnapshot)
    JUCE_DECLARE_NON_COPYABLE (GlobalSnapshot)
};
