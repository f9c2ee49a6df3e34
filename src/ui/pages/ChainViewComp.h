#pragma once

#include "ui/pages/ChainsContainer.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ChainManager;
class DataModule;
class PluginWindowManager;

/** The chains page, the page of view mode 1: every chain of the project as
    a row (header box and plug-in strip) in a vertically scrolling view,
    with the add-chain button below the last row.  It follows the chain
    manager, the chains and the plug-in selection; selecting a chain whose
    row is out of view scrolls that row to the top.  Message thread only. */
class ChainViewComp : public juce::Component,
                      public juce::ChangeListener,
                      private juce::ComponentListener
{
public:
    ChainViewComp (DataModule* dataModule, ChainManager* chainManager, PluginWindowManager* windowManager);
    ~ChainViewComp() override;

    ChainsContainer& getContainer() noexcept { return container; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    /** The rows take the width the view leaves beside its scroll bar. */
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void fitContainerWidth();

    DataModule* dataModule;
    ChainManager* chainManager;
    PluginWindowManager* windowManager;
    juce::Viewport viewport;
    ChainsContainer container;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainViewComp)
};
