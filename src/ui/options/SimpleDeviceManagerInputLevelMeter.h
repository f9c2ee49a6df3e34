#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The small meter beside the input device box.  The device manager's
    input level measurement is not switched on, so its level stays 0 and the
    meter empty; it is drawn with the look-and-feel's level meter. */
class SimpleDeviceManagerInputLevelMeter : public juce::Component,
                                           private juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager);

    void paint (juce::Graphics&) override;

    float getLevel() const noexcept { return level; }

private:
    void timerCallback() override;

    juce::AudioDeviceManager& manager;
    float level = 0.0f;

    static constexpr int refreshMs = 50;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};
