/*
 * Ramps the player's tempo from its value at the start of the cue to the stored one. onStart works
 * out the size of a step from the player's current tempo, and each perform step adds it to the
 * tempo the player has by then.
 */
#include "cues/actions/TempoChangeCue.h"
#include "cues/actions/CueFade.h"
#include "engine/AudioCore.h"
#include "engine/player/GraphProcessor.h"
#include "library/DataModule.h"

namespace
{
const juce::Identifier tempoKey ("Tempo"), upperKey ("TimeSigUpper"), lowerKey ("TimeSigLower");

GraphProcessor* tempoPlayerOf (DataModule& dataModule)
{
    auto* core = dataModule.getAudioCore();
    return core != nullptr ? &core->getGraphProcessor() : nullptr;
}
} // namespace

TempoChangeCue::TempoChangeCue() : CueAction (typeId)
{
    setCueName ("Tempo Change Action");
    updateDefaultName();
}

Cue* TempoChangeCue::createCopy() const
{
    return createCopyAs<TempoChangeCue>();
}

void TempoChangeCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (tempoKey, (double) tempo, nullptr);
    tree.setProperty (upperKey, timeSigUpper, nullptr);
    tree.setProperty (lowerKey, timeSigLower, nullptr);
}

void TempoChangeCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    // The current member value serves as the fallback, so a tree with only some of the keys
    // changes only those.
    tempo = (float) (double) tree.getProperty (tempoKey, (double) tempo);
    timeSigUpper = tree.getProperty (upperKey, timeSigUpper);
    timeSigLower = tree.getProperty (lowerKey, timeSigLower);
}

void TempoChangeCue::onStart (DataModule& dataModule)
{
    CueAction::onStart (dataModule);

    // For a ramp from 120 to 140 over 1000 ms, 5 ms steps make 200 steps of 0.1 each.
    if (auto* player = tempoPlayerOf (dataModule))
        fadeStep = CueFade::getStep ((float) player->getTempo(), tempo, getFadeTime());
}

bool TempoChangeCue::perform (CueListHost&, DataModule& dataModule)
{
    setChanged();
    auto* player = tempoPlayerOf (dataModule);

    // The player ignores a tempo that is not above 0; a ramp towards one
    // would still slow the tempo down on its way, so nothing is done at all.
    if (player == nullptr || ! (tempo > 0.0f))
        return true;

    if (getFadeTime() <= 0)
    {
        player->setTempoAndTimeSignature (timeSigUpper, timeSigLower, tempo);
        return true;
    }

    if (getActionElapsed() >= getFadeTime())
        return true;

    const bool last = advanceFade();
    // Only the tempo is ramped: the time signature is passed whole with each step, so it already
    // applies from the first one. The step returns false even when it is the last, and the
    // elapsed-time test above ends the cue at a later call.
    player->setTempoAndTimeSignature (timeSigUpper, timeSigLower,
                                      CueFade::applyStep (player->getTempo(), fadeStep, tempo, last));
    return false;
}
