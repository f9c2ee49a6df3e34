/*
 * Keeps an audio patch and a mute flag and applies both to the target processor in a single step.
 * The cue listens to its own patch from construction to destruction, so an edit of the patch is
 * passed on to the cue's listeners. Saving gives the patch a child node of its own, from which
 * loading reads it back.
 */
#include "cues/actions/AudioRouteCue.h"
#include "cues/list/CueIds.h"
#include "cues/list/CueListHost.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"

namespace
{
const juce::Identifier audioPatchKey ("audioPatch");
}

AudioRouteCue::AudioRouteCue() : PluginCueAction (typeId)
{
    audioPatch.addChangeListener (this);
    updateDefaultName();
}

AudioRouteCue::~AudioRouteCue()
{
    audioPatch.removeChangeListener (this);
}

Cue* AudioRouteCue::createCopy() const
{
    return createCopyAs<AudioRouteCue>();
}

void AudioRouteCue::saveToTree (juce::ValueTree& tree) const
{
    PluginCueAction::saveToTree (tree);
    tree.setProperty (CueIds::audioMute, audioMute, nullptr);
    juce::ValueTree patch (audioPatchKey);
    audioPatch.writeToValueTree (patch);
    tree.appendChild (patch, nullptr);
}

void AudioRouteCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    PluginCueAction::loadFromTree (tree, asNewCue);
    audioMute = (bool) tree.getProperty (CueIds::audioMute, false);
    // Cleared first so that no earlier connection stays when the tree has no patch child.
    audioPatch.clear();
    audioPatch.readFromValueTree (tree.getChildWithName (audioPatchKey));
}

void AudioRouteCue::updateDefaultName()
{
    if (auto* target = getTargetProcessor())
        setDefaultName ("Change routing on " + target->getName());
    else
        setDefaultName ("Re-Route Audio");
}

bool AudioRouteCue::perform (CueListHost& host, DataModule& dataModule)
{
    setChanged();
    const LockedTarget locked (*this, host);
    auto* target = locked.get();

    if (target == nullptr)
        return locked.finishedWithoutTarget();

    if (auto* router = dataModule.getRouter())
    {
        // Has to come before applyPatch; the other way round it would remove the connections just
        // made for this node.
        router->disconnectNode ((juce::uint32) target->getProcessorId());
        router->applyPatch (&audioPatch, nullptr, true, false, true);
    }

    // Applied even without a router, in which case only the mute changes.
    target->setAudioMuted (audioMute, true);
    return true;
}
