/*
 * Runs a level fade by lending its own matrix to the target cue's player and moving that player's
 * crossfade position on each tick. Starting looks the target up by its id and installs the matrix;
 * perform then advances the position until the fade time is used up. The player does the mixing,
 * so this cue has to stay the owner of the matrix and take it back before deleting it or lending
 * it to another player.
 */
#include "cues/audio/AudioFadeCue.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCuePlayer.h"
#include "cues/list/CueIds.h"
#include "cues/list/CueList.h"

namespace
{
const juce::Identifier fadeAndStopKey { "FadeAndStop" };
} // namespace

AudioFadeCue::AudioFadeCue()
    : CueAction (typeId),
      levels (std::make_unique<AudioCueLevelMatrix>())
{
    updateDefaultName();
}

AudioFadeCue::~AudioFadeCue()
{
    // The matrix is withdrawn first, while it still exists. If the player has gone already, the
    // weak reference is null and there is nothing to withdraw.
    if (auto* player = installedIn.get())
        player->forgetLevels (levels.get());
    levels.reset();
}

void AudioFadeCue::updateDefaultName()
{
    setDefaultName ("Fade Audio Cue");
}

AudioCuePlayer* AudioFadeCue::targetPlayer() const
{
    // Looked up on every use, because the cue can be deleted or lose its player while the fade
    // runs.
    auto* audioCue = dynamic_cast<AudioCue*> (target.get());
    return audioCue != nullptr ? audioCue->getPlayer() : nullptr;
}

void AudioFadeCue::start (DataModule& dataModule)
{
    auto* list = getCueList();
    // An id of 0 means that no target is set.
    auto* found = list != nullptr && targetCue != 0 ? list->findCueById (targetCue) : nullptr;

    if (dynamic_cast<AudioCue*> (found) != nullptr)
    {
        target = found;
        if (auto* player = targetPlayer())
        {
            // The target may have another player since the last run, so the one that still holds
            // these levels gives them up.
            if (auto* old = installedIn.get(); old != nullptr && old != player)
                old->forgetLevels (levels.get());
            player->setFadeLevels (levels.get());
            player->setCrossfadePosition (0.0f);
            installedIn = player;
        }
    }
    else
    {
        target = nullptr;
    }

    CueAction::start (dataModule);
}

bool AudioFadeCue::perform (CueListHost&, DataModule&)
{
    setChanged();
    const bool targetAlive = target.get() != nullptr;

    if (targetAlive && getFadeTime() == 0)
    {
        if (auto* player = targetPlayer())
            player->setCrossfadePosition (1.0f);
        return true;
    }

    // The elapsed time is below the fade time here, so the division cannot be by zero. An elapsed
    // 30 of 120 gives position 0.25. The step returns false even when it completes the fade, which
    // leaves the stop to a later call.
    if (getActionElapsed() < getFadeTime())
    {
        const auto elapsed = addActionTick();
        if (! targetAlive)
            return true;
        if (auto* player = targetPlayer())
            player->setCrossfadePosition ((float) elapsed / (float) getFadeTime());
        return false;
    }

    if (targetAlive && fadeAndStop)
        if (auto* player = targetPlayer())
            player->requestStop();
    return true;
}

Cue* AudioFadeCue::createCopy() const
{
    return createCopyAs<AudioFadeCue>();
}

void AudioFadeCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    // Stored as 64 bits so that an id above 2147483647 does not turn negative.
    tree.setProperty (CueIds::TargetCue, (juce::int64) targetCue, nullptr);
    tree.setProperty (fadeAndStopKey, fadeAndStop, nullptr);
    levels->saveToTree (tree);
}

void AudioFadeCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    targetCue = (juce::uint32) (juce::int64) tree.getProperty (CueIds::TargetCue, 0);
    fadeAndStop = (bool) tree.getProperty (fadeAndStopKey, false);
    levels->loadFromTree (tree);
    updateDefaultName();
}
