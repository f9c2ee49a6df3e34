#pragma once

#include "ui/options/SimpleDeviceManagerInputLevelMeter.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class AudioCore;

/** The settings of one audio device type on the "Audio Device Settings"
    page: the output and input device boxes (with a test tone button and an
    input meter), the sample rate and buffer size of the open device, the
    device's own control panel and reset buttons where the device has a
    control panel (never on Linux), the status, I/O and latency texts, and
    "Use More Threads".

    Every change goes straight to the audio core and takes effect at once.
    The panel follows the core's change broadcasts: the rows that exist
    follow the device (no rate and buffer rows without an open device).

    "Use More Threads" closes the device and has the core open it again
    500 ms later from a timer of its own, so the page may be closed in the
    meantime; a click while that restart is pending is ignored.

    Message thread only. */
class AudioDeviceSettingsPanel : public juce::Component,
                                 public juce::ChangeListener,
                                 public juce::ComboBox::Listener,
                                 public juce::Button::Listener
{
public:
    /** What the outer page hands to each panel it builds. */
    struct Setup
    {
        AudioCore* core = nullptr;
        int minNumOutputChannels = 1, maxNumOutputChannels = 256;
        int minNumInputChannels = 1, maxNumInputChannels = 256;
        bool useStereoPairs = false;
        int itemHeight = 24;
    };

    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const Setup& setup);
    ~AudioDeviceSettingsPanel() override;

    /** Brings every control in line with the device manager. */
    void updateAllControls();

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    static constexpr int threadsRestartDelayMs = 500;
    static constexpr juce::uint32 colourStopped = 0xfff300ff;
    static constexpr juce::uint32 colourActive = 0xff99eb3f;

    /** "N samples (x.x ms)". */
    static juce::String bufferSizeText (int samples, double sampleRate);

    juce::ComboBox* getOutputBox() const noexcept { return outputDeviceBox.get(); }
    juce::ComboBox* getInputBox() const noexcept { return inputDeviceBox.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept { return sampleRateBox.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept { return bufferSizeBox.get(); }
    juce::TextButton* getTestButton() const noexcept { return testButton.get(); }
    juce::TextButton* getControlPanelButton() const noexcept { return showUIButton.get(); }
    juce::TextButton* getResetButton() const noexcept { return resetDeviceButton.get(); }
    SimpleDeviceManagerInputLevelMeter* getInputMeter() const noexcept { return inputLevelMeter.get(); }
    juce::Label& getStatusValue() noexcept { return statusValue; }
    juce::Label& getIOText() noexcept { return ioText; }
    juce::Label& getLatencyText() noexcept { return latencyText; }
    juce::ToggleButton& getThreadsToggle() noexcept { return threadsToggle; }

private:
    juce::AudioDeviceManager& manager() const noexcept;
    juce::AudioIODevice* openDevice() const;
    bool hasSeparateInputsAndOutputs() const;

    void refillDeviceBox (juce::ComboBox& box, bool isInput);
    /** Selects the open device; returns whether it is in the box's list. */
    bool showCurrentDevice (juce::ComboBox* box, bool isInput);
    void updateControlPanelButton();
    void updateResetButton();
    void updateRateAndBufferBoxes();
    void updateStatusTexts();
    void applySetup (juce::AudioDeviceManager::AudioDeviceSetup& setup);
    void showControlPanel();

    juce::AudioIODeviceType& type;
    const Setup setup;

    std::unique_ptr<juce::ComboBox> outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel;
    std::unique_ptr<juce::TextButton> testButton, showUIButton, resetDeviceButton;
    std::unique_ptr<SimpleDeviceManagerInputLevelMeter> inputLevelMeter;

    juce::Label statusCaption, ioCaption, latencyCaption;
    juce::Label statusValue, ioText, latencyText;
    juce::ToggleButton threadsToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
