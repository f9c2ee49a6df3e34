#pragma once

#include "ui/look/IconButton.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/shell/PropertiesPanelBase.h"

class GraphProcessor;

/** The content of the "Transport & Tempo" dock panel: shows and edits the
    transport of the graph player (tempo, time signature, play position,
    playing, MIDI clock sync, tap tempo).

    Play, return to zero and sync go through their application commands;
    the tap button calls the graph player on mouse down.  The tempo and the
    two time-signature labels edit on double-click and hand the typed value
    to the graph player, which sends a change message whether it takes it or
    not; the panel refreshes on those messages, so a refused value shows the
    unchanged transport again.  A tempo text that reads as no finite number
    above 0 ("nan", "inf", "1e39" all read as numbers) is not passed on; the
    label then shows the current tempo again at once.

    While the transport plays a timer refreshes the time once a second, and
    the tempo too while MIDI clock sync is on (the clock changes the tempo
    without a change message).  Message thread only. */
class TransportPanel : public PropertiesPanelBase,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public juce::Timer,
                       public juce::Label::Listener
{
public:
    explicit TransportPanel (DataModule* dataModule);
    ~TransportPanel() override;

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void labelTextChanged (juce::Label* label) override;

    /** "hh:mm:ss" of a play position in seconds (hours take as many digits
        as they need; a negative or unusable position shows as 0). */
    static juce::String formatTime (double seconds);

    /** The tempo a typed text asks for: the nearest single-precision value,
        or 0 when the text reads as no finite number above 0 there. */
    static double parseTempo (const juce::String& text);

    /** The leading integer of a text: blanks skipped, an optional sign, the
        digits that follow (0 when there are none), kept within int. */
    static int parseLeadingInteger (const juce::String& text);

    // The widgets, in the order they are built (open to the tests).
    IconButton returnToZeroButton { "returnToZeroButton", {} };
    IconButton playButton { "playButton", {} };
    IconButton midiSyncButton { "midiSyncButton", {} };
    IconButton tapTempoButton { "tapTempoButton", "Tap the beat to set the project tempo" };
    GraphProcessor* const graphPlayer; // the data module's, not owned
    juce::Label tempoLabel { "tempoLabel", "120.0" };
    juce::Label upperTimeLabel { "upperTimeLabel", "4" };
    juce::Label lowerTimeLabel { "lowerTimeLabel", "4" };
    LiquidButtonBar upperBar;
    juce::Label timeLabel { "timeLabel", "00:00:00" };
    juce::Label tempoCaption { {}, "Tempo:" };
    juce::Label timeCaption { {}, "Time:" };

private:
    void refreshTempo();
    void refreshTime();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportPanel)
};
