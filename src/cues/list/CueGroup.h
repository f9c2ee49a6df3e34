#pragma once

#include "cues/list/Cue.h"
#include <functional>

class CueListLock;

/** A cue that holds other cues (type id 16) and runs them when it is fired.

    In the default mode firing the group starts all its children; in
    step-in mode (CueGroupMode) it starts only the children that are not
    groups, and the list steps into its first sub-group.  While the group's
    action runs, its perform ticks the running children: children without
    post-wait run side by side, a child with a post-wait holds back every
    child after it until its action and post-wait are over.

    Message thread: children are inserted, moved and removed there, under
    the list's CueListLock, so a pass of the tick never sees them change.
    The group owns its children and deletes them, last first. */
class CueGroup : public Cue
{
public:
    CueGroup();
    ~CueGroup() override;

    bool takeNeedsRepaint() override;
    bool isGroup() const override { return true; }
    int getNumSubCues() const override { return children.size(); }
    Cue* createCopy() const override;
    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void start (DataModule& dataModule) override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    /** Takes the cue out of the group (with deleteCue also out of its
        list's trigger table, with every cue inside it, and deletes it);
        it also leaves the list's running cues. */
    virtual void removeCue (Cue* cue, bool deleteCue);

    /** A group may hold action cues; the top level of a list holds groups. */
    virtual bool canHoldActions() const { return true; }

    //==========================================================================
    /** Inserts the cue at index (negative or beyond the end: appended) and
        becomes its parent; a cue that is already a child stays where it is.
        With renumber a cue with a number is numbered after its place:
        group number + "." + index, or the index alone. */
    void insertCue (Cue* cue, int index, bool renumber);

    /** Inserts a copy of source at index, renumbered, with its trigger and
        the triggers of every cue inside it registered in the list. */
    void insertCopyOfCue (const Cue* source, int index);

    /** Takes the cue out of its parent group and inserts it here at index,
        without renumbering.  The index is a place among this group's
        children before the move (negative or beyond the end: the end), so
        a cue of this group lands where it was dropped, before the child
        that held that place.  When it comes from another list, that list
        drops the triggers of the cue and of every cue inside it and stops
        running them, and this group's list registers the active ones.
        Refused (false): a cue without a parent, this group itself and any
        group that holds this one. */
    bool moveCue (Cue* cue, int index);

    /** Depth first, in child order; null when none. */
    Cue* findCueById (juce::uint32 cueUid) const;
    Cue* findCueByNumber (const juce::String& cueNumber) const;

    /** Appends one "ChildCue" (Name, Id) per audio cue, depth first, and
        with includeGroups one (Name, Id, IsGroup) per group before its
        children. */
    void buildAudioCueTree (bool includeGroups, juce::ValueTree& node) const;

    int getNumChildren() const noexcept { return children.size(); }
    Cue* getChild (int index) const noexcept { return children[index]; }
    int indexOfChild (const Cue* cue) const noexcept { return children.indexOf (const_cast<Cue*> (cue)); }

    bool isStepInMode() const noexcept { return stepInMode; }
    void setStepInMode (bool stepIn) noexcept { stepInMode = stepIn; }

protected:
    /** The first cue, depth first in child order, that matches; null when none. */
    Cue* findCueWhere (const std::function<bool (const Cue&)>& matches) const;

    /** Collects the cue and every cue inside it. */
    static void collectCues (Cue& cue, juce::Array<Cue*>& cues);

private:
    juce::OwnedArray<Cue> children;
    bool stepInMode = false;

    JUCE_DECLARE_NON_COPYABLE (CueGroup)
};
