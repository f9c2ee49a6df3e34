#pragma once

class Cue;

/** Turns a cue type id (CueTypeId, stored in project files) back into a new
    cue of the right class.

    Ids: 0 plain cue, 16 group, 17 to 33 the action cues; ids 1 to 15 and
    everything else make no cue.  A cue list is never made here (lists are
    made by the cue list manager) although it carries the group's id.

    The user interface's cue toolbar items derive from it, one per type:
    createCue makes a cue of the item's type. */
class CueFactory
{
public:
    static constexpr int plainTypeId = 0;
    static constexpr int groupTypeId = 16;
    static constexpr int firstActionTypeId = 17;
    static constexpr int audioCueTypeId = 31;
    static constexpr int lastActionTypeId = 33;

    explicit CueFactory (int cueTypeId) : typeId (cueTypeId) {}
    virtual ~CueFactory() = default;

    /** A new cue of the type, built by its default constructor; owned by the
        caller.  Null for an id outside the table. */
    static Cue* createCueOfType (int cueTypeId);

    Cue* createCue() const { return createCueOfType (typeId); }
    int getCueTypeId() const noexcept { return typeId; }

private:
    int typeId;
};
