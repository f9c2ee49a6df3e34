#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"

namespace
{
const juce::Identifier globalSnapshotIdKey ("GlobalSnapshotId");
}

GlobalSnapshotCue::GlobalSnapshotCue() : CueAction (typeId)
{
    updateDefaultName();
}

GlobalSnapshotCue::~GlobalSnapshotCue() = default;

Cue* GlobalSnapshotCue::createCopy() const
{
    return createCopyAs<GlobalSnapshotCue>();
}

void GlobalSnapshotCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (globalSnapshotIdKey, (juce::int64) globalSnapshotId, nullptr);
}

void GlobalSnapshotCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    globalSnapshotId = (int) (juce::int64) tree.getProperty (globalSnapshotIdKey, 0);
    snapshot = nullptr;
}

void GlobalSnapshotCue::setGlobalSnapshot (GlobalSnapshot* newSnapshot, bool notify)
{
    snapshot = newSnapshot;

    if (newSnapshot != nullptr)
    {
        globalSnapshotId = newSnapshot->getId();
        setDefaultName (newSnapshot->getName());
    }
    else
    {
        globalSnapshotId = 0;
    }

    if (notify)
        sendChangeMessage();
}

GlobalSnapshot* GlobalSnapshotCue::getGlobalSnapshot() const
{
    return snapshot.get();
}

void GlobalSnapshotCue::prepare (DataModule&)
{
    resolved = false;
}

void GlobalSnapshotCue::resolveSnapshot (GlobalSnapshotList* list)
{
    snapshot = list != nullptr ? list->findSnapshotById (globalSnapshotId) : nullptr;
    resolved = true;
    fadeStep = 0.0;

    if (auto* found = snapshot.get())
    {
        found->prepareFade ((int) getFadeTime());
        found->setActiveFadeCue (this);
    }
}

bool GlobalSnapshotCue::perform (CueListHost& host, DataModule& dataModule)
{
    setChanged();

    // The plug-ins' recalls were handed to the message thread: the cue ends
    // once they are made.
    if (isWaitingForMessageThread())
        return messageThreadHasCaughtUp();

    // The snapshot's morph and recall take the message-thread lock
    // themselves, waiting for it; taken here first through the lists' lock,
    // they find it held, and a pass never waits for the message thread
    // while an edit waits for the pass.
    const CueListLock::ScopedMessageThreadLock lock (&host.getCueListLock());
    if (! lock.lockWasGained())
        return false;

    auto* list = dataModule.getGlobalSnapshotList();

    if (! resolved)
        resolveSnapshot (list);

    if (getFadeTime() != 0 && getActionElapsed() < getFadeTime())
    {
        advanceFade();
        auto* found = snapshot.get();

        if (found == nullptr)
            return true;

        found->applyFadeStep();
        return false;
    }

    if (list != nullptr)
        list->recallSnapshotById (globalSnapshotId);

    if (getFadeTime() != 0)
        if (auto* found = snapshot.get())
            found->setActiveFadeCue (nullptr);

    return messageThreadHasCaughtUp();
}
