#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The row component of list boxes whose rows can be dragged elsewhere (for
    example plug-in snapshots onto cues).  A press selects rows as the list
    box would and reports the click to the list box model; a double click
    goes to the model; dragging starts a drag with getDragDescription, which
    may leave the window.  Each row is the drag-and-drop container of its
    own drags.

    The list box model's refreshComponentForRow makes the row with its list
    box and sets isSelected, isCurrent, isFlagged and rowNumber each time it
    hands the row out.  Rows paint through paintListRow: the warning colour
    behind a flagged row, the selection blue behind the current one.
    Message thread only. */
class DraggableListBoxItem : public juce::Component,
                             public juce::DragAndDropContainer
{
public:
    explicit DraggableListBoxItem (juce::ListBox* owner = nullptr) : listBox (owner) {}

    juce::ListBox* listBox = nullptr; // not owned
    bool isSelected = false;
    bool isCurrent = false; // stands for the current object of its list
    bool isFlagged = false; // stands for an object in a warning state
    int rowNumber = 0;

    /** The text shown in the row. */
    virtual juce::String getRowText() = 0;
    /** The description of a drag started from the row. */
    virtual juce::String getDragDescription() = 0;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    juce::ListBoxModel* getModel() const { return listBox != nullptr ? listBox->getModel() : nullptr; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableListBoxItem)
};
