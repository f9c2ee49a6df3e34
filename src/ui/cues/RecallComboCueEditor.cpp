/*
 * Fills a picker from the items a subclass supplies and writes the chosen one to the recall cue.
 * The subclass must call refreshFromCue once it is built, since getItems is pure virtual and
 * cannot be reached from this constructor. Both the refill and the choice ask getItems anew, and
 * an item's position ties the two together.
 */
#include "ui/cues/RecallComboCueEditor.h"

#include "cues/actions/RecallCue.h"
#include "ui/cues/CueEditorControls.h"

RecallComboCueEditor::RecallComboCueEditor (Cue& c, DataModule& dm, int typeId, const juce::String& captionText,
                                            const juce::String& prefix, juce::Point<int> position)
    : CueEditorContentBase (c, dm), cueTypeId (typeId), namePrefix (prefix), pickerPosition (position)
{
    CueEditorControls::setUpPicker (picker, "cmbWorkspace");
    picker.addListener (this);
    addAndMakeVisible (picker);
    CueEditorControls::setUpCaption (caption, "caption", captionText);
    addAndMakeVisible (caption);
    setSize (600, 400);
    // The subclass's items exist only once it is built: it refreshes then.
}

RecallComboCueEditor::~RecallComboCueEditor() = default;

RecallCue* RecallComboCueEditor::getRecallCue() const
{
    auto* cue = getCue();
    // The type id is compared before the cast, so a recall cue of another type is not edited by
    // this page.
    return cue != nullptr && cue->getCueTypeId() == cueTypeId ? dynamic_cast<RecallCue*> (cue) : nullptr;
}

void RecallComboCueEditor::refreshFromCue()
{
    // Clearing silently matters: a notification would reach comboBoxChanged with nothing selected
    // and set the cue's recall id to 0.
    picker.clear (juce::dontSendNotification);

    auto* cue = getRecallCue();
    if (cue == nullptr)
        return;

    const auto items = getItems();
    // Nameless items are skipped but still use up their position, so the names "A", "" and "C" get
    // the item ids 1 and 3.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name.isNotEmpty())
            picker.addItem (items[i].name, (int) i + 1);

    for (size_t i = 0; i < items.size() && cue->getRecallId() != 0; ++i)
        if (items[i].id == cue->getRecallId())
        {
            picker.setSelectedId ((int) i + 1, juce::dontSendNotification);
            break;
        }
}

void RecallComboCueEditor::comboBoxChanged (juce::ComboBox* combo)
{
    auto* cue = getRecallCue();
    if (combo != &picker || cue == nullptr)
        return;

    const auto items = getItems();
    // Item id 1 is items[0]. With nothing selected the id is 0 and the index -1, which takes the
    // branch that stores no recall id.
    const auto index = picker.getSelectedId() - 1;

    if (index >= 0 && index < (int) items.size())
    {
        cue->setRecallId (items[(size_t) index].id);
        cue->setRecalledName (namePrefix + items[(size_t) index].name);
    }
    else
    {
        cue->setRecallId (0);
    }

    cue->sendChangeMessage();
}

void RecallComboCueEditor::resized()
{
    caption.setBounds (2, 5, 150, 24);
    picker.setBounds (pickerPosition.x, pickerPosition.y, 283, 24);
}
