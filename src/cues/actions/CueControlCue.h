#pragma once

#include "cues/actions/CueAction.h"

/** Acts on another cue list of the cue list manager, named by its CueUid:
    fires its next cue, fires one of its cues, makes one of its cues the
    next one, or arms it.  The cue is named by its CueUid among the list's
    direct children (cues inside its groups are not searched).  It never
    fires itself or a group that would start it again, which would make it
    fire itself over and over. */
class CueControlCue : public CueAction
{
public:
    static constexpr int typeId = 26;

    enum ControlAction
    {
        goNext = 0,
        fireCue = 1,
        setNextCue = 2,
        armList = 3
    };

    CueControlCue();

    bool acceptsDroppedCues() const override { return false; }
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    /** The action's name ("Go Next", "Fire Cue", "Set Next Cue", "Arm
        List"); another action leaves the name as it is. */
    void updateDefaultName() override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    /** Whether firing the target would start this cue again: the target is
        this cue or a group that starts it when fired.  Such a cue would fire itself at
        every step of the tick, so the action leaves it alone. */
    bool wouldRestartItself (const Cue* target) const;

    int controlAction = goNext;
    juce::uint32 externalListId = 0;
    juce::uint32 externalCueId = 0;
};
