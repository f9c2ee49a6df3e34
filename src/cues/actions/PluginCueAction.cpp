/*
 * Ties an action cue to one processor. The id is what gets saved, and each start turns it into a
 * weak reference, which becomes null by itself when the processor is deleted. Steps that change
 * the processor go through LockedTarget, which keeps the message-thread lock for as long as they
 * use it.
 */
#include "cues/actions/PluginCueAction.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListHost.h"
#include "engine/ids/ProjectIds.h"
#include "engine/processors/VrProcessorBase.h"
#include "library/DataModule.h"

PluginCueAction::PluginCueAction (int typeId) : CueAction (typeId) {}

PluginCueAction::~PluginCueAction() = default;

void PluginCueAction::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (ProjectIds::PluginId, (juce::int64) pluginId, nullptr);
}

void PluginCueAction::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    // Only the id is read here; the reference is looked up from it at the next start.
    pluginId = (int) (juce::int64) tree.getProperty (ProjectIds::PluginId, 0);
}

void PluginCueAction::start (DataModule& dataModule)
{
    // Done before the base start, so that whatever this runs already sees the target of this
    // firing.
    findTargetProcessor (dataModule);
    CueAction::start (dataModule);
}

VrProcessorBase* PluginCueAction::findTargetProcessor (DataModule& dataModule)
{
    // Through the data module (its plug-ins, then the chains), so the cue
    // finds its target whatever list it sits in and wherever it is fired
    // from; a host of the list may know processors of its own.
    auto* found = dataModule.findProcessorById (pluginId);

    if (found == nullptr)
        if (auto* list = getCueList())
            if (auto* host = list->getHost())
            {
                found = host->findLoadedPlugin (pluginId);
                if (found == nullptr)
                    found = host->findChain (pluginId);
            }

    // Stored even when null, so a processor found at an earlier firing is not used again.
    target = found;
    return found;
}

void PluginCueAction::setTargetProcessor (VrProcessorBase* processor, bool notify)
{
    target = processor;
    pluginId = processor != nullptr ? processor->getProcessorId() : 0;
    // Called after both the target and the id are set, since an override may build the name from
    // them.
    updateDefaultName();

    if (notify)
        sendChangeMessage();
}

VrProcessorBase* PluginCueAction::getTargetProcessor() const
{
    return target.get();
}

//==============================================================================
PluginCueAction::LockedTarget::LockedTarget (const PluginCueAction& cue, CueListHost& host)
{
    // Tested before taking the lock, so a cue without a target finishes without needing the
    // message thread.
    if (cue.getTargetProcessor() == nullptr)
        return;

    lock.emplace (&host.getCueListLock());

    if (! lock->lockWasGained())
    {
        // Both a missing target and a lock not gained leave processor null; this flag tells the
        // caller which it was.
        tryAgain = true;
        return;
    }

    if (auto* target = cue.getTargetProcessor(); target != nullptr && ! target->isIsolated())
        processor = target;
}
