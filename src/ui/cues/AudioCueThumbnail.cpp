/*
 * Draws a cue's waveform under a strip of draggable markers and turns marker positions into cue
 * times. refreshFromCue loads the file when it changes and starts the timer, which then keeps the
 * markers in place and calls onTick. A drag runs from the marker head through markerDragged and
 * xToTime to moveInPoint, moveOutPoint or seekPlayer. The conversions between time and pixels
 * share totalLength and waveformArea; while the length is 0, edits and seeks are refused.
 */
#include "ui/cues/AudioCueThumbnail.h"

#include "base/RegularFileReader.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCuePlayer.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"

#include <cmath>

namespace
{
/** The cue's audio file as the thumbnail's source, opened without waiting:
    a FIFO or device named as the file gives no stream (the thumbnail
    stays empty) where juce::FileInputSource's open would block. */
class RegularFileInputSource final : public juce::InputSource
{
public:
    explicit RegularFileInputSource (const juce::File& f) : file (f) {}

    juce::InputStream* createInputStream() override
    {
        auto opened = juce::Result::ok();
        // The caller of an InputSource owns the stream it gets, hence release(); a null stream
        // means the file could not be opened.
        return RegularFileReader::openStream (file, opened).release();
    }

    juce::InputStream* createInputStreamFor (const juce::String&) override { return nullptr; }

    // AudioThumbnail looks up its cache by this number, which comes from the path and not from the
    // contents.
    juce::int64 hashCode() const override { return file.hashCode64(); }

private:
    const juce::File file;
};

// Each stored low/high pair covers 512 samples, about 86 pairs a second at 44100 Hz.
constexpr int samplesPerPoint = 512;
constexpr int timerMs = 50;
constexpr int halfMarker = AudioCueThumbnail::markerSize / 2;

const EmbeddedImage& imageOf (AudioCueThumbnail::MarkerHead::Kind kind)
{
    // The play marker leaves the switch for the final return, so every path returns an image
    // although the switch has no default.
    switch (kind)
    {
        case AudioCueThumbnail::MarkerHead::inMarker: return EmbeddedImages::MarkerStart;
        case AudioCueThumbnail::MarkerHead::outMarker: return EmbeddedImages::MarkerEnd;
        case AudioCueThumbnail::MarkerHead::playMarker: break;
    }
    return EmbeddedImages::MarkerPlay;
}

const char* nameOf (AudioCueThumbnail::MarkerHead::Kind kind)
{
    switch (kind)
    {
        case AudioCueThumbnail::MarkerHead::inMarker: return "inMarker";
        case AudioCueThumbnail::MarkerHead::outMarker: return "outMarker";
        case AudioCueThumbnail::MarkerHead::playMarker: break;
    }
    return "playMarker";
}
} // namespace

//==============================================================================
AudioCueThumbnail::MarkerHead::MarkerHead (AudioCueThumbnail& o, Kind k)
    : owner (o), kind (k), drawable (imageOf (k).createDrawable())
{
    setName (nameOf (k));
    setComponentID (nameOf (k));
    setSize (markerSize, markerSize);
}

AudioCueThumbnail::MarkerHead::~MarkerHead() = default;

void AudioCueThumbnail::MarkerHead::mouseDown (const juce::MouseEvent& e)
{
    dragger.startDraggingComponent (this, e);
}

void AudioCueThumbnail::MarkerHead::mouseDrag (const juce::MouseEvent& e)
{
    // With no constrainer the head follows the mouse freely, even out of its row. The owner then
    // stores the limited time, and updateMarkerPositions puts the head back where that time
    // belongs.
    dragger.dragComponent (this, e, nullptr);
    owner.markerDragged (*this);
}

void AudioCueThumbnail::MarkerHead::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (h > markerSize)
    {
        // The head is markerSize wide, so the middle equals halfMarker and the white column lies
        // exactly on the x of the marker's time, with black to its left and grey to its right.
        const int middle = w / 2;
        const juce::Colour lines[] = { juce::Colours::black, juce::Colours::white, juce::Colour (0xff696969) };
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (lines[i]);
            g.fillRect (middle - 1 + i, markerSize, 1, h - markerSize);
        }
    }

    if (drawable != nullptr)
        drawable->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) markerSize, (float) markerSize),
                              juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
AudioCueThumbnail::AudioCueThumbnail (Cue& c, DataModule& dm)
    : cue (&c), dataModule (&dm), thumbnail (samplesPerPoint, formats, dm.getThumbnailCache())
{
    setName ("audioCueThumbnail");
    setComponentID ("audioCueThumbnail");
    // An opaque component must cover its whole area, which the fillAll in paint does.
    setOpaque (true);
    // The thumbnail holds a reference to formats and uses it when a source is set, so registering
    // here, before the first refreshFromCue, is early enough.
    formats.registerBasicFormats();
    thumbnail.addChangeListener (this);

    for (auto kind : { MarkerHead::inMarker, MarkerHead::outMarker, MarkerHead::playMarker })
    {
        // The kind is the index into markers. Later children lie in front, so the play marker
        // takes the mouse where heads overlap.
        markers[(size_t) kind] = std::make_unique<MarkerHead> (*this, kind);
        addAndMakeVisible (*markers[(size_t) kind]);
    }
}

AudioCueThumbnail::~AudioCueThumbnail()
{
    // Ticks and change messages end first, then the source is dropped, so no callback arrives
    // while the members are being destroyed.
    stopTimer();
    thumbnail.removeChangeListener (this);
    thumbnail.setSource (nullptr);
}

AudioCue* AudioCueThumbnail::getAudioCue() const
{
    return dynamic_cast<AudioCue*> (cue.get());
}

void AudioCueThumbnail::refreshFromCue()
{
    auto* audioCue = getAudioCue();
    if (audioCue == nullptr)
    {
        stopTimer();
        return;
    }

    // A new source only for another file: every edit of the cue broadcasts,
    // and a new source would read a long file again from the start.
    const auto path = audioCue->getAudioFileName();
    const bool exists = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    // Existence is compared as well as the path, so a file that appears later under the same name
    // is loaded and one that was deleted is cleared.
    if (path != sourcePath || exists != sourceExisted)
    {
        sourcePath = path;
        sourceExisted = exists;
        // The thumbnail takes ownership of the new source.
        thumbnail.setSource (exists ? new RegularFileInputSource (juce::File (path)) : nullptr);
    }

    startTimer (timerMs);
    totalLength = thumbnail.getTotalLength();
    updateMarkerPositions();
    repaint();
}

double AudioCueThumbnail::getTotalLength() const
{
    return totalLength;
}

double AudioCueThumbnail::getEndSeconds() const
{
    auto* audioCue = getAudioCue();
    if (audioCue == nullptr)
        return 0.0;
    if (totalLength <= 0.0)
        return audioCue->getEndPosition();

    const double out = audioCue->getOutPoint();
    // An out point of 0 or less means the end of the file. For a 10 s file, out points of 0 and 12
    // both give 10, and 4 gives 4.
    return out > 0.0 ? juce::jmin (out, totalLength) : totalLength;
}

double AudioCueThumbnail::getPlaySeconds() const
{
    auto* audioCue = getAudioCue();
    auto* player = audioCue != nullptr ? audioCue->getPlayer() : nullptr;
    // The play marker rests at 0 unless the player serves this cue and has its file open.
    if (player == nullptr || player->getCue() != audioCue || ! player->hasOpenFile())
        return 0.0;
    return player->getPositionSeconds();
}

int AudioCueThumbnail::timeToX (double seconds) const
{
    if (totalLength <= 0.0 || ! std::isfinite (seconds))
        return waveformArea.getX();
    // With 10 s across 600 pixels, 2.5 s gives 150. The limit keeps a huge time from overflowing
    // the int that roundToInt returns.
    const double offset = juce::jlimit (-1.0e6, 1.0e6, seconds * waveformArea.getWidth() / totalLength);
    return waveformArea.getX() + juce::roundToInt (offset);
}

double AudioCueThumbnail::xToTime (int x) const
{
    const int right = waveformArea.getRight();
    // The waveform area starts at x 0, so its right edge is its width and this reverses timeToX:
    // 150 of 600 pixels in 10 s gives 2.5. An x outside the area gives a time outside the file.
    return right > 0 ? (double) x / right * totalLength : 0.0;
}

bool AudioCueThumbnail::moveInPoint (double seconds)
{
    auto* audioCue = getAudioCue();
    if (audioCue == nullptr || totalLength <= 0.0 || ! std::isfinite (seconds))
        return false;

    // Keeps at least minimumPlaySeconds before the end; the jmax holds the limit at 0 when the end
    // itself comes sooner than that.
    const double latest = juce::jmax (0.0, getEndSeconds() - minimumPlaySeconds);
    audioCue->setInPoint (juce::jlimit (0.0, latest, seconds));
    audioCue->sendChangeMessage();
    repaint();
    return true;
}

bool AudioCueThumbnail::moveOutPoint (double seconds)
{
    auto* audioCue = getAudioCue();
    if (audioCue == nullptr || totalLength <= 0.0 || ! std::isfinite (seconds))
        return false;

    // Never 0 or below, which would mean "no out point".
    const double earliest = juce::jmin (totalLength, juce::jmax (0.0, audioCue->getInPoint()) + minimumPlaySeconds);
    // The jmin in earliest keeps the lower limit from passing the upper one, which jlimit
    // requires. With the in point at the very end of a 10 s file, both limits are 10.
    audioCue->setOutPoint (juce::jlimit (earliest, totalLength, seconds));
    audioCue->sendChangeMessage();
    repaint();
    return true;
}

bool AudioCueThumbnail::seekPlayer (double seconds)
{
    auto* audioCue = getAudioCue();
    auto* player = audioCue != nullptr ? audioCue->getPlayer() : nullptr;
    if (player == nullptr || player->getCue() != audioCue || ! player->hasOpenFile() || totalLength <= 0.0)
        return false;

    // A seek changes the player and not the cue, so no change message is sent and the markers are
    // moved here.
    player->seek (seconds);
    updateMarkerPositions();
    repaint();
    return true;
}

void AudioCueThumbnail::markerDragged (MarkerHead& marker)
{
    // The time belongs to the middle of the head, so half its width is added back;
    // updateMarkerPositions subtracts the same amount.
    const double seconds = xToTime (marker.getX() + halfMarker);
    switch (marker.getKind())
    {
        case MarkerHead::inMarker: moveInPoint (seconds); break;
        case MarkerHead::outMarker: moveOutPoint (seconds); break;
        case MarkerHead::playMarker: seekPlayer (seconds); break;
    }
}

void AudioCueThumbnail::updateMarkerPositions()
{
    // Indexed by marker kind, so the order must stay in, out, play.
    const double times[] = { getAudioCue() != nullptr ? getAudioCue()->getInPoint() : 0.0, getEndSeconds(),
                             getPlaySeconds() };
    for (auto kind : { MarkerHead::inMarker, MarkerHead::outMarker, MarkerHead::playMarker })
        markers[(size_t) kind]->setBounds (timeToX (times[kind]) - halfMarker, 0, markerSize,
                                           markerSize + waveformArea.getHeight());
}

//==============================================================================
void AudioCueThumbnail::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.fillAll (colourDarkGrey.darker (0.5f));
    g.setColour (colourDarkGrey.brighter (0.4f));
    g.fillRect (0, 0, w, markerSize);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);

    if (totalLength > 0.0)
    {
        g.setColour (colourDarkGrey);
        const int aw = waveformArea.getWidth();
        // No line is drawn at the very end of the file: 10.0 s gives 9 as the last second, 10.2 s
        // gives 10.
        const int lastSecond = (int) std::ceil (totalLength) - 1;
        if (totalLength >= aw)
        {
            // A second or less a pixel: every column up to the last second
            // has its line, so one fill draws them all.
            g.fillRect (0, 0, juce::roundToInt (lastSecond * aw / totalLength) + 1, h);
        }
        else
        {
            // Second 3 of 10 falls on column 180 when the area is 600 wide.
            for (int m = 0; m <= lastSecond; ++m)
                g.fillRect (juce::roundToInt (m * aw / totalLength), 0, 1, h);
        }
    }

    auto* audioCue = getAudioCue();
    if (audioCue == nullptr)
        return;

    // Without a file there is nothing to draw (and no range to draw it over).
    if (totalLength > 0.0)
    {
        g.setColour (colourSelectedBlue);
        paintWaveform (g);
    }

    const int aw = waveformArea.getWidth();
    // Limited to the area so that neither shaded rectangle gets a negative width. Without a length
    // both are 0, and the second rectangle shades the whole component.
    const int inX = totalLength > 0.0 ? juce::jlimit (0, aw, timeToX (audioCue->getInPoint())) : 0;
    const int outX = totalLength > 0.0 ? juce::jlimit (0, aw, timeToX (getEndSeconds())) : 0;
    // Drawn after the waveform, so the parts that will not play show through dimmed, at about 70
    // percent black.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xb3));
    g.fillRect (0, 0, inX, h);
    g.fillRect (outX, 0, w - outX, h);
}

void AudioCueThumbnail::paintWaveform (juce::Graphics& g) const
{
    // What juce::AudioThumbnail::drawChannels draws (each channel in a band
    // of its own, zoom 1.0), one whole-pixel column at a time: the
    // framework's fractional rectangles cost most of a frame for a long
    // file, these a fraction of a millisecond.
    const int numChannels = thumbnail.getNumChannels();
    const auto clip = g.getClipBounds().getIntersection (waveformArea);
    if (numChannels <= 0 || clip.isEmpty())
        return;

    const int aw = waveformArea.getWidth();
    // The width cannot be 0 here, because a clip that is not empty lies inside the area.
    const double secondsPerPixel = totalLength / aw;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Each band's top is computed just like the bottom of the one before, so rounding leaves
        // no gap: 101 pixels for two channels split into 0 to 50 and 50 to 101.
        const int top = waveformArea.getY() + waveformArea.getHeight() * channel / numChannels;
        const int bottom = waveformArea.getY() + waveformArea.getHeight() * (channel + 1) / numChannels;
        const float middle = (float) (top + bottom) * 0.5f, half = (float) (bottom - top) * 0.5f;

        for (int x = clip.getX(); x < clip.getRight(); ++x)
        {
            const double start = (x - waveformArea.getX()) * secondsPerPixel;
            float low = 0.0f, high = 0.0f;
            thumbnail.getApproximateMinMax (start, start + secondsPerPixel, channel, low, high);
            // Rounds outwards to whole pixels. In a band from 0 to 50, levels of -0.5 and 0.5 give
            // rows 12 to 38, while silence gives 25 to 25 and draws nothing.
            const int y0 = juce::jmax (top, (int) std::floor (middle - high * half));
            const int y1 = juce::jmin (bottom, (int) std::ceil (middle - low * half));
            if (y1 > y0)
                g.fillRect (x, y0, 1, y1 - y0);
        }
    }
}

void AudioCueThumbnail::resized()
{
    // The area lies below the strip of marker heads. The markers follow at once, since their x and
    // height depend on it.
    waveformArea = { 0, markerSize, getWidth(), juce::jmax (0, getHeight() - markerSize) };
    updateMarkerPositions();
}

void AudioCueThumbnail::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks beside the markers arrive here, as the heads take their own mouse events.
    seekPlayer (xToTime (e.x));
}

void AudioCueThumbnail::timerCallback()
{
    if (getAudioCue() == nullptr) // the cue is gone
    {
        stopTimer();
        return;
    }

    // Moving a child repaints what it uncovers, so a tick does not need to repaint the waveform
    // itself.
    updateMarkerPositions();
    if (onTick != nullptr)
        onTick();
}

void AudioCueThumbnail::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The thumbnail reports here while it reads the file. The markers are not moved now; the next
    // tick places them by the new length.
    totalLength = thumbnail.getTotalLength();
    repaint();
}
