// The device settings page on a device type of its own: one type only (no
// type box), a device that the type does not list and that reports a
// sample rate of 0.
#include "engine/AudioCore.h"
#include "library/DataModule.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/options/AudioHardwareOptionsComp.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
/** Opens at once, plays nothing, and knows no sample rate. */
class RatelessDevice : public juce::AudioIODevice
{
public:
    RatelessDevice() : AudioIODevice ("Unlisted", "Single") {}
    ~RatelessDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "In" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 240, 480 }; }
    int getDefaultBufferSize() override { return 480; }
    // Keeps the requested channels but ignores the requested rate and buffer size. The empty
    // string means success.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeIns = ins;
        activeOuts = outs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // The callback is dropped and isPlaying stays false, so the page has to show Stopped although
    // the device is open.
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 480; }
    // Makes the page fall back to a rate of its own for durations, although 44100 is listed as
    // available.
    double getCurrentSampleRate() override { return 0.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 96; }
    int getInputLatencyInSamples() override { return 48; }

    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
};

/** Lists "Listed" but opens an "Unlisted" device for it. */
class SingleType : public juce::AudioIODeviceType
{
public:
    SingleType() : AudioIODeviceType ("Single") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Listed" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Looks the device up by its own name. RatelessDevice is called Unlisted, which is not among
    // the names, so the result is -1, the same as for no device.
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? getDeviceNames (false).indexOf (device->getName()) : -1;
    }
    // One name stands for both directions, so the page is expected to show an output box and no
    // input box.
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The output name alone decides, and the caller owns the new device. Any other name, an empty
    // one included, gives no device.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return output == "Listed" ? new RatelessDevice() : nullptr;
    }
};
} // namespace

TEST (AudioDeviceSettingsPanel, OneTypeAndAnUnlistedDeviceWithoutARate)
{
    // Declared first so that it is destroyed last, after the data module and the core.
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule { DataModule::createWithoutAudioCore() };
    auto core = std::make_unique<AudioCore> (dataModule.get());
    // The type has to be registered before it can be selected by name.
    core->addAudioDeviceType (std::make_unique<SingleType>());
    core->setCurrentAudioDeviceType ("Single", true);
    auto setup = core->getAudioDeviceSetup();
    // Both directions get the same name because the type has no separate inputs and outputs.
    setup.outputDeviceName = setup.inputDeviceName = "Listed";
    ASSERT_EQ (core->setAudioDeviceSetup (setup, true), "");
    ASSERT_NE (core->getOpenDevice(), nullptr);

    {
        // The page is built on a reference to the core, so the inner block ends it before
        // core.reset().
        AudioHardwareOptionsComp page (*core);
        page.setSize (540, 640);
        EXPECT_EQ (page.getTypeBox(), nullptr);
        auto* panel = page.getSettingsPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getY(), 15);

        // Not in the list: nothing selected and no test tone.
        ASSERT_NE (panel->getOutputBox(), nullptr);
        // Id 0 is what a juce::ComboBox reports when no item is selected.
        EXPECT_EQ (panel->getOutputBox()->getSelectedId(), 0);
        EXPECT_FALSE (panel->getTestButton()->isEnabled());
        EXPECT_EQ (panel->getInputBox(), nullptr); // one box for both directions

        // A rate of 0 is taken as 48000 for durations.
        EXPECT_EQ (panel->getBufferSizeBox()->getText(), "480 samples (10.0 ms)");
        // At 48000 samples per second the 48 samples of input latency make 48 / 48000 = 1 ms, and
        // the 96 of output latency make 2 ms.
        EXPECT_EQ (panel->getLatencyText().getText(), "Inputs > Velarion: 1.00 ms\nVelarion > Outputs: 2.00 ms");
        EXPECT_EQ (panel->getStatusValue().getText(), "Stopped");
        EXPECT_EQ (panel->getIOText().getText(), "1 inputs available, 0 activated\n2 outputs available, 2 activated");

        // The last item closes the device; with one box for both
        // directions the input goes too.
        panel->getOutputBox()->setSelectedId (-1, juce::sendNotificationSync);
        EXPECT_EQ (core->getAudioDeviceSetup().outputDeviceName, "");
        EXPECT_EQ (core->getAudioDeviceSetup().inputDeviceName, "");
        // The setup has changed by now because the notification was synchronous, but the panel's
        // status may follow later through the message loop, hence the wait.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return panel->getStatusValue().getText() == "No Audio Device"; }, 10000));
        // Without an open device there is no rate to choose, so the box is absent.
        EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    }
    // Ends the core while the data module that it was built on still exists.
    core.reset();
}

// Checks the duration in the text: samples * 1000 / rate, rounded to one decimal. 256 at 48000
// gives 5.33, shown as 5.3, and 64 at 96000 gives 0.67, shown as 0.7. The last case uses the
// fallback rate: 480 * 1000 / 48000 = 10.0.
TEST (AudioDeviceSettingsPanel, BufferSizeTexts)
{
    const struct
    {
        int samples;
        double rate;
        const char* text;
    } cases[] {
        { 256, 48000.0, "256 samples (5.3 ms)" },
        { 512, 44100.0, "512 samples (11.6 ms)" },
        { 64, 96000.0, "64 samples (0.7 ms)" },
        { 480, 0.0, "480 samples (10.0 ms)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AudioDeviceSettingsPanel::bufferSizeText (c.samples, c.rate), c.text);
}
