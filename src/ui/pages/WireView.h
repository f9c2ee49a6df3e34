#pragma once

#include "ui/pages/GraphView.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The wire page, the page of view mode 4: the graph view inside a
    viewport. */
class WireView : public juce::Component
{
public:
    explicit WireView (DataModule* dataModule);
    ~WireView() override;

    GraphView& getGraphView() noexcept { return graphView; }

    void resized() override;

private:
    DataModule* dataModule;
    GraphView graphView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WireView)
};
