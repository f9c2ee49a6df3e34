#pragma once

#include "ui/cues/PluginCueEditorContentBase.h"
#include "ui/plugins/IOBandSeperator.h"
#include "ui/plugins/MidiModifiersTab.h"

class MidiRouteCue;
class PatchContainer;

/** The "Midi Routing" page of a MIDI route cue.  It edits what the cue
    stores (its MIDI patch and its copy of the MIDI properties) and which
    parts the cue recalls; the live processor changes only when the cue
    fires.  The input, output and channel labels open menus: a plain choice
    replaces the single stored connection (or channel), shift or command
    toggles one beside the others, and with two or more stored connections
    every choice toggles.  Choosing a processor, or "Get Current Settings",
    copies its present MIDI properties and connections into the cue.

    The page listens to the cue's MIDI properties, so edits made in the
    modifiers panel show at once.  The modifiers panel holds the cue's
    properties weakly, so it neither reads nor writes them once the cue is
    deleted; a deleted cue sends nothing, so the page looks for it a few
    times a second and then shows dashes.  Message thread only. */
class MidiRouteEditor : public PluginCueEditorContentBase,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        private juce::Timer
{
public:
    MidiRouteEditor (Cue& cue, DataModule& dataModule);
    ~MidiRouteEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    juce::ComboBox& getProcessorCombo() noexcept { return comboPlugin; }

    IOBandSeperator inputsBand, outputsBand;
    juce::Label midiInputLabel { "midiInputLabel", "Not Connected" };
    juce::Label chLabelLabel { "ChLabelLabel", "Ch:" };
    juce::Label chLabel { "ChLabel", "All" };
    juce::TextButton midiMuteButton { "midiMuteButton" };
    juce::Label midiOutputLabel { "midiOutputLabel", "Not Connected" };
    juce::ToggleButton midiThruCheck { "midiThruCheck" };
    MidiModifiersTab modifiersTab;
    juce::ToggleButton recallPatchBtn { "recallPatchBtn" }, recallMuteBtn { "recallMuteBtn" },
        recallModBtn { "recallModBtn" }, recallFilterBtn { "recallFilterBtn" }, recallZonesBtn { "recallZonesBtn" };
    juce::TextButton btnGetSettings { "btnGetSettings" };

private:
    MidiRouteCue* getRouteCue() const;
    void timerCallback() override;
    void showInputMenu (MidiRouteCue& cue, juce::uint32 target);
    void showOutputMenu (MidiRouteCue& cue, juce::uint32 target);
    void showChannelMenu (MidiRouteCue& cue);

    ProcessorComboBox comboPlugin;
    juce::Label processorLabel { "new label", "Processor:" };
    juce::Label recallLabel { "new label", "Cue Should Recall:" };
    juce::WeakReference<Cue> listenedCue; // whose MIDI properties this page listens to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRouteEditor)
};
