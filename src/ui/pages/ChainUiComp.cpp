/*
 * Lays out one chain row and connects its parts. Binding a processor through the base class leads
 * to rebuildContent, which passes it on to the header and the strip, so all three show the same
 * chain. Drops that reach the row are turned into an insertion index in the strip and handed to
 * ChainPlugBox::placePlugin.
 */
#include "ui/pages/ChainUiComp.h"
#include "engine/AudioCore.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "ui/look/DragDescriptions.h"
#include "library/DataModule.h"
#include "ui/plugins/PluginWindowManager.h"

namespace
{
ChainManager* chainManagerOf (DataModule* dataModule)
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    return core != nullptr ? &core->getChainManager() : nullptr;
}
} // namespace

ChainUiComp::ChainUiComp (DataModule* module, PluginWindowManager* windows)
    : header (chainManagerOf (module), windows), area (module, windows), dataModule (module), windowManager (windows)
{
    addAndMakeVisible (header);

    plugViewport.setName ("Plug Viewport");
    plugViewport.setComponentID ("Plug Viewport");
    plugViewport.setScrollBarThickness (10);
    plugViewport.setScrollBarsShown (false, true, false, false);
    addAndMakeVisible (plugViewport);

    plugViewport.setViewedComponent (&area, false);
    area.setSize (20, 30);

    setOpaque (true);
    // Mouse presses on the header do not reach its parent by themselves, so the row listens there
    // to select the chain. False leaves out the header's own children.
    header.addMouseListener (this, false);
    setSize (600, 115);
}

ChainUiComp::~ChainUiComp()
{
    header.removeMouseListener (this);
    // The viewport does not own area, so it lets go of it before the members are destroyed.
    plugViewport.setViewedComponent (nullptr, false);
}

void ChainUiComp::rebuildContent()
{
    header.setProcessor (getProcessor());
    area.setProcessor (getProcessor());
}

void ChainUiComp::resized()
{
    header.setBounds (2, 2, headerWidth, getHeight() - 4);
    plugViewport.setBounds (2 + headerWidth, 2, getWidth() - 2 - headerWidth, 111);
    area.fitHeightToViewport();
}

void ChainUiComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ChainUiComp::mouseDown (const juce::MouseEvent&)
{
    if (auto* chain = getChain())
        if (windowManager != nullptr)
            windowManager->pluginSelection.selectOnly (chain);
}

//==============================================================================
int ChainUiComp::dropIndexAt (juce::Point<int> rowPosition) const
{
    if (rowPosition.x < plugViewport.getX())
        return -1; // over the header: the end
    // The conversion includes the scroll offset: x 300 in the row, with the viewport at 134 and
    // the strip scrolled by 200, is x 366 in the strip.
    return area.indexForPosition (area.getLocalPoint (this, rowPosition).x);
}

bool ChainUiComp::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == DragDescriptions::chainPlugin && details.sourceComponent.get() != this;
}

void ChainUiComp::itemDropped (const SourceDetails& details)
{
    auto* chain = getChain();
    // The drag text does not prove the source's type, and the source may be gone by now; both
    // cases end as a null plug-in.
    auto* box = dynamic_cast<ChainPlugBox*> (details.sourceComponent.get());
    auto* dragged = box != nullptr ? box->getPlugin() : nullptr;
    if (chain == nullptr || dragged == nullptr)
        return;

    const bool duplicate = ChainPlugBox::isCopyDrop();
    if (dragged->getOwnerChain() == chain && ! duplicate)
        return;

    ChainPlugBox::placePlugin (dragged, chain, dropIndexAt (details.localPosition), duplicate);
}
