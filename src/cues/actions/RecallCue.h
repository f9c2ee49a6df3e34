#pragma once

#include "cues/actions/CueAction.h"

/** The base of the cues that recall one stored thing of the program by its
    id (a workspace, a view set, a controller map): the id is stored under a
    key of the subclass, and the recall runs on the message thread (held
    through the lists' lock; a step that cannot have it now is made again at
    the next tick).  The cue finishes in the step in which it recalls. */
class RecallCue : public CueAction
{
public:
    RecallCue (int cueTypeId, const juce::Identifier& idKey, const juce::String& defaultName);

    void saveToTree (juce::ValueTree& tree) const override;
    void loadFromTree (const juce::ValueTree& tree, bool asNewCue) override;
    void updateDefaultName() override;
    bool perform (CueListHost& host, DataModule& dataModule) override;

    int getRecallId() const noexcept { return recallId; }
    void setRecallId (int id) noexcept { recallId = id; }

    /** The editors name the cue after what it recalls; the name is stored
        with the cue, and updateDefaultName gives the plain one back. */
    void setRecalledName (const juce::String& name) { setDefaultName (name); }

protected:
    /** Recalls the thing with this id; the message thread is held. */
    virtual void recall (DataModule& dataModule, int id) = 0;

private:
    const juce::Identifier idKey;
    const juce::String defaultName;
    int recallId = 0;
};
