#pragma once

#include "ui/cues/CueEditorContentBase.h"

class CueControlCue;
class CueList;

/** The "Control Cues" page of a cue control cue: the command, the target
    cue list (any list of the cue list manager, its own too) and, for "Fire
    Cue" and "Go To Cue", the target cue among the list's direct children.
    The group that holds this cue inside the target list cannot be chosen:
    firing it would start this cue again.  Pickers store the lists' and
    cues' CueUids; an id that names nothing current leaves its picker with
    nothing selected while the cue keeps it.  Message thread only. */
class CueControlCueEditor : public CueEditorContentBase,
                            public juce::ComboBox::Listener
{
public:
    CueControlCueEditor (Cue& cue, DataModule& dataModule);
    ~CueControlCueEditor() override;

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void resized() override;

    /** The command picker's item id of a controlAction (0 when none), and
        back. */
    static int commandItemForAction (int controlAction);
    static int actionForCommandItem (int itemId);

    juce::ComboBox& getCommandPicker() noexcept { return commandPicker; }
    juce::ComboBox& getListPicker() noexcept { return listPicker; }
    juce::ComboBox& getCuePicker() noexcept { return cuePicker; }

private:
    CueControlCue* getControlCue() const;
    CueList* findTargetList (const CueControlCue& cue) const;

    juce::ComboBox commandPicker, listPicker, cuePicker;
    juce::Label commandLabel, listLabel, cueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueControlCueEditor)
};
