/*
 * Manages a growing pool of players shared between the message thread, which assigns and adds
 * them, and the audio thread, which renders them in processBlock. The two meet in numPlayers: a
 * player is added to the array first and counted afterwards, so the audio thread never indexes an
 * unfinished entry. Assigning a player starts the timer, and the timer stops itself when the pool
 * is unused.
 */
#include "cues/audio/AudioCueEngine.h"
#include "cues/audio/AudioCue.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "library/DataModule.h"

namespace
{
constexpr int eventIntervalMs = 10;
} // namespace

AudioCueEngine::AudioCueEngine (DataModule& owner, AudioProcessorGraphMultiThreaded* graph)
    : VrProcessorBase (&owner)
{
    setPlayConfigDetails (0, AudioCuePlayer::numOutputs, getSampleRate(), getBlockSize());
    setProcessorId (processorIdOfEngine);
    setProcessorName ("Audio Cues", false);
    setColour (juce::Colour (0xff62ccca));

    players.ensureStorageAllocated (maxPlayers);
    for (int i = 0; i < initialPlayers; ++i)
        addPlayer();

    if (graph != nullptr)
        graph->addNode (this, (juce::uint32) processorIdOfEngine);

    streamingThread.startThread(); // the timer starts with the first cue
}

AudioCueEngine::~AudioCueEngine()
{
    stopTimer();
    // The order matters: the timer and the players are stopped first, then the streaming thread
    // that reads for them, and only then are the players deleted. The count goes to 0 before the
    // array is emptied.
    for (int i = players.size(); --i >= 0;)
        players.getUnchecked (i)->stop (true);
    streamingThread.stopThread (500);
    numPlayers = 0;
    for (int i = players.size(); --i >= 0;)
        players.remove (i);
}

AudioCuePlayer* AudioCueEngine::getPlayer (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumPlayers()) ? players.getUnchecked (index) : nullptr;
}

AudioCuePlayer* AudioCueEngine::addPlayer()
{
    if (players.size() >= maxPlayers)
        return nullptr;

    auto* player = new AudioCuePlayer (&streamingThread);
    // Before the engine knows its sample rate there is nothing to prepare with; prepareToPlay
    // reaches these players later.
    if (getSampleRate() > 0.0)
        player->prepareToPlay (getSampleRate(), getBlockSize());
    players.add (player); // within the reserved room: the array does not move
    // The release store pairs with the acquire load in processBlock: whoever reads the new count
    // also sees the prepared player behind it.
    numPlayers.store (players.size(), std::memory_order_release);
    return player;
}

bool AudioCueEngine::assignPlayer (AudioCue* cue)
{
    if (cue == nullptr)
        return false;

    // Each search runs only while chosen is null, so the first match wins: the cue's own player,
    // one without a cue, then one that is idle though it still has a cue. With 16 busy players a
    // 17th is added; with 64 the result is false.
    AudioCuePlayer* chosen = cue->getPlayer();

    for (int i = 0; chosen == nullptr && i < players.size(); ++i)
        if (players.getUnchecked (i)->getCue() == nullptr)
            chosen = players.getUnchecked (i);

    for (int i = 0; chosen == nullptr && i < players.size(); ++i)
        if (! players.getUnchecked (i)->isBusy())
            chosen = players.getUnchecked (i);

    if (chosen == nullptr)
        chosen = addPlayer();

    if (chosen == nullptr)
        return false;

    cue->attachPlayer (chosen);
    if (! isTimerRunning())
        startTimer (eventIntervalMs);
    return true;
}

void AudioCueEngine::stopAllPlayers()
{
    for (auto* player : players)
        player->requestStop();
}

void AudioCueEngine::handleAudioThreadEvents()
{
    for (int i = 0; i < players.size(); ++i)
        players.getUnchecked (i)->handleAudioThreadEvents();
}

bool AudioCueEngine::anyPlayerInUse() const noexcept
{
    for (auto* player : players)
        if (player->getCue() != nullptr || player->isBusy())
            return true;
    return false;
}

void AudioCueEngine::timerCallback()
{
    // Events come before the test, so that a player released by them already counts as free in
    // this tick.
    handleAudioThreadEvents();

    // Nothing can happen on the audio thread until a player is given a cue.
    if (! anyPlayerInUse())
        stopTimer();
}

void AudioCueEngine::prepareToPlay (double sampleRate, int blockSize)
{
    setPlayConfigDetails (0, AudioCuePlayer::numOutputs, sampleRate, blockSize);
    for (auto* player : players)
        player->prepareToPlay (sampleRate, blockSize);
}

void AudioCueEngine::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Read once for the block; a player added meanwhile is first heard in the next one.
    const int n = numPlayers.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
    {
        auto* player = players.getUnchecked (i);
        if (player->isBusy())
            player->processBlock (buffer, midi);
    }
}
