#pragma once

#include "cues/actions/PluginCueAction.h"

class PluginContainer;
class PluginSnapshot;

/** Recalls one snapshot of a plug-in, fading the plug-in's parameters
    towards the stored values in 5 ms steps over the fade time, then (with
    LoadChunks) recalling the whole snapshot with its state chunk.

    The plug-in (loaded plug-ins only, never a chain) and the snapshot are
    looked up once per firing, after the pre-wait, in the first action step
    (it holds the message thread, which prepare cannot wait for); the fade
    steps are worked out then.  Parameters that the filter maps to a non-zero
    value are neither faded nor recalled.  The recall itself is made on the
    message thread (PluginSnapshot::recallInto), and the cue ends in a later
    step, once it has been made.  The cue ends early when another snapshot
    of the plug-in becomes current or another cue starts fading the
    plug-in. */
class PluginSnapshotCue : public PluginCueAction
{
public:
    static constexpr int typeId = 17;

    PluginSnapshotCue();
    ~PluginSnapshotCue() override;

    bool hasDuration() const override { return true; }
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    /** "Recall <snapshot> on <plug-in>" once both are known; else unchanged. */
    void updateDefaultName() override;
    void onStart (DataModule& dataModule) override;
    void prepare (DataModule& dataModule) override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    /** Keeps the snapshot and its uId (0 for null); with notify a change
        message. */
    void setSnapshot (PluginSnapshot* snapshot, bool notify);
    PluginSnapshot* getSnapshot() const;
    juce::uint32 getSnapshotId() const noexcept { return snapshotId; }

    bool loadChunks = true;
    /** Parameter index -> excluded (non-zero). */
    juce::HashMap<int, int> parameterFilter { 101 };

private:
    juce::uint32 snapshotId = 0;
    juce::WeakReference<PluginContainer> plugin;
    juce::WeakReference<PluginSnapshot> snapshot;
    juce::Array<float> fadeSteps;
    bool resolved = false;

    /** Under the message-thread lock, once per firing: finds the plug-in
        (loaded plug-ins only) and its snapshot, works out the fade steps,
        makes this cue the plug-in's fading cue and the snapshot its current
        one. */
    void resolve (CueListHost& host, DataModule& dataModule);
};
