#pragma once

#include "cues/list/CueFactory.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** One item of the cue tool bar: the icon of a cue type that the user drags
    onto a cue tree, which then asks the item (a CueFactory) for a new cue
    of its type.  Its tool bar item id is the cue type id.

    The drag starts at the mouse press (the drag-and-drop container above
    the tool bar starts it, "CueListToolItem", no dragging to other
    windows); a click without a drop does nothing.  The item is a square as
    wide as the bar is deep, narrower when the bar is too short for all the
    items, so that every item stays on the bar.  Message thread only. */
class CueListToolItem : public juce::ToolbarButton,
                        public CueFactory
{
public:
    CueListToolItem (int cueTypeId, const juce::String& label, const juce::String& tooltip);
    ~CueListToolItem() override;

    static constexpr const char* dragDescription = "CueListToolItem";

    bool getToolbarItemSizes (int toolbarDepth, bool isToolbarVertical, int& preferredSize, int& minSize,
                              int& maxSize) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListToolItem)
};
