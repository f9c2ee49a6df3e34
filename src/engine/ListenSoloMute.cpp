/*
 * Turns listen, MIDI-mute and selection requests into flags on processors and chains. setListening
 * takes one of three routes: solo flags across the core's chains, the core's listen processor, or,
 * with no core, a flag moved from the last listener to the new one. It asks isListening before
 * switching off, so both must agree on where the state lives. The last listener and the selection
 * are weak references, which read as null once the processor is deleted.
 */
#include "engine/ListenSoloMute.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/processors/VrProcessorBase.h"
#include <juce_gui_basics/juce_gui_basics.h>

ListenSoloMute::ListenSoloMute (AudioCore* audioCore, const juce::Array<PluginContainer*>& loaded,
                                const bool& soloInPlace)
    : core (audioCore), loadedPlugins (loaded), soloInPlaceMode (soloInPlace)
{
}

void ListenSoloMute::setListening (VrProcessorBase* processor, bool on)
{
    if (processor == nullptr || (! on && ! isListening (processor)))
        return;

    auto* chain = dynamic_cast<ProcessorChain*> (processor);
    // setSoloInPlace uses the core unchecked, so this test must come first.
    if (soloInPlaceMode && chain != nullptr && core != nullptr)
    {
        setSoloInPlace (chain, on);
        return;
    }

    if (core != nullptr)
    {
        core->setListenProcessor (processor, on);
        return;
    }

    // Without an audio core there is no graph to walk: the processor that
    // listened last is the only other one that may.
    if (on)
        if (auto* previous = listeningProcessor.get(); previous != nullptr && previous != processor)
        {
            previous->setListeningFlag (false);
            previous->notifyProcessorChanged();
        }

    processor->setListeningFlag (on);
    listeningProcessor = on ? processor : nullptr;
}

// With A soloed, soloing B unmutes and solos B, then mutes A and clears its solo. Switching B off
// clears its solo and unmutes the others.
void ListenSoloMute::setSoloInPlace (ProcessorChain* soloed, bool on)
{
    auto& chains = core->getChainManager();

    for (int i = 0; i < chains.getNumChains(); ++i)
    {
        auto* chain = chains.getChain (i);

        if (chain == soloed)
        {
            chain->setSoloed (on);
            if (on)
                chain->setSoloMuted (false);
        }
        else
        {
            chain->setSoloMuted (on);
            if (on)
                chain->setSoloed (false);
            chain->notifyProcessorChanged();
        }
    }
}

bool ListenSoloMute::isListening (VrProcessorBase* processor) const
{
    if (processor == nullptr)
        return false;

    if (soloInPlaceMode)
        if (auto* chain = dynamic_cast<ProcessorChain*> (processor))
            return chain->isSoloed();

    return processor->isListening();
}

void ListenSoloMute::toggleMidiMute (VrProcessorBase* processor, bool exclusive)
{
    if (processor == nullptr)
        return;

    if (! exclusive)
    {
        processor->setMidiMuted (! processor->isMidiMuted(), true);
        // The next exclusive call then starts afresh with muteOthers true.
        exclusiveMidiMute = false;
        return;
    }

    // First call on P: the others are muted, P is not. Then Q, muted by that call, keeps
    // muteOthers true and swaps places with P; calling Q again gives false, which mutes Q and
    // frees the others.
    const bool muteOthers = ! exclusiveMidiMute || processor->isMidiMuted();
    exclusiveMidiMute = muteOthers;

    auto* chain = dynamic_cast<ProcessorChain*> (processor);
    auto* slot = dynamic_cast<PluginContainer*> (processor);
    auto* ownChain = slot != nullptr && slot->isInsideChain() ? slot->getOwnerChain() : nullptr;

    for (auto* loaded : loadedPlugins)
        if (loaded != processor)
            loaded->setMidiMuted (chain != nullptr && loaded->getOwnerChain() == chain && loaded->isInsideChain()
                                      ? ! muteOthers
                                      : muteOthers,
                                  true);

    if (core != nullptr)
    {
        auto& chains = core->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
        {
            auto* other = chains.getChain (i);
            if (other == processor)
                continue;

            // A plug-in changes just its own chain here; a slot outside any chain leaves ownChain
            // null and the chains untouched.
            if (chain != nullptr)
                other->setMidiMuted (muteOthers, true);
            else if (other == ownChain)
                other->setMidiMuted (! muteOthers, true);
        }
    }

    // Set last, because muteOthers was derived from the processor's old mute state.
    processor->setMidiMuted (! muteOthers, true);
}

void ListenSoloMute::selectProcessor (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;

    // Selecting the current processor again skips the deselection but still refreshes its
    // feedback.
    if (auto* previous = selectedProcessor.get(); previous != nullptr && previous != processor)
    {
        previous->setSelected (false);
        previous->refreshControlFeedback();
    }

    selectedProcessor = processor;
    processor->setSelected (true);
    processor->refreshControlFeedback();
}

VrProcessorBase* ListenSoloMute::getSelectedProcessor() const
{
    return selectedProcessor.get();
}

