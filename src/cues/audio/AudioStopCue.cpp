/*
 * Asks the player of one audio cue, or those of the audio cues below a group, to stop. The target
 * is kept as a CueUid and looked up in the cue's own list for each use, so a deleted target reads
 * as none. perform makes its requests and reports finished in the same tick, also when there is no
 * target.
 */
#include "cues/audio/AudioStopCue.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCuePlayer.h"
#include "cues/list/CueIds.h"
#include "cues/list/CueList.h"

namespace
{
void stopAudioCues (Cue& cue)
{
    if (auto* audioCue = dynamic_cast<AudioCue*> (&cue))
    {
        // An audio cue without a player has nothing to stop and is passed over.
        if (auto* player = audioCue->getPlayer())
            player->requestStop();
    }
    else if (auto* group = dynamic_cast<CueGroup*> (&cue))
    {
        for (int i = 0; i < group->getNumChildren(); ++i)
            if (auto* child = group->getChild (i))
                stopAudioCues (*child);
    }
}
} // namespace

AudioStopCue::AudioStopCue() : CueAction (typeId)
{
    updateDefaultName();
}

AudioStopCue::~AudioStopCue() = default;

Cue* AudioStopCue::findTarget()
{
    auto* list = getCueList();
    return list != nullptr && targetCue != 0 ? list->findCueById (targetCue) : nullptr;
}

void AudioStopCue::setTargetCue (juce::uint32 cueUid)
{
    targetCue = cueUid;
    updateDefaultName();
    sendChangeMessage();
}

bool AudioStopCue::perform (CueListHost&, DataModule&)
{
    setChanged();
    if (auto* target = findTarget())
        stopAudioCues (*target);
    return true;
}

void AudioStopCue::updateDefaultName()
{
    auto* target = findTarget();
    setDefaultName (target != nullptr ? "Stop " + target->getDisplayName() : juce::String ("Stop Audio Cue"));
}

Cue* AudioStopCue::createCopy() const
{
    return createCopyAs<AudioStopCue>();
}

void AudioStopCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (CueIds::TargetCue, (juce::int64) targetCue, nullptr);
}

void AudioStopCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    // Goes through 64 bits as it was saved: 4000000000 comes back whole, where a signed 32-bit
    // value ends at 2147483647.
    targetCue = (juce::uint32) (juce::int64) tree.getProperty (CueIds::TargetCue, 0);
    updateDefaultName();
}
