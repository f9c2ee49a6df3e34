/*
 * Shows the chain rows in a viewport and keeps two things in step: the container's width with the
 * space the viewport leaves, and the scroll position with the selected chain. The width is
 * refitted when the page or the container changes size, since a taller container can bring up the
 * scroll bar.
 */
#include "ui/pages/ChainViewComp.h"
#include "engine/chains/ProcessorChain.h"
#include "look/ColourPalette.h"
#include "ui/plugins/PluginWindowManager.h"

ChainViewComp::ChainViewComp (DataModule* module, ChainManager* chains, PluginWindowManager* windows)
    : dataModule (module),
      chainManager (chains),
      windowManager (windows),
      container (chains, module, windows)
{
    viewport.setName ("new viewport");
    viewport.setComponentID ("new viewport");
    addAndMakeVisible (viewport);

    viewport.setViewedComponent (&container, false);
    container.setVisible (true);
    container.setSize (100, ChainsContainer::rowPitch);
    container.addComponentListener (this);

    if (windowManager != nullptr)
        windowManager->pluginSelection.addChangeListener (this);

    setSize (600, 400);
}

ChainViewComp::~ChainViewComp()
{
    if (windowManager != nullptr)
        windowManager->pluginSelection.removeChangeListener (this);
    container.removeComponentListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void ChainViewComp::paint (juce::Graphics& g)
{
    g.fillAll (colourPanelBackground.darker (0.4f));
}

void ChainViewComp::resized()
{
    viewport.setBounds (3, 3, getWidth() - 6, getHeight());
    fitContainerWidth();
}

void ChainViewComp::fitContainerWidth()
{
    const int width = juce::jmax (0, viewport.getMaximumVisibleWidth());
    // setSize calls back into componentMovedOrResized; this test ends the loop once the width
    // fits.
    if (container.getWidth() != width)
        container.setSize (width, container.getHeight());
}

void ChainViewComp::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        fitContainerWidth();
}

void ChainViewComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (windowManager == nullptr)
        return;

    // A selected item that is not a chain leaves the view alone.
    auto* chain = dynamic_cast<ProcessorChain*> (windowManager->pluginSelection.getFirst());
    if (chain == nullptr)
        return;

    auto* row = container.findRowFor (chain);
    const int y = row != nullptr ? row->getY() : 0;
    const int top = viewport.getViewPositionY();
    const int height = viewport.getViewHeight();
    // A row counts as in view when it starts at least 120 pixels above the lower edge. With top 0
    // and height 400, a row at 238 stays put and one at 476 is scrolled to.
    if (y < top || y > top + height - 120)
        viewport.setViewPosition (0, y);
}
