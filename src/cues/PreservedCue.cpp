/*
 * Keeps a copy of the tree it was loaded from and merges it into what the base class writes.
 */
#include "cues/PreservedCue.h"
#include "engine/ids/CueIds.h"

PreservedCue::PreservedCue (int typeId) : CueAction (typeId) {}

PreservedCue::~PreservedCue() = default;

Cue* PreservedCue::createCopy() const
{
    auto copy = std::make_unique<PreservedCue> (getCueTypeId());
    copySettingsTo (copy.get());
    return copy.release();
}

void PreservedCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);

    if (! stored.isValid())
        return;

    // Only missing properties are filled in, so a value the base class has just written wins over
    // the older stored one.
    for (int i = 0; i < stored.getNumProperties(); ++i)
    {
        const auto name = stored.getPropertyName (i);
        if (! tree.hasProperty (name))
            tree.setProperty (name, stored.getProperty (name), nullptr);
    }

    for (const auto& child : stored)
        if (! child.hasType (CueIds::MidiTrigger))
            tree.appendChild (child.createCopy(), nullptr);
}

void PreservedCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    // A deep copy, so later changes to the loaded tree do not reach it.
    stored = tree.createCopy();
}
