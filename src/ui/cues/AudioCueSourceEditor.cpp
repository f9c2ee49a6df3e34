/*
 * Passes edits from the tab's controls into the audio cue and reads the cue back into the
 * controls. Clicks arrive in buttonClicked, typed times in labelTextChanged, which hands them to
 * the thumbnail to be limited and stored. refreshFromCue is the way back and sets the controls
 * without notification, so showing a value does not count as an edit. The entry points look the
 * cue up again through getAudioCue, since it may have gone. The thumbnail's timer keeps the play
 * button in step between refreshes.
 */
#include "ui/cues/AudioCueSourceEditor.h"

#include "base/PromptService.h"
#include "base/RegularFileReader.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCuePlayer.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListLock.h"
#include "ui/cues/TimecodeEditor.h"
#include "look/EmbeddedImages.h"

#include <cmath>

namespace
{
void setUpSourceLabel (juce::Label& label, const juce::String& text, bool editable)
{
    // Captions and time fields share this one name and ID, so the listener tells the labels apart
    // by address, not by ID.
    label.setName ("new label");
    label.setComponentID ("new label");
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    // The last false means that text still being edited is kept, not discarded, when the label
    // loses focus.
    label.setEditable (editable, editable, false);
    if (editable)
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xffe1e1e1));
}

void setUpSourceToggle (juce::ToggleButton& toggle, const juce::String& name, const juce::String& text)
{
    toggle.setName (name);
    toggle.setComponentID (name);
    toggle.setButtonText (text);
}

/** Two rounded bars in pink, the size of the play triangle. */
std::unique_ptr<juce::Drawable> makePauseSymbol()
{
    juce::Path bars;
    // The bars cover x 3 to 12 and 19 to 28, which leaves a gap of 7 between them.
    bars.addRoundedRectangle (3.0f, 0.0f, 9.0f, 35.0f, 3.0f);
    bars.addRoundedRectangle (19.0f, 0.0f, 9.0f, 35.0f, 3.0f);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (bars);
    drawable->setFill (juce::Colour ((juce::uint8) 255, (juce::uint8) 10, (juce::uint8) 123));
    return drawable;
}

juce::String secondsToText (double seconds)
{
    // NaN, infinity and negative times become 0 before rounding, as llround has no defined result
    // for a non-finite value. 83.4567 s gives 83457 ms.
    const auto ms = std::isfinite (seconds) && seconds > 0.0 ? (juce::int64) std::llround (seconds * 1000.0) : 0;
    return formatCueTime (ms);
}

/** The file can be opened by one of the formats the players read. */
bool isReadableAudioFile (const juce::File& file)
{
    // Opened without waiting: a FIFO is no audio file.
    auto opened = juce::Result::ok();
    auto stream = RegularFileReader::openStream (file, opened);
    if (stream == nullptr)
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The format manager takes over the stream and returns null when no registered format
    // recognises it.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    // A header can parse and still describe nothing to play, so an empty file or one without
    // channels is refused too.
    return reader != nullptr && reader->sampleRate > 0.0 && reader->lengthInSamples > 0 && reader->numChannels > 0;
}
} // namespace

AudioCueSourceEditor::AudioCueSourceEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm), thumbnail (c, dm)
{
    fileButton.setName ("selectFileButton");
    fileButton.setComponentID ("selectFileButton");
    fileButton.setButtonText ("Audio File");
    fileButton.setTooltip ("Click to select audio file to play");
    fileButton.addListener (this);
    addAndMakeVisible (fileButton);

    pathLabel.setName ("filePathLabel");
    pathLabel.setComponentID ("filePathLabel");
    pathLabel.setTooltip ("The path to the file to play");
    pathLabel.setFont (juce::Font (15.0f, juce::Font::plain));
    pathLabel.setJustificationType (juce::Justification::centredLeft);
    pathLabel.setEditable (false, false, false);
    addAndMakeVisible (pathLabel);

    playStopButton.setName ("playStopButton");
    playStopButton.setComponentID ("playStopButton");
    {
        const auto play = EmbeddedImages::TransportPlay.createDrawable();
        const auto pause = makePauseSymbol();
        playStopButton.setImages (play.get(), pause.get(), pause.get());
    }
    // The on state gets the normal colour, looked up once here; a later change in the look and
    // feel does not reach it.
    playStopButton.setColour (IconButton::buttonOnColourId, findColour (IconButton::buttonColourId));
    playStopButton.addListener (this);
    addAndMakeVisible (playStopButton);

    addAndMakeVisible (thumbnail);
    // A player that the cue list starts, or that ends, is seen at the next tick.
    thumbnail.onTick = [this] {
        // Without dontSendNotification a change of state would count as a click, and buttonClicked
        // would then pause or start the player.
        if (auto* audioCue = getAudioCue())
            playStopButton.setToggleState (isPreviewPlaying (*audioCue), juce::dontSendNotification);
    };

    setUpSourceLabel (startCaption, "Start:", false);
    addAndMakeVisible (startCaption);
    setUpSourceLabel (endCaption, "End:", false);
    addAndMakeVisible (endCaption);
    setUpSourceLabel (startTime, "00:00:00", true);
    startTime.addListener (this);
    addAndMakeVisible (startTime);
    setUpSourceLabel (endTime, "00:00:00", true);
    endTime.addListener (this);
    addAndMakeVisible (endTime);

    setUpSourceToggle (loopToggle, "btnLoop", "Loop");
    loopToggle.addListener (this);
    addAndMakeVisible (loopToggle);
    setUpSourceToggle (stopOthersToggle, "btnStopOther", "Stop Other Cues");
    stopOthersToggle.setTooltip ("Stop all other sounds playing before starting this.");
    stopOthersToggle.addListener (this);
    addAndMakeVisible (stopOthersToggle);

    // Sizing runs resized() for the tab and the thumbnail, so the refresh that follows finds the
    // waveform area already laid out.
    setSize (600, 400);
    refreshFromCue();
}

AudioCueSourceEditor::~AudioCueSourceEditor()
{
    // The casts give the list a single element type, as the buttons are of different classes.
    for (auto* button : { (juce::Button*) &fileButton, (juce::Button*) &playStopButton, (juce::Button*) &loopToggle,
                          (juce::Button*) &stopOthersToggle })
        button->removeListener (this);
    startTime.removeListener (this);
    endTime.removeListener (this);
}

AudioCue* AudioCueSourceEditor::getAudioCue() const
{
    // Null both when the cue has gone and when it is not an audio cue, so callers need only one
    // test.
    return dynamic_cast<AudioCue*> (getCue());
}

bool AudioCueSourceEditor::isPreviewPlaying (const AudioCue& cue)
{
    auto* player = cue.getPlayer();
    // A player now bound to another cue does not count. One that is stopping counts as playing
    // even if its transport no longer reports it.
    return player != nullptr && player->getCue() == &cue && ! player->isPaused()
           && (player->isStopping() || player->isTransportPlaying());
}

void AudioCueSourceEditor::refreshFromCue()
{
    // The thumbnail first: the end shown depends on the file's length.
    thumbnail.refreshFromCue();

    auto* audioCue = getAudioCue();
    if (audioCue == nullptr)
        return;

    const auto path = audioCue->getAudioFileName();
    // The absolute-path test comes first because juce::File expects a full path; an empty or
    // relative name is shown as no file.
    const bool exists = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    pathLabel.setText (exists ? path : juce::String ("No Audio File Selected"), juce::dontSendNotification);

    playStopButton.setToggleState (isPreviewPlaying (*audioCue), juce::dontSendNotification);

    // A field the user is typing in is left alone, or any change message from the cue would
    // overwrite the half-typed text.
    if (! startTime.isBeingEdited())
        startTime.setText (secondsToText (audioCue->getInPoint()), juce::dontSendNotification);
    if (! endTime.isBeingEdited())
        endTime.setText (secondsToText (thumbnail.getEndSeconds()), juce::dontSendNotification);

    loopToggle.setToggleState (audioCue->isLooping(), juce::dontSendNotification);
    stopOthersToggle.setToggleState (audioCue->getStopOthers(), juce::dontSendNotification);
}

void AudioCueSourceEditor::preview (AudioCue& cue)
{
    // A player that serves another cue is treated as none, so the preview never pauses or starts
    // someone else's sound.
    auto* player = cue.getPlayer();
    if (player != nullptr && player->getCue() != &cue)
        player = nullptr;

    if (player == nullptr)
    {
        // No player: the cue runs as in the show, pre-wait and all.
        if (auto* list = cue.getCueList())
            list->fireCue (&cue, false);
        return;
    }

    {
        // The list's pass may be starting the same player for a fired cue:
        // never both at once.
        const CueListLock::ScopedEdit edit (cue.findCueListLock());
        // The state is read inside the edit scope, together with the pause or start that it
        // decides. The scope closes before the change message is sent.
        if (isPreviewPlaying (cue))
        {
            player->pause();
        }
        else
        {
            if (! player->isLoaded())
                player->load();
            player->start(); // a paused player resumes where it stopped
        }
    }

    // Pausing and resuming are not broadcast by the player: the cue tells
    // its views (this tab's button among them).
    cue.sendChangeMessage();
}

void AudioCueSourceEditor::buttonClicked (juce::Button* button)
{
    auto* audioCue = getAudioCue();
    if (audioCue == nullptr)
        return;

    if (button == &fileButton)
    {
        // Must be taken before the chooser opens. Afterwards it is tested first, because
        // getAudioCue() may only be called on a tab that still exists.
        const juce::Component::SafePointer<AudioCueSourceEditor> self (this);
        const auto chosen = PromptService::get().chooseFileToOpen (
            "Please Select Audio File", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
            "*.wav; *.aif; *.aiff");
        // The chooser ran a modal loop, in which this tab or its cue may have gone.
        if (self == nullptr || ! chosen.has_value() || getAudioCue() == nullptr)
            return;

        // A file no player can read would leave the cue silent: it keeps
        // the file it has.
        if (! isReadableAudioFile (*chosen))
        {
            // The chooser's pattern looks at file names only, so a misnamed file gets this far.
            // Nothing in the tab is touched after the message, which may outlast it.
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Cannot Read Audio File",
                                              "The file " + chosen->getFullPathName()
                                                  + " cannot be read as audio. The cue keeps its file.");
            return;
        }

        // The cue is fetched again, as the pointer from the top of this method may have gone stale
        // while the chooser was open.
        getAudioCue()->setAudioFile (getDataModule(), chosen->getFullPathName());
    }
    else if (button == &loopToggle)
    {
        // Inverts the cue's value, not the button's own state; the cue decides, and the next
        // refresh sets the button to match.
        audioCue->setLooping (! audioCue->isLooping());
        audioCue->sendChangeMessage();
    }
    else if (button == &stopOthersToggle)
    {
        audioCue->setStopOthers (! audioCue->getStopOthers());
        audioCue->sendChangeMessage();
    }
    else if (button == &playStopButton)
    {
        preview (*audioCue);
    }
}

void AudioCueSourceEditor::labelTextChanged (juce::Label* label)
{
    if (label != &startTime && label != &endTime)
        return;

    // Typed times arrive in whole milliseconds and the thumbnail works in seconds: 90500 becomes
    // 90.5. It limits the value to the file and to the other marker, so a start typed beyond the
    // end lands minimumPlaySeconds before the end, or at 0.
    const double seconds = (double) TimecodeEditor::readMilliseconds (label->getText()) / 1000.0;
    if (label == &startTime)
        thumbnail.moveInPoint (seconds);
    else
        thumbnail.moveOutPoint (seconds);

    // Shows what was stored (or, without a file, what was there).
    refreshFromCue();
}

void AudioCueSourceEditor::resized()
{
    // The left-hand controls have fixed places, and the toggles hang from the right edge. At a
    // width of 600 the path label spans 161 to 547, Loop 407 to 469 and Stop Other Cues 469 to
    // 592.
    const int w = getWidth(), h = getHeight();
    playStopButton.setBounds (7, 3, 26, 26);
    fileButton.setBounds (41, 4, 107, 24);
    pathLabel.setBounds (161, 4, w - 214, 24);
    startCaption.setBounds (0, 32, 48, 24);
    startTime.setBounds (40, 32, 80, 24);
    endCaption.setBounds (120, 32, 40, 24);
    endTime.setBounds (152, 32, 80, 24);
    loopToggle.setBounds (w - 193, 32, 62, 24);
    stopOthersToggle.setBounds (w - 131, 32, 123, 24);
    thumbnail.setBounds (4, 59, w - 8, h - 59);
}
