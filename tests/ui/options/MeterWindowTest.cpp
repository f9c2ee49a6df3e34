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
#include <memory>
#include <thread>

using namespace UiTestSupport;

namespace
{
/** A bar that counts how often it is painted. */
struct CountingBar : BarMeter
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        BarMeter::paint (g);
    }
    int paints = 0;
};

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

    CountingBar bar;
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

    updater.setUpdating (true);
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

    updater.setUpdating (false);
    source.removeMeter (&window.bar);
    source.removeMeter (&window.light);
    updater.removeMeter (&window.bar);
    updater.removeMeter (&window.light);
}

TEST (MeterWindow, TheUpdaterRestsWithoutMetersAndAMeterAtRestIsNotPaintedAgain)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    MeterUpdater updater (12);
    updater.setUpdating (true);
    EXPECT_FALSE (updater.isTimerRunning()) << "no meter: no ticks";

    MeterWindow window;
    window.setBounds (1780, 260, 100, 180);
    window.addToDesktop (0);
    window.setAlwaysOnTop (true);
    window.setVisible (true);
    updater.addMeter (&window.bar);
    EXPECT_TRUE (updater.isTimerRunning());

    // Seven ticks without a paint (tried a few times: another test's
    // window passing over this one has it painted for a moment).
    auto quiet = [&] {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto before = window.bar.paints;
            TestHelpers::runMessageLoopFor (600);
            if (window.bar.paints == before)
                return true;
        }
        return false;
    };

    // Silent and unchanged: ticks go on, paints do not.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window.bar.paints > 0; }, 5000));
    EXPECT_TRUE (quiet()) << "a meter whose level did not move was painted again";
    const auto settled = window.bar.paints;

    // A level is painted, and once it has decayed the meter rests again.
    window.bar.setLevel (0.5f);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window.bar.paints > settled; }, 2000));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window.bar.getLevel() == 0.0f; }, 5000));
    EXPECT_TRUE (quiet()) << "a meter that has decayed to silence was painted again";

    // Paused (a project loading) or without meters, the timer stops.
    updater.setUpdating (false);
    EXPECT_FALSE (updater.isTimerRunning());
    updater.setUpdating (true);
    EXPECT_TRUE (updater.isTimerRunning());
    updater.removeMeter (&window.bar);
    EXPECT_FALSE (updater.isTimerRunning());
}

// In the program the updater follows the main window's frames, which run
// anyway: no timer of its own wakes the program between them.  Ticks still
// come (a level decays to silence), also from a new native window, and the
// timer takes over when the window is deleted.
TEST (MeterWindow, FollowingAWindowsFramesTheUpdaterTicksWithoutATimerOfItsOwn)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    MeterUpdater updater (12);
    auto window = std::make_unique<MeterWindow>();
    window->setBounds (1780, 460, 100, 180);
    window->addToDesktop (0);
    window->setAlwaysOnTop (true);
    window->setVisible (true);

    updater.followFramesOf (window.get());
    updater.setUpdating (true);
    updater.addMeter (&window->bar);
    EXPECT_TRUE (updater.isFollowingFrames());
    EXPECT_FALSE (updater.isTimerRunning()) << "the frames tick, not the timer";

    window->bar.setLevel (0.5f);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window->bar.getLevel() == 0.0f; }, 10000))
        << "waited for the level to decay on the frames' ticks";
    EXPECT_FALSE (updater.isTimerRunning());

    // A new native window (as a change of title bar makes): its frames tick.
    window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    EXPECT_TRUE (updater.isFollowingFrames());
    EXPECT_FALSE (updater.isTimerRunning());
    window->bar.setLevel (0.5f);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window->bar.getLevel() == 0.0f; }, 10000))
        << "waited for the level to decay on the new window's frames";

    updater.removeMeter (&window->bar);
    window.reset();
    EXPECT_FALSE (updater.isFollowingFrames());
    MeterWindow another;
    updater.addMeter (&another.bar);
    EXPECT_TRUE (updater.isTimerRunning()) << "the followed window was deleted: the timer ticks";
    updater.removeMeter (&another.bar);
}

