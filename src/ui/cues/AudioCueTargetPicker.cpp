/*
 * Offers the audio cues of a cue list as menu items and turns the chosen item back into a cue Id.
 * refill rebuilds the targets tree before the menu, so item i always stands for child i, and
 * getChosenTarget relies on that pairing.
 */
#include "ui/cues/AudioCueTargetPicker.h"

#include "cues/list/CueIds.h"
#include "cues/list/CueList.h"

namespace
{
const juce::Identifier nameKey { "Name" };

juce::uint32 entryIdOf (const juce::ValueTree& entry)
{
    // Going through int64 keeps large Ids whole: a stored int of -1 and an int64 of 4294967295
    // both give 4294967295.
    return (juce::uint32) (juce::int64) entry.getProperty (CueIds::Id, 0);
}
} // namespace

AudioCueTargetPicker::AudioCueTargetPicker (const juce::String& name)
    : juce::ComboBox (name)
{
    setComponentID (name);
    setEditableText (false);
    setJustificationType (juce::Justification::centredLeft);
    setTextWhenNothingSelected ({});
    setTextWhenNoChoicesAvailable ("(no choices)");
}

AudioCueTargetPicker::~AudioCueTargetPicker() = default;

void AudioCueTargetPicker::refill (Cue& cue, bool includeGroups, juce::uint32 target)
{
    targets.removeAllChildren (nullptr);
    if (auto* list = cue.getCueList())
        list->buildAudioCueTree (includeGroups, targets);

    juce::StringArray names;
    for (const auto& entry : targets)
    {
        auto name = entry.getProperty (nameKey).toString();
        names.add (name.isNotEmpty() ? name : juce::String ("(no name)")); // a menu item needs a text
    }

    // Rebuilt only when the texts changed, so an open menu keeps its items.
    bool same = getNumItems() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = getItemText (i) == names[i];

    if (! same)
    {
        clear (juce::dontSendNotification);
        for (int i = 0; i < names.size(); ++i)
            addItem (names[i], i + 1);
    }

    int selected = 0;
    // Compares Ids, as names may repeat. Target 0 means none and leaves selected at 0, which
    // clears the choice.
    for (int i = 0; i < targets.getNumChildren() && selected == 0; ++i)
        if (entryIdOf (targets.getChild (i)) == target && target != 0)
            selected = i + 1;

    setSelectedId (selected, juce::dontSendNotification);
}

std::optional<juce::uint32> AudioCueTargetPicker::getChosenTarget() const
{
    // The index is -1 when nothing is selected.
    const int index = getSelectedItemIndex();
    if (index < 0 || index >= targets.getNumChildren())
        return std::nullopt;
    return entryIdOf (targets.getChild (index));
}
