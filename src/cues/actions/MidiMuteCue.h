#pragma once

#include "cues/actions/CueAction.h"

/** Sets the MIDI mute of any number of processors, named by processor id.
    A processor that is missing or isolated when the cue fires is skipped. */
class MidiMuteCue : public CueAction
{
public:
    static constexpr int typeId = 25;

    MidiMuteCue();

    Cue* createCopy() const override;
    /** Child "MuteStates": one property per processor, named by its id in
        decimal, holding the mute flag. */
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void updateDefaultName() override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    /** Sets or adds the processor's entry; with notify a change message. */
    void setMidiMute (int processorId, bool mute, bool notify);
    /** The stored flag; false for a processor without an entry. */
    bool getMidiMute (int processorId) const;
    int getNumEntries() const { return muteStates.size(); }
    /** True when the processor has an entry (muted or un-muted). */
    bool hasEntry (int processorId) const { return muteStates.contains (processorId); }
    /** Removes the processor's entry; with notify a change message. */
    void removeEntry (int processorId, bool notify);
    /** Removes every entry; with notify a change message. */
    void clearEntries (bool notify);

private:
    juce::HashMap<int, bool> muteStates { 101 };
};
