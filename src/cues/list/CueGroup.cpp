/*
 * Holds an ordered tree of cues, runs it and edits it. start fires the children at once, and
 * perform ticks the running ones in order on each pass, stopping at a child whose post-wait is not
 * over. insertCue and removeCue change the children and parent links under the list's lock, and
 * moving, copying and loading are built on them. A child belongs to the group until removeCue
 * hands it back or deletes it. Lookups go depth first through the sub-groups.
 */
#include "cues/list/CueGroup.h"
#include "cues/list/CueFactory.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "engine/ids/ControllableIds.h"
#include "cues/list/CueIds.h"

CueGroup::CueGroup() : Cue (CueFactory::groupTypeId)
{
    setCueName ("Cue");
}

CueGroup::~CueGroup()
{
    for (int i = children.size(); --i >= 0;)
        children.remove (i);
}

//==============================================================================
bool CueGroup::takeNeedsRepaint()
{
    bool any = false;
    // The child is asked first: with the operands swapped, the first true would leave the flags of
    // the later children untaken.
    for (auto* child : children)
        any = child->takeNeedsRepaint() || any;
    return any;
}

Cue* CueGroup::createCopy() const
{
    return createCopyAs<CueGroup>();
}

void CueGroup::saveToTree (juce::ValueTree& tree) const
{
    Cue::saveToTree (tree);
    tree.setProperty (CueIds::CueGroupMode, stepInMode, nullptr);

    juce::ValueTree items (CueIds::CueGroupSubItems);
    for (auto* child : children)
    {
        juce::ValueTree node (CueIds::VRCue);
        child->saveToTree (node);
        items.appendChild (node, nullptr);
    }
    tree.appendChild (items, nullptr);
}

void CueGroup::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    Cue::loadFromTree (tree, asNewCue);
    stepInMode = tree.getProperty (CueIds::CueGroupMode, false);

    const auto items = tree.getChildWithName (CueIds::CueGroupSubItems);
    for (int i = 0; i < items.getNumChildren(); ++i)
    {
        const auto node = items.getChild (i);
        // A skipped node leaves no hole: an index past the end appends, so the cues keep their
        // order.
        if (! node.hasType (CueIds::VRCue))
            continue;

        // Inserted before it reads its tree, so that its trigger finds the list.
        if (auto* cue = CueFactory::createCueOfType (node.getProperty (CueIds::CueTypeId, 0)))
        {
            insertCue (cue, i, asNewCue);
            cue->loadFromTree (node, asNewCue);
        }
    }
}

void CueGroup::start (DataModule& dataModule)
{
    resetRunState();

    // In step-in mode a child group is not fired along with this one, and perform does not tick it
    // unless it was fired by itself.
    for (auto* child : children)
        if (! (stepInMode && child->isGroup()))
            child->start (dataModule);
}

bool CueGroup::perform (CueListHost& host, DataModule& dataModule)
{
    bool anyRunning = false;

    for (auto* child : children)
    {
        if (child->isRunningFlagSet())
        {
            child->tick (host, dataModule);
            anyRunning = anyRunning || child->isRunningFlagSet();
        }

        // True from the firing on, so a post-wait also holds back the next cue during the action.
        // With 10 ms on A, whose action ends in its first tick, passes 1 and 2 leave at A with 0
        // and 5 ms counted; pass 3 counts 10 and goes on to B. Returning false keeps this group's
        // tick calling perform.
        if (child->isHoldingPostWait())
        {
            setRunning (true);
            setActionFinished (false);
            return false;
        }
    }

    // A group without children, or with none running, is finished at once.
    setRunning (anyRunning);
    return ! anyRunning;
}

//==============================================================================
void CueGroup::collectCues (Cue& cue, juce::Array<Cue*>& cues)
{
    cues.add (&cue);

    if (auto* group = dynamic_cast<CueGroup*> (&cue))
        for (auto* child : group->children)
            collectCues (*child, cues);
}

void CueGroup::insertCue (Cue* cue, int index, bool renumber)
{
    if (cue == nullptr)
        return;

    if (children.contains (cue))
    {
        sendChangeMessage();
        return;
    }

    {
        const CueListLock::ScopedEdit edit (findCueListLock());
        children.insert (index, cue);
        cue->setParent (this);
    }

    // Only a cue that had a number gets a new one: index 2 in group 3 makes "3.2", in a group
    // without a number "2". This comes after setParent, so that setCueNumber finds the list's
    // lock.
    if (renumber && cue->getCueNumber().isNotEmpty())
    {
        const auto own = getCueNumber();
        cue->setCueNumber (own.isNotEmpty() ? own + "." + juce::String (index) : juce::String (index));
        cue->sendChangeMessage();
    }

    sendChangeMessage();
}

void CueGroup::removeCue (Cue* cue, bool deleteCue)
{
    auto* list = getCueList();
    // Declared outside the locked block so that the cue is destroyed after the lock is released,
    // at the reset below.
    std::unique_ptr<Cue> doomed;

    {
        const CueListLock::ScopedEdit edit (findCueListLock());

        if (cue != nullptr && list != nullptr)
        {
            juce::Array<Cue*> inside;
            collectCues (*cue, inside);

            if (deleteCue)
            {
                juce::Array<juce::uint32> uids;
                for (auto* c : inside)
                    uids.add (c->getCueUid());
                list->removeTriggersOf (uids);
            }

            // Cues inside a deleted group may have been fired on their own:
            // none of them may stay among the running cues.
            if (children.contains (cue))
                for (auto* c : (deleteCue ? inside : juce::Array<Cue*> { cue }))
                    list->removeRunningCue (c);
        }

        if (children.contains (cue))
        {
            // False takes the cue out without deleting it; unless doomed takes it over, it now
            // belongs to the caller.
            children.removeObject (cue, false);
            cue->setParent (nullptr);

            if (deleteCue)
                doomed.reset (cue);
        }
    }

    doomed.reset();
    sendChangeMessage();
}

void CueGroup::insertCopyOfCue (const Cue* source, int index)
{
    if (source == nullptr)
        return;

    auto* copy = source->createCopy();
    insertCue (copy, index, true);

    // The copy read its tree outside any list: register its triggers now,
    // those of the cues inside a copied group too.
    juce::Array<Cue*> inside;
    collectCues (*copy, inside);
    for (auto* c : inside)
        c->getTrigger().setActive (c->getTrigger().isActive());

    copy->sendChangeMessage();
}

bool CueGroup::moveCue (Cue* cue, int index)
{
    if (cue == nullptr || cue->getParent() == nullptr)
        return false;

    // A group must not move into itself or into a group below it: the parent chain would become a
    // ring, and getCueList would never end.
    for (const Cue* c = this; c != nullptr; c = c->getParent())
        if (c == cue)
            return false;

    auto* from = cue->getCueList();
    auto* to = getCueList();
    const bool acrossLists = from != to;

    juce::Array<Cue*> inside;
    collectCues (*cue, inside);

    // One edit from the old list's side to the new one's: no pass sees the
    // cues in one list with their triggers or running entries in the other.
    const CueListLock::ScopedEdit fromEdit (from != nullptr ? cue->findCueListLock() : nullptr);
    // removeCue and insertCue below take these locks again, so ScopedEdit has to nest within one
    // thread.
    const CueListLock::ScopedEdit toEdit (findCueListLock());

    if (acrossLists && from != nullptr)
    {
        juce::Array<juce::uint32> uids;
        for (auto* c : inside)
            uids.add (c->getCueUid());
        from->removeTriggersOf (uids);

        for (auto* c : inside)
            from->removeRunningCue (c);
    }

    // The index is a place among the children as they stand, the moved cue
    // among them: taking the cue out first moves every later place up one.
    if (cue->getParent() == this)
    {
        // With A B C D, moving A to 3 (before D) gives 2, and after the removal A lands between C
        // and D. An index of -1 means the end: it becomes 4, then 3, the size once the cue is out.
        const int from = children.indexOf (cue);
        if (index < 0 || index > children.size())
            index = children.size();
        if (from < index)
            --index;
    }

    cue->getParent()->removeCue (cue, false);
    insertCue (cue, index, false);

    // Within one list the triggers stayed registered; across lists they were taken out above, and
    // only active ones are entered in the new list.
    if (acrossLists && to != nullptr)
        for (auto* c : inside)
            if (c->getTrigger().isActive())
                to->registerTrigger (c->getTrigger());

    return true;
}

//==============================================================================
Cue* CueGroup::findCueWhere (const std::function<bool (const Cue&)>& matches) const
{
    // A group is tested before its children and the first match wins, so of two cues with the same
    // number the upper one is found. This group itself is not tested.
    for (auto* child : children)
    {
        if (matches (*child))
            return child;

        if (auto* group = dynamic_cast<CueGroup*> (child))
            if (auto* found = group->findCueWhere (matches))
                return found;
    }

    return nullptr;
}

Cue* CueGroup::findCueById (juce::uint32 cueUid) const
{
    return findCueWhere ([cueUid] (const Cue& c) { return c.getCueUid() == cueUid; });
}

Cue* CueGroup::findCueByNumber (const juce::String& cueNumber) const
{
    return findCueWhere ([&cueNumber] (const Cue& c) { return c.getCueNumber() == cueNumber; });
}

void CueGroup::buildAudioCueTree (bool includeGroups, juce::ValueTree& node) const
{
    for (auto* child : children)
    {
        if (child->getCueTypeId() == CueFactory::audioCueTypeId)
        {
            juce::ValueTree entry (CueIds::ChildCue);
            entry.setProperty (ControllableIds::Name, child->getDisplayName(), nullptr);
            entry.setProperty (CueIds::Id, (juce::int64) child->getCueUid(), nullptr);
            node.appendChild (entry, nullptr);
        }
        else if (auto* group = dynamic_cast<CueGroup*> (child))
        {
            if (includeGroups)
            {
                juce::ValueTree entry (CueIds::ChildCue);
                entry.setProperty (ControllableIds::Name, child->getDisplayName(), nullptr);
                entry.setProperty (CueIds::Id, (juce::int64) child->getCueUid(), nullptr);
                entry.setProperty (CueIds::IsGroup, true, nullptr);
                node.appendChild (entry, nullptr);
            }

            // The same node is passed down, so the result is flat: audio cue A, group G holding B,
            // then C give A, G, B, C, or A, B, C without groups.
            group->buildAudioCueTree (includeGroups, node);
        }
    }
}
