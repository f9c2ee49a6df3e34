#pragma once

#include "cues/actions/CueAction.h"

class GlobalSnapshot;
class GlobalSnapshotList;

/** Recalls a global snapshot of the whole rig, first morphing the plug-in
    parameters of its entries towards the stored values in 5 ms steps over
    the fade time; the recall at the end goes through the snapshot's own
    filter.

    The snapshot is looked up by its id at every firing, in the first
    action step (not in prepare): the lookup, the morph set-up and every
    morph step need the message thread, which a step can wait for and try
    again at the next tick, while prepare cannot.  The plug-ins take their
    recalled state on the message thread (PluginSnapshot::recallInto); the
    cue ends in a later step, once they have.  A snapshot deleted while the
    cue runs ends it without a recall. */
class GlobalSnapshotCue : public CueAction
{
public:
    static constexpr int typeId = 18;

    GlobalSnapshotCue();
    ~GlobalSnapshotCue() override;

    bool hasDuration() const override { return true; }
    bool hasEditableFadeTime() const override { return true; }
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void prepare (DataModule& dataModule) override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    /** The snapshot's id and, for a snapshot, its name as the default name
        (null: id 0, the name stays); with notify a change message. */
    void setGlobalSnapshot (GlobalSnapshot* snapshot, bool notify);
    GlobalSnapshot* getGlobalSnapshot() const;
    int getGlobalSnapshotId() const noexcept { return globalSnapshotId; }

private:
    /** Under the message-thread lock: finds the snapshot, works out its
        morph steps and makes this cue the fading cue of its plug-ins. */
    void resolveSnapshot (GlobalSnapshotList* list);

    int globalSnapshotId = 0;
    juce::WeakReference<GlobalSnapshot> snapshot;
    bool resolved = false;
};
