#pragma once

#include "cues/list/Cue.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** The picker of the audio cue (or group) that a fade or stop cue acts on.
    It keeps the list it shows as a value tree of type "cues" with one
    "ChildCue" (Name, Id, and IsGroup for groups) per entry, rebuilt from
    the cue's own cue list at every refill, and marks the entry whose Id is
    the cue's target.  Items are numbered by position (item id = position +
    1); a target that names no entry leaves nothing selected and an empty
    text.  Message thread only. */
class AudioCueTargetPicker : public juce::ComboBox
{
public:
    explicit AudioCueTargetPicker (const juce::String& name);
    ~AudioCueTargetPicker() override;

    /** Rebuilds the list from the cue list of cue (groups before their cues
        with includeGroups) and selects target, all without notification. */
    void refill (Cue& cue, bool includeGroups, juce::uint32 target);

    /** The Id of the entry the user chose, when the choice lies inside the
        list. */
    std::optional<juce::uint32> getChosenTarget() const;

    const juce::ValueTree& getTargetList() const noexcept { return targets; }

private:
    juce::ValueTree targets { "cues" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueTargetPicker)
};
