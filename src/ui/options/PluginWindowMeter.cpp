/*
 * Builds a row of level bars, with an optional light before them, and hands each one as a raw
 * pointer to the processor and to the shared updater. The component owns the meters, so they have
 * to be unregistered before they are deleted, which detachMeters and the destructor do between
 * them. After construction the weak reference to the processor is checked before each use, and the
 * updater may be null throughout. Channel count and width are worked out again at each layout.
 */
#include "ui/options/PluginWindowMeter.h"
#include "engine/processors/VrProcessorBase.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/options/MeterUpdater.h"
#include "ui/shell/AppGlobals.h"

namespace
{
constexpr int barSegments = 8;
constexpr float midiLightThreshold = 0.1f;
constexpr int midiLightHoldTicks = 10;
} // namespace

PluginWindowMeter::PluginWindowMeter (VrProcessorBase* p) : processor (p)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    jassert (processor != nullptr);

    if (processor->acceptsMidi())
    {
        midiLight = std::make_unique<DrawableLedMeter>();
        midiLight->setChannel (midiActivityChannel);
        midiLight->setBackgroundColour (juce::Colours::black.withAlpha (0.0f));
        midiLight->setThreshold (midiLightThreshold);
        midiLight->setHoldTicks (midiLightHoldTicks);
        midiLight->setOpaque (false);
        midiLight->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*midiLight);
        const auto on = EmbeddedImages::MidiIndicatorOnIcon.createDrawable();
        const auto off = EmbeddedImages::MidiIndicatorIcon.createDrawable();
        midiLight->setImages (on.get(), off.get());
        if (meterUpdater != nullptr)
            meterUpdater->addMeter (midiLight.get());
        processor->addInputMeter (midiLight.get());
    }

    for (int i = 0; i < processor->getTotalNumInputChannels(); ++i)
    {
        auto* bar = inputMeters.add (makeBar (i, true));
        processor->addInputMeter (bar);
        if (meterUpdater != nullptr)
            meterUpdater->addMeter (bar);
    }
    for (int i = 0; i < processor->getTotalNumOutputChannels(); ++i)
    {
        auto* bar = outputMeters.add (makeBar (i, false));
        processor->addOutputMeter (bar);
        if (meterUpdater != nullptr)
            meterUpdater->addMeter (bar);
    }

    channelCount = inputMeters.size() + outputMeters.size();
    // A component that has not been sized yet has width 0, so this gives the minimum of 3 until
    // the first layout.
    channelWidth = channelCount > 0 ? juce::jlimit (minChannelWidth, 8, getWidth() / channelCount) : minChannelWidth;
}

// The light's registration with the processor outlasts detachMeters, so it is undone here, before
// reset deletes the light.
PluginWindowMeter::~PluginWindowMeter()
{
    if (midiLight != nullptr)
    {
        if (meterUpdater != nullptr)
            meterUpdater->removeMeter (midiLight.get());
        if (processor != nullptr)
            processor->removeMeter (midiLight.get());
    }
    detachMeters();
    midiLight.reset();
}

// Returns a bar that nobody owns yet: adding it as a child takes no ownership, so the caller puts
// it into one of the owned arrays at once.
BarMeter* PluginWindowMeter::makeBar (int channel, bool input)
{
    auto* bar = new BarMeter();
    bar->setChannel (channel);
    bar->setBarColour (input ? colourInputBlue : colourOutputOrange);
    bar->setBackgroundColour (colourMeterBackground);
    bar->setSegmentCount (barSegments);
    bar->setShowPeak (false);
    bar->setClipLatched (false);
    bar->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (bar);
    return bar;
}

// A second call finds the bar lists empty, so the destructor can run this again after an explicit
// call.
void PluginWindowMeter::detachMeters()
{
    if (midiLight != nullptr && meterUpdater != nullptr)
        meterUpdater->removeMeter (midiLight.get());

    for (auto* list : { &inputMeters, &outputMeters })
    {
        for (auto* bar : *list)
        {
            if (processor != nullptr)
                processor->removeMeter (bar);
            if (meterUpdater != nullptr)
                meterUpdater->removeMeter (bar);
        }
        // Deleting a bar also takes it off this component. It comes last because the processor and
        // the updater were given the raw pointer.
        list->clear (true);
    }
}

void PluginWindowMeter::computeChannelWidth (int maxWidth)
{
    channelCount = processor != nullptr
                       ? processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels()
                       : 0;
    // A MIDI-only processor has no channels to divide the width among.
    channelWidth = channelCount > 0 ? juce::jlimit (minChannelWidth, maxWidth, getWidth() / channelCount)
                                    : minChannelWidth;
}

// With a height of 24 the light is 12 x 12 and the bars begin at 15. Four channels in a width of
// 100 would get 25 each, are held to 10, and so step by 12: 15, 27, 39, 51.
void PluginWindowMeter::resized()
{
    computeChannelWidth (maxChannelWidth);
    const int h = getHeight();

    int x = 0;
    if (midiLight != nullptr)
    {
        midiLight->setBounds (0, 6, h - 12, h - 12);
        x = h - 9;
    }

    const int step = channelWidth + gap();
    for (auto* list : { &inputMeters, &outputMeters })
        for (auto* bar : *list)
        {
            bar->setBounds (x, 1, channelWidth, h - 2);
            x += step;
        }
}

// Counts the bars that exist, so after detachMeters only the light and the 2 pixels remain. Four
// bars in a width of 40 and a height of 24, with a light, give 4 x (10 + 2) + 24 + 2 = 74.
int PluginWindowMeter::getPreferredWidth()
{
    // The gap is the one of the last layout, before the count is renewed.
    const int lastGap = gap();
    computeChannelWidth (maxChannelWidth);
    const int bars = inputMeters.size() + outputMeters.size();
    return bars * (channelWidth + lastGap) + (midiLight != nullptr ? getHeight() : 0) + 2;
}
