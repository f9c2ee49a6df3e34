#pragma once

#include "cues/actions/CueAction.h"
#include "cues/audio/AudioCueLevelMatrix.h"

class AudioCuePlayer;

/** An audio cue (type 31): plays one audio file through a player of the
    audio-cue engine, with its own output levels, from its in point to its
    out point (0 = the end of the file), once or looping, and optionally
    stops every other player when it starts.  Its action lasts as long as
    the file plays.

    A cue holds a player only while it plays or is being prepared: it gets
    one when it starts and lets go of it when the file ends, when a file is
    chosen and when the cue is deleted.  A file that cannot be read (missing,
    cut short, not audio) ends the cue at its first step, with a line in the
    log. */
class AudioCue : public CueAction,
                 public juce::ChangeListener
{
public:
    AudioCue();
    ~AudioCue() override;

    //==========================================================================
    bool hasDuration() const override { return true; }
    juce::int64 getDuration() const override;
    bool hasEditableFadeTime() const override { return false; }
    float getProgress() const override;
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void start (DataModule& dataModule) override;
    bool perform (CueListHost& host, DataModule& dataModule) override;
    void updateDefaultName() override;

    //==========================================================================
    /** Lets go of the current player and takes player (or none); a player is
        given this cue and loads it. */
    void attachPlayer (AudioCuePlayer* player);
    AudioCuePlayer* getPlayer() const;

    /** Chooses the file: loads it once to learn its length and channels,
        names the cue after it and frees the player again. */
    void setAudioFile (DataModule& dataModule, const juce::String& path);

    /** Where playback ends, in seconds (the out point, or the file's end). */
    double getEndPosition() const;

    juce::String getAudioFileName() const { return audioFileName; }
    void setAudioFileName (const juce::String& path) { audioFileName = path; }
    double getInPoint() const noexcept { return inPoint; }
    void setInPoint (double seconds) noexcept { inPoint = seconds; }
    double getOutPoint() const noexcept { return outPoint; }
    void setOutPoint (double seconds) noexcept { outPoint = seconds; }
    bool isLooping() const noexcept { return looping; }
    void setLooping (bool shouldLoop) noexcept { looping = shouldLoop; }
    bool getStopOthers() const noexcept { return stopOthers; }
    void setStopOthers (bool stop) noexcept { stopOthers = stop; }
    int getChannelCount() const noexcept { return channelCount; }
    juce::int64 getStoredDuration() const noexcept { return audioFileDuration; }

    AudioCueLevelMatrix& getLevels() noexcept { return *levels; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::String audioFileName;
    mutable juce::int64 audioFileDuration = 0;
    double inPoint = 0.0, outPoint = 0.0;
    int channelCount = 1;
    bool stopOthers = false, looping = false;
    bool reportedUnreadable = false;
    juce::WeakReference<AudioCuePlayer> player;
    std::unique_ptr<AudioCueLevelMatrix> levels;

    JUCE_DECLARE_NON_COPYABLE (AudioCue)
};
