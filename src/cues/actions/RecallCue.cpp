/*
 * Carries out the part common to id-based recalls: storing the id, naming the cue and taking the
 * lock, before the subclass's recall is called with the id.
 */
#include "cues/actions/RecallCue.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"

RecallCue::RecallCue (int cueTypeId, const juce::Identifier& key, const juce::String& name)
    : CueAction (cueTypeId), idKey (key), defaultName (name)
{
    // A virtual call in a constructor runs this class's version, which reads defaultName; the
    // initialiser list has already set it.
    updateDefaultName();
}

void RecallCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (idKey, (juce::int64) recallId, nullptr);
}

void RecallCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    recallId = (int) (juce::int64) tree.getProperty (idKey, 0);
}

void RecallCue::updateDefaultName()
{
    setDefaultName (defaultName);
}

bool RecallCue::perform (CueListHost& host, DataModule& dataModule)
{
    setChanged();

    const CueListLock::ScopedMessageThreadLock lock (&host.getCueListLock());
    if (! lock.lockWasGained())
        return false;

    recall (dataModule, recallId);
    return true;
}
