#pragma once

#include "cues/actions/CueAction.h"
#include "cues/list/CueListLock.h"
#include <optional>

class CueListHost;
class VrProcessorBase;

/** The base of action cues that act on one processor (a plug-in slot or a
    chain), named by its processor id (PluginId, 0 = none).  The target is
    looked up again every time the cue is fired; a cue whose target is not
    found keeps a null reference and its action does nothing. */
class PluginCueAction : public CueAction
{
public:
    explicit PluginCueAction (int cueTypeId);
    ~PluginCueAction() override;

    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    /** Looks up the target, then as CueAction. */
    void start (DataModule& dataModule) override;

    /** The first loaded plug-in with PluginId, else the first chain with
        it, found through the data module (else through the host of the
        cue's list, when it has one); stored and returned (null when
        none). */
    VrProcessorBase* findTargetProcessor (DataModule& dataModule);

    /** Stores the target and its id (0 for null), updates the default name
        and, with notify, sends a change message. */
    void setTargetProcessor (VrProcessorBase* processor, bool notify);

    VrProcessorBase* getTargetProcessor() const;
    int getPluginId() const noexcept { return pluginId; }

    /** How a perform step that changes the target begins: the target under
        the message-thread lock (taken through the lists' lock, so a pass
        never waits for the message thread while an edit waits for the
        pass), held while this object lives.  The target is looked at again
        once the lock is held, because processors are deleted on the message
        thread.

        get() is null when there is nothing to do in this step; the step
        then returns finishedWithoutTarget(): true (finished, nothing
        changed) for a missing or isolated target, false when the message
        thread could not be had now (the step is made again at the next
        tick). */
    class LockedTarget
    {
    public:
        LockedTarget (const PluginCueAction& cue, CueListHost& host);

        VrProcessorBase* get() const noexcept { return processor; }
        bool finishedWithoutTarget() const noexcept { return ! tryAgain; }

    private:
        std::optional<CueListLock::ScopedMessageThreadLock> lock;
        VrProcessorBase* processor = nullptr;
        bool tryAgain = false;

        JUCE_DECLARE_NON_COPYABLE (LockedTarget)
    };

private:
    int pluginId = 0;
    juce::WeakReference<VrProcessorBase> target;

    JUCE_DECLARE_NON_COPYABLE (PluginCueAction)
};
