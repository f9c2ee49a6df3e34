/*
 * Ties a cue to a pooled player for the time it plays. start asks the engine for a player, the
 * engine calls attachPlayer, which loads the file, and perform then polls the player: it starts it
 * once ready and reports the cue finished when the player is no longer busy. The cue refers to its
 * player weakly and the player refers back through getCue. Since the engine may hand an idle
 * player to another cue, code here compares getCue with this before stopping one.
 */
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCueEngine.h"
#include "cues/audio/AudioCuePlayer.h"
#include "cues/list/CueFactory.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "library/DataModule.h"

namespace
{
const juce::Identifier fileNameKey { "AudioFileName" };
const juce::Identifier durationKey { "AudioFileDuration" };
const juce::Identifier inPointKey { "AudioInPoint" };
const juce::Identifier outPointKey { "AudioOutPoint" };
const juce::Identifier stopOthersKey { "StopOthers" };
const juce::Identifier loopingKey { "Looping" };
const juce::Identifier levelsType { "AudioCueLevels" };
} // namespace

AudioCue::AudioCue()
    : CueAction (CueFactory::audioCueTypeId),
      levels (std::make_unique<AudioCueLevelMatrix>())
{
    updateDefaultName();
}

// The player must forget the level matrix before it is destroyed, so levels is reset last. A
// player that still belongs to this cue is stopped; one that has passed to another cue is left
// running and only loses this listener.
AudioCue::~AudioCue()
{
    if (auto* p = getPlayer())
    {
        p->forgetLevels (levels.get());
        if (p->getCue() == this)
            p->stop (true);
        else
            p->removeChangeListener (this);
    }
    levels.reset();
}

AudioCuePlayer* AudioCue::getPlayer() const
{
    return player.get();
}

void AudioCue::updateDefaultName()
{
    setDefaultName ("Audio Cue");
}

//==============================================================================
void AudioCue::attachPlayer (AudioCuePlayer* newPlayer)
{
    // On the message thread, or with it held (a pass takes it through the
    // lists' lock first, and then gains it here at once).
    const juce::MessageManagerLock mml;

    // Also right when the same player is attached again: the listener is removed here and added
    // back once below.
    if (auto* old = getPlayer())
        old->removeChangeListener (this);

    player = newPlayer;
    if (newPlayer == nullptr)
        return;

    newPlayer->setCue (this);
    newPlayer->load();
    newPlayer->addChangeListener (this);
}

void AudioCue::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

void AudioCue::setAudioFile (DataModule& dataModule, const juce::String& path)
{
    // The player is let go of while it still has the old file; assignPlayer below then loads the
    // new one.
    if (auto* p = getPlayer(); p != nullptr && p->getCue() == this)
        p->stop (true);

    audioFileName = path;
    reportedUnreadable = false;
    if (auto* engine = dataModule.getAudioCueEngine())
        engine->assignPlayer (this);

    const auto afterSlash = path.fromLastOccurrenceOf ("/", false, false);
    // Only the last extension is cut: "/music/intro.v2.wav" names the cue "intro.v2", and a file
    // name without a dot is taken whole.
    setCueName (afterSlash.containsChar ('.') ? afterSlash.upToLastOccurrenceOf (".", false, false) : afterSlash);

    // Called for its side effect: while the player is attached, it stores the file's length in
    // audioFileDuration, which is what remains once the player is freed.
    getDuration();
    auto* p = getPlayer();
    channelCount = p != nullptr && p->hasOpenFile() ? p->getFileChannels() : 1;
    sendChangeMessage();

    if (p != nullptr)
        p->stop (true);
}

double AudioCue::getEndPosition() const
{
    auto* p = getPlayer();
    const double fileLength = p != nullptr ? p->getFileLengthSeconds() : outPoint;

    // An out point past the end is cut to the file: with a 10 s file, 12 gives 10 and 4 gives 4.
    // Without a player fileLength equals outPoint, so the out point is returned as it stands.
    if (outPoint > 0.0)
        return juce::jmin (fileLength, outPoint);

    return p != nullptr ? fileLength : (double) audioFileDuration / 1000.0;
}

juce::int64 AudioCue::getDuration() const
{
    auto* p = getPlayer();
    // Without a player the length of the file is unknown here, so the last stored duration is
    // returned.
    if (p == nullptr)
        return audioFileDuration;

    double ms;
    // In milliseconds: in point 2.0 and out point 5.5 give 3500; with out point 0 and a 10 s file
    // the result is 10000 - 2000 = 8000. The result is cached although the method is const, so
    // changed points show up only in a call made with a player attached.
    if (outPoint > 0.0)
        ms = (outPoint - inPoint) * 1000.0;
    else
        ms = (double) (juce::int64) (p->getFileLengthSeconds() * 1000.0) - inPoint * 1000.0;

    audioFileDuration = (juce::int64) ms;
    return audioFileDuration;
}

float AudioCue::getProgress() const
{
    auto* p = getPlayer();
    if (p == nullptr)
        return 0.0f;

    const double span = p->getEndPosition() - p->getInPoint();
    // Guards the division against an empty or reversed range. Otherwise, with in point 2, end 10
    // and position 4, the progress is 2 / 8 = 0.25.
    if (span <= 0.0)
        return 0.0f;
    return (float) ((p->getPositionSeconds() - p->getInPoint()) / span);
}

//==============================================================================
void AudioCue::start (DataModule& dataModule)
{
    CueAction::start (dataModule);
    // The engine may have no player to give; if the cue then has none, perform finds null and
    // finishes at its first step.
    if (auto* engine = dataModule.getAudioCueEngine())
        engine->assignPlayer (this);
}

bool AudioCue::perform (CueListHost& host, DataModule& dataModule)
{
    setChanged();
    auto* p = getPlayer();

    // A file that could not be opened: nothing will ever play, and the
    // player is freed.  Letting go of it changes its listeners, which takes
    // the message thread: through the lists' lock, so that an edit waiting
    // for this pass is never waited for (the step is made again at the next
    // tick).
    if (p != nullptr && ! p->isLoaded() && ! p->isBusy())
    {
        if (p->getCue() == this)
        {
            const CueListLock::ScopedMessageThreadLock messageThread (&host.getCueListLock());
            if (! messageThread.lockWasGained())
                return false;
            p->stop (true);
        }

        // Limits the log to one line for the chosen file, however often the cue is fired;
        // setAudioFile clears the flag.
        if (! reportedUnreadable)
            juce::Logger::writeToLog ("Audio cue \"" + getDisplayName() + "\": cannot play the file \""
                                      + audioFileName + "\"");
        reportedUnreadable = true;
        return true;
    }

    if (p != nullptr && p->isReady())
    {
        if (stopOthers)
            if (auto* engine = dataModule.getAudioCueEngine())
                for (int i = 0; i < engine->getNumPlayers(); ++i)
                    if (auto* other = engine->getPlayer (i); other != p)
                        other->requestStop();

        p->start();
    }

    // A player that is still loading or playing keeps the cue alive; no player, or one that has
    // gone idle, ends it.
    return p != nullptr && p->isBusy() ? false : true;
}

//==============================================================================
Cue* AudioCue::createCopy() const
{
    return createCopyAs<AudioCue>();
}

void AudioCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (fileNameKey, audioFileName, nullptr);
    tree.setProperty (durationKey, audioFileDuration, nullptr);
    tree.setProperty (inPointKey, inPoint, nullptr);
    tree.setProperty (outPointKey, outPoint, nullptr);
    tree.setProperty (stopOthersKey, stopOthers, nullptr);
    tree.setProperty (loopingKey, looping, nullptr);

    juce::ValueTree levelTree (levelsType);
    levels->saveToTree (levelTree);
    tree.appendChild (levelTree, nullptr);
}

void AudioCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    const auto name = tree.getProperty (fileNameKey, juce::String()).toString();
    // An empty name must stay empty: resolved as a relative path it would become the working
    // directory itself. A relative name such as "a/b.wav" is resolved against the working
    // directory of the loading process.
    if (name.isEmpty() || juce::File::isAbsolutePath (name))
        audioFileName = name.isEmpty() ? name : juce::File (name).getFullPathName();
    else
        audioFileName = juce::File::getCurrentWorkingDirectory().getChildFile (name).getFullPathName();
    audioFileDuration = (juce::int64) tree.getProperty (durationKey, 0);
    inPoint = (double) tree.getProperty (inPointKey, 0.0);
    outPoint = (double) tree.getProperty (outPointKey, 0.0);
    stopOthers = (bool) tree.getProperty (stopOthersKey, false);
    looping = (bool) tree.getProperty (loopingKey, false);

    const auto levelTree = tree.getChildWithName (levelsType);
    // A tree without levels leaves the matrix as it is.
    if (levelTree.isValid())
        levels->loadFromTree (levelTree);
}
