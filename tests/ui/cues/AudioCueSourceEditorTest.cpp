// The source tab of an audio cue: choosing the file, the waveform and its
// grid, markers dragged with the mouse (held inside the file, the end after
// the start), typed times, the toggles, and the preview through the cue's
// player.
#include "AudioCueEditorRig.h"
#include "ui/cues/AudioCueSourceEditor.h"
#include "look/ColourPalette.h"
#include "support/FifoTrap.h"

namespace
{
using Marker = AudioCueThumbnail::MarkerHead;

class AudioCueSourceEditor_ : public AudioCueEditorRig
{
protected:
    /** An editor whose waveform is 700 pixels wide (200 per second of a
        3.5 s file) and 380 high. */
    std::unique_ptr<AudioCueSourceEditor> openEditor (AudioCue& cue)
    {
        auto editor = std::make_unique<AudioCueSourceEditor> (cue, *dataModule);
        editor->setSize (708, 459);
        return editor;
    }

    /** Presses the marker in its middle and drags it so that its middle is
        at x of the thumbnail, as the mouse does. */
    static void drag (AudioCueThumbnail& thumbnail, Marker& marker, int x)
    {
        const auto middle = juce::Point<float> ((float) marker.getWidth() / 2.0f, 30.0f);
        marker.mouseDown (UiTestSupport::mouseEventAt (marker, middle));
        const auto to = UiTestSupport::mouseEventAt (thumbnail, { (float) x, 30.0f });
        marker.mouseDrag (to.getEventRelativeTo (&marker));
        marker.mouseUp (to.getEventRelativeTo (&marker));
    }

    static int middleOf (Marker& marker) { return marker.getX() + marker.getWidth() / 2; }

    /** The thumbnail as it paints itself (without its marker heads). */
    static juce::Image paintOf (AudioCueThumbnail& thumbnail)
    {
        return UiTestSupport::paintImage (thumbnail.getWidth(), thumbnail.getHeight(),
                                          [&thumbnail] (juce::Graphics& g) { thumbnail.paint (g); });
    }

    /** Clicks as the user does (the click arrives through the message
        loop) and waits until it shows. */
    static ::testing::AssertionResult click (juce::Button& button, const std::function<bool()>& done)
    {
        button.triggerClick();
        if (TestHelpers::runMessageLoopUntil (done))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the click on " << button.getName() << " did not show";
    }

    size_t asked() const { return prompts.getAsked().size(); }
};

TEST_F (AudioCueSourceEditor_, TheFileChooserAsksForAudioFilesAndARefusedOrCancelledChoiceKeepsTheCue)
{
    const auto tone = writeTone ("tone35.wav", 3.5);
    auto* cue = add (new AudioCue());
    auto editor = openEditor (*cue);
    EXPECT_EQ (editor->getPathLabel().getText(), "No Audio File Selected");

    prompts.replyFile (tone);
    ASSERT_TRUE (click (editor->getFileButton(), [&] { return asked() == 1; }));
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].kind, "open");
    EXPECT_EQ (prompts.getAsked()[0].title, "Please Select Audio File");
    EXPECT_EQ (prompts.getAsked()[0].message, "*.wav; *.aif; *.aiff");
    EXPECT_EQ (cue->getAudioFileName(), tone.getFullPathName());
    EXPECT_EQ (cue->getCueName(), "tone35");
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor->getPathLabel().getText() == tone.getFullPathName(); }));
    EXPECT_DOUBLE_EQ (editor->getThumbnail().getTotalLength(), 3.5);
    EXPECT_EQ (editor->getEndTimeLabel().getText(), "00:00:03:50");

    // Cancelled: nothing changes.
    prompts.replyCancel();
    ASSERT_TRUE (click (editor->getFileButton(), [&] { return asked() == 2; }));
    EXPECT_EQ (cue->getAudioFileName(), tone.getFullPathName());

    // A file that is not audio: a message, and the cue keeps its file and name.
    const auto notAudio = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("this is not a sound"));
    prompts.replyFile (notAudio);
    prompts.replyAlert (1);
    ASSERT_TRUE (click (editor->getFileButton(), [&] { return asked() == 4; }));
    ASSERT_EQ (prompts.getAsked().size(), 4u);
    EXPECT_EQ (prompts.getAsked()[3].kind, "alert");
    EXPECT_TRUE (prompts.getAsked()[3].message.contains (notAudio.getFullPathName()));
    EXPECT_EQ (cue->getAudioFileName(), tone.getFullPathName());
    EXPECT_EQ (cue->getCueName(), "tone35");

    // A FIFO is no audio file either, and is found so without waiting for
    // a writer.
    const FifoTrap fifo (folder.getChildFile ("live.wav"));
    ASSERT_TRUE (fifo.isMade());
    prompts.replyFile (fifo.getFile());
    prompts.replyAlert (1);
    const auto chosen = fifo.read ([&] {
        return click (editor->getFileButton(), [&] { return asked() == 6; }) ? juce::Result::ok()
                                                                              : juce::Result::fail ("no message");
    });
    ASSERT_TRUE (chosen.has_value()) << "the choice waited on the FIFO";
    EXPECT_TRUE (chosen->wasOk());
    EXPECT_EQ (prompts.getAsked().back().title, "Cannot Read Audio File");
    EXPECT_EQ (cue->getAudioFileName(), tone.getFullPathName());
}

TEST_F (AudioCueSourceEditor_, TheGridMarksEveryWholeSecondAndTheWaveformFillsInFromTheCache)
{
    struct Case
    {
        const char* file;
        double seconds;
        std::vector<int> lines;
        const char* end;
    };
    const Case cases[] = {
        { "tone35.wav", 3.5, { 0, 200, 400, 600 }, "00:00:03:50" },
        { "tone30.aiff", 3.0, { 0, 233, 467 }, "00:00:03:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        auto* cue = addAudioCue (writeTone (c.file, c.seconds));
        auto editor = openEditor (*cue);
        auto& thumbnail = editor->getThumbnail();
        EXPECT_DOUBLE_EQ (thumbnail.getTotalLength(), c.seconds);
        EXPECT_EQ (editor->getEndTimeLabel().getText(), juce::String (c.end));
        EXPECT_EQ (editor->getStartTimeLabel().getText(), "00:00:00:00");

        std::vector<int> lines;
        const auto image = paintOf (thumbnail);
        for (int x = 0; x < image.getWidth(); ++x)
            if (UiTestSupport::near (image.getPixelAt (x, 10), colourDarkGrey))
                lines.push_back (x);
        EXPECT_EQ (lines, c.lines);
        EXPECT_TRUE (UiTestSupport::pixelIs (image, 100, 10, colourDarkGrey.brighter (0.4f))); // the marker band
        EXPECT_TRUE (UiTestSupport::pixelIs (image, 100, 390, colourDarkGrey.darker (0.5f)));  // the background

        // The file is read on the cache's thread; its waveform then shows.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return thumbnail.getThumbnail().isFullyLoaded(); }));
        EXPECT_GT (UiTestSupport::countPixels (paintOf (thumbnail), thumbnail.getWaveformArea(), colourSelectedBlue, 2),
                   1000);
    }
}

TEST_F (AudioCueSourceEditor_, ShadingCoversTheFileBeforeTheStartAndAfterTheEnd)
{
    auto* cue = addAudioCue (writeTone ("tone35.wav", 3.5));
    cue->setInPoint (1.0);
    cue->setOutPoint (2.0);
    auto editor = openEditor (*cue);
    EXPECT_EQ (editor->getStartTimeLabel().getText(), "00:00:01:00");
    EXPECT_EQ (editor->getEndTimeLabel().getText(), "00:00:02:00");

    const auto image = paintOf (editor->getThumbnail());
    const auto band = colourDarkGrey.brighter (0.4f);
    const auto shaded = band.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0xb3));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 100, 10, shaded));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 300, 10, band));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 500, 10, shaded));
    EXPECT_EQ (middleOf (editor->getThumbnail().getMarker (Marker::inMarker)), 200);
    EXPECT_EQ (middleOf (editor->getThumbnail().getMarker (Marker::outMarker)), 400);
}

TEST_F (AudioCueSourceEditor_, WithoutAnOutPointTheEndIsTheFilesEndWhateverTheStoredLength)
{
    // As saved after a run: the stored length is the play length from the
    // in point (2.5 s of a 3.5 s file played from 1 s), not the end.
    const auto file = writeTone ("tone35.wav", 3.5);
    juce::ValueTree saved ("Cue");
    saved.setProperty ("AudioFileName", file.getFullPathName(), nullptr);
    saved.setProperty ("AudioFileDuration", 2500, nullptr);
    saved.setProperty ("AudioInPoint", 1.0, nullptr);
    auto* cue = add (new AudioCue());
    cue->loadFromTree (saved, true);

    auto editor = openEditor (*cue);
    EXPECT_EQ (editor->getEndTimeLabel().getText(), "00:00:03:50");
    EXPECT_EQ (middleOf (editor->getThumbnail().getMarker (Marker::outMarker)), 700);
    EXPECT_EQ (cue->getOutPoint(), 0.0);
}

TEST_F (AudioCueSourceEditor_, ACueWithoutAReadableFileDrawsNothingAndTakesNoMarker)
{
    const auto notAudio = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("this is not a sound"));

    // A FIFO as the stored file: the editor opens without waiting for a
    // writer.
    const FifoTrap fifo (folder.getChildFile ("live.wav"));
    ASSERT_TRUE (fifo.isMade());

    for (const auto& file : { folder.getChildFile ("missing.wav"), notAudio, fifo.getFile() })
    {
        SCOPED_TRACE (file.getFileName());
        auto* cue = addAudioCue (file);
        cue->setInPoint (0.5);
        std::unique_ptr<AudioCueSourceEditor> editor;
        const auto opened = fifo.read ([&] {
            editor = openEditor (*cue);
            return juce::Result::ok();
        });
        ASSERT_TRUE (opened.has_value()) << "the editor waited on the file";
        auto& thumbnail = editor->getThumbnail();
        EXPECT_EQ (editor->getPathLabel().getText(), file.existsAsFile() ? file.getFullPathName() : "No Audio File Selected");
        EXPECT_EQ (thumbnail.getTotalLength(), 0.0);

        for (auto kind : { Marker::inMarker, Marker::outMarker, Marker::playMarker })
        {
            EXPECT_EQ (thumbnail.getMarker (kind).getX(), -10);
            drag (thumbnail, thumbnail.getMarker (kind), 300);
        }
        thumbnail.mouseDown (UiTestSupport::mouseEventAt (thumbnail, { 300.0f, 100.0f }));
        EXPECT_EQ (cue->getInPoint(), 0.5);
        EXPECT_EQ (cue->getOutPoint(), 0.0);

        // Shaded from end to end, with no grid and no waveform.
        const auto image = paintOf (thumbnail);
        const auto shaded = colourDarkGrey.brighter (0.4f).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0xb3));
        for (int x : { 1, 200, 350, 698 })
            EXPECT_TRUE (UiTestSupport::pixelIs (image, x, 10, shaded)) << x;
        EXPECT_EQ (UiTestSupport::countPixels (image, thumbnail.getWaveformArea(), colourSelectedBlue, 40), 0);
    }
}

TEST_F (AudioCueSourceEditor_, DraggedMarkersStayInsideTheFileWithTheEndAfterTheStart)
{
    struct Case
    {
        const char* what;
        Marker::Kind marker;
        double inBefore, outBefore;
        int toX;
        double in, out;
    };
    // 200 pixels a second; the end keeps at least 10 ms after the start.
    const Case cases[] = {
        { "in to 1 s", Marker::inMarker, 0.0, 0.0, 200, 1.0, 0.0 },
        { "in left of the waveform", Marker::inMarker, 1.0, 0.0, -50, 0.0, 0.0 },
        { "in past the end", Marker::inMarker, 0.0, 2.0, 600, 1.99, 2.0 },
        { "in past the file's end", Marker::inMarker, 0.0, 0.0, 900, 3.49, 0.0 },
        { "out to 2.5 s", Marker::outMarker, 0.0, 0.0, 500, 0.0, 2.5 },
        { "out beyond the right edge", Marker::outMarker, 0.0, 1.0, 900, 0.0, 3.5 },
        { "out left of the waveform", Marker::outMarker, 0.0, 0.0, -50, 0.0, 0.01 },
        { "out before the start", Marker::outMarker, 2.0, 0.0, 100, 2.0, 2.01 },
    };

    const auto file = writeTone ("tone35.wav", 3.5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* cue = addAudioCue (file);
        cue->setInPoint (c.inBefore);
        cue->setOutPoint (c.outBefore);
        auto editor = openEditor (*cue);
        auto& thumbnail = editor->getThumbnail();
        auto& marker = thumbnail.getMarker (c.marker);

        drag (thumbnail, marker, c.toX);
        EXPECT_NEAR (cue->getInPoint(), c.in, 1.0e-9);
        EXPECT_NEAR (cue->getOutPoint(), c.out, 1.0e-9);

        // The tick puts the head back on the time it stands for, and the
        // times shown follow the cue.
        const double time = c.marker == Marker::inMarker ? cue->getInPoint() : thumbnail.getEndSeconds();
        const auto start = formatCueTime (juce::roundToInt (cue->getInPoint() * 1000.0));
        const auto end = formatCueTime (juce::roundToInt (thumbnail.getEndSeconds() * 1000.0));
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
            return middleOf (marker) == thumbnail.timeToX (time) && editor->getStartTimeLabel().getText() == start
                   && editor->getEndTimeLabel().getText() == end;
        })) << middleOf (marker) << " " << editor->getStartTimeLabel().getText() << " - " << editor->getEndTimeLabel().getText();
    }
}

TEST_F (AudioCueSourceEditor_, TypedTimesAreHeldLikeDraggedMarkers)
{
    struct Case
    {
        const char* field;
        const char* text;
        double in, out;
        const char* shown;
    };
    const Case cases[] = {
        { "start", "1.5", 1.5, 0.0, "00:00:01:50" },
        { "start", "00:00:02:25", 2.25, 0.0, "00:00:02:25" },
        { "end", "00:00:10:00", 0.0, 3.5, "00:00:03:50" },
        { "end", "3", 0.0, 3.0, "00:00:03:00" },
        { "start", "9", 3.49, 0.0, "00:00:03:49" },
    };

    const auto file = writeTone ("tone35.wav", 3.5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.field) + " " + c.text);
        auto* cue = addAudioCue (file);
        auto editor = openEditor (*cue);
        auto& label = juce::String (c.field) == "start" ? editor->getStartTimeLabel() : editor->getEndTimeLabel();
        label.setText (c.text, juce::sendNotificationSync);
        EXPECT_NEAR (cue->getInPoint(), c.in, 1.0e-9);
        EXPECT_NEAR (cue->getOutPoint(), c.out, 1.0e-9);
        EXPECT_EQ (label.getText(), c.shown);
    }

    // Without a file nothing typed is stored, and the field shows the cue again.
    auto* empty = add (new AudioCue());
    auto editor = openEditor (*empty);
    editor->getEndTimeLabel().setText ("2", juce::sendNotificationSync);
    EXPECT_EQ (empty->getOutPoint(), 0.0);
    EXPECT_EQ (editor->getEndTimeLabel().getText(), "00:00:00:00");
}

TEST_F (AudioCueSourceEditor_, TogglesWriteTheCueAndFollowItsChanges)
{
    auto* cue = addAudioCue (writeTone ("tone35.wav", 3.5));
    auto editor = openEditor (*cue);

    EXPECT_TRUE (click (editor->getLoopToggle(), [&] { return cue->isLooping(); }));
    EXPECT_TRUE (click (editor->getStopOthersToggle(), [&] { return cue->getStopOthers(); }));

    cue->setLooping (false);
    cue->sendChangeMessage();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! editor->getLoopToggle().getToggleState(); }));
    EXPECT_TRUE (editor->getStopOthersToggle().getToggleState());

    EXPECT_TRUE (click (editor->getLoopToggle(), [&] { return cue->isLooping(); }));
}

TEST_F (AudioCueSourceEditor_, PlayFiresACueWithoutAPlayerPausesAPlayingOneAndResumesWhereItStopped)
{
    addEngine();
    auto* cue = addAudioCue (writeTone ("tone35.wav", 3.5));
    cue->setInPoint (1.0);
    auto editor = openEditor (*cue);
    auto& play = editor->getPlayStopButton();
    auto* playImage = play.getCurrentImage();

    // No player: the cue is fired in its list, which gives it one and plays
    // it from the in point as in the show.
    ASSERT_EQ (cue->getPlayer(), nullptr);
    ASSERT_TRUE (click (play, [&] { return cue->getPlayer() != nullptr && cue->getPlayer()->isTransportPlaying(); }));
    auto* player = cue->getPlayer();
    ASSERT_TRUE (player->isLoaded());
    render (20);
    const double playedTo = 1.0 + 20 * 256 / rate;
    EXPECT_NEAR (player->getPositionSeconds(), playedTo, 1.0e-9);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return play.getToggleState(); }));
    EXPECT_NE (play.getCurrentImage(), playImage); // the pause symbol

    // Paused: the position stays.
    ASSERT_TRUE (click (play, [&] { return player->isPaused(); }));
    render (10);
    EXPECT_NEAR (player->getPositionSeconds(), playedTo, 1.0e-9);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! play.getToggleState(); }));

    // Resumed from there, not from the in point.
    ASSERT_TRUE (click (play, [&] { return player->isTransportPlaying(); }));
    EXPECT_NEAR (player->getPositionSeconds(), playedTo, 1.0e-9);
    render (10);
    EXPECT_NEAR (player->getPositionSeconds(), playedTo + 10 * 256 / rate, 1.0e-9);
}

TEST_F (AudioCueSourceEditor_, AClickOrThePlayMarkerMovesThePlayerWithinThePlayRange)
{
    addEngine();
    auto* cue = addAudioCue (writeTone ("tone35.wav", 3.5));
    cue->setInPoint (1.0);
    cue->setOutPoint (3.0);
    auto editor = openEditor (*cue);
    auto& thumbnail = editor->getThumbnail();

    // Without a player a click moves nothing.
    thumbnail.mouseDown (UiTestSupport::mouseEventAt (thumbnail, { 350.0f, 100.0f }));
    EXPECT_EQ (cue->getPlayer(), nullptr);

    ASSERT_TRUE (list->fireCue (cue, false));
    auto* player = cue->getPlayer();
    ASSERT_NE (player, nullptr);
    player->start();
    player->pause();

    thumbnail.mouseDown (UiTestSupport::mouseEventAt (thumbnail, { 350.0f, 100.0f }));
    EXPECT_NEAR (player->getPositionSeconds(), 1.75, 1.0 / rate);
    auto& playMarker = thumbnail.getMarker (Marker::playMarker);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return middleOf (playMarker) == 350; }));

    drag (thumbnail, playMarker, 500);
    EXPECT_NEAR (player->getPositionSeconds(), 2.5, 1.0 / rate);

    // Before the in point and past the end: held to the play range.
    thumbnail.mouseDown (UiTestSupport::mouseEventAt (thumbnail, { 100.0f, 100.0f }));
    EXPECT_NEAR (player->getPositionSeconds(), 1.0, 1.0 / rate);
    drag (thumbnail, playMarker, 680);
    EXPECT_LT (player->getPositionSeconds(), 3.0);
    EXPECT_GT (player->getPositionSeconds(), 2.99);

    // Resuming plays on from the position moved to.
    thumbnail.mouseDown (UiTestSupport::mouseEventAt (thumbnail, { 400.0f, 100.0f }));
    player->start();
    render (4);
    EXPECT_NEAR (player->getPositionSeconds(), 2.0 + 4 * 256 / rate, 1.0e-9);
    EXPECT_EQ (cue->getInPoint(), 1.0);
    EXPECT_EQ (cue->getOutPoint(), 3.0);
}
} // namespace
