#pragma once

#include "ui/options/BarMeter.h"
#include "ui/options/DrawableLedMeter.h"
#include <juce_gui_basics/juce_gui_basics.h>

class VrProcessorBase;

/** The row of level meters in a plug-in window's header: a MIDI light when
    the processor takes MIDI, then one bar per input channel (blue) and one
    per output channel (orange).  The meters are registered with the
    processor's meter source and with the shared meter updater from
    construction on; detachMeters (or the destructor) unregisters them.

    Layout: each bar is the width divided by the channel count, between 3 and
    10 pixels, with a 2-pixel gap below 17 channels.  A processor with no
    audio channels (a MIDI-only plug-in) shows only the light, and its
    channel width stays at the 3-pixel minimum.

    The component and its meters let clicks pass through to the header.
    The processor is held weakly: when it is deleted first (a cue, a
    controller or another window removed it while its window was open) the
    meters are left registered with nothing and let go of it no more.
    Message thread only. */
class PluginWindowMeter : public juce::Component
{
public:
    explicit PluginWindowMeter (VrProcessorBase* processor);
    ~PluginWindowMeter() override;

    /** The width the meters would like: every bar at the channel width that
        the current width gives, its gap, the light (as wide as the height)
        and 2 pixels. */
    int getPreferredWidth();

    /** Unregisters the bars from the meter source and the updater and
        deletes them; the light leaves the updater (it leaves the meter
        source in the destructor). */
    void detachMeters();

    int getNumInputMeters() const noexcept { return inputMeters.size(); }
    int getNumOutputMeters() const noexcept { return outputMeters.size(); }
    BarMeter* getInputMeter (int index) const noexcept { return inputMeters[index]; }
    BarMeter* getOutputMeter (int index) const noexcept { return outputMeters[index]; }
    DrawableLedMeter* getMidiLight() const noexcept { return midiLight.get(); }
    int getChannelWidth() const noexcept { return channelWidth; }

    void paint (juce::Graphics&) override {}
    void resized() override;

    static constexpr int minChannelWidth = 3;
    static constexpr int maxChannelWidth = 10;
    /** From this many channels on the bars touch. */
    static constexpr int channelsWithoutGap = 17;

private:
    /** Channel count and width from the processor's current channels and the
        component's width. */
    void computeChannelWidth (int maxWidth);
    int gap() const noexcept { return channelCount < channelsWithoutGap ? 2 : 0; }

    BarMeter* makeBar (int channel, bool input);

    juce::WeakReference<VrProcessorBase> processor;
    juce::OwnedArray<BarMeter> inputMeters, outputMeters;
    std::unique_ptr<DrawableLedMeter> midiLight;
    int channelWidth = 8;
    int channelCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowMeter)
};
