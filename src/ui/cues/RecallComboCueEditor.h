#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include <vector>

class RecallCue;

/** The base of the pages that pick, by id, the thing a recall cue recalls
    from a list kept by the user interface (a view set, a workspace): a
    caption over a picker, refilled from the current list at every refresh
    (text: the item's name; item id: its position + 1).  A choice stores the
    item's id in the cue and names the cue after it (the prefix and the
    item's name); an id that names no current item (or 0, none) leaves
    nothing selected while the cue keeps it.  Message thread only. */
class RecallComboCueEditor : public CueEditorContentBase,
                             public juce::ComboBox::Listener
{
public:
    ~RecallComboCueEditor() override;

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void resized() override;

    juce::ComboBox& getPicker() noexcept { return picker; }
    juce::Label& getCaption() noexcept { return caption; }

protected:
    /** One item that can be recalled: its id and its name. */
    struct Item
    {
        int id = 0;
        juce::String name;
    };

    /** The page of cues of the type, with its caption text, the prefix of
        the cue's name and where the picker lies. */
    RecallComboCueEditor (Cue& cue, DataModule& dataModule, int cueTypeId, const juce::String& captionText,
                          const juce::String& namePrefix, juce::Point<int> pickerPosition);

    /** The current items, in their list's order; empty without a user
        interface. */
    virtual std::vector<Item> getItems() const = 0;

private:
    RecallCue* getRecallCue() const;

    const int cueTypeId;
    const juce::String namePrefix;
    const juce::Point<int> pickerPosition;
    juce::ComboBox picker;
    juce::Label caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecallComboCueEditor)
};
