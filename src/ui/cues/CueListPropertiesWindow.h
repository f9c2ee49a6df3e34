#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CueList;
class CueListManager;
class DataModule;

/** The settings of one cue list, opened from the settings icon of the cue
    list view's status bar in a call-out box that owns it: the list's name
    and number, the MIDI input device that triggers its cues (and carries
    MIDI Show Control), whether MIDI triggers act only while the list is
    armed, and the program-wide MIDI Show Control switch and device id.

    Every control writes into the model at once; there is no OK or Cancel.
    The panel reads the model once, when it is built.  It holds the list
    weakly and follows the cue list manager: when the list is deleted the
    panel ignores its controls and closes its call-out box.  Message thread
    only. */
class CueListPropertiesWindow : public juce::Component,
                                public juce::TextEditor::Listener,
                                public juce::Slider::Listener,
                                public juce::Button::Listener,
                                public juce::ChangeListener
{
public:
    CueListPropertiesWindow (CueList* list, DataModule& dataModule);
    ~CueListPropertiesWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Name: the list's CueName and a change message of the list and the
        manager, at every key.  Number: the list's ListNumber, silently. */
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    /** A click on the device label opens the device menu. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** The cue list manager broadcast: a deleted list closes the panel. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The menu of the device label: "Not Connected" (-1), then every enabled
        MIDI input by its label with its device id; the choice is applied. */
    void chooseTriggerDevice();
    /** The device label reads the list's trigger device again. */
    void refreshDeviceName();

    CueList* getCueList() const;

    /** Stops listening to the cue list manager, for a panel whose call-out
        box may be deleted after the model. */
    void stopFollowingModel();

    static constexpr int notConnectedId = -1;

    // Top to bottom (open to the tests).
    juce::Label listNameLabel;
    juce::TextEditor nameEditor;
    juce::Label lblListNumber;
    juce::TextEditor numberEditor;
    juce::Label midiDeviceLabel, labelDeivceDescription, lblDeviceName, mscSettingsLabel;
    juce::ToggleButton mscEnableButton;
    juce::Label MSCidLabel;
    juce::Slider sliderMSCid;
    juce::ToggleButton toggleMidiArm;

private:
    juce::WeakReference<CueList> cueList;
    DataModule& dataModule;
    CueListManager& cueListManager;
    bool followingModel = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListPropertiesWindow)
};
