/*
 * Checks the transport panel against a real graph player, in both directions: text typed into the
 * labels and taps on the button must reach the player, and changes made on the player must show in
 * the panel. The player's changes arrive as messages, so a test changes something, lets the
 * message loop run and only then reads the labels. While playing, the panel reads the time on a
 * timer instead, which must run only then. No audio device is opened; one test drives the player's
 * device callbacks by hand.
 */
#include "engine/AudioCore.h"
#include "engine/player/GraphProcessor.h"
#include "engine/support/FakeAudioDevice.h"
#include "ui/shell/PanelTestRig.h"
#include "ui/shell/TransportPanel.h"
#include <gtest/gtest.h>

namespace
{
// The order of the members matters: the player and the panel are both taken from the rig's data
// module, so the rig has to be built before them and destroyed after them.
struct TransportPanelTest : ::testing::Test
{
    PanelTestRig rig;
    GraphProcessor& player = rig.dataModule->getAudioCore()->getGraphProcessor();
    TransportPanel panel { rig.dataModule.get() };

    /** Types into a label as its editor does when the edit ends. */
    static void type (juce::Label& label, const juce::String& text) { label.setText (text, juce::sendNotificationSync); }

    // Lets pending change messages reach the panel. Without it a label would still show the text
    // from before the change.
    void settle() { TestHelpers::runMessageLoopFor (50); }
};
} // namespace

TEST_F (TransportPanelTest, StartsWithItsInitialTextsUntilTheFirstChange)
{
    EXPECT_EQ (panel.tempoLabel.getText(), "120.0");
    EXPECT_EQ (panel.upperTimeLabel.getText(), "4");
    EXPECT_EQ (panel.lowerTimeLabel.getText(), "4");
    EXPECT_EQ (panel.timeLabel.getText(), "00:00:00");
    EXPECT_EQ (panel.getWidth(), 222);
    EXPECT_EQ (panel.getHeight(), 120);
    EXPECT_FALSE (panel.tapTempoButton.getToggleState());
}

// Typed tempos: what reaches the graph player and what the label shows
// afterwards.  Texts that read as no finite number above 0 leave the tempo
// as it was (JUCE's number parsing takes "nan", "inf" and "1e39", which is
// infinite in single precision).
TEST_F (TransportPanelTest, TypedTempoReachesThePlayerOnlyWhenItIsAFiniteTempoAboveZero)
{
    // The typed text is read in single precision, so 133.3 arrives as the float nearest to it and
    // the expected value is cast the same way; comparing with the double 133.3 would fail. "1e-50"
    // is too small for a float and becomes 0, so it is refused like "0". There is no upper limit
    // within this range: 5000 is taken as typed.
    struct Case
    {
        const char* typed;
        double tempo;
        const char* shown;
    };
    const Case cases[] = {
        { "133.3", (double) 133.3f, "133.3" },
        { "90", 90.0, "90.0" },
        { "  72.4 bpm", (double) 72.4f, "72.4" },
        { "0", 100.0, "100.0" },
        { "-5", 100.0, "100.0" },
        { "fast", 100.0, "100.0" },
        { "", 100.0, "100.0" },
        { "nan", 100.0, "100.0" },
        { "inf", 100.0, "100.0" },
        { "-inf", 100.0, "100.0" },
        { "1e39", 100.0, "100.0" },
        { "1e-50", 100.0, "100.0" },
        { "5000", 5000.0, "5000.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Each row starts from 100, so a refused text shows as 100.0 in both the player and the
        // label, whatever the row before left behind.
        player.setTempo (100.0);
        settle();
        type (panel.tempoLabel, c.typed);
        settle();
        EXPECT_EQ (player.getTempo(), c.tempo);
        EXPECT_EQ (panel.tempoLabel.getText(), c.shown);
    }
}

TEST_F (TransportPanelTest, TypedTimeSignatureTakesTheLeadingPositiveInteger)
{
    // Only the leading digits count, so "7/8" gives 7 in either label, and a number too large for
    // an int ends at 2147483647. The rows build on each other: "0", "-2" and "x9" are refused and
    // so keep the 3 set by the row "3". Moving a row changes what the refused ones must expect.
    struct Case
    {
        const char* typed;
        int numerator, denominator;
    };
    // Each row types into the numerator, then into the denominator.
    const Case cases[] = {
        { "7/8", 7, 7 },
        { "  +5", 5, 5 },
        { "3", 3, 3 },
        { "0", 3, 3 },
        { "-2", 3, 3 },
        { "x9", 3, 3 },
        { "99999999999999", 2147483647, 2147483647 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        type (panel.upperTimeLabel, c.typed);
        type (panel.lowerTimeLabel, c.typed);
        settle();
        EXPECT_EQ (player.getTimeSigNumerator(), c.numerator);
        EXPECT_EQ (player.getTimeSigDenominator(), c.denominator);
        EXPECT_EQ (panel.upperTimeLabel.getText(), juce::String (c.numerator));
        EXPECT_EQ (panel.lowerTimeLabel.getText(), juce::String (c.denominator));
    }
}

TEST_F (TransportPanelTest, TimeShowsHoursMinutesAndSeconds)
{
    // Seconds are cut, not rounded: 3725.9 is 3600 + 120 + 5.9, shown as 01:02:05. Hours run on
    // past two digits, and negative or undefined times show as zero.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "00:00:00" },         { 3725.9, "01:02:05" },   { 3599.99, "00:59:59" },
        { 360000.0, "100:00:00" },   { 36000.0, "10:00:00" },  { 59.999, "00:00:59" },
        { -3.0, "00:00:00" },        { std::nan (""), "00:00:00" },
    };
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ (TransportPanel::formatTime (seconds), shown) << seconds;
}

TEST_F (TransportPanelTest, FollowsThePlayersChangesAndTicksOnlyWhilePlaying)
{
    // At 48000 samples a second, blocks of 480 make 100 blocks a second, so the 200 blocks below
    // are exactly two seconds.
    FakeAudioDevice device (48000.0, 480, 2, 2);
    player.audioDeviceAboutToStart (&device);

    player.setTempo (98.0);
    player.setTimeSigNumerator (6);
    player.setTimeSigDenominator (8);
    player.setMidiClockSync (true);
    settle();
    EXPECT_EQ (panel.tempoLabel.getText(), "98.0");
    EXPECT_EQ (panel.upperTimeLabel.getText(), "6");
    EXPECT_EQ (panel.lowerTimeLabel.getText(), "8");
    EXPECT_TRUE (panel.midiSyncButton.getToggleState());
    EXPECT_FALSE (panel.playButton.getToggleState());
    // Changes made while stopped update the labels by message alone and must not start the timer.
    EXPECT_FALSE (panel.isTimerRunning());

    player.setMidiClockSync (false);
    player.play();
    settle();
    EXPECT_TRUE (panel.playButton.getToggleState());
    EXPECT_TRUE (panel.isTimerRunning());

    // Two seconds of blocks; the timer shows them without a change message.
    juce::AudioBuffer<float> in (2, 480), out (2, 480);
    in.clear();
    for (int block = 0; block < 200; ++block) // 2 s
        player.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 480,
                                                 {});
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return panel.timeLabel.getText() == "00:00:02"; }, 3000))
        << panel.timeLabel.getText();

    player.stop();
    settle();
    EXPECT_FALSE (panel.playButton.getToggleState());
    EXPECT_FALSE (panel.isTimerRunning());

    // The timer is off by now, so the label can return to zero only if the reset itself sends a
    // change.
    player.resetPosition();
    settle();
    EXPECT_EQ (panel.timeLabel.getText(), "00:00:00");

    // The player is told to stop using the device before the local device object goes out of
    // scope.
    player.audioDeviceStopped();
}

TEST_F (TransportPanelTest, TapButtonTapsOnMouseDownAndLightsWhileTapping)
{
    rig.show (panel);
    EXPECT_TRUE (panel.tapTempoButton.getTriggeredOnMouseDown());

    // triggerClick posts the click instead of making it at once, hence the wait for the button to
    // light.
    panel.tapTempoButton.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return panel.tapTempoButton.getToggleState(); }));
    EXPECT_EQ (player.getTempo(), 120.0); // one tap gives no tempo yet

    // Two taps 400 ms apart mean about 150 beats a minute (60000 / 400), a little less with the
    // loop's delays. The exact value varies, so the test asks only for something other than 120,
    // which a gap of 500 ms would give.
    TestHelpers::runMessageLoopFor (400);
    panel.tapTempoButton.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return player.getTempo() != 120.0; }));
    EXPECT_EQ (panel.tempoLabel.getText(), juce::String (player.getTempo(), 1));

    // The series ends 2000 ms after the last tap.
    EXPECT_TRUE (
        TestHelpers::runMessageLoopUntil ([&] { return ! panel.tapTempoButton.getToggleState(); }, 4000));
}
