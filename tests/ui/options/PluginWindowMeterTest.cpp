/*
 * Checks how a plugin window's meter lays out its MIDI light and channel bars, and how those join
 * and leave the processor and the shared updater. A stub processor supplies the channel counts and
 * the MIDI flag, so one table can drive several layouts. The last test pushes a block of samples
 * through the processor to a bar, then detaches the meters and counts what is still registered at
 * each stage. There the updater and the processor are declared before the meter, so both outlive
 * it.
 */
#include "engine/processors/VrProcessorBase.h"
#include "ui/options/MeterUpdater.h"
#include "ui/options/PluginWindowMeter.h"
#include "ui/shell/AppGlobals.h"
#include <gtest/gtest.h>

namespace
{
/** A processor with any number of input and output channels, taking MIDI or
    not. */
class ChannelsProcessor : public VrProcessorBase
{
public:
    // busesFor is static because its result is needed for the base class, before this object's own
    // members exist.
    ChannelsProcessor (int inputs, int outputs, bool midi)
        : VrProcessorBase (nullptr, busesFor (inputs, outputs)), takesMidi (midi)
    {
    }

    static BusesProperties busesFor (int inputs, int outputs)
    {
        // A count of zero adds no bus at all, so (0, 0) gives a processor without audio. withInput
        // and withOutput return a changed copy, which is why the result is assigned back.
        BusesProperties buses;
        if (inputs > 0)
            buses = buses.withInput ("In", juce::AudioChannelSet::discreteChannels (inputs), true);
        if (outputs > 0)
            buses = buses.withOutput ("Out", juce::AudioChannelSet::discreteChannels (outputs), true);
        return buses;
    }

    bool hasRoutableAudioInputs() override { return true; }
    bool hasRoutableAudioOutputs() override { return true; }
    bool hasRoutableMidiInput() override { return takesMidi; }
    bool hasRoutableMidiOutput() override { return false; }
    juce::String getControllableTypeId() override { return "ChannelsProcessor"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void releaseResources() override {}
    bool acceptsMidi() const override { return takesMidi; }
    bool producesMidi() const override { return false; }
    using VrProcessorBase::pushInputLevels;

    const bool takesMidi;
};

/** The shared meter updater for the test's lifetime. */
struct ScopedMeterUpdater
{
    // The updater is built before this body and destroyed after the destructor's, so the global
    // pointer is cleared while its target still exists.
    ScopedMeterUpdater() { meterUpdater = &updater; }
    ~ScopedMeterUpdater() { meterUpdater = nullptr; }
    MeterUpdater updater { 12 };
};
} // namespace

TEST (PluginWindowMeter, LaysOutTheLightAndOneBarPerChannel)
{
    struct Case
    {
        const char* what;
        int inputs, outputs;
        bool midi;
        juce::Rectangle<int> bounds;
        juce::Rectangle<int> light;      // empty: no light
        int firstBarX, barWidth, step;
    };
    // The bar width is the whole width divided by the channels, 40 / 4 = 10, and the step adds a
    // gap of 2. In the narrow case 8 / 4 = 2 is raised to 3, so the step is 5. With 17 channels
    // 170 / 17 = 10 and the gap is gone.
    const Case cases[] = {
        // Stereo in and out with MIDI, 27 high: light 15 square, bars from 18.
        { "stereo with MIDI", 2, 2, true, { 0, 0, 40, 27 }, { 0, 6, 15, 15 }, 18, 10, 12 },
        { "no MIDI", 2, 2, false, { 0, 0, 40, 27 }, {}, 0, 10, 12 },
        // Narrow: each bar keeps 3 pixels.
        { "narrow", 2, 2, false, { 0, 0, 8, 30 }, {}, 0, 3, 5 },
        // 17 channels or more touch.
        { "many channels", 9, 8, false, { 0, 0, 170, 30 }, {}, 0, 10, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChannelsProcessor processor (c.inputs, c.outputs, c.midi);
        PluginWindowMeter meter (&processor);
        meter.setBounds (c.bounds);

        ASSERT_EQ (meter.getNumInputMeters(), c.inputs);
        ASSERT_EQ (meter.getNumOutputMeters(), c.outputs);
        EXPECT_EQ (meter.getMidiLight() != nullptr, c.midi);
        if (c.midi)
            EXPECT_EQ (meter.getMidiLight()->getBounds(), c.light);

        int x = c.firstBarX;
        for (int i = 0; i < c.inputs + c.outputs; ++i)
        {
            // Inputs come first from the left and outputs follow, each side counting its channels
            // from 0 again.
            auto* bar = i < c.inputs ? meter.getInputMeter (i) : meter.getOutputMeter (i - c.inputs);
            // One pixel stays free above and below each bar.
            EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (x, 1, c.barWidth, c.bounds.getHeight() - 2)) << "bar " << i;
            EXPECT_EQ (bar->getChannel(), i < c.inputs ? i : i - c.inputs);
            x += c.step;
        }
        // The light counts with the full height as its width: stereo with MIDI at 27 high gives 4
        // * 12 + 27 + 2 = 77.
        EXPECT_EQ (meter.getPreferredWidth(), (c.inputs + c.outputs) * c.step + (c.midi ? c.bounds.getHeight() : 0) + 2);
    }
}

TEST (PluginWindowMeter, AMidiOnlyProcessorShowsOnlyTheLight)
{
    // No channels to divide the width among: no bars, the light only.
    ChannelsProcessor processor (0, 0, true);
    PluginWindowMeter meter (&processor);
    meter.setBounds (0, 0, 50, 30);
    EXPECT_EQ (meter.getNumInputMeters() + meter.getNumOutputMeters(), 0);
    EXPECT_EQ (meter.getChannelWidth(), PluginWindowMeter::minChannelWidth);
    ASSERT_NE (meter.getMidiLight(), nullptr);
    // The light is a square 12 less than the height, 30 - 12 = 18, which leaves 6 pixels above and
    // below.
    EXPECT_EQ (meter.getMidiLight()->getBounds(), juce::Rectangle<int> (0, 6, 18, 18));
    EXPECT_EQ (meter.getPreferredWidth(), 30 + 2);
}

TEST (PluginWindowMeter, RegistersItsMetersAndDetachesThemBeforeItGoes)
{
    ScopedMeterUpdater shared;
    ChannelsProcessor processor (2, 2, true);
    {
        PluginWindowMeter meter (&processor);
        EXPECT_EQ (processor.getNumInputMeters(), 3); // the light and two bars
        EXPECT_EQ (processor.getNumOutputMeters(), 2);
        // The updater holds both sides: three input meters, the light among them, and two output
        // meters.
        EXPECT_EQ (shared.updater.getNumMeters(), 5);
        EXPECT_EQ (meter.getMidiLight()->getChannel(), midiActivityChannel);
        EXPECT_EQ (meter.getInputMeter (0)->getBarColour(), juce::Colour (0xff25a7fc));
        EXPECT_EQ (meter.getOutputMeter (0)->getBarColour(), juce::Colour (0xfffca525));
        EXPECT_EQ (meter.getInputMeter (0)->getSegmentCount(), 8);

        // Levels reach the bars while they are registered.
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        // One sample among 64 is loud, so a level above 0.4 shows that the bar follows the peak;
        // an average would be far lower.
        block.setSample (1, 10, 0.5f);
        processor.pushInputLevels (block, 2, 1.0f);
        EXPECT_GT (meter.getInputMeter (1)->getLevel(), 0.4f);

        meter.detachMeters();
        EXPECT_EQ (meter.getNumInputMeters() + meter.getNumOutputMeters(), 0);
        // Detaching deletes the bars and empties the updater, but the light stays registered with
        // the processor until the meter is destroyed, which the check after the block confirms.
        EXPECT_EQ (processor.getNumInputMeters(), 1); // the light until the meter goes
        EXPECT_EQ (processor.getNumOutputMeters(), 0);
        EXPECT_EQ (shared.updater.getNumMeters(), 0);
        processor.pushInputLevels (block, 2, 1.0f); // reaches no deleted bar
    }
    EXPECT_EQ (processor.getNumInputMeters(), 0);
}
