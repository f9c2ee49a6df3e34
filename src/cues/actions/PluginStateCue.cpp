/*
 * Writes four stored flags to the target processor in a single step, with no fade. The flags
 * travel through the tree under their own keys, and perform applies them while LockedTarget is in
 * scope.
 */
#include "cues/actions/PluginStateCue.h"
#include "cues/list/CueIds.h"
#include "cues/list/CueListHost.h"
#include "engine/processors/VrProcessorBase.h"

namespace
{
const juce::Identifier enableKey ("enableProcessing"), bypassKey ("bypass"),
    midiMuteKey ("midiMute");
}

PluginStateCue::PluginStateCue() : PluginCueAction (typeId)
{
    updateDefaultName();
}

Cue* PluginStateCue::createCopy() const
{
    return createCopyAs<PluginStateCue>();
}

void PluginStateCue::saveToTree (juce::ValueTree& tree) const
{
    PluginCueAction::saveToTree (tree);
    tree.setProperty (enableKey, enableProcessing, nullptr);
    tree.setProperty (bypassKey, bypass, nullptr);
    tree.setProperty (CueIds::audioMute, audioMute, nullptr);
    tree.setProperty (midiMuteKey, midiMute, nullptr);
}

void PluginStateCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    PluginCueAction::loadFromTree (tree, asNewCue);
    // These fallbacks are not the member initialisers: a newly made cue has bypass and both mutes
    // off, while a tree that lacks those keys loads them as on.
    enableProcessing = (bool) tree.getProperty (enableKey, true);
    bypass = (bool) tree.getProperty (bypassKey, true);
    audioMute = (bool) tree.getProperty (CueIds::audioMute, true);
    midiMute = (bool) tree.getProperty (midiMuteKey, true);
}

void PluginStateCue::updateDefaultName()
{
    setDefaultName ("Change Bypass & On/Off state of plugin");
}

bool PluginStateCue::perform (CueListHost& host, DataModule&)
{
    setChanged();
    const LockedTarget locked (*this, host);
    auto* target = locked.get();

    // No target was obtained in this step; the lock object's answer decides whether the cue ends
    // or is stepped again.
    if (target == nullptr)
        return locked.finishedWithoutTarget();

    target->setProcessingEnabled (enableProcessing, true);
    target->setBypassed (bypass, true);
    target->setAudioMuted (audioMute, true);
    target->setMidiMuted (midiMute, true);
    return true;
}
