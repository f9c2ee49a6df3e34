/*
 * Shows the controller manager's maps in a list box and ties the selected row to the map id stored
 * in the cue. Rows are plain indexes into the manager's current maps, while the cue keeps an id,
 * so refreshFromCue searches for the row again each time. A click goes the other way, from row to
 * map to id. Without a manager the list is simply empty.
 */
#include "ui/cues/ControllerMapCueEditor.h"

#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "cues/actions/ControllerMapCue.h"
#include "library/DataModule.h"
#include "ui/look/RowPainters.h"

ControllerMapCueEditor::ControllerMapCueEditor (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    mapList.setName ("mapList");
    mapList.setComponentID ("mapList");
    mapList.setModel (this);
    addAndMakeVisible (mapList);
    setSize (600, 400);
    refreshFromCue();
}

ControllerMapCueEditor::~ControllerMapCueEditor()
{
    mapList.setModel (nullptr);
}

ControllerMapCue* ControllerMapCueEditor::getMapCue() const
{
    return dynamic_cast<ControllerMapCue*> (getCue());
}

ControllerMap* ControllerMapCueEditor::getMap (int row) const
{
    auto* controllers = getDataModule().getControllerManager();
    return controllers != nullptr && row >= 0 ? controllers->getMaps()[row] : nullptr;
}

void ControllerMapCueEditor::refreshFromCue()
{
    // Comes first so that the list box knows the current number of rows; it ignores a selection
    // beyond the count it last read.
    mapList.updateContent();

    auto* cue = getMapCue();
    auto* controllers = getDataModule().getControllerManager();
    int row = -1;

    // An id of 0 counts as no map chosen and skips the search. The loop ends at the first match:
    // with map ids 7, 9 and 12 and a recall id of 9, row becomes 1 and the third map is not looked
    // at.
    if (cue != nullptr && controllers != nullptr && cue->getRecallId() != 0)
        for (int i = 0; i < controllers->getMaps().size() && row < 0; ++i)
            if (controllers->getMaps()[i]->getMapId() == cue->getRecallId())
                row = i;

    if (row >= 0)
        mapList.selectRow (row, false, true);
    else
        mapList.deselectAllRows();

    mapList.repaint();
}

void ControllerMapCueEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (18.0f, juce::Font::plain));
    g.drawText ("Select Controller Map:", 2, 4, 200, 20, juce::Justification::centredLeft, true);
}

void ControllerMapCueEditor::resized()
{
    mapList.setBounds (2, 28, juce::roundToInt (getWidth() / 2.0), getHeight() - 30);
}

int ControllerMapCueEditor::getNumRows()
{
    auto* controllers = getDataModule().getControllerManager();
    return controllers != nullptr ? controllers->getMaps().size() : 0;
}

void ControllerMapCueEditor::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                               bool rowIsSelected)
{
    auto* map = getMap (rowNumber);
    paintListRow (map != nullptr ? map->getName() : juce::String(), g, width, height, rowIsSelected,
                  juce::Colour(), juce::Colour(), 3);
}

void ControllerMapCueEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* cue = getMapCue();
    auto* map = getMap (row);
    // Either can be missing at the time of a click: the cue may be deleted, or the row may no
    // longer have a map.
    if (cue == nullptr || map == nullptr)
        return;

    cue->setRecallId (map->getMapId());
    cue->sendChangeMessage();
}
