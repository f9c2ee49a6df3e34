#pragma once

#include "ui/options/AudioDeviceSettingsPanel.h"
#include <memory>

class AudioCore;

/** The "Audio Device Settings" page: the device type box (only when there
    is more than one type: ALSA and JACK here) over one
    AudioDeviceSettingsPanel for the current type.  The panel is rebuilt
    whenever the current device type changes, from the box or elsewhere.
    Message thread only. */
class AudioHardwareOptionsComp : public juce::Component,
                                 public juce::ComboBox::Listener,
                                 public juce::ChangeListener
{
public:
    explicit AudioHardwareOptionsComp (AudioCore& core);
    ~AudioHardwareOptionsComp() override;

    void updateAllControls();

    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::ComboBox* getTypeBox() const noexcept { return deviceTypeDropDown.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return audioDeviceSettingsComp.get(); }

    static constexpr int topMargin = 15;
    static constexpr int panelGap = 18;

private:
    AudioCore& core;
    AudioDeviceSettingsPanel::Setup setup;
    std::unique_ptr<juce::ComboBox> deviceTypeDropDown;
    std::unique_ptr<juce::Label> deviceTypeDropDownLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> audioDeviceSettingsComp;
    juce::String audioDeviceSettingsCompType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioHardwareOptionsComp)
};
