/*
 * Copies groups of stored MIDI settings onto the target's live rules, in one step under the lock
 * that LockedTarget holds. Each flag gates its own group, and a group whose flag is off keeps what
 * the processor has. The settings and flags are saved with the cue, and a flag missing from the
 * tree counts as set.
 */
#include "cues/actions/MidiRouteCue.h"
#include "cues/list/CueListHost.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"

namespace
{
const juce::Identifier midiPropsKey ("MidiProps"), midiPatchKey ("MidiPatch"), recallPatchKey ("recallPatch"),
    recallFiltersKey ("recallFilters"), recallModifiersKey ("recallModifiers"), recallMuteKey ("recallMute"),
    recallZonesKey ("recallZones");
}

MidiRouteCue::MidiRouteCue() : PluginCueAction (typeId)
{
    updateDefaultName();
}

Cue* MidiRouteCue::createCopy() const
{
    return createCopyAs<MidiRouteCue>();
}

void MidiRouteCue::saveToTree (juce::ValueTree& tree) const
{
    PluginCueAction::saveToTree (tree);
    juce::ValueTree props (midiPropsKey), patch (midiPatchKey);
    midiProps.writeToValueTree (props);
    midiPatch.writeToValueTree (patch);
    tree.appendChild (props, nullptr);
    tree.appendChild (patch, nullptr);
    tree.setProperty (recallPatchKey, recallPatch, nullptr);
    tree.setProperty (recallFiltersKey, recallFilters, nullptr);
    tree.setProperty (recallModifiersKey, recallModifiers, nullptr);
    tree.setProperty (recallMuteKey, recallMute, nullptr);
    tree.setProperty (recallZonesKey, recallZones, nullptr);
}

void MidiRouteCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    PluginCueAction::loadFromTree (tree, asNewCue);
    midiProps.readFromValueTree (tree.getChildWithName (midiPropsKey));
    // Emptied before the read so that no earlier route survives, whatever the tree holds.
    midiPatch.clear();
    midiPatch.readFromValueTree (tree.getChildWithName (midiPatchKey));
    recallFilters = (bool) tree.getProperty (recallFiltersKey, true);
    recallModifiers = (bool) tree.getProperty (recallModifiersKey, true);
    recallMute = (bool) tree.getProperty (recallMuteKey, true);
    recallPatch = (bool) tree.getProperty (recallPatchKey, true);
    recallZones = (bool) tree.getProperty (recallZonesKey, true);
}

void MidiRouteCue::updateDefaultName()
{
    setDefaultName ("Change Midi Routing");
}

bool MidiRouteCue::perform (CueListHost& host, DataModule& dataModule)
{
    setChanged();
    const LockedTarget locked (*this, host);
    auto* target = locked.get();

    if (target == nullptr)
        return locked.finishedWithoutTarget();

    auto& rules = target->getMidiProperties();

    if (recallPatch)
    {
        // Raised before the channels and routes change, because the note-off of a note still held
        // may no longer get through the new ones.
        rules.allNotesOffPending = true;
        // Comes before the loop so that the stored channels have the last word.
        rules.setChannel (99, true, false);
        for (auto channel : midiProps.getChannels())
            rules.setChannel (channel, false, false);

        // Without a router the routes stay as they are, but the channel list and thru are still
        // recalled.
        if (auto* router = dataModule.getRouter())
            router->applyProcessorMidiPatch ((juce::uint32) target->getProcessorId(), &midiPatch);

        const bool thru = midiProps.midiThru.load();
        // Only a change from on to off raises thruReleased: stored off with live on sets it, while
        // off to off or a change to on leaves it alone. The live value has to be tested here,
        // before the assignment below overwrites it.
        if (! thru && rules.midiThru.load())
            rules.thruReleased = true;
        rules.midiThru = thru;
    }

    // Goes through the processor's own setter instead of writing to the rules directly, as the
    // groups below do.
    if (recallMute)
        target->setMidiMuted (midiProps.midiMute.load(), true);

    if (recallModifiers)
    {
        // Copied field by field, since atomic members rule out assigning the group as a whole.
        rules.modifiers.modifiersEnabled = midiProps.modifiers.modifiersEnabled.load();
        rules.modifiers.transpose = midiProps.modifiers.transpose.load();
        rules.modifiers.channelChange = midiProps.modifiers.channelChange.load();
    }

    if (recallFilters)
    {
        rules.filter.filterEnabled = midiProps.filter.filterEnabled.load();
        rules.filter.setEntries (midiProps.filter.getEntries());
    }

    if (recallZones)
    {
        rules.keyZone.keyZoneEnabled = midiProps.keyZone.keyZoneEnabled.load();
        rules.keyZone.lowerNote = midiProps.keyZone.lowerNote.load();
        rules.keyZone.upperNote = midiProps.keyZone.upperNote.load();
    }

    // One message after all the groups, sent even when every recall flag is off.
    rules.sendChangeMessage();
    return true;
}
