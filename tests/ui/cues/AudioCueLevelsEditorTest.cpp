// The levels tab of audio and fade audio cues, its fader strips and their
// dB text, and the stop tab's picker of cues and groups.
#include "AudioCueEditorRig.h"
#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/StopAudioCueEditor.h"
#include "ui/cues/levelToDbText.h"

namespace
{
// Drives the levels and stop editors through their own widgets and then reads the cue behind them,
// with no audio engine added, so just stored values and displayed text are under test. A change
// made with a synchronous notification can be checked on the cue at once. What a second view or a
// refilled picker shows arrives through the message loop and has to be waited for.
class AudioCueLevels : public AudioCueEditorRig
{
protected:
    // Calls the slider's handler directly with a two-click left-button event at its centre, so the
    // reset is done when this returns and no message loop is needed.
    static void doubleClick (juce::Slider& fader)
    {
        fader.mouseDoubleClick (UiTestSupport::mouseEventAt (fader, fader.getLocalBounds().getCentre().toFloat(),
                                                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    }

    static juce::StringArray itemsOf (juce::ComboBox& picker)
    {
        juce::StringArray items;
        for (int i = 0; i < picker.getNumItems(); ++i)
            items.add (picker.getItemText (i));
        return items;
    }

    /** Chooses the item at the position as the user does. */
    static void choose (juce::ComboBox& picker, int index)
    {
        // The synchronous notification runs the editor's handler before this returns, so callers
        // can read the stored target on the next line.
        picker.setSelectedItemIndex (index, juce::sendNotificationSync);
    }
};

TEST (LevelToDbText, GainsReadAsDecibelsWithTwoDecimals)
{
    struct Case
    {
        double gain;
        const char* text;
    };
    // A gain g reads as 20 * log10 (g): 0.5 gives -6.0206, shown as -6.02dB. 0.999999 is a tiny
    // negative decibel value and must not read as -0.00dB. Zero, negative gains and NaN have no
    // usable logarithm and share the minus infinity text.
    const Case cases[] = {
        { 1.0, "0.00dB" },   { 2.0, "6.02dB" },   { 0.5, "-6.02dB" }, { 0.999999, "0.00dB" }, { 0.001, "-60.00dB" },
        { 0.0, "-oodB" },    { -1.0, "-oodB" },   { std::nan (""), "-oodB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (levelToDbText (c.gain), c.text) << c.gain;
}

TEST_F (AudioCueLevels, TheCueEditorMakesTheAudioPagesOfEachType)
{
    auto* audio = add (new AudioCue());
    auto* stop = add (new AudioStopCue());
    auto* fade = add (new AudioFadeCue());

    CueEditorBase audioEditor (*audio, *dataModule);
    // Pages are found by tab index and concrete type, so putting a page before these breaks the
    // test even if each page still exists.
    EXPECT_NE (dynamic_cast<AudioCueSourceEditor*> (audioEditor.getTabContentComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<AudioCueLevelsEditor*> (audioEditor.getTabContentComponent (1)), nullptr);
    CueEditorBase stopEditor (*stop, *dataModule);
    EXPECT_NE (dynamic_cast<StopAudioCueEditor*> (stopEditor.getTabContentComponent (0)), nullptr);
    CueEditorBase fadeEditor (*fade, *dataModule);
    auto* fadeLevels = dynamic_cast<AudioCueLevelsEditor*> (fadeEditor.getTabContentComponent (0));
    // Stops here on a wrong page type, since the next line dereferences the cast's result.
    ASSERT_NE (fadeLevels, nullptr);
    EXPECT_TRUE (fadeLevels->getTargetPicker().isVisible());
}

TEST_F (AudioCueLevels, StripsAreTheMasterAndEightPairsLaidOutSideBySide)
{
    auto* cue = add (new AudioCue());
    AudioCueLevelsEditor editor (*cue, *dataModule, false);
    // Built with false for a plain audio cue, the editor hides the three controls that belong to a
    // fade's target.
    EXPECT_FALSE (editor.getTargetPicker().isVisible());
    EXPECT_FALSE (editor.getTargetLabel().isVisible());
    EXPECT_FALSE (editor.getStopAfterFadeButton().isVisible());

    auto& master = editor.getMasterStrip();
    EXPECT_EQ (master.getComponentID(), "GrandMaster");
    EXPECT_EQ (master.getChannelIndex(), AudioCueLevelChannel::masterChannel);
    EXPECT_EQ (master.getChannelLabel().getText(), "Master");
    EXPECT_EQ (master.getFader().getTooltip(), "Master Volume");
    EXPECT_EQ (master.getBounds(), juce::Rectangle<int> (4, 4, 52, 392));

    for (int k = 0; k < AudioCueLevelsEditor::numChannelStrips; ++k)
    {
        auto& strip = editor.getChannelStrip (k);
        // Labels count outputs from one while component ids use the zero-based first channel: k =
        // 1 is labelled 3/4 but has the id ChMaster2.
        const auto name = juce::String (2 * k + 1) + "/" + juce::String (2 * k + 2);
        EXPECT_EQ (strip.getComponentID(), "ChMaster" + juce::String (2 * k));
        EXPECT_EQ (strip.getChannelLabel().getText(), name);
        EXPECT_EQ (strip.getFader().getTooltip(), "Output " + name);
        // Strips are 52 wide but step by 44, so neighbours overlap by 8 pixels: the first spans 85
        // to 137 and the second starts at 129.
        EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (85 + 44 * k, 4, 52, 392));
        EXPECT_EQ (strip.getValueLabel().getText(), "0.00dB");
    }

    // Fader: 0 to 2, unity at about four fifths of the travel.
    auto& fader = editor.getChannelStrip (1).getFader();
    EXPECT_EQ (fader.getName(), "masterFader");
    EXPECT_EQ (fader.getMinimum(), 0.0);
    EXPECT_EQ (fader.getMaximum(), 2.0);
    // The travel is skewed: on a linear range of 0 to 2, unity would sit at 0.5.
    EXPECT_NEAR (fader.valueToProportionOfLength (1.0), 0.81, 0.01);
    EXPECT_EQ (fader.getBounds(), juce::Rectangle<int> (10, 13, 32, 352));
}

TEST_F (AudioCueLevels, APairFaderWritesBothChannelsAndDoubleClickReturnsToUnity)
{
    auto* cue = add (new AudioCue());
    AudioCueLevelsEditor editor (*cue, *dataModule, false);
    AudioCueLevelsEditor second (*cue, *dataModule, false); // another view of the same cue
    auto& strip = editor.getChannelStrip (1);                 // 3/4
    auto& levels = cue->getLevels();

    strip.getFader().setValue (0.5, juce::sendNotificationSync);
    // Strip 1 stands for channels 2 and 3. Checking the whole matrix also proves that no other
    // channel left its default of 1.
    for (int ch = 0; ch < AudioCueLevelMatrix::numChannels; ++ch)
        EXPECT_EQ (levels.getChannelLevel (ch), ch == 2 || ch == 3 ? 0.5f : 1.0f) << ch;
    EXPECT_EQ (strip.getValueLabel().getText(), "-6.02dB");
    // The strip that was moved updates its own text immediately, but the second editor learns of
    // the change through the message loop.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return second.getChannelStrip (1).getFader().getValue() == 0.5; }));
    EXPECT_EQ (second.getChannelStrip (1).getValueLabel().getText(), "-6.02dB");

    strip.getFader().setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (strip.getValueLabel().getText(), "-oodB");
    EXPECT_EQ (levels.getChannelLevel (3), 0.0f);

    doubleClick (strip.getFader());
    EXPECT_EQ (levels.getChannelLevel (2), 1.0f);
    EXPECT_EQ (levels.getChannelLevel (3), 1.0f);
    EXPECT_EQ (strip.getValueLabel().getText(), "0.00dB");

    auto& master = editor.getMasterStrip();
    master.getFader().setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (levels.getMasterLevel(), 2.0);
    EXPECT_EQ (master.getValueLabel().getText(), "6.02dB");
    doubleClick (master.getFader());
    EXPECT_EQ (levels.getMasterLevel(), 1.0);
}

TEST_F (AudioCueLevels, AFadeTabListsAudioCuesAndChoosingOneCopiesItsLevels)
{
    auto* fade = add (new AudioFadeCue());
    AudioCueLevelsEditor editor (*fade, *dataModule, true);
    auto& picker = editor.getTargetPicker();
    EXPECT_EQ (picker.getComponentID(), "cmbTarget");
    // The list holds just the fade itself at this point, and a fade is not offered as a target.
    EXPECT_EQ (picker.getNumItems(), 0);
    EXPECT_EQ (picker.getTextWhenNoChoicesAvailable(), "(no choices)");
    // The fade layout starts its strips at 30 instead of the 4 used for an audio cue.
    EXPECT_EQ (editor.getMasterStrip().getY(), 30);

    auto* first = add (new AudioCue());
    first->setCueName ("Rain");
    auto* group = add (new CueGroup());
    group->setCueName ("Storm");
    auto* inGroup = add (new AudioCue(), group);
    inGroup->setCueName ("Thunder");
    inGroup->getLevels().setMasterLevel (0.7);
    inGroup->getLevels().setChannelLevel (4, 0.25f);
    // The cues were added and named after the editor opened. The fade's change message, sent once
    // they are complete, is what gets the picker filled again.
    fade->sendChangeMessage();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return picker.getNumItems() == 2; }));
    // Thunder is found inside its group, though the group itself is left out.
    EXPECT_EQ (itemsOf (picker), juce::StringArray ({ "Rain", "Thunder" })); // no groups here
    EXPECT_EQ (picker.getText(), "");

    choose (picker, 1);
    // The choice is stored as the cue's uid, and the levels are copied into the fade in the same
    // synchronous step.
    EXPECT_EQ (fade->getTargetCue(), inGroup->getCueUid());
    EXPECT_DOUBLE_EQ (fade->getLevels().getMasterLevel(), 0.7);
    EXPECT_EQ (fade->getLevels().getChannelLevel (4), 0.25f);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor.getMasterStrip().getFader().getValue() == 0.7; }));
    // Strip 2 covers channels 4 and 5, and channel 4 was set to 0.25 on the target.
    EXPECT_EQ (editor.getChannelStrip (2).getFader().getValue(), 0.25);
    EXPECT_EQ (picker.getText(), "Thunder");

    // The faders now edit the fade's levels, never the target's.
    editor.getChannelStrip (0).getFader().setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (fade->getLevels().getChannelLevel (1), 0.5f);
    EXPECT_EQ (inGroup->getLevels().getChannelLevel (1), 1.0f);

    auto& stopAfter = editor.getStopAfterFadeButton();
    EXPECT_TRUE (stopAfter.isVisible());
    stopAfter.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (fade->getFadeAndStop());

    // A target that is gone: nothing selected, the id and the levels kept.
    group->removeCue (inGroup, true);
    // Refills the picker after the removal, leaving Rain as its one item.
    fade->sendChangeMessage();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return picker.getNumItems() == 1; }));
    EXPECT_EQ (picker.getSelectedItemIndex(), -1);
    EXPECT_EQ (picker.getText(), "");
    // The uid outlives the cue it named, so a missing target is not turned into no target.
    EXPECT_NE (fade->getTargetCue(), 0u);
    EXPECT_EQ (editor.getMasterStrip().getFader().getValue(), 0.7);
}

TEST_F (AudioCueLevels, TheStopTabListsEachGroupBeforeItsCuesAndStoresTheChoice)
{
    auto* stop = add (new AudioStopCue());
    auto* group = add (new CueGroup());
    group->setCueName ("Birds");
    add (new AudioCue(), group)->setCueName ("Lark");
    add (new AudioCue(), group)->setCueName ("Owl");
    auto* solo = add (new AudioCue());
    solo->setCueName ("Wind");

    StopAudioCueEditor editor (*stop, *dataModule);
    // The picker's bounds are checked below, so the editor needs a size first.
    editor.setSize (600, 400);
    auto& picker = editor.getTargetPicker();
    EXPECT_EQ (picker.getComponentID(), "targetCombo");
    EXPECT_EQ (picker.getBounds(), juce::Rectangle<int> (8, 25, 232, 24));
    // Groups are walked in list order with their children following them, and the stop cue does
    // not list itself. Birds is therefore item 0 and Wind item 3.
    EXPECT_EQ (itemsOf (picker), juce::StringArray ({ "Birds", "Lark", "Owl", "Wind" }));
    EXPECT_EQ (picker.getText(), "");

    choose (picker, 0);
    EXPECT_EQ (stop->getTargetCue(), group->getCueUid());
    EXPECT_EQ (stop->getDisplayName(), "Stop Birds");

    // A renamed cue shows at the next change of the stop cue.
    solo->setCueName ("Gale");
    // Storing the new target is itself a change of the stop cue, so the new name appears without
    // an explicit change message. The item is still at 3, as renaming does not reorder the list.
    choose (picker, 3);
    EXPECT_EQ (stop->getTargetCue(), solo->getCueUid());
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return picker.getItemText (3) == "Gale"; }));
    EXPECT_EQ (picker.getText(), "Gale");
    EXPECT_EQ (stop->getDisplayName(), "Stop Gale");
}
} // namespace

namespace
{
TEST_F (AudioCueLevels, EditorsOfADeletedCueStayInert)
{
    auto* audio = addAudioCue (writeTone ("tone35.wav", 3.5));
    auto* fade = add (new AudioFadeCue());
    auto* stop = add (new AudioStopCue());

    AudioCueSourceEditor source (*audio, *dataModule);
    // Gives the thumbnail a real area, so the mouse press at 100, 100 below lands inside it.
    source.setSize (708, 459);
    AudioCueLevelsEditor levels (*audio, *dataModule, false);
    AudioCueLevelsEditor fadeLevels (*fade, *dataModule, true);
    StopAudioCueEditor stopEditor (*stop, *dataModule);

    // The editors are still open while their cues are removed, and they are destroyed at the end
    // of the test, before the fixture clears the manager. The casts give the braced list one
    // common element type.
    for (Cue* cue : { (Cue*) audio, (Cue*) fade, (Cue*) stop })
        list->removeCue (cue, true);

    // Nothing is written anywhere, and the timers run on without a cue.
    levels.getChannelStrip (0).getFader().setValue (0.5, juce::sendNotificationSync);
    fadeLevels.getMasterStrip().getFader().setValue (0.5, juce::sendNotificationSync);
    fadeLevels.getStopAfterFadeButton().setToggleState (true, juce::sendNotificationSync);
    source.getStartTimeLabel().setText ("1", juce::sendNotificationSync);
    // This click and the next are posted, not run here; they reach the editor while the message
    // loop runs below.
    source.getLoopToggle().triggerClick();
    source.getPlayStopButton().triggerClick();
    auto& thumbnail = source.getThumbnail();
    thumbnail.mouseDown (UiTestSupport::mouseEventAt (thumbnail, { 100.0f, 100.0f }));
    // A refused move is reported by the return value, as there is no cue left to take the in
    // point.
    EXPECT_FALSE (thumbnail.moveInPoint (1.0));
    // Lets the posted clicks and some timer ticks run against the removed cues before the final
    // checks.
    TestHelpers::runMessageLoopFor (120);
    // The thumbnail's timer stops itself at its next tick.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! thumbnail.isTimerRunning(); }, 120))
        << "waited for the thumbnail's timer to stop without a cue";
    // None of these actions may open a file chooser or an alert.
    EXPECT_EQ (prompts.getAsked().size(), 0u);
}
} // namespace
