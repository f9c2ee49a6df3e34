#pragma once

#include "ui/look/IconButton.h"
#include "ui/pages/ChainPlugBox.h"
#include "ui/pages/ChainUiCompBase.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PluginWindowManager;

/** The plug-in strip of a chain's row: one ChainPlugBox per plug-in of the
    chain, in processing order, with a small round add button before the
    first box, between any two and after the last ("add0" .. "addN"; add
    button k inserts a plug-in chosen in the plug-in chooser at index k).

    It follows its chain: on every bind and every processorChanged or
    processorChannelsChanged it makes the box count equal to the plug-in
    count (new boxes at the end, surplus ones taken from the front) and
    points box i at plug-in i; a box that already shows its plug-in does
    nothing.  A strip of n boxes is 21 + 209 n pixels wide.  Transparent.
    Message thread only. */
class ChainAreaComp : public juce::Component,
                      public ChainUiCompBase,
                      public juce::Button::Listener
{
public:
    ChainAreaComp (DataModule* dataModule, PluginWindowManager* windowManager);
    ~ChainAreaComp() override;

    /** Appends one add button, named after the box count. */
    void addAddButton();

    /** Lets the user choose a plug-in in the chooser, which points at the
        anchor's area on the screen, and inserts it at the index (negative:
        the end).  Nothing
        when the user chooses none or the plug-in does not load. */
    void insertPluginAt (int index, juce::Rectangle<int> anchorArea);

    /** The insertion index for a point of the strip: the number of boxes
        whose centre lies left of x. */
    int indexForPosition (int x) const;

    /** Takes the height of the viewport that shows the strip, less its
        horizontal scroll bar while that shows. */
    void fitHeightToViewport();

    int getNumBoxes() const noexcept { return boxes.size(); }
    ChainPlugBox* getBox (int index) const noexcept { return boxes[index]; }
    IconButton* getAddButton (int index) const noexcept { return addButtons[index]; }

    static constexpr int boxWidth = 188;
    static constexpr int addButtonSize = 17;
    static constexpr int boxPitch = addButtonSize + boxWidth + 4;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

protected:
    void processorDetached (VrProcessorBase*) override {}
    void rebuildContent() override { syncBoxes(); }
    void refreshState() override { syncBoxes(); }

private:
    void syncBoxes();

    DataModule* dataModule;
    PluginWindowManager* windowManager;
    juce::OwnedArray<ChainPlugBox> boxes;
    juce::OwnedArray<IconButton> addButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainAreaComp)
};
