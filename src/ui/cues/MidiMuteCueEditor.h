#pragma once

#include "ui/cues/CueEditorContentBase.h"

class MidiMuteCue;
class VrProcessorBase;

/** The page of a MIDI mute cue: one row per loaded plug-in (those inside
    chains included), then one per chain.  A click steps the processor
    through left alone (no colour), muted (pink) and un-muted (green);
    "Clear All" leaves every processor alone, "Mute All" mutes them all.
    What the rows show is always the cue's map.  Message thread only. */
class MidiMuteCueEditor : public CueEditorContentBase,
                          public juce::ListBoxModel,
                          public juce::Button::Listener
{
public:
    MidiMuteCueEditor (Cue& cue, DataModule& dataModule);
    ~MidiMuteCueEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshFromCue() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

    /** The plug-in of the row, or the chain after the plug-ins; null past
        the end. */
    VrProcessorBase* getProcessorForRow (int row) const;

    juce::ListBox listBox { "listBox" };
    juce::TextButton btnClear { "btnClear" };
    juce::TextButton btnAll { "btnAll" };

private:
    MidiMuteCue* getMuteCue() const;
    int getNumPlugins() const;
    int getNumChains() const;

    juce::Label mutedLabel { "new label", "Muted:" };
    juce::Label notMutedLabel { "new label", "Not Muted:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMuteCueEditor)
};
