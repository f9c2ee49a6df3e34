/*
 * Copies the live state of the engine into lists of entries, patches and transport fields, turns
 * these into a value tree and back, and moves plug-in parameters towards the stored values in
 * small steps. Entries refer to processors by id, not by pointer, so each use looks the live
 * object up again and an entry can outlast its plug-in. Capture and read fill the same fields,
 * which writing and the morph then use. A morph needs prepareFade first, since applyFadeStep moves
 * parameters by the steps kept in each plug-in entry. Without a data module, audio core or
 * workspace, the parts that depend on it are skipped.
 */
#include "library/snapshots/GlobalSnapshot.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "cues/actions/CueAction.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "library/snapshots/SnapshotUiHost.h"
#include "library/snapshots/SnapshotWorkspace.h"
#include <algorithm>

namespace
{
/** The graph player of the data module's audio core, or null. */
GraphProcessor* playerOf (DataModule* dataModule)
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    return core != nullptr ? &core->getGraphProcessor() : nullptr;
}

/** A stored id: ids are written as 64-bit integers and are ints. */
int readId (const juce::var& value)
{
    // The detour through int64 matches the cast made on writing, so a negative id survives too: -5
    // is stored as the 64-bit -5 and comes back as the int -5.
    return (int) (juce::int64) value;
}
} // namespace

GlobalSnapshot::GlobalSnapshot (DataModule* dm, SnapshotUiHost* host, GlobalSnapshotList* list)
    : dataModule (dm),
      uiHost (host),
      id (juce::Random::getSystemRandom().nextInt()),
      updateTime (juce::Time::currentTimeMillis()),
      ownerList (list)
{
    filter.setOwner (this);

    if (uiHost != nullptr)
        workspace = uiHost->createWorkspace();

    if (auto* player = playerOf (dataModule))
    {
        playing = player->isPlaying();
        midiClockActive = player->isMidiClockSyncOn();
        tempo = player->getTempo();
        timeSigNumerator = player->getTimeSigNumerator();
        timeSigDenominator = player->getTimeSigDenominator();
    }
}

GlobalSnapshot::~GlobalSnapshot()
{
    // The filter is a member and is destroyed after the destructor's body, so it is detached first
    // and cannot call back into a snapshot that is being torn down.
    filter.setOwner (nullptr);
    // Weak references to this snapshot turn null here, before any member is gone.
    masterReference.clear();
}

void GlobalSnapshot::snapshotFilterChanged()
{
    if (ownerList != nullptr)
        ownerList->callGlobalSnapshotsChanged();
}

GlobalSnapshot::ChainEntry* GlobalSnapshot::findChainEntry (int processorId) const
{
    // A linear search in which the first match wins. The returned pointer belongs to the list and
    // dies when readFromValueTree clears it.
    for (auto* entry : chains)
        if (entry->processorId == processorId)
            return entry;
    return nullptr;
}

GlobalSnapshot::PluginEntry* GlobalSnapshot::findPluginEntry (int processorId) const
{
    for (auto* entry : plugins)
        if (entry->processorId == processorId)
            return entry;
    return nullptr;
}

//==============================================================================
void GlobalSnapshot::addMissingPluginsToOrder (int chainId, juce::Array<ChainSettingsContainer::OrderEntry>& order) const
{
    // In order of their places, so that each lands where it stood.
    auto missing = dataModule->getProject().getMissingPlugins();
    // Ascending order matters because each insertion shifts what follows. With the order A, D and
    // B missing at 1, C at 2, inserting B then C gives A, B, C, D; inserting C first would give A,
    // B, D, C.
    std::stable_sort (missing.begin(), missing.end(),
                      [] (const VrProject::MissingPlugin& a, const VrProject::MissingPlugin& b)
                      { return a.position < b.position; });

    for (const auto& plugin : missing)
    {
        const ChainSettingsContainer::OrderEntry entry {
            (int) plugin.tree[ProjectIds::pluginUid].toString().getLargeIntValue(),
            plugin.tree[ProjectIds::pluginTypeId].toString()
        };
        // A plug-in already in the order is not added twice. The place is capped at the current
        // size, so position 5 in an order of 3 entries is appended at index 3.
        if (plugin.chainId == chainId && ! order.contains (entry))
            order.insert (juce::jmin (plugin.position, order.size()), entry);
    }
}

void GlobalSnapshot::captureCurrentState()
{
    updateTime = juce::Time::currentTimeMillis();

    if (workspace != nullptr)
        workspace->storeCurrentLayout();

    if (dataModule != nullptr)
    {
        for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
        {
            // An existing entry is refilled in place, so repeated captures do not add a second
            // entry for the same id. Nothing is removed here, which is how the data of unloaded
            // plug-ins survives.
            auto* entry = findPluginEntry (plugin->getProcessorId());
            if (entry == nullptr)
            {
                entry = plugins.add (new PluginEntry());
                entry->processorId = plugin->getProcessorId();
            }
            entry->settings.captureFrom (plugin);
        }

        if (auto* core = dataModule->getAudioCore())
        {
            auto& chainManager = core->getChainManager();
            for (int i = 0; i < chainManager.getNumChains(); ++i)
            {
                auto* chain = chainManager.getChain (i);
                auto* entry = findChainEntry (chain->getProcessorId());
                if (entry == nullptr)
                {
                    entry = chains.add (new ChainEntry());
                    entry->processorId = chain->getProcessorId();
                }
                entry->settings.captureFrom (chain);
                // Runs after captureFrom because it inserts into the order belonging to the
                // capture just made.
                addMissingPluginsToOrder (chain->getProcessorId(), entry->settings.processorOrder);
            }

            auto& router = core->getRouter();
            audioPatch.clear();
            router.captureAudioPatch (audioPatch);
            midiPatch.clear();
            router.captureMidiPatch (midiPatch);
        }

        auto* controllers = dataModule->getControllerManager();
        auto* map = controllers != nullptr ? controllers->getActiveMap() : nullptr;
        // 0 stands for no active map, whether the map or the whole controller manager is absent.
        controllerMapId = map != nullptr ? map->getMapId() : 0;
    }

    // Without a player the transport fields keep what they held before the capture.
    if (auto* player = playerOf (dataModule))
    {
        playing = player->isPlaying();
        tempo = player->getTempo();
        timeSigNumerator = player->getTimeSigNumerator();
        timeSigDenominator = player->getTimeSigDenominator();
        midiClockActive = player->isMidiClockSyncOn();
    }

    // The message is delivered asynchronously, so listeners run after the capture is complete. The
    // owner list is not notified from here.
    sendChangeMessage();
}

//==============================================================================
void GlobalSnapshot::writeToValueTree (juce::ValueTree& node) const
{
    // Every property is set without an undo manager, so writing a snapshot never becomes an
    // undoable step.
    node.setProperty (ProjectIds::GSid, (juce::int64) id, nullptr);
    node.setProperty (ProjectIds::GSname, name, nullptr);
    node.setProperty (ProjectIds::GSupdateTime, updateTime, nullptr);

    if (workspace != nullptr)
    {
        juce::ValueTree workspaceNode (ProjectIds::Workspace);
        workspace->writeToValueTree (workspaceNode);
        node.appendChild (workspaceNode, nullptr);
    }
    else
    {
        // Without a workspace the node from the last read is passed through, so loading and saving
        // without a user interface does not lose the layout. A copy is appended because a tree can
        // have only one parent, and the stored one must stay free for the next write.
        node.appendChild (storedWorkspace.isValid() ? storedWorkspace.createCopy()
                                                    : juce::ValueTree (ProjectIds::Workspace),
                          nullptr);
    }

    juce::ValueTree midiNode (ProjectIds::MidiPatch);
    midiPatch.writeToValueTree (midiNode);
    node.appendChild (midiNode, nullptr);

    juce::ValueTree audioNode (ProjectIds::AudioPatch);
    audioPatch.writeToValueTree (audioNode);
    node.appendChild (audioNode, nullptr);

    juce::ValueTree transport (ProjectIds::TempoAndSync);
    transport.setProperty (ProjectIds::Tempo, tempo, nullptr);
    transport.setProperty (ProjectIds::Playing, playing, nullptr);
    transport.setProperty (ProjectIds::MidiClockActive, midiClockActive, nullptr);
    transport.setProperty (ProjectIds::TimeSigNum, timeSigNumerator, nullptr);
    transport.setProperty (ProjectIds::TimeSigDenum, timeSigDenominator, nullptr);
    node.appendChild (transport, nullptr);

    juce::ValueTree chainsNode (ProjectIds::Chains);
    for (auto* entry : chains)
    {
        juce::ValueTree chainNode (ProjectIds::Chain);
        chainNode.setProperty (ProjectIds::ChainId, (juce::int64) entry->processorId, nullptr);
        entry->settings.writeToValueTree (chainNode);
        chainsNode.appendChild (chainNode, nullptr);
    }
    node.appendChild (chainsNode, nullptr);

    juce::ValueTree pluginsNode (ProjectIds::Plugins);
    for (auto* entry : plugins)
    {
        juce::ValueTree pluginNode (ProjectIds::Plugin);
        pluginNode.setProperty (ProjectIds::PluginId, (juce::int64) entry->processorId, nullptr);
        entry->settings.writeToValueTree (pluginNode);
        pluginsNode.appendChild (pluginNode, nullptr);
    }
    node.appendChild (pluginsNode, nullptr);

    juce::ValueTree filterNode (ProjectIds::GlobalSnapshotFilter);
    filter.writeToValueTree (filterNode);
    node.appendChild (filterNode, nullptr);
}

juce::Result GlobalSnapshot::readFromValueTree (const juce::ValueTree& node)
{
    if (! node.isValid())
        return juce::Result::ok();

    id = readId (node[ProjectIds::GSid]);
    name = node[ProjectIds::GSname].toString();
    updateTime = (juce::int64) node[ProjectIds::GSupdateTime];

    const auto workspaceNode = node.getChildWithName (ProjectIds::Workspace);
    if (workspace != nullptr)
        workspace->readFromValueTree (workspaceNode);
    else
        storedWorkspace = workspaceNode.createCopy();

    midiPatch.clear();
    midiPatch.readFromValueTree (node.getChildWithName (ProjectIds::MidiPatch));
    audioPatch.clear();
    audioPatch.readFromValueTree (node.getChildWithName (ProjectIds::AudioPatch));

    const auto transport = node.getChildWithName (ProjectIds::TempoAndSync);
    if (transport.isValid())
    {
        tempo = transport[ProjectIds::Tempo];
        playing = transport[ProjectIds::Playing];
        midiClockActive = transport[ProjectIds::MidiClockActive];
        timeSigNumerator = transport[ProjectIds::TimeSigNum];
        timeSigDenominator = transport[ProjectIds::TimeSigDenum];
    }

    // Collects one line per rejected entry, so that a single bad one does not stop the rest from
    // loading.
    juce::StringArray leftOut;

    chains.clear();
    // An absent "Chains" node has no children to visit, so the list simply ends up empty. The same
    // holds for the plug-ins below.
    for (const auto& chainNode : node.getChildWithName (ProjectIds::Chains))
    {
        // The pointer owns the entry until its settings are accepted. On failure it is deleted at
        // the end of the pass; on success release() hands it to the list.
        auto entry = std::make_unique<ChainEntry>();
        entry->processorId = readId (chainNode[ProjectIds::ChainId]);
        const auto result = entry->settings.readFromValueTree (chainNode);
        if (result.failed())
            leftOut.add ("chain " + juce::String (entry->processorId) + ": " + result.getErrorMessage());
        else
            chains.add (entry.release());
    }

    plugins.clear();
    for (const auto& pluginNode : node.getChildWithName (ProjectIds::Plugins))
    {
        auto entry = std::make_unique<PluginEntry>();
        entry->processorId = readId (pluginNode[ProjectIds::PluginId]);
        const auto result = entry->settings.readPluginTree (pluginNode);
        if (result.failed())
            leftOut.add ("plug-in " + juce::String (entry->processorId) + ": " + result.getErrorMessage());
        else
            plugins.add (entry.release());
    }

    filter.readFromValueTree (node.getChildWithName (ProjectIds::GlobalSnapshotFilter));

    // Called even when entries were left out, since the content has been replaced either way.
    if (ownerList != nullptr)
        ownerList->callGlobalSnapshotsChanged();

    if (leftOut.isEmpty())
        return juce::Result::ok();

    // A failed result here still means that the snapshot was loaded, only without the entries
    // named.
    return juce::Result::fail ("The global snapshot \"" + name + "\" left out settings it could not use:\n"
                               + leftOut.joinIntoString ("\n"));
}

//==============================================================================
PluginContainer* GlobalSnapshot::findMorphTarget (const PluginEntry& entry) const
{
    if (dataModule == nullptr || filter.isProcessorFiltered (entry.processorId))
        return nullptr;

    // The id decides first: once it matches, an isolated plug-in gives null and the search ends.
    for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
        if (plugin->getProcessorId() == entry.processorId)
            return plugin->isIsolated() ? nullptr : plugin;

    return nullptr;
}

void GlobalSnapshot::prepareFade (int fadeTimeMs)
{
    // Given the calling thread, the wait for the lock is abandoned when that thread is asked to
    // exit, so stopping the thread from the message thread cannot deadlock. No steps are computed
    // in that case.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained())
        return;

    // Whole steps of 5 ms, rounded down: 1000 ms gives 200, 12 ms gives 2, and 4 ms gives 0.
    const int stepCount = fadeTimeMs / 5;

    for (auto* entry : plugins)
    {
        auto* plugin = findMorphTarget (*entry);
        if (plugin == nullptr)
            continue;

        const auto& stored = entry->settings.state.parameters;
        const int numParameters = plugin->getNumParameters();
        // Sized to the live plug-in, not to the stored list, which makes the unchecked writes
        // below valid for every k.
        entry->steps.resize (numParameters);

        for (int k = 0; k < numParameters; ++k)
        {
            // A parameter beyond the end of the stored list has the target 0.
            const float target = k < stored.size() ? stored.getUnchecked (k) : 0.0f;
            const float current = plugin->getParameter (k);
            float step = 0.0f;
            // For example, going from 0.2 to 0.8 in 1000 ms gives 0.6 / 200 = 0.003 per step. The
            // test for a count of 0 avoids dividing by zero and makes the change a single jump.
            if (target != current)
                step = stepCount > 0 ? (target - current) / (float) stepCount : target - current;
            entry->steps.setUnchecked (k, step);
        }
    }
}

void GlobalSnapshot::applyFadeStep()
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained())
        return;

    // Targets are looked up anew on each step, so a plug-in that is filtered out or isolated
    // during the fade stops moving from then on.
    for (auto* entry : plugins)
        if (auto* plugin = findMorphTarget (*entry))
            entry->settings.state.applyFadeStep (plugin, entry->steps);
}

void GlobalSnapshot::setActiveFadeCue (CueAction* cue)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained() || dataModule == nullptr)
        return;

    for (auto* entry : plugins)
    {
        if (filter.isProcessorFiltered (entry->processorId))
            continue;

        // Does not go through findMorphTarget, so isolated plug-ins are given the cue as well,
        // although the morph leaves their parameters alone.
        for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
            if (plugin->getProcessorId() == entry->processorId)
                plugin->setActiveFadeCue (cue);
    }
}
