#pragma once

#include "ui/pages/ChainAreaComp.h"
#include "ui/pages/ChainInputBox.h"
#include "ui/pages/ChainUiCompBase.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PluginWindowManager;

/** One row of the chains page: the chain's header box, then its plug-in
    strip in a horizontally scrolling viewport ("Plug Viewport").  A press
    on the row or its header selects the chain.

    A plug-in box dropped on the row outside the boxes (on the header, an
    add button, empty strip space, or its own box) lands at the gap under
    the pointer, found from the boxes' real positions (over the header: at
    the end).  From another chain it moves there, or with Ctrl or Alt held
    a copy goes there; from this chain only a copy is made, so a box
    dropped back where it was changes nothing.  Opaque.  Message thread
    only. */
class ChainUiComp : public juce::Component,
                    public ChainUiCompBase,
                    public juce::DragAndDropTarget
{
public:
    ChainUiComp (DataModule* dataModule, PluginWindowManager* windowManager);
    ~ChainUiComp() override;

    /** The insertion index of a drop at a point of the row (-1: the end). */
    int dropIndexAt (juce::Point<int> rowPosition) const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    static constexpr int headerWidth = 132;

    ChainInputBox header;
    juce::Viewport plugViewport;
    ChainAreaComp area;

protected:
    void processorDetached (VrProcessorBase*) override {}
    void rebuildContent() override;
    void refreshState() override {}

private:
    DataModule* dataModule;
    PluginWindowManager* windowManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainUiComp)
};
