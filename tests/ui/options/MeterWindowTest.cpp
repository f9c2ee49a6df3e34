// Meters in a real window, fed from another thread through a MeterSource as
// the audio thread feeds them, decayed and repainted by a running
// MeterUpdater; the test looks at what the screen shows.
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/options/BarMeter.h"
#include "ui/options/DrawableLedMeter.h"
#include "ui/options/MeterUpdater.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace UiTestSupport;

namespace
{
struct MeterWindow : juce::Component
{
    MeterWindow()
    {
        setOpaque (true);
        bar.setSegmentCount (8);
        bar.setBarColour (colourInputBlue);
        bar.setBackgroundColour (colourMeterBackground);
        bar.setShowPeak (false);
        bar.setClipLatched (false);
        bar.setChannel (0);
        addAndMakeVisible (bar);
        bar.setBounds (10, 10, 12, 160);

        auto on = EmbeddedImages::MidiIndicatorOnIcon.createDrawable();
        auto off = EmbeddedImages::MidiIndicatorIcon.createDrawable();
        light.setImages (on.get(), off.get());
        light.setChannel (midiActivityChannel);
        light.setThreshold (0.1f);
        light.setBackgroundColour (colourPanelBackground);
        addAndMakeVisible (light);
        light.setBounds (40, 10, 34, 34);
    }

    void paint (juce::Graphics& g) override { g.fillAll (colourPanelBackground); }

    BarMeter bar;
    DrawableLedMeter light;
};

/** Pushes block levels from its own thread, as the audio thread does. */
struct FakeAudioThread
{
    FakeAudioThread (MeterSource& s, float barLevel) : source (s), level (barLevel) {}
    ~FakeAudioThread() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] {
            while (running)
            {
                source.setInputLevel (0, level);
                source.setInputLevel (midiActivityChannel, 1.0f);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    MeterSource& source;
    float level;
    std::atomic<bool> running { false };
    std::thread thread;
};
} // namespace

TEST (MeterWindow, BarAndMidiLightFollowLevelsPushedFromAnotherThread)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    MeterSource source;
    MeterUpdater updater (12);
    MeterWindow window;
    source.addInputMeter (&window.bar);
    source.addInputMeter (&window.light);
    updater.addMeter (&window.bar);
    updater.addMeter (&window.light);

    // Off the screen's centre and on top: CTest runs other window tests beside this one.
    window.setBounds (1780, 60, 100, 180);
    window.addToDesktop (0);
    window.setAlwaysOnTop (true);
    window.setVisible (true);

    // Where to look, in window pixels: 8 segments of 20 pixels; 0.1 lights the lower 4.
    const juce::Point<int> litPoint (10 + 6, 10 + 150), unlitPoint (10 + 6, 10 + 30), clipPoint (10 + 6, 10 + 10);
    const juce::Point<int> lightCentre (40 + 17, 10 + 17);
    auto colourAt = [] (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };

    auto silent = grabWhen (window, [&] (const juce::Image& image) {
        return near (colourAt (image, litPoint), colourMeterBackground, 2)
               && near (colourAt (image, lightCentre), juce::Colours::black, 2);
    });
    EXPECT_TRUE (near (colourAt (silent, litPoint), colourMeterBackground, 2)) << hex (colourAt (silent, litPoint));
    EXPECT_TRUE (near (colourAt (silent, lightCentre), juce::Colours::black, 2));

    TestHelpers::runMessageLoopFor (300); // let the window settle

    FakeAudioThread audio (source, 0.1f);
    audio.start();

    // Pushing alone changes nothing on screen: only the updater repaints.
    // (Grabbed until clear: another test's passing window can cover it for
    // a moment, and without the updater nothing would turn the bar off.)
    TestHelpers::runMessageLoopFor (300);
    auto beforeUpdater = grabWhen (window, [&] (const juce::Image& image) {
        return near (colourAt (image, litPoint), colourMeterBackground, 2);
    });
    EXPECT_TRUE (near (colourAt (beforeUpdater, litPoint), colourMeterBackground, 2));
    EXPECT_FLOAT_EQ (window.bar.getLevel(), 0.1f);
    EXPECT_FLOAT_EQ (window.light.getLevel(), 1.0f);

    updater.startTimer (updater.getIntervalMs());
    auto playing = grabWhen (window, [&] (const juce::Image& image) {
        return near (colourAt (image, litPoint), colourInputBlue, 2)
               && near (colourAt (image, lightCentre), colourInputBlue, 2);
    });
    EXPECT_TRUE (near (colourAt (playing, litPoint), colourInputBlue, 2)) << hex (colourAt (playing, litPoint));
    EXPECT_TRUE (near (colourAt (playing, unlitPoint), colourMeterBackground, 2)) << hex (colourAt (playing, unlitPoint));
    EXPECT_TRUE (near (colourAt (playing, lightCentre), colourInputBlue, 2)) << hex (colourAt (playing, lightCentre));
    EXPECT_FALSE (near (colourAt (playing, clipPoint), colourAlertPink, 2));
    saveArtefact (playing, "meters-playing.png");

    // Silence: the bar decays to nothing and the light fades out.
    audio.stop();
    auto after = grabWhen (window, [&] (const juce::Image& image) {
        return near (colourAt (image, litPoint), colourMeterBackground, 2)
               && near (colourAt (image, lightCentre), juce::Colours::black, 2);
    });
    EXPECT_TRUE (near (colourAt (after, litPoint), colourMeterBackground, 2)) << hex (colourAt (after, litPoint));
    EXPECT_TRUE (near (colourAt (after, lightCentre), juce::Colours::black, 2)) << hex (colourAt (after, lightCentre));

    updater.stopTimer();
    source.removeMeter (&window.bar);
    source.removeMeter (&window.light);
    updater.removeMeter (&window.bar);
    updater.removeMeter (&window.light);
}
