#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/options/BarMeter.h"
#include "ui/options/DrawableLedMeter.h"
#include "ui/options/MeterUpdater.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
/** A 10 x 160 bar of 20 segments (8 pixels each), registered with an updater
    whose ticks the test runs by hand. */
struct BarFixture
{
    BarFixture()
    {
        bar.setBounds (0, 0, 10, 160);
        bar.setBarColour (colourInputBlue);
        bar.setBackgroundColour (colourMeterBackground);
        updater.addMeter (&bar);
    }
    ~BarFixture() { updater.removeMeter (&bar); }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            updater.timerCallback();
    }

    juce::Image picture() { return bar.createComponentSnapshot (bar.getLocalBounds()); }

    BarMeter bar;
    MeterUpdater updater { 12 };
};

Colour scaled (Colour c, int num, int den)
{
    return Colour ((juce::uint8) (c.getRed() * num / den), (juce::uint8) (c.getGreen() * num / den),
                   (juce::uint8) (c.getBlue() * num / den));
}
} // namespace

TEST (BarMeter, SegmentsLitPartPeakAndClipColours)
{
    BarFixture f;
    EXPECT_EQ (f.bar.getSegmentHeight(), 8);

    f.bar.setLevel (0.5f); // 17 of 20 segments: lit from y = 24 + 2
    auto image = f.picture();
    EXPECT_TRUE (pixelIs (image, 5, 100, colourInputBlue, 0));
    EXPECT_TRUE (pixelIs (image, 5, 20, colourMeterBackground, 0));                 // unlit
    EXPECT_TRUE (pixelIs (image, 5, 4, scaled (colourAlertPink, 5, 8), 0));        // dim clip segment
    EXPECT_TRUE (pixelIs (image, 5, 16, scaled (colourMeterBackground, 5, 7), 0)); // unlit outline
    EXPECT_TRUE (pixelIs (image, 5, 28, scaled (colourInputBlue, 5, 7), 0));       // the peak segment
    EXPECT_FALSE (f.bar.isClipping());

    f.bar.setShowPeak (false);
    EXPECT_TRUE (pixelIs (f.picture(), 5, 28, colourInputBlue, 0));
}

TEST (BarMeter, ClipComesOnAboveNinetyEightPercent)
{
    for (auto [level, clips] : { std::pair { 0.98f, false }, std::pair { 0.981f, true } })
    {
        BarFixture f;
        f.bar.setShowPeak (false);
        f.bar.setLevel (level);
        EXPECT_EQ (f.bar.isClipping(), clips) << level;
        // Row 1 is inside the top segment but above the lit part, so only a clip paints it pink.
        EXPECT_TRUE (pixelIs (f.picture(), 5, 1, clips ? colourAlertPink : scaled (colourAlertPink, 5, 8), 0)) << level;
    }
}

TEST (BarMeter, LevelAboveOneLightsTheWholeBarAndNoMore)
{
    BarFixture loud, full;
    loud.bar.setLevel (1.5f);
    full.bar.setLevel (1.0f);
    auto a = loud.picture(), b = full.picture();
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;
    EXPECT_TRUE (pixelIs (a, 5, 150, colourInputBlue, 0));
    EXPECT_TRUE (pixelIs (a, 5, 4, colourAlertPink, 0));
}

TEST (BarMeter, UnlatchedClipGoesOut199TicksAfterTheLastOverLevel)
{
    BarFixture f;
    f.bar.setClipLatched (false);
    f.bar.setLevel (1.0f);
    f.tick (198);
    EXPECT_TRUE (f.bar.isClipping());
    f.tick();
    EXPECT_FALSE (f.bar.isClipping());

    BarFixture latched;
    latched.bar.setLevel (1.0f);
    latched.tick (400);
    EXPECT_TRUE (latched.bar.isClipping());
    EXPECT_FLOAT_EQ (latched.bar.getPeak(), 1.0f);
    latched.bar.resetClipAndPeak(); // a click
    EXPECT_FALSE (latched.bar.isClipping());
    EXPECT_FLOAT_EQ (latched.bar.getPeak(), 0.0f);
}

TEST (BarMeter, LevelOnlyRisesByPushesAndFallsByDecayToZero)
{
    BarFixture f;
    f.bar.setLevel (1.0f);
    f.tick (56);
    EXPECT_GT (f.bar.getLevel(), 0.0f);
    EXPECT_NEAR (f.bar.getLevel(), std::pow (0.85f, 56.0f), 1e-6f);
    f.tick();
    EXPECT_EQ (f.bar.getLevel(), 0.0f); // below 0.0001 it snaps to silence
}

TEST (BarMeter, DirtyAreaCoversEverythingThatChanged)
{
    BarFixture f;
    f.bar.setLevel (0.5f);
    f.picture(); // paints the lit part from y = 26
    f.bar.setLevel (0.9f);
    auto rising = f.bar.getDirtyArea();
    EXPECT_LE (rising.getY(), 10);
    EXPECT_GE (rising.getBottom(), 26);

    f.picture();
    f.tick (3); // falling
    auto falling = f.bar.getDirtyArea();
    EXPECT_LE (falling.getY(), 10);

    // Dropping to silence from the lowest segment still repaints that segment.
    BarFixture low;
    low.bar.setLevel (0.0002f);
    low.picture();
    low.tick (5);
    ASSERT_EQ (low.bar.getLevel(), 0.0f);
    auto cleared = low.bar.getDirtyArea();
    EXPECT_FALSE (cleared.isEmpty());
    EXPECT_LE (cleared.getY(), 146);
}

namespace
{
/** Stands in for the window: records the areas a meter marks for repainting. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        marked.add (juce::Rectangle<int> (0, 0, 10000, 10000));
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        marked.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> marked;
};
} // namespace

TEST (BarMeter, RepaintingWhatATickMarkedGivesTheWholePictureOfWhatItSaw)
{
    // The screen is painted once whole, then after every tick only where the
    // tick marked it, while the audio thread goes on pushing between the tick
    // and the paint.  After each paint the screen must be the whole picture
    // of the level the tick saw.
    BarFixture f;
    f.bar.setShowPeak (false);
    f.bar.setVisible (true);
    auto* recorder = new RepaintRecorder();
    f.bar.setCachedComponentImage (recorder);

    f.bar.setLevel (0.97f); // the peak, which later levels stay under
    f.tick();
    juce::Image screen (juce::Image::RGB, 10, 160, true);
    {
        juce::Graphics g (screen);
        f.bar.paint (g);
    }

    juce::Random random (76);
    for (int step = 0; step < 300; ++step)
    {
        const float seen = random.nextFloat() * 0.9f;
        f.bar.setLevel (seen);
        recorder->marked.clear();
        f.tick();
        const float decayed = seen * 0.85f;
        const float shown = (double) decayed < 0.0001 ? 0.0f : decayed;
        f.bar.setLevel (random.nextFloat() * 0.9f); // a push after the tick

        if (! recorder->marked.isEmpty())
        {
            juce::Graphics g (screen);
            g.reduceClipRegion (recorder->marked);
            f.bar.paint (g);
        }

        BarFixture reference;
        reference.bar.setShowPeak (false);
        reference.bar.setLevel (shown);
        const auto expected = reference.picture();
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ (screen.getPixelAt (x, y), expected.getPixelAt (x, y))
                    << "step " << step << " at " << x << ", " << y << ": shown " << shown;
    }
    f.bar.setCachedComponentImage (nullptr);
}

TEST (MeterUpdater, RegistersOnceAndForgetsDeletedMeters)
{
    MeterUpdater updater (12);
    EXPECT_EQ (updater.getIntervalMs(), 83);
    EXPECT_FALSE (updater.isTimerRunning());

    BarMeter a, b;
    updater.addMeter (&a);
    updater.addMeter (&a);
    updater.addMeter (nullptr);
    EXPECT_EQ (updater.getNumMeters(), 1);
    updater.removeMeter (&b);
    EXPECT_EQ (updater.getNumMeters(), 1);
    updater.removeMeter (&a);
    EXPECT_EQ (updater.getNumMeters(), 0);

    {
        BarMeter forgotten;
        updater.addMeter (&forgotten);
        updater.addMeter (&a);
    }
    updater.timerCallback(); // the deleted meter is dropped, not touched
    EXPECT_EQ (updater.getNumMeters(), 1);
    updater.removeMeter (&a);
}

//==============================================================================
namespace
{
struct LightFixture
{
    LightFixture()
    {
        auto on = EmbeddedImages::MidiIndicatorOnIcon.createDrawable();
        auto off = EmbeddedImages::MidiIndicatorIcon.createDrawable();
        light.setImages (on.get(), off.get());
        light.setChannel (midiActivityChannel);
        light.setBackgroundColour (Colour (0xff808080));
        light.setBounds (0, 0, 34, 34);
        updater.addMeter (&light);
    }
    ~LightFixture() { updater.removeMeter (&light); }

    /** One timer tick, followed by the paint the tick asked for. */
    Colour tickAndLook()
    {
        updater.timerCallback();
        return look();
    }
    Colour look() { return light.createComponentSnapshot (light.getLocalBounds()).getPixelAt (17, 17); }

    DrawableLedMeter light;
    MeterUpdater updater { 12 };
};
} // namespace

TEST (DrawableLedMeter, LightsAboveTheThresholdThenFadesOut)
{
    LightFixture f;
    EXPECT_TRUE (near (f.look(), juce::Colours::black, 0)); // off

    f.light.setLevel (1.0f);
    f.light.setLevel (0.2f); // a smaller push never lowers the light
    EXPECT_FLOAT_EQ (f.light.getLevel(), 1.0f);
    EXPECT_FALSE (f.light.isClipping());

    EXPECT_TRUE (near (f.tickAndLook(), colourInputBlue, 1)); // 1.0 decays twice per tick: 0.72
    EXPECT_TRUE (near (f.tickAndLook(), colourInputBlue, 1)); // 0.52, still above 0.5
    EXPECT_TRUE (f.light.isOn());

    // 0.38: off, and the "on" drawing fades out over the hold ticks.
    auto previous = f.tickAndLook();
    EXPECT_FALSE (f.light.isOn());
    EXPECT_EQ (f.light.getHoldCounter(), f.light.getHoldTicks());
    EXPECT_TRUE (near (previous, colourInputBlue, 1));
    for (int i = 0; i < f.light.getHoldTicks() - 2; ++i)
    {
        auto now = f.tickAndLook();
        EXPECT_LT (now.getBlue(), previous.getBlue()) << i;
        previous = now;
    }
    EXPECT_TRUE (near (f.tickAndLook(), juce::Colours::black, 0));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE (near (f.tickAndLook(), juce::Colours::black, 0)); // and stays off
}

TEST (DrawableLedMeter, NeverLitLightDoesNotFlashWhenShown)
{
    LightFixture f;
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_TRUE (near (f.tickAndLook(), juce::Colours::black, 0)) << i;
        EXPECT_EQ (f.light.getHoldCounter(), 0) << i;
    }
}
