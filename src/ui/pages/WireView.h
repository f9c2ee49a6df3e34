#pragma once

#include "ui/look/IconButton.h"
#include "ui/pages/GraphView.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PluginWindowManager;

/** The wire page, the page of view mode 4: the graph view on a plain
    component named "Container" inside a viewport, and the zoom buttons
    above it, which trigger the "Zoom In Wire View" and "Zoom Out Wire View"
    commands. */
class WireView : public juce::Component
{
public:
    explicit WireView (DataModule* dataModule, PluginWindowManager* windowManager = nullptr);
    ~WireView() override;

    GraphView& getGraphView() noexcept { return graphView; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getContainer() noexcept { return container; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int buttonSize = 24;

private:
    DataModule* dataModule;
    juce::Viewport viewport;
    juce::Component container { "Container" };
    GraphView graphView;
    IconButton zoomInButton { "Zoom In Button", {} };
    IconButton zoomOutButton { "Zoom Out Button", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WireView)
};
