#pragma once

#include "cues/list/Cue.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class AudioCue;
class DataModule;

/** The waveform of an audio cue's file, with a grid of whole seconds, the
    parts before the in point and after the end shaded, and three marker
    heads along the top band: the in point, the end (out point) and the play
    position of the cue's player.

    The waveform comes from a juce::AudioThumbnail (512 file samples a
    point) in the data module's shared thumbnail cache; the thumbnail reads
    the file on the cache's own thread, so a long file never holds up the
    message thread: it fills in as it is read.  A 50 ms timer keeps the
    heads on their times (the play head follows the player).

    Markers and clicks write only while a file gives a length: the in point
    is held between 0 and the end, the out point between the in point and
    the file's length, at least minimumPlaySeconds apart.  A click on the
    waveform, or the play head dragged, moves the player (when the cue has
    one).  Message thread only; the cue is held weakly. */
class AudioCueThumbnail : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Timer
{
public:
    static constexpr int markerSize = 20;
    static constexpr double minimumPlaySeconds = 0.01;

    /** A draggable marker head: a pin at the top with a line down the
        waveform.  Dragging moves it freely; the thumbnail turns its centre
        into a time, and the next tick puts it back on its time. */
    class MarkerHead : public juce::Component
    {
    public:
        enum Kind
        {
            inMarker,
            outMarker,
            playMarker
        };

        MarkerHead (AudioCueThumbnail& owner, Kind kind);
        ~MarkerHead() override;

        Kind getKind() const noexcept { return kind; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        AudioCueThumbnail& owner;
        const Kind kind;
        std::unique_ptr<juce::Drawable> drawable;
        juce::ComponentDragger dragger;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerHead)
    };

    AudioCueThumbnail (Cue& cue, DataModule& dataModule);
    ~AudioCueThumbnail() override;

    /** Follows the cue: a new file source when the file changed, the timer
        (re)started at 50 ms, markers placed and a repaint.  For a cue that
        is not an audio cue, the timer stops. */
    void refreshFromCue();

    /** The file's length in seconds, 0 without a readable file. */
    double getTotalLength() const;
    juce::Rectangle<int> getWaveformArea() const noexcept { return waveformArea; }

    /** Where playback ends: the out point held to the file, else the file's
        end (the cue's own answer without a readable file). */
    double getEndSeconds() const;
    /** The player's position in the file, 0 without a player. */
    double getPlaySeconds() const;

    /** x of a time, and the time of an x, in this component. */
    int timeToX (double seconds) const;
    double xToTime (int x) const;

    /** Stores an in point or out point (held as above) and broadcasts the
        cue's change; false when nothing can be stored (no audio cue, no
        file length, a value that is not a number). */
    bool moveInPoint (double seconds);
    bool moveOutPoint (double seconds);
    /** Moves the cue's player to the time; false without a player. */
    bool seekPlayer (double seconds);

    MarkerHead& getMarker (MarkerHead::Kind kind) noexcept { return *markers[(size_t) kind]; }
    void updateMarkerPositions();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::AudioThumbnail& getThumbnail() noexcept { return thumbnail; }

    /** Called at every tick after the markers moved (the source tab shows
        the player's state with it: a player starts without a broadcast). */
    std::function<void()> onTick;

private:
    AudioCue* getAudioCue() const;
    void markerDragged (MarkerHead& marker);
    void paintWaveform (juce::Graphics& g) const;

    juce::WeakReference<Cue> cue;
    DataModule* dataModule;
    juce::AudioFormatManager formats;
    juce::AudioThumbnail thumbnail;
    std::array<std::unique_ptr<MarkerHead>, 3> markers;
    juce::Rectangle<int> waveformArea;
    double totalLength = 0.0;
    juce::String sourcePath; // the file the thumbnail was given
    bool sourceExisted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueThumbnail)
};
