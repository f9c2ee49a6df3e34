/*
 * Edits which command a cue sends to which cue list and cue. refreshFromCue rebuilds the pickers
 * from the cue and the list manager without notifying, and comboBoxChanged turns a choice back
 * into an action or a uid and broadcasts the change. Pickers work with item ids that are an index
 * plus one, because a combo box reserves 0 for no selection, while the cue stores uids. Positions
 * are therefore translated on every read and write, and the cue picker depends on the list found
 * first.
 */
#include "ui/cues/CueControlCueEditor.h"

#include "cues/actions/CueControlCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "library/DataModule.h"
#include "ui/cues/CueEditorControls.h"

namespace
{
// Command picker item id - 1 -> controlAction.
constexpr int actionsByItem[] = { CueControlCue::fireCue, CueControlCue::goNext, CueControlCue::setNextCue,
                                  CueControlCue::armList };
} // namespace

CueControlCueEditor::CueControlCueEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    CueEditorControls::setUpPicker (commandPicker, "cmbCommand",
                                    "The action that should be performed on the Cue/Cuelist");
    commandPicker.addItem ("Fire Cue", 1);
    commandPicker.addItem ("Fire Next Cue In List", 2);
    commandPicker.addItem ("Go To Cue (Set as \"Next\")", 3);
    commandPicker.addItem ("Arm List", 4);
    CueEditorControls::setUpPicker (listPicker, "cmbList", "The target cue list", "Select List");
    CueEditorControls::setUpPicker (cuePicker, "cmbCue", "The target cue", "Select Cue");

    CueEditorControls::setUpCaption (commandLabel, "commandLabel", "Command:");
    CueEditorControls::setUpCaption (listLabel, "listLabel", "List:");
    CueEditorControls::setUpCaption (cueLabel, "cueLabel", "Cue:");

    for (auto* picker : { &commandPicker, &listPicker, &cuePicker })
    {
        picker->addListener (this);
        addAndMakeVisible (picker);
    }
    for (auto* label : { &commandLabel, &listLabel, &cueLabel })
        addAndMakeVisible (label);

    setSize (600, 400);
    refreshFromCue();
}

CueControlCueEditor::~CueControlCueEditor() = default;

int CueControlCueEditor::commandItemForAction (int controlAction)
{
    // Searches the table for the action and returns its position plus one, so setNextCue, at index
    // 2, gives item 3. An action outside the table gives 0.
    for (int i = 0; i < (int) std::size (actionsByItem); ++i)
        if (actionsByItem[i] == controlAction)
            return i + 1;
    return 0;
}

int CueControlCueEditor::actionForCommandItem (int itemId)
{
    // The reverse of commandItemForAction: item 3 reads index 2, setNextCue. Anything outside 1 to
    // 4, such as the 0 of an empty selection, gives -1, which comboBoxChanged takes as nothing to
    // store.
    return itemId >= 1 && itemId <= (int) std::size (actionsByItem) ? actionsByItem[itemId - 1] : -1;
}

CueControlCue* CueControlCueEditor::getControlCue() const
{
    return dynamic_cast<CueControlCue*> (getCue());
}

CueList* CueControlCueEditor::findTargetList (const CueControlCue& cue) const
{
    auto& lists = getDataModule().getCueListManager();
    // Compares uids, not positions, so the target is still found after the lists change their
    // order. Returns null when no current list has the stored id.
    for (int i = 0; i < lists.getNumCueLists(); ++i)
        if (auto* list = lists.getCueList (i); list != nullptr && list->getCueUid() == cue.externalListId)
            return list;
    return nullptr;
}

void CueControlCueEditor::refreshFromCue()
{
    auto* cue = getControlCue();
    if (cue == nullptr)
        return;

    if (const auto item = commandItemForAction (cue->controlAction); item != 0)
    {
        commandPicker.setSelectedId (item, juce::dontSendNotification);
        // Only Fire Cue (1) and Go To Cue (3) need a cue; the other two commands act on the list
        // as a whole.
        cuePicker.setVisible (item == 1 || item == 3);
    }

    listPicker.clear (juce::dontSendNotification);
    auto& lists = getDataModule().getCueListManager();
    // Lists without a name are left out, but the item id still comes from the manager's index.
    // With the second of three lists unnamed, the ids are 1 and 3, and choosing 3 leads
    // comboBoxChanged to index 2, the right list.
    for (int i = 0; i < lists.getNumCueLists(); ++i)
        if (auto* list = lists.getCueList (i); list != nullptr && list->getDisplayName().isNotEmpty())
            listPicker.addItem (list->getDisplayName(), i + 1);

    auto* target = findTargetList (*cue);
    if (target != nullptr)
        for (int i = 0; i < lists.getNumCueLists(); ++i)
            if (lists.getCueList (i) == target)
                listPicker.setSelectedId (i + 1, juce::dontSendNotification);

    // Cleared before the early return, so that without a target list no cues of an earlier one
    // stay on offer.
    cuePicker.clear (juce::dontSendNotification);
    if (target == nullptr)
        return;

    for (int i = 0; i < target->getNumChildren(); ++i)
    {
        auto* child = target->getChild (i);
        cuePicker.addItem (child->getCueNumber() + " - " + child->getDisplayName(), i + 1);

        // The group holding this cue would start it again.
        if (child == cue->getParent())
            cuePicker.setItemEnabled (i + 1, false);
    }

    // A stored id of 0 means no cue is chosen and matches nothing.
    for (int i = 0; i < target->getNumChildren(); ++i)
        if (cue->externalCueId != 0 && target->getChild (i)->getCueUid() == cue->externalCueId)
            cuePicker.setSelectedId (i + 1, juce::dontSendNotification);
}

void CueControlCueEditor::comboBoxChanged (juce::ComboBox* combo)
{
    auto* cue = getControlCue();
    if (cue == nullptr)
        return;

    if (combo == &commandPicker)
    {
        const auto action = actionForCommandItem (commandPicker.getSelectedId());
        if (action < 0)
            return;

        cue->controlAction = action;
        // Follows the new action and precedes the broadcast, so listeners find the action and the
        // name already updated.
        cue->updateDefaultName();
        cue->sendChangeMessage();
    }
    else if (combo == &listPicker)
    {
        auto& lists = getDataModule().getCueListManager();
        const auto index = listPicker.getSelectedId() - 1;
        // No selection gives index -1, which must not reach the manager; the list itself can also
        // be null.
        if (auto* list = index >= 0 ? lists.getCueList (index) : nullptr)
        {
            cue->externalListId = list->getCueUid();
            cue->sendChangeMessage();
        }
    }
    else if (combo == &cuePicker)
    {
        auto* list = findTargetList (*cue);
        const auto index = cuePicker.getSelectedId() - 1;
        // The list is looked up afresh, and may have lost children since the picker was filled, so
        // the index is checked against its present size.
        if (list != nullptr && index >= 0 && index < list->getNumChildren())
        {
            cue->externalCueId = list->getChild (index)->getCueUid();
            cue->sendChangeMessage();
        }
    }
}

void CueControlCueEditor::resized()
{
    commandLabel.setBounds (2, 5, 150, 24);
    commandPicker.setBounds (5, 30, 179, 24);
    listLabel.setBounds (192, 5, 150, 24);
    listPicker.setBounds (195, 30, 179, 24);
    cueLabel.setBounds (384, 5, 150, 24);
    cuePicker.setBounds (387, 30, 179, 24);
}
