/*
 * Moves audio from a disk-fed ring buffer to the outputs. Loading opens the cue's file and wraps
 * its reader in a read-ahead; starting rewinds that to the in point, fills it once and hands it to
 * the streaming thread. The audio callback then drains it, through a resampler if the rates
 * differ, and mixes it with the level matrices' gains. Commands reach the callback as atomic
 * flags, and releasing a file takes its objects away under the audio lock. The end of the file
 * travels back as a flag, so that the teardown happens outside the callback.
 */
#include "cues/audio/AudioCuePlayer.h"
#include "base/RegularFileReader.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioFileReadAhead.h"

namespace
{
// About 1.4 s at 48 kHz: room enough for a slow disk and 64 players.
constexpr int readAheadSamples = 65536;
// Scratch room for the blocks a device usually asks; larger blocks are
// played in pieces of this size.
constexpr int minScratchSamples = 4096;
} // namespace

AudioCuePlayer::AudioCuePlayer (juce::TimeSliceThread* thread)
    : streamingThread (thread)
{
    formats.registerBasicFormats();
    setPlayConfigDetails (0, numOutputs, getSampleRate(), getBlockSize());
}

AudioCuePlayer::~AudioCuePlayer()
{
    // The streaming thread must let go of the read-ahead before the members are destroyed.
    // Clearing the master reference then makes the weak references to this player read as null.
    releaseFile();
    masterReference.clear();
}

AudioCue* AudioCuePlayer::getCue() const
{
    // Null when no cue is set, when the cue has been deleted, or when it is some other kind of
    // cue.
    return dynamic_cast<AudioCue*> (cue.get());
}

void AudioCuePlayer::setCue (AudioCue* newCue)
{
    cue = newCue;
}

AudioCueLevelMatrix* AudioCuePlayer::getCurrentLevels() const { return levels.get(); }
AudioCueLevelMatrix* AudioCuePlayer::getFadeLevels() const { return fadeLevels.get(); }

void AudioCuePlayer::setFadeLevels (AudioCueLevelMatrix* newLevels)
{
    const juce::SpinLock::ScopedLockType sl (audioLock);
    fadeLevels = newLevels;
}

void AudioCuePlayer::forgetLevels (AudioCueLevelMatrix* gone)
{
    // The audio thread holds this lock for its whole block, so once it is taken here no block is
    // still using the matrix, and the caller may delete it on return.
    const juce::SpinLock::ScopedLockType sl (audioLock);
    if (levels.get() == gone)
        levels = nullptr;
    if (fadeLevels.get() == gone)
        fadeLevels = nullptr;
}

//==============================================================================
void AudioCuePlayer::releaseFile()
{
    // Locals are destroyed in reverse order: the resampler goes first, then the read-ahead it
    // points to but does not own.
    std::unique_ptr<AudioFileReadAhead> oldReadAhead;
    std::unique_ptr<juce::ResamplingAudioSource> oldResampler;

    // Done before the lock is taken, because the wait can last as long as a disk read and a lock
    // held that long would make the audio thread skip blocks.
    if (readAhead != nullptr && streamingThread != nullptr)
        streamingThread->removeTimeSliceClient (readAhead.get()); // waits for a read in progress

    {
        const juce::SpinLock::ScopedLockType sl (audioLock);
        oldReadAhead = std::move (readAhead);
        oldResampler = std::move (resampler);
    }
    // Deleted outside the lock, after the audio thread has let go of them.
}

// Builds the rate conversion for the open file. It runs on loading and again whenever the device
// is prepared, since either can change the ratio.
void AudioCuePlayer::prepareSource()
{
    if (readAhead == nullptr)
        return;

    // Before the device has given a rate, the file's own rate stands in, so no resampler is made
    // until prepareToPlay calls this again with the real one.
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : readAhead->getFileSampleRate();
    const int blockSize = juce::jmax (minScratchSamples, getBlockSize());
    const bool convert = std::abs (readAhead->getFileSampleRate() - rate) > 1.0e-6;

    auto newResampler = convert ? std::make_unique<juce::ResamplingAudioSource> (readAhead.get(), false, fileChannels)
                                : nullptr;
    if (newResampler != nullptr)
    {
        // The ratio is input samples per output sample: a 44100 Hz file on a 48000 Hz device gives
        // 0.91875.
        newResampler->setResamplingRatio (readAhead->getFileSampleRate() / rate);
        newResampler->prepareToPlay (blockSize, rate);
    }

    // After the swap newResampler holds the old object. It is declared before the lock, so it is
    // deleted after the lock is released. When the rates match, the swap installs null and the
    // file is read directly.
    const juce::SpinLock::ScopedLockType sl (audioLock);
    std::swap (resampler, newResampler);
    scratch.setSize (fileChannels, blockSize, false, true, false);
}

void AudioCuePlayer::prepareToPlay (double sampleRate, int blockSize)
{
    setPlayConfigDetails (0, numOutputs, sampleRate, blockSize);
    prepareSource();
}

bool AudioCuePlayer::hasOpenFile() const noexcept
{
    return readAhead != nullptr;
}

double AudioCuePlayer::getFileLengthSeconds() const noexcept
{
    if (readAhead == nullptr || readAhead->getFileSampleRate() <= 0.0)
        return 0.0;
    return (double) readAhead->getFileLength() / readAhead->getFileSampleRate();
}

double AudioCuePlayer::getPositionSeconds() const noexcept
{
    if (readAhead == nullptr || readAhead->getFileSampleRate() <= 0.0)
        return 0.0;
    return (double) readAhead->getFilePosition() / readAhead->getFileSampleRate();
}

int AudioCuePlayer::getUnderruns() const noexcept
{
    return readAhead != nullptr ? readAhead->getUnderruns() : 0;
}

//==============================================================================
void AudioCuePlayer::load()
{
    // Clears the loaded and ready flags and closes any earlier file, so each early return below
    // leaves the player not ready. The cue stays attached because it is needed next.
    stop (false);
    paused = false;

    auto* served = getCue();
    if (served == nullptr)
        return;

    {
        const juce::SpinLock::ScopedLockType sl (audioLock);
        levels = &served->getLevels();
        fadeLevels = nullptr;
        crossfade = 0.0f;
    }
    inPoint = served->getInPoint();
    looping = served->isLooping();

    const juce::File file (served->getAudioFileName());
    if (! file.existsAsFile())
        return;

    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return;

    // Opened without waiting: a FIFO given as the audio file is refused.
    auto opened = juce::Result::ok();
    auto stream = RegularFileReader::openStream (file, opened);
    if (stream == nullptr)
        return;

    // The reader takes over the stream, and passing true has it deleted too if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->numChannels <= 0 || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0)
        return;

    fileChannels = (int) reader->numChannels;
    readAhead = std::make_unique<AudioFileReadAhead> (std::move (reader), readAheadSamples);
    prepareSource();

    endPosition = served->getEndPosition();
    loaded = true;
    ready = true;
}

void AudioCuePlayer::start()
{
    // A resume only flips the flags: the ring, the resampler and the file position are as pause
    // left them, and the cue's settings are not read again.
    if (paused.load() && loaded.load())
    {
        paused = false;
        playing = true;
        return;
    }

    paused = false;
    auto* served = getCue();
    if (served == nullptr || readAhead == nullptr)
        return;

    // Read again from the cue, so edits made since loading take effect.
    endPosition = served->getEndPosition();
    inPoint = served->getInPoint();
    looping = served->isLooping();

    const double rate = readAhead->getFileSampleRate();
    {
        // The client is removed before the audio lock is taken. Otherwise setRange could wait for
        // a disk read in fill while the audio thread is kept out.
        if (streamingThread != nullptr)
            streamingThread->removeTimeSliceClient (readAhead.get());

        const juce::SpinLock::ScopedLockType sl (audioLock);
        // Seconds become file samples at the file's rate, not the device's: an in point of 2.0 s
        // at 44100 Hz is sample 88200. This also discards an earlier seek. The resampler is
        // flushed so that no old samples are heard first.
        readAhead->setRange ((juce::int64) (rate * inPoint), (juce::int64) (rate * endPosition), looping);
        if (resampler != nullptr)
            resampler->flushBuffers();
        stopping = false;
        endReached = false;
    }

    // The first part is read here, so that playing starts with sound; the
    // streaming thread keeps ahead from then on.
    readAhead->fill();
    if (streamingThread != nullptr)
        streamingThread->addTimeSliceClient (readAhead.get());

    // Set last, once the ring holds sound, because processBlock starts draining it as soon as it
    // sees this flag.
    playing = true;
    ready = false;
}

void AudioCuePlayer::requestStop()
{
    // The next block that gets the audio lock clears this flag and adds nothing. Until then isBusy
    // stays true.
    stopping = true;
    playing = false;
    ready = false;
    paused = false;
}

void AudioCuePlayer::pause()
{
    paused = true;
    playing = false;
    // start resumes only if this is set as well as paused; without a file it takes the full path
    // instead and returns there.
    loaded = readAhead != nullptr;
}

void AudioCuePlayer::seek (double seconds)
{
    if (readAhead == nullptr || readAhead->getFileSampleRate() <= 0.0 || ! std::isfinite (seconds))
        return;

    // As in start: the streaming thread lets go of the ring first, and the
    // audio thread is kept out while the stream restarts.
    const bool streaming = isBusy();
    // Busy is noted above because only a stream in use is refilled and handed back below. For an
    // idle player start does both, after rewinding to the in point.
    if (streamingThread != nullptr)
        streamingThread->removeTimeSliceClient (readAhead.get());

    {
        const juce::SpinLock::ScopedLockType sl (audioLock);
        // This holds the position inside the file; the read-ahead then narrows it to the play
        // range.
        const auto clamped = juce::jlimit (0.0, getFileLengthSeconds(), seconds);
        readAhead->seek ((juce::int64) (readAhead->getFileSampleRate() * clamped));
        if (resampler != nullptr)
            resampler->flushBuffers();
        endReached = false;
    }

    if (streaming)
    {
        readAhead->fill();
        if (streamingThread != nullptr)
            streamingThread->addTimeSliceClient (readAhead.get());
    }
}

void AudioCuePlayer::stop (bool detachCue)
{
    requestStop();
    releaseFile();
    fileChannels = 0;
    // Without a file the audio thread has nothing left to stop.
    stopping = false;
    endReached = false;

    if (detachCue)
    {
        // The cue is told before the reference is dropped, as getCue needs that reference to find
        // it.
        if (auto* served = getCue())
            served->attachPlayer (nullptr);
        cue = nullptr;
    }

    loaded = false;
}

void AudioCuePlayer::handleAudioThreadEvents()
{
    bool changed = false;

    // The exchange takes the flag and clears it in one step, so one end of file is handled once.
    if (endReached.exchange (false))
    {
        if (! looping)
            stop (true);
        changed = true;
    }

    // At position 1 the mix consists of the fade levels alone, so making them current leaves the
    // gains unchanged. With no fade target, renderChunk no longer looks at the crossfade position.
    if (fadeLevels != nullptr && crossfade.load() >= 1.0f)
    {
        const juce::SpinLock::ScopedLockType sl (audioLock);
        levels = fadeLevels;
        fadeLevels = nullptr;
        changed = true;
    }

    if (changed)
        sendChangeMessage();
}

//==============================================================================
void AudioCuePlayer::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::SpinLock::ScopedTryLockType sl (audioLock);
    if (! sl.isLocked())
        return;

    // One block is spent on acknowledging the stop, even if playing has been set again.
    if (stopping.load())
    {
        stopping = false;
        return;
    }

    if (readAhead == nullptr)
        return;

    if (! playing.load())
        return;

    const int total = buffer.getNumSamples();
    // Scratch has at least 4096 samples, so a block of 10000 with that size is rendered as 4096,
    // 4096 and 1808.
    for (int start = 0; start < total; start += scratch.getNumSamples())
        renderChunk (buffer, start, juce::jmin (scratch.getNumSamples(), total - start));

    // Closing the file here would free memory and wait on the streaming thread, so only flags are
    // set. A looping range has no end and does not get here.
    if (readAhead->hasReachedEnd())
    {
        playing = false;
        stopping = true;
        endReached = true;
    }
}

void AudioCuePlayer::renderChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    if (resampler != nullptr)
    {
        scratch.clear (0, numSamples); // a resampler leaves channels it does not render untouched
        resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&scratch, 0, numSamples));
    }
    else
    {
        readAhead->read (scratch, 0, numSamples);
    }

    // A missing current matrix counts as gain 0, so a fade can still rise from silence. Example:
    // at position 0.25, from gain 1.0 to 0.2, the result is 0.75 * 1.0 + 0.25 * 0.2 = 0.8.
    auto* current = levels.get();
    auto* target = fadeLevels.get();
    const float e = juce::jlimit (0.0f, 1.0f, crossfade.load());
    const int outputs = juce::jmin (numOutputs, buffer.getNumChannels());

    for (int i = 0, c = 0; i < outputs; ++i)
    {
        float gain = current != nullptr ? current->getGain (i) : 0.0f;
        if (target != nullptr)
            gain = (1.0f - e) * gain + e * target->getGain (i);

        // The output is added to, not overwritten, so what the buffer already holds is kept.
        if (gain != 0.0f)
            buffer.addFrom (i, start, scratch, c, 0, numSamples, gain);

        if (++c >= fileChannels)
            c = 0;
    }
}
