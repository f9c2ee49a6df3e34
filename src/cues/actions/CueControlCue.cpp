/*
 * Finds another cue list by its id, and if needed a cue in it, then carries out one of four
 * actions on it. Everything from the search to the action happens in one step under the cue list
 * lock. Before firing, wouldRestartItself walks up from this cue through its parent groups to see
 * whether the target would start it again; if so, the cue finishes without firing.
 */
#include "cues/actions/CueControlCue.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "cues/list/CueListManager.h"
#include "library/DataModule.h"

namespace
{
const juce::Identifier externalCueIdKey ("ExternalCueId"), externalListIdKey ("ExternalListId"),
    controlActionKey ("controlAction");
}

CueControlCue::CueControlCue() : CueAction (typeId)
{
    updateDefaultName();
}

Cue* CueControlCue::createCopy() const
{
    return createCopyAs<CueControlCue>();
}

void CueControlCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    // An unsigned id such as 3000000000 would turn negative in a 32-bit int, so ids are written as
    // 64-bit numbers and narrowed again on loading.
    tree.setProperty (externalCueIdKey, (juce::int64) externalCueId, nullptr);
    tree.setProperty (externalListIdKey, (juce::int64) externalListId, nullptr);
    tree.setProperty (controlActionKey, controlAction, nullptr);
}

void CueControlCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    externalCueId = (juce::uint32) (juce::int64) tree.getProperty (externalCueIdKey, 0);
    externalListId = (juce::uint32) (juce::int64) tree.getProperty (externalListIdKey, 0);
    controlAction = tree.getProperty (controlActionKey, 0);
}

void CueControlCue::updateDefaultName()
{
    // The action's value is the index, so the names must stay in the order of ControlAction: 2
    // gives "Set Next Cue".
    static const char* const names[] = { "Go Next", "Fire Cue", "Set Next Cue", "Arm List" };

    if (controlAction >= 0 && controlAction < (int) std::size (names))
        setDefaultName (names[controlAction]);
}

bool CueControlCue::wouldRestartItself (const Cue* target) const
{
    // A group starts its children when it is fired, except the sub-groups
    // of a step-in group.
    for (const Cue* c = this; c != nullptr;)
    {
        if (c == target)
            return true;

        // With this cue in group B and B in group A, the walk tests the cue, B, then A. If A is in
        // step-in mode it ends at B, because firing A does not start B. A null target matches
        // nothing.
        const auto* parent = c->getParent();
        if (parent == nullptr || (parent->isStepInMode() && c->isGroup()))
            return false;
        c = parent;
    }

    return false;
}

bool CueControlCue::perform (CueListHost& host, DataModule& dataModule)
{
    setChanged();

    const CueListLock::ScopedMessageThreadLock lock (&host.getCueListLock());
    // False leaves the cue unfinished, so the step is tried again later.
    if (! lock.lockWasGained())
        return false;

    auto& manager = dataModule.getCueListManager();
    CueList* list = nullptr;

    for (int i = 0; i < manager.getNumCueLists() && list == nullptr; ++i)
        if (auto* candidate = manager.getCueList (i); candidate->getCueUid() == externalListId)
            list = candidate;

    // A list that no longer exists ends the cue instead of keeping it running.
    if (list == nullptr)
        return true;

    Cue* cue = nullptr;

    // With id 0, or an id not found among the direct children, the cue stays null and is passed on
    // as null below.
    if (externalCueId != 0)
        for (int i = 0; i < list->getNumChildren() && cue == nullptr; ++i)
            if (auto* child = list->getChild (i); child->getCueUid() == externalCueId)
                cue = child;

    switch (controlAction)
    {
        case goNext:
        {
            // What fireNextCue would fire: the next cue, else the first one.
            auto* next = list->getNextCue();
            if (next == nullptr && list->getNumChildren() > 0)
                next = list->getChild (0);
            if (! wouldRestartItself (next))
                list->fireNextCue();
            break;
        }
        case fireCue:
            if (! wouldRestartItself (cue))
                list->fireCue (cue, true);
            break;
        case setNextCue:
            list->setNextCue (cue);
            break;
        case armList:
            manager.setArmedList (list, true);
            break;
        default:
            break;
    }

    return true;
}
