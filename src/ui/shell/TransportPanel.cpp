/*
 * Shows the graph player's tempo, time signature, position and transport state, and sends the
 * user's input back. Three buttons run commands through the command manager, while tap tempo and
 * the edited labels call the player directly. The widgets are not the source of any state: a
 * change message from the player refreshes them, and a timer moves the position on while it plays.
 * The player must outlive the panel. Widgets are updated without notification, so a refresh never
 * comes back as input.
 */
#include "ui/shell/TransportPanel.h"

#include "engine/AudioCore.h"
#include "engine/player/GraphProcessor.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include <cmath>
#include <limits>

namespace
{
constexpr int refreshIntervalMs = 1000;

void setImages (IconButton& button, const EmbeddedImage& normal, const EmbeddedImage* onImage)
{
    auto normalImage = normal.createDrawable();
    auto toggledImage = onImage != nullptr ? onImage->createDrawable() : nullptr;
    button.setImages (normalImage.get(), toggledImage.get(), toggledImage.get());
}

void styleLabel (juce::Label& label, float fontHeight, juce::Justification justification, juce::Colour text,
                 juce::Colour editorText)
{
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, text);
    label.setColour (juce::TextEditor::textColourId, editorText);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

juce::String twoDigits (juce::int64 value)
{
    // Pads to at least two digits: 7 gives "07", while 123 stays "123".
    return (value <= 9 ? "0" : "") + juce::String (value);
}
} // namespace

TransportPanel::TransportPanel (DataModule* dm)
    : PropertiesPanelBase (dm), graphPlayer (&dm->getAudioCore()->getGraphProcessor())
{
    auto& commands = CommandManager::get();

    setImages (returnToZeroButton, EmbeddedImages::ReturnToZeroIcon, nullptr);
    // The command manager runs the command on a click and, with true, supplies the tooltip, so
    // this button needs no listener here.
    returnToZeroButton.setCommandToTrigger (&commands, CommandIDs::returnToZero, true);

    {
        auto play = EmbeddedImages::TransportPlay.createDrawable();
        auto stop = EmbeddedImages::TransportStop.createDrawable();
        playButton.setImages (play.get(), stop.get(), stop.get());
    }
    playButton.setCommandToTrigger (&commands, CommandIDs::startStopTransport, true);
    // Only the image tells whether the transport plays.
    playButton.setColour (IconButton::buttonOnColourId, findColour (IconButton::buttonColourId, true));

    setImages (midiSyncButton, EmbeddedImages::MidiSyncIcon, nullptr);
    midiSyncButton.setCommandToTrigger (&commands, CommandIDs::midiClockSync, true);
    midiSyncButton.setColour (IconButton::buttonOnColourId, colourAlertPink);

    {
        auto tap = EmbeddedImages::TapTempoIcon.createDrawable();
        auto tapOn = EmbeddedImages::TapTempoOnIcon.createDrawable();
        tapTempoButton.setImages (tap.get(), nullptr, tapOn.get());
    }
    tapTempoButton.setColour (IconButton::buttonOnColourId, colourAlertPink);
    // Fires on the press and not the release, so how long the button is held does not shift the
    // tap.
    tapTempoButton.setTriggeredOnMouseDown (true);
    tapTempoButton.addListener (this);

    const juce::Colour white (0xffffffff);
    styleLabel (tempoLabel, 24.0f, juce::Justification::centredRight, white, white);
    tempoLabel.setTooltip ("Project Tempo in BPM");
    styleLabel (upperTimeLabel, 15.0f, juce::Justification::centredLeft, white, white);
    upperTimeLabel.setTooltip ("Double click to set time signature (Upper part)");
    styleLabel (lowerTimeLabel, 15.0f, juce::Justification::centredLeft, white, white);
    lowerTimeLabel.setTooltip ("Double click to set time signature (Lower part)");
    for (auto* label : { &tempoLabel, &upperTimeLabel, &lowerTimeLabel })
    {
        // Edits on a double click only; the last false keeps the typed text when the focus is
        // lost, instead of dropping it.
        label->setEditable (false, true, false);
        label->addListener (this);
        addAndMakeVisible (label);
    }

    upperBar.setName ("upperBar");
    for (auto* button : { &returnToZeroButton, &playButton, &tapTempoButton, &midiSyncButton })
        upperBar.addAndMakeVisible (button);
    addAndMakeVisible (upperBar);

    styleLabel (timeLabel, 24.0f, juce::Justification::centredLeft, white, juce::Colour (0xff49a9ff));
    timeLabel.setTooltip ("Project time position");
    addAndMakeVisible (timeLabel);

    for (auto* caption : { &tempoCaption, &timeCaption })
    {
        styleLabel (*caption, 10.0f, juce::Justification::centredLeft, juce::Colour (0xffa6a6a6),
                    juce::Colour (0xff000000));
        addAndMakeVisible (caption);
    }

    graphPlayer->addChangeListener (this);
    setSize (222, 120);
}

TransportPanel::~TransportPanel()
{
    graphPlayer->removeChangeListener (this);
    stopTimer();
}

void TransportPanel::resized()
{
    const int w = getWidth();
    upperBar.setBounds (3, 3, w - 6, 49);
    timeCaption.setBounds (8, 60, 47, 16);
    timeLabel.setBounds (8, 67, juce::roundToInt (w * 0.5), 32);
    tempoCaption.setBounds (w - 96, 60, 47, 16);
    // At the initial width of 222, t is 67, so the tempo label spans x 125 to 192 and the time
    // label x 8 to 119.
    const int t = juce::roundToInt ((float) w * 0.3021f);
    tempoLabel.setBounds (w - 30 - t, 67, t, 32);
    upperTimeLabel.setBounds (w - 32, 66, 20, 16);
    lowerTimeLabel.setBounds (w - 32, 82, 20, 16);
}

//==============================================================================
void TransportPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshTempo();
    upperTimeLabel.setText (juce::String (graphPlayer->getTimeSigNumerator()), juce::dontSendNotification);
    lowerTimeLabel.setText (juce::String (graphPlayer->getTimeSigDenominator()), juce::dontSendNotification);

    tapTempoButton.setToggleState (graphPlayer->isTapping(), juce::dontSendNotification);
    midiSyncButton.setToggleState (graphPlayer->isMidiClockSyncOn(), juce::dontSendNotification);
    playButton.setToggleState (graphPlayer->isPlaying(), juce::dontSendNotification);

    refreshTime();

    if (graphPlayer->isPlaying())
        startTimer (refreshIntervalMs);
    else
        stopTimer();
}

void TransportPanel::timerCallback()
{
    refreshTime();
    // With clock sync on, the tempo is read again each second as well; otherwise a change message
    // brings it.
    if (graphPlayer->isMidiClockSyncOn())
        refreshTempo();
}

void TransportPanel::buttonClicked (juce::Button* button)
{
    if (button == &tapTempoButton)
        graphPlayer->tapTempo();
}

void TransportPanel::labelTextChanged (juce::Label* label)
{
    const auto text = label->getText();

    if (label == &tempoLabel)
    {
        const double bpm = parseTempo (text);
        if (bpm > 0.0)
            graphPlayer->setTempo (bpm);
        else
            refreshTempo(); // the graph player is not asked, so no change message comes
    }
    else if (label == &upperTimeLabel)
    {
        graphPlayer->setTimeSigNumerator (parseLeadingInteger (text));
    }
    else if (label == &lowerTimeLabel)
    {
        graphPlayer->setTimeSigDenominator (parseLeadingInteger (text));
    }
}

//==============================================================================
void TransportPanel::refreshTempo()
{
    // Shown with one decimal: 120.04 becomes "120.0". With a notification, labelTextChanged would
    // send that rounded value back and change the tempo.
    tempoLabel.setText (juce::String (graphPlayer->getTempo(), 1), juce::dontSendNotification);
}

void TransportPanel::refreshTime()
{
    timeLabel.setText (formatTime (graphPlayer->getPositionInSeconds()), juce::dontSendNotification);
}

// Splits whole seconds without rounding up: 3725.9 gives 1 hour, floor (125.9 / 60) = 2 minutes
// and 3725 % 60 = 5 seconds, shown as 01:02:05. Hours are not wrapped at 24.
juce::String TransportPanel::formatTime (double seconds)
{
    // NaN, infinite and negative positions show as 00:00:00; the first two could not be converted
    // to an integer.
    if (! std::isfinite (seconds) || seconds < 0.0)
        seconds = 0.0;

    const auto hours = (juce::int64) std::floor (seconds / 3600.0);
    const auto minutes = (juce::int64) std::floor ((seconds - 3600.0 * (double) hours) / 60.0);
    const auto secs = (juce::int64) std::floor (seconds) % 60;
    return twoDigits (hours) + ":" + twoDigits (minutes) + ":" + twoDigits (secs);
}

// Returns 0 for an entry that gives no tempo: no number, zero, negative or beyond the float range.
// Text after the number is ignored, so "98.5 bpm" gives 98.5.
double TransportPanel::parseTempo (const juce::String& text)
{
    const double typed = text.getDoubleValue();
    if (! std::isfinite (typed) || typed <= 0.0 || typed > (double) std::numeric_limits<float>::max())
        return 0.0;

    // Rounds to float precision; a tiny entry such as 1e-60 becomes 0 here, hence the second test.
    const auto single = (float) typed;
    return single > 0.0f ? (double) single : 0.0;
}

// Reads an optional sign and the digits that follow leading blanks, and stops at the first other
// character: " 7/8" gives 7, "-3" gives -3, and text without digits gives 0.
int TransportPanel::parseLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;
    while (p.isDigit())
    {
        value = value * 10 + (p.getAndAdvance() - '0');
        // Tested after each digit, so the 64-bit value cannot overflow; 99999999999 is held at
        // 2147483647 and its remaining digits are skipped.
        if (value > std::numeric_limits<int>::max())
        {
            value = std::numeric_limits<int>::max();
            while (p.isDigit())
                ++p;
        }
    }
    return (int) (negative ? -value : value);
}
