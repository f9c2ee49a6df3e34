#pragma once

#include "cues/actions/PluginCueAction.h"
#include "engine/routing/PatchContainer.h"

/** Recalls a stored audio routing and the audio mute of one processor:
    every connection of its node (audio and MIDI) is removed, then the
    stored connections are made, leaving out those to or from an isolated
    processor. */
class AudioRouteCue : public PluginCueAction,
                      private juce::ChangeListener
{
public:
    static constexpr int typeId = 19;

    AudioRouteCue();
    ~AudioRouteCue() override;

    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    /** "Change routing on " and the target's name, or "Re-Route Audio". */
    void updateDefaultName() override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    bool audioMute = false;
    /** A change of it makes the cue send a change message. */
    PatchContainer audioPatch;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { sendChangeMessage(); }
};
