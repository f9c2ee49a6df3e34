#pragma once

#include "ui/cues/CueEditorContentBase.h"

class ControllerMap;
class ControllerMapCue;

/** The "Controller Map" page of a controller map cue: the controller maps
    of the controller manager, one row each; a click makes the row's map
    the one the cue makes active (the cue's name is left alone).  The row
    of the cue's map is selected; a map id that names no current map
    selects none while the cue keeps it.  Message thread only. */
class ControllerMapCueEditor : public CueEditorContentBase,
                               public juce::ListBoxModel
{
public:
    ControllerMapCueEditor (Cue& cue, DataModule& dataModule);
    ~ControllerMapCueEditor() override;

    void refreshFromCue() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    juce::ListBox& getList() noexcept { return mapList; }

private:
    ControllerMapCue* getMapCue() const;
    ControllerMap* getMap (int row) const;

    juce::ListBox mapList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapCueEditor)
};
