/*
 * Keeps an ordered list of snapshots, writes a chosen one back into chains, plug-ins, routing,
 * transport, layout and controller map, and lets MIDI messages start that write-back. A message
 * travels from handleMidiMessage through midiFifo to timerCallback, then handleTriggers, and ends
 * in recallSnapshot, the same method that recalls by id or name use. triggersChanged ties the
 * queue, the matching flag and the timer to whether triggers exist, so code that adds or removes
 * triggers has to call it afterwards. Triggers and the active marker refer to snapshots weakly,
 * because the list owns the snapshots and may delete them at any time.
 */
#include "library/snapshots/GlobalSnapshotList.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "cues/list/CueIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiTriggerMatch.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotListener.h"
#include "library/snapshots/SnapshotUiHost.h"
#include "library/snapshots/SnapshotWorkspace.h"

namespace
{
// Gives null when either the data module or its audio core is absent, so callers need a single
// check before they register or unregister.
MidiHandler* midiHandlerOf (DataModule* dataModule)
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    return core != nullptr ? &core->getMidiHandler() : nullptr;
}

/** The stored bytes as one whole MIDI message: a channel or system message
    of exactly its length, or a system-exclusive message from F0 to F7.
    Anything else would let the matching read past the bytes. */
bool isWholeMidiMessage (const juce::MemoryBlock& bytes)
{
    // The size test comes first in the condition below, so data[0] is not read from an empty
    // block. A first byte under 0x80 is a data byte and cannot start a message; running status is
    // not accepted.
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = (int) bytes.getSize();
    if (size < 1 || data[0] < 0x80)
        return false;

    if (data[0] == 0xf0)
    {
        // A lone F0 fails here too, since its last byte is F0 itself. The shortest accepted form
        // is F0 F7, which is also what a new trigger holds by default, so an unset trigger
        // survives saving and loading.
        if (data[size - 1] != 0xf7)
            return false;
        for (int i = 1; i < size - 1; ++i)
            if (data[i] >= 0x80)
                return false;
        return true;
    }

    // The status byte fixes the length: 90 3C 64 passes with three bytes and C0 05 with two, while
    // 90 3C is rejected as one byte short.
    if (size != juce::MidiMessage::getMessageLengthFromFirstByte (data[0]))
        return false;
    for (int i = 1; i < size; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}
} // namespace

GlobalSnapshotList::GlobalSnapshotList (DataModule* dm, SnapshotUiHost* host)
    : dataModule (dm),
      uiHost (host)
{
    // A true flag means the aspect is left out of a recall. Aspects not named here get no flag
    // from this constructor.
    defaultFilter.setName ("Filter");
    defaultFilter.setAspectFiltered (SnapshotFilterIds::workspace, true);
    defaultFilter.setAspectFiltered (SnapshotFilterIds::audioPatch, true);
    defaultFilter.setAspectFiltered (SnapshotFilterIds::midiPatch, true);
    defaultFilter.setAspectFiltered (SnapshotFilterIds::chainOrder, true);

    if (auto* midi = midiHandlerOf (dataModule))
    {
        midi->addChangeListener (this);
        midi->addListenerToAllInputs (this);
    }

    if (dataModule != nullptr)
        dataModule->addProcessorAddRemoveListener (this);
}

GlobalSnapshotList::~GlobalSnapshotList()
{
    // Every source of callbacks is detached before any member is torn down; otherwise a timer tick
    // or a MIDI input could still reach the queue and the trigger list while they are being
    // destroyed.
    stopTimer();

    if (dataModule != nullptr)
        dataModule->removeProcessorAddRemoveListener (this);

    if (auto* midi = midiHandlerOf (dataModule))
    {
        midi->removeChangeListener (this);
        midi->removeListenerFromAllInputs (this);
    }

    triggers.clear();
    // Listeners go before snapshots. Each snapshot was built with a pointer to this list, so a
    // change notice sent during its destruction would find nobody left to call.
    listeners.clear();
    snapshots.clear();
}

//==============================================================================
void GlobalSnapshotList::callListeners (const std::function<void (GlobalSnapshotListener&)>& call)
{
    // Walking backwards lets a listener remove itself without another being skipped. The index is
    // clamped again on each pass because a callback may remove several: if the call at index 2
    // empties the array, i becomes 1, is clamped to -1 and the loop ends.
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size())
            i = listeners.size() - 1;
        if (i < 0)
            break;
        call (*listeners.getUnchecked (i));
    }
}

void GlobalSnapshotList::callGlobalSnapshotsChanged()
{
    callListeners ([] (GlobalSnapshotListener& l) { l.globalSnapshotsChanged(); });
}

void GlobalSnapshotList::addListener (GlobalSnapshotListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void GlobalSnapshotList::removeListener (GlobalSnapshotListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
GlobalSnapshot* GlobalSnapshotList::addNewSnapshot (const juce::String& givenName)
{
    auto name = givenName;
    if (name.isEmpty())
    {
        // The suggestion counts from one, so with two snapshots present the prompt opens with
        // "Snapshot 3". It comes from the count alone and may equal a name already in use; names
        // are not required to be unique.
        name = "Snapshot " + juce::String (snapshots.size() + 1);
        if (! PromptService::get().askForName (TRANS ("New Global Snapshot"), TRANS ("Snapshot Name:"), name))
            return nullptr;
    }

    // The list owns the object from here on. The filter is copied before anyone is told, but the
    // live state is captured only after the announcement, so listeners of globalSnapshotAdded see
    // a snapshot without captured state and must not delete it, as it is used again right after
    // the call.
    auto* snapshot = snapshots.add (new GlobalSnapshot (dataModule, uiHost, this));
    snapshot->setName (name);
    snapshot->getFilter().copyFrom (defaultFilter);
    setActiveSnapshot (snapshot);
    callListeners ([snapshot] (GlobalSnapshotListener& l) { l.globalSnapshotAdded (snapshot); });
    snapshot->captureCurrentState();
    return snapshot;
}

GlobalSnapshot* GlobalSnapshotList::findSnapshotById (int id) const
{
    for (auto* snapshot : snapshots)
        if (snapshot->getId() == id)
            return snapshot;
    return nullptr;
}

void GlobalSnapshotList::recallSnapshotById (int id)
{
    recallSnapshot (findSnapshotById (id));
}

void GlobalSnapshotList::recallSnapshotByName (const juce::String& name)
{
    // With duplicate names the first in list order wins. An unknown name changes nothing and sends
    // no notice.
    for (auto* snapshot : snapshots)
        if (snapshot->getName() == name)
            return recallSnapshot (snapshot);
}

void GlobalSnapshotList::setActiveSnapshot (GlobalSnapshot* snapshot)
{
    // The weak reference reads as null once the previous snapshot has been deleted, so no dead
    // object is touched. Passing the snapshot that is already active switches it off and on again;
    // passing null leaves none active.
    if (auto* old = active.get())
        old->setActive (false);

    active = snapshot;

    if (snapshot != nullptr)
        snapshot->setActive (true);
}

GlobalSnapshot* GlobalSnapshotList::getActiveSnapshot() const
{
    return active.get();
}

void GlobalSnapshotList::renameSnapshot (GlobalSnapshot* snapshot, const juce::String& givenName)
{
    if (snapshot == nullptr)
        return;

    auto name = givenName;
    if (name.isEmpty())
    {
        // The prompt starts from the current name, and cancelling returns before anything is
        // changed or announced.
        name = snapshot->getName();
        if (! PromptService::get().askForName (TRANS ("Rename Global Snapshot"), TRANS ("New Name"), name))
            return;
    }

    snapshot->setName (name);
    callGlobalSnapshotsChanged();
    // The index is looked up after the first notice because a listener may have reordered the list
    // during it.
    const int index = snapshots.indexOf (snapshot);
    callListeners ([index, name] (GlobalSnapshotListener& l) { l.globalSnapshotRenamed (index, name); });
}

void GlobalSnapshotList::removeSnapshot (GlobalSnapshot* snapshot)
{
    const int index = snapshots.indexOf (snapshot);
    if (index < 0)
        return;

    // Triggers go first, so no queued message can match one for this snapshot later. The listeners
    // are called while the object is still alive and may read from it.
    removeMidiTrigger (snapshot);
    callListeners ([snapshot] (GlobalSnapshotListener& l) { l.globalSnapshotRemoved (snapshot); });

    // A listener may have removed it in the meantime.
    if (snapshots.contains (snapshot))
        snapshots.removeObject (snapshot);

    // No snapshot object is renamed here; only the listeners hear a default name for the vacated
    // position. Removing index 1 announces "Snapshot 2" for index 1.
    const auto freedName = "Snapshot " + juce::String (index + 1);
    callListeners ([index, freedName] (GlobalSnapshotListener& l) { l.globalSnapshotRenamed (index, freedName); });
}

void GlobalSnapshotList::clear()
{
    snapshots.clear();
    // The triggers' weak references have already turned null with the deletion above. The
    // triggersChanged call that follows then finds an empty list, stops the timer and drops queued
    // messages.
    triggers.clear();
    triggersChanged();
    callListeners ([] (GlobalSnapshotListener& l) { l.globalSnapshotsCleared(); });
}

void GlobalSnapshotList::moveSnapshot (GlobalSnapshot* snapshot, int newIndex)
{
    const int index = snapshots.indexOf (snapshot);
    if (index < 0 || snapshots.isEmpty())
        return;

    // With four snapshots, 9 becomes 3 and -1 becomes 0. Without the clamp, JUCE's move would
    // treat a negative index as the end of the array.
    newIndex = juce::jlimit (0, snapshots.size() - 1, newIndex);
    if (newIndex != index)
        snapshots.move (index, newIndex);
}

//==============================================================================
void GlobalSnapshotList::recallSnapshot (GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    // This reference points into the snapshot, so the snapshot has to stay alive until the last
    // step below. A processor or aspect flagged in the filter keeps its present state.
    auto& filter = snapshot->getFilter();
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;

    // 1. chains
    if (core != nullptr)
    {
        auto& chainManager = core->getChainManager();
        for (auto* entry : snapshot->getChainEntries())
        {
            if (filter.isProcessorFiltered (entry->processorId))
                continue;

            for (int i = 0; i < chainManager.getNumChains(); ++i)
            {
                auto* chain = chainManager.getChain (i);
                // Stored entries are tied to live chains by processor id, not by position, so
                // reordering chains does not mix up their settings. An entry whose chain no longer
                // exists finds no match and is passed over.
                if (chain->getProcessorId() == entry->processorId)
                {
                    // The isolation check uses the chain's present state, not one stored in the
                    // snapshot. The search ends at the first match even when the chain is
                    // isolated.
                    if (! chain->isIsolated())
                        entry->settings.recall (chain, filter);
                    break;
                }
            }
        }
    }

    // 2. plug-ins
    if (dataModule != nullptr)
    {
        for (auto* entry : snapshot->getPluginEntries())
        {
            if (filter.isProcessorFiltered (entry->processorId))
                continue;

            for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
            {
                if (plugin->getProcessorId() == entry->processorId)
                {
                    if (! plugin->isIsolated())
                        entry->settings.recall (plugin, filter);
                    break;
                }
            }
        }
    }

    // 3. and 4. routing
    if (core != nullptr)
    {
        auto& router = core->getRouter();
        if (! filter.isAspectFiltered (SnapshotFilterIds::audioPatch))
            router.applyPatch (&snapshot->getAudioPatch(), &filter, false, false, false);
        if (! filter.isAspectFiltered (SnapshotFilterIds::midiPatch))
            router.applyPatch (&snapshot->getMidiPatch(), &filter, false, false, false);

        // 5. transport
        if (! filter.isAspectFiltered (SnapshotFilterIds::tempoSync))
        {
            auto& player = core->getGraphProcessor();
            player.setMidiClockSync (snapshot->midiClockActive);
            // The stored state is applied both ways: a snapshot taken while stopped also halts a
            // player that is running now.
            if (snapshot->playing)
                player.play();
            else
                player.stop();
            player.setTimeSigDenominator (snapshot->timeSigDenominator);
            player.setTimeSigNumerator (snapshot->timeSigNumerator);
            player.setTempo (snapshot->tempo);
        }
    }

    // 6. and 7. workspace, view set
    const bool workspaceAllowed = ! filter.isAspectFiltered (SnapshotFilterIds::workspace);
    const bool viewSetAllowed = ! filter.isAspectFiltered (SnapshotFilterIds::viewSet);
    // Three outcomes: with the workspace allowed, the layout is recalled and the view set follows
    // its own flag; with only the view set allowed, just its stored id goes to the user interface;
    // with both filtered, nothing on screen is recalled.
    if (auto* workspace = snapshot->getWorkspace())
    {
        if (workspaceAllowed)
            workspace->recall (viewSetAllowed);
        else if (viewSetAllowed && uiHost != nullptr)
            uiHost->recallViewSetById (workspace->getStoredViewSetId());
    }

    // 8. controller map
    if (! filter.isAspectFiltered (SnapshotFilterIds::controllerMap) && dataModule != nullptr)
    {
        if (auto* controllers = dataModule->getControllerManager())
        {
            // Stays null when no map has the stored id, and that null is passed on to
            // setActiveMap. The loop does not stop at a match, so the last map with the id would
            // be taken.
            ControllerMap* found = nullptr;
            for (auto* map : controllers->getMaps())
                if (map->getMapId() == snapshot->getControllerMapId())
                    found = map;
            controllers->setActiveMap (found);
        }
    }

    // 9. routing views refresh
    if (core != nullptr)
        core->getRouter().sendChangeMessage();

    // The active marker moves before the notice goes out, so listeners that ask for the active
    // snapshot already get the recalled one.
    setActiveSnapshot (snapshot);
    callGlobalSnapshotsChanged();
}

//==============================================================================
void GlobalSnapshotList::setMidiTrigger (const juce::MidiMessage& message, GlobalSnapshot* snapshot)
{
    if (snapshot == nullptr)
        return;

    if (auto* existing = getMidiTrigger (snapshot))
    {
        // Replacing the message in place leaves the number of triggers unchanged, so the timer and
        // the matching flag are already right and triggersChanged is not needed.
        existing->message = message;
        return;
    }

    auto* trigger = triggers.add (new GlobalSnapshotMidiTrigger());
    // The id is kept beside the weak reference because only the id can be stored; loading uses it
    // to find the snapshot again.
    trigger->snapId = snapshot->getId();
    trigger->message = message;
    trigger->snapshot = snapshot;
    triggersChanged();
}

GlobalSnapshotList::GlobalSnapshotMidiTrigger* GlobalSnapshotList::getMidiTrigger (GlobalSnapshot* snapshot) const
{
    // The null test matters because unbound triggers hold a null reference and would otherwise
    // match a null argument. If loading produced several triggers for one snapshot, the first is
    // returned.
    for (auto* trigger : triggers)
        if (snapshot != nullptr && trigger->snapshot.get() == snapshot)
            return trigger;
    return nullptr;
}

void GlobalSnapshotList::removeMidiTrigger (GlobalSnapshot* snapshot)
{
    // Goes from the end so that a removal does not shift entries still to be visited, and removes
    // every trigger of the snapshot, not just the first.
    for (int i = triggers.size(); --i >= 0;)
        if (triggers.getUnchecked (i)->snapshot.get() == snapshot)
            triggers.remove (i);
    triggersChanged();
}

void GlobalSnapshotList::handleMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    // With no triggers the timer is stopped and nothing empties the queue, so messages are dropped
    // here instead of filling it. The acquire load pairs with the release store in
    // triggersChanged.
    if (matching.load (std::memory_order_acquire))
        midiFifo.push (message);
}

void GlobalSnapshotList::triggersChanged()
{
    constexpr int matchIntervalMs = 100;
    const bool any = ! triggers.isEmpty();
    matching.store (any, std::memory_order_release);

    if (any)
    {
        // Restarting a running JUCE timer resets its countdown, so adding triggers in quick
        // succession would keep postponing the next match.
        if (! isTimerRunning())
            startTimer (matchIntervalMs);
        return;
    }

    stopTimer();
    // Messages left from the time of the last trigger are thrown away; otherwise they could fire a
    // trigger added much later.
    juce::MidiMessage stale;
    while (midiFifo.pop (stale)) {}
}

void GlobalSnapshotList::timerCallback()
{
    juce::MidiMessage incoming;
    // Empties the queue in arrival order on each tick, so a message waits roughly 100 ms at most
    // unless the message thread is busy.
    while (midiFifo.pop (incoming))
        handleTriggers (incoming);
}

void GlobalSnapshotList::handleTriggers (const juce::MidiMessage& incoming)
{
    // A recall may change the list (a listener deleting a snapshot): the
    // triggers are walked by index and their snapshots held weakly.
    for (int i = 0; i < triggers.size(); ++i)
    {
        auto* trigger = triggers.getUnchecked (i);
        if (! midiMessageMatchesTrigger (trigger->message, incoming, false, true))
            continue;

        // Keeps the release of a key from recalling a second time. JUCE's isNoteOn is false for
        // velocity 0 by default, so 90 3C 00, which many keyboards send as a release, is skipped
        // as well.
        if (trigger->message.isNoteOn() && ! incoming.isNoteOn())
            continue;

        // The walk goes on after a match: two triggers with the same message recall both snapshots
        // in list order, and the later one ends up active. A trigger bound to nothing passes null,
        // which recallSnapshot ignores.
        recallSnapshot (trigger->snapshot.get());
    }
}

void GlobalSnapshotList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* midi = midiHandlerOf (dataModule))
        midi->addListenerToAllInputs (this);
}

//==============================================================================
juce::String GlobalSnapshotList::newProcessorPolicy()
{
    // Read anew for every added processor, so a changed setting applies from the next one on.
    return ProgramSettings::get().getValue (SettingsKeys::defaultGsFilterState,
                                            SettingsKeys::Defaults::defaultGsFilterState);
}

void GlobalSnapshotList::setFilteredInEverySnapshot (int processorId, bool filtered)
{
    // Reaches only snapshots that exist now; the default filter, and so snapshots created later,
    // are not affected.
    for (auto* snapshot : snapshots)
        snapshot->getFilter().setProcessorFiltered (processorId, filtered);
}

void GlobalSnapshotList::processorAddedByUser (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;

    const auto policy = newProcessorPolicy();
    if (policy == SettingsKeys::gsFilterFiltered)
    {
        setFilteredInEverySnapshot (processor->getProcessorId(), true);
    }
    else if (policy == SettingsKeys::gsFilterChain)
    {
        auto* plugin = dynamic_cast<PluginContainer*> (processor);
        auto* chain = plugin != nullptr ? plugin->getOwnerChain() : nullptr;
        // The chain policy needs a plug-in that sits in a chain. Any other processor leaves all
        // filters as they were.
        if (chain == nullptr)
            return;

        // The flag is copied per snapshot: if the chain is filtered in the first snapshot but not
        // in the second, the plug-in becomes filtered in the first only.
        for (auto* snapshot : snapshots)
            snapshot->getFilter().setProcessorFiltered (
                processor->getProcessorId(), snapshot->getFilter().isProcessorFiltered (chain->getProcessorId()));
    }
}

void GlobalSnapshotList::chainAdded (ProcessorChain* chain)
{
    // Only the "Filtered" policy concerns a chain itself, as it has no enclosing chain to copy a
    // flag from.
    if (chain != nullptr && newProcessorPolicy() == SettingsKeys::gsFilterFiltered)
        setFilteredInEverySnapshot (chain->getProcessorId(), true);
}

//==============================================================================
void GlobalSnapshotList::writeToValueTree (juce::ValueTree& node) const
{
    for (auto* snapshot : snapshots)
    {
        juce::ValueTree snapshotNode (ProjectIds::GlobalSnapshot);
        snapshot->writeToValueTree (snapshotNode);
        node.appendChild (snapshotNode, nullptr);
    }

    juce::ValueTree filterNode (ProjectIds::GlobalSnapshotFilter);
    defaultFilter.writeToValueTree (filterNode);
    node.appendChild (filterNode, nullptr);

    juce::ValueTree triggersNode (ProjectIds::GlobalSnapshotTriggers);
    for (auto* trigger : triggers)
    {
        juce::ValueTree triggerNode (ProjectIds::GlobalSnapshotTrigger);
        auto* snapshot = trigger->snapshot.get();
        // The live snapshot's id takes precedence over the remembered one. An unbound trigger
        // writes back the id it was loaded with, so its link is not lost by saving.
        triggerNode.setProperty (ProjectIds::snapId, (juce::int64) (snapshot != nullptr ? snapshot->getId() : trigger->snapId),
                                 nullptr);
        triggerNode.setProperty (CueIds::triggerMessage,
                                 juce::var (juce::MemoryBlock (trigger->message.getRawData(),
                                                               (size_t) trigger->message.getRawDataSize())),
                                 nullptr);
        triggersNode.appendChild (triggerNode, nullptr);
    }
    node.appendChild (triggersNode, nullptr);
}

juce::Result GlobalSnapshotList::readFromValueTree (const juce::ValueTree& node)
{
    if (! node.isValid())
        return juce::Result::ok();

    juce::StringArray problems;

    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        const auto child = node.getChild (i);
        if (! child.hasType (ProjectIds::GlobalSnapshot))
            continue;

        auto* snapshot = new GlobalSnapshot (dataModule, uiHost, this);
        const auto result = snapshot->readFromValueTree (child);
        // A snapshot that fails to load is still added with whatever it managed to read; only its
        // message is collected.
        if (result.failed())
            problems.add (result.getErrorMessage());

        snapshots.add (snapshot);
        GlobalSnapshot* added = snapshot;
        callListeners ([added] (GlobalSnapshotListener& l) { l.globalSnapshotAdded (added); });
        const auto name = snapshot->getName();
        callListeners ([i, name] (GlobalSnapshotListener& l) { l.globalSnapshotRenamed (i, name); });
    }

    const auto filterNode = node.getChildWithName (ProjectIds::GlobalSnapshotFilter);
    if (filterNode.isValid())
        defaultFilter.readFromValueTree (filterNode);

    // Has to come after the snapshots are loaded, because each trigger is bound by looking up its
    // id among them. Without a triggers node the loop has nothing to visit.
    for (const auto& triggerNode : node.getChildWithName (ProjectIds::GlobalSnapshotTriggers))
    {
        auto* trigger = new GlobalSnapshotMidiTrigger();
        const auto& stored = triggerNode[CueIds::triggerMessage];
        // A missing, non-binary or shorter value keeps the default message and is not reported,
        // unlike a longer value that fails the check below.
        if (auto* bytes = stored.getBinaryData(); bytes != nullptr && bytes->getSize() >= 2)
        {
            if (isWholeMidiMessage (*bytes))
                trigger->message = juce::MidiMessage (bytes->getData(), (int) bytes->getSize());
            else
                problems.add ("A snapshot's MIDI trigger is not a whole MIDI message and was left empty.");
        }

        trigger->snapId = (int) (juce::int64) triggerNode[ProjectIds::snapId];
        trigger->snapshot = findSnapshotById (trigger->snapId);
        triggers.add (trigger);
    }
    // One call after the loop is enough to start the timer for all loaded triggers.
    triggersChanged();

    if (problems.isEmpty())
        return juce::Result::ok();
    // A failure does not undo anything: the snapshots, filter and triggers read above stay in the
    // list, and the text holds one problem after another, separated by line breaks.
    return juce::Result::fail (problems.joinIntoString ("\n"));
}
