#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The "Default Audio & Midi Patch" page: the first hardware input and
    output channel and the MIDI input device to which a plug-in added to the
    project on its own is connected at once ("defaultInputPatchCh",
    "defaultOutputPatchCh", "defaultMidiPatchCh" in the program settings).
    A press on one of the three values offers a menu; a choice is stored at
    once.  The page reads the settings when it is built and after each of
    its menus.  Message thread only. */
class DefaultPatchOptions : public juce::Component
{
public:
    explicit DefaultPatchOptions (DataModule& dataModule);
    ~DefaultPatchOptions() override;

    /** Sets the three values from the settings. */
    void updateLabels();

    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Label& getInputValue() noexcept { return selectedAudioInputLabel; }
    juce::Label& getOutputValue() noexcept { return selectedAudioOutputLabel; }
    juce::Label& getMidiValue() noexcept { return selectedMidiInputLabel; }

private:
    juce::String audioChannelText (bool isInput) const;
    void chooseAudioChannel (bool isInput);
    void chooseMidiInput();

    DataModule& dataModule;

    juce::Label labelAudioInputPatch, labelAudioOutputPatch, selectedAudioInputLabel, selectedAudioOutputLabel;
    juce::Label labelDefaultMidiInput, selectedMidiInputLabel, descriptionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultPatchOptions)
};
