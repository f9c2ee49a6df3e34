/*
 * Keeps a map from processor id to mute flag and, when the cue fires, works through its entries in
 * one step under the message-thread lock. An entry holding false un-mutes its processor, while a
 * processor without an entry is left as it is. The map is saved as a child tree and rebuilt from
 * it on load.
 */
#include "cues/actions/MidiMuteCue.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "engine/processors/VrProcessorBase.h"

namespace
{
const juce::Identifier muteStatesKey ("MuteStates");
}

MidiMuteCue::MidiMuteCue() : CueAction (typeId)
{
    updateDefaultName();
}

Cue* MidiMuteCue::createCopy() const
{
    return createCopyAs<MidiMuteCue>();
}

void MidiMuteCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    juce::ValueTree states (muteStatesKey);

    for (juce::HashMap<int, bool>::Iterator i (muteStates); i.next();)
        states.setProperty (juce::String (i.getKey()), i.getValue(), nullptr);

    tree.appendChild (states, nullptr);
}

void MidiMuteCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    muteStates.clear();
    // When the child is missing this is an invalid tree without properties, so the cue ends up
    // with no entries.
    const auto states = tree.getChildWithName (muteStatesKey);

    for (int i = 0; i < states.getNumProperties(); ++i)
    {
        const auto name = states.getPropertyName (i);
        setMidiMute (name.toString().getIntValue(), (bool) states.getProperty (name), false);
    }
}

void MidiMuteCue::updateDefaultName()
{
    setDefaultName ("Midi Mute Cue");
}

void MidiMuteCue::setMidiMute (int processorId, bool mute, bool notify)
{
    muteStates.set (processorId, mute);

    if (notify)
        sendChangeMessage();
}

void MidiMuteCue::removeEntry (int processorId, bool notify)
{
    muteStates.remove (processorId);

    if (notify)
        sendChangeMessage();
}

void MidiMuteCue::clearEntries (bool notify)
{
    muteStates.clear();

    if (notify)
        sendChangeMessage();
}

bool MidiMuteCue::getMidiMute (int processorId) const
{
    // False can mean un-muted or no entry at all; hasEntry tells the two apart.
    return muteStates.contains (processorId) && muteStates[processorId];
}

bool MidiMuteCue::perform (CueListHost& host, DataModule&)
{
    setChanged();
    const CueListLock::ScopedMessageThreadLock lock (&host.getCueListLock());
    // No entry has been applied yet, so returning false lets the whole step be made again later.
    if (! lock.lockWasGained())
        return false;

    for (juce::HashMap<int, bool>::Iterator i (muteStates); i.next();)
    {
        auto* processor = host.findLoadedPlugin (i.getKey());
        // Chains are searched only when no loaded plug-in has the id.
        if (processor == nullptr)
            processor = host.findChain (i.getKey());

        if (processor != nullptr && ! processor->isIsolated())
            processor->setMidiMuted (i.getValue(), true);
    }

    return true;
}
