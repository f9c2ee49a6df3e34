/*
 * Saves, resolves and steps the recall of a plug-in snapshot. The tree keeps only the snapshot's
 * id; the plug-in and snapshot pointers are weak and are looked up anew for a firing, because
 * prepare clears resolved and the first perform step that gets its target then calls resolve. That
 * calls onStart, which fills fadeSteps from the plug-in's present parameter values, and later
 * perform steps apply them until the fade time is over. perform returns true when the cue is
 * finished and false to be called again.
 */
#include "cues/actions/PluginSnapshotCue.h"
#include "cues/actions/CueFade.h"
#include "cues/list/CueListHost.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"

namespace
{
const juce::Identifier snapshotIdKey ("SnapshotId"), loadChunksKey ("LoadChunks"),
    snapshotFilterKey ("SnapshotFilter"), filterKey ("Filter"), idKey ("id"), stateKey ("state");
}

PluginSnapshotCue::PluginSnapshotCue() : PluginCueAction (typeId)
{
    setCueName ("Plugin Snapshot Action");
    updateDefaultName();
}

PluginSnapshotCue::~PluginSnapshotCue() = default;

Cue* PluginSnapshotCue::createCopy() const
{
    return createCopyAs<PluginSnapshotCue>();
}

void PluginSnapshotCue::saveToTree (juce::ValueTree& tree) const
{
    PluginCueAction::saveToTree (tree);
    tree.setProperty (snapshotIdKey, (juce::int64) snapshotId, nullptr);
    tree.setProperty (loadChunksKey, loadChunks, nullptr);

    juce::ValueTree filter (snapshotFilterKey);
    // The value is reduced to a flag: an entry 7 -> 3 is written as id 7, state true, and reads
    // back as 7 -> 1. Entries with value 0 are written too.
    for (juce::HashMap<int, int>::Iterator i (parameterFilter); i.next();)
    {
        juce::ValueTree entry (filterKey);
        entry.setProperty (idKey, i.getKey(), nullptr);
        entry.setProperty (stateKey, i.getValue() != 0, nullptr);
        filter.appendChild (entry, nullptr);
    }
    tree.appendChild (filter, nullptr);
}

void PluginSnapshotCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    PluginCueAction::loadFromTree (tree, asNewCue);
    // The id passes through int64 in both directions, so that one above the signed 32-bit range,
    // such as 4000000000, comes back unchanged.
    snapshotId = (juce::uint32) (juce::int64) tree.getProperty (snapshotIdKey, 0);
    // Pointers from before the load may not match the new id, so both are dropped; getSnapshot
    // gives null until setSnapshot or resolve fills them again.
    snapshot = nullptr;
    plugin = nullptr;
    loadChunks = (bool) tree.getProperty (loadChunksKey, true);

    const auto filter = tree.getChildWithName (snapshotFilterKey);
    if (filter.isValid())
    {
        parameterFilter.clear();
        for (const auto& entry : filter)
            parameterFilter.set ((int) entry.getProperty (idKey, 0), (bool) entry.getProperty (stateKey, false) ? 1 : 0);
    }
}

void PluginSnapshotCue::updateDefaultName()
{
    auto* snap = snapshot.get();
    VrProcessorBase* slot = plugin.get();

    if (slot == nullptr)
        slot = getTargetProcessor();

    if (snap != nullptr && slot != nullptr)
        setDefaultName ("Recall " + snap->name + " on " + slot->getName());
}

void PluginSnapshotCue::setSnapshot (PluginSnapshot* newSnapshot, bool notify)
{
    snapshot = newSnapshot;
    snapshotId = newSnapshot != nullptr ? newSnapshot->uId : 0;
    updateDefaultName();

    if (notify)
        sendChangeMessage();
}

PluginSnapshot* PluginSnapshotCue::getSnapshot() const
{
    return snapshot.get();
}

void PluginSnapshotCue::onStart (DataModule& dataModule)
{
    PluginCueAction::onStart (dataModule);
    auto* snap = snapshot.get();
    auto* target = plugin.get();

    // Fade steps need both live objects. A call made before resolve has found them leaves
    // fadeSteps as it was, which is why resolve calls this method again itself.
    if (snap == nullptr || target == nullptr || getTargetProcessor() == nullptr)
        return;

    const int numParameters = target->getNumParameters();
    fadeSteps.resize (numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        // A plug-in can have more parameters than the snapshot stored: with 10 parameters and 8
        // stored values, the steps for indices 8 and 9 are worked out towards 0.
        const auto stored = i < snap->parameters.size() ? snap->parameters[i] : 0.0f;
        fadeSteps.set (i, (float) CueFade::getStep (target->getParameter (i), stored, getFadeTime()));
    }
}

void PluginSnapshotCue::prepare (DataModule&)
{
    resolved = false;
}

void PluginSnapshotCue::resolve (CueListHost& host, DataModule& dataModule)
{
    auto* slot = dynamic_cast<PluginContainer*> (host.findLoadedPlugin (getPluginId()));
    plugin = slot;
    // A target that is not a PluginContainer makes slot null and so the snapshot null as well; a
    // non-null snapshot therefore proves slot valid in the block below.
    snapshot = slot != nullptr ? slot->getSnapshotList().findSnapshotById (snapshotId) : nullptr;
    // Set even when nothing was found, so the lookup is not repeated in this firing; perform then
    // sees a null pointer and ends the cue.
    resolved = true;

    if (auto* snap = snapshot.get())
    {
        onStart (dataModule);
        slot->setActiveFadeCue (this);
        slot->getSnapshotList().setCurrentSnapshot (snap);
    }
}

bool PluginSnapshotCue::perform (CueListHost& host, DataModule& dataModule)
{
    setChanged();

    // The recall was handed to the message thread: the cue ends once it is made.
    if (isWaitingForMessageThread())
        return messageThreadHasCaughtUp();

    // Every step holds the message thread: it deletes plug-ins and their
    // snapshots, and making the snapshot current tells its list's listeners.
    // So the plug-in and the snapshot are looked up in the first step, not
    // in prepare, which cannot wait for the message thread.
    const LockedTarget locked (*this, host);
    if (locked.get() == nullptr)
        return locked.finishedWithoutTarget();

    if (! resolved)
        resolve (host, dataModule);

    // The message thread is held only within a step, so the plug-in or snapshot may have been
    // deleted since the last one. The weak references then read null and the cue ends.
    auto* snap = snapshot.get();
    auto* slot = plugin.get();

    if (snap == nullptr || slot == nullptr)
        return true;

    auto& snapshots = slot->getSnapshotList();

    const auto endFade = [&]
    {
        // Another cue may have registered itself as the plug-in's fading cue in the meantime; its
        // registration must stay.
        if (slot->getActiveFadeCue() == this)
            slot->setActiveFadeCue (nullptr);
    };

    if (getFadeTime() == 0)
    {
        snap->recallInto (slot, loadChunks, &parameterFilter);
        endFade();
        return messageThreadHasCaughtUp();
    }

    if (getActionElapsed() < getFadeTime())
    {
        advanceFade();
        snap->applyFadeStep (slot, fadeSteps, &parameterFilter);
        // True, and so the end of the cue, once some other snapshot has become current; otherwise
        // the fade goes on with the next step.
        return snapshots.getCurrentSnapshot() != snap;
    }

    // Without the chunk the fade steps alone have brought the parameters to
    // their stored values.
    if (loadChunks)
        snap->recallInto (slot, true, &parameterFilter);

    endFade();
    return messageThreadHasCaughtUp();
}
