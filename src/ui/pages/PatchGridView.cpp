/*
 * Ties a strip of row headers, a strip of column headers and a crosspoint matrix into one
 * scrolling page, and keeps the headers in line with the processors in the routing graph.
 * Processors present at construction and those announced later both pass through addNodesFor,
 * which gives a graph node a header in each strip. A removal notes the places it freed, and a
 * replacement that follows with the same id takes them over. The buttons act through the setShow
 * methods, which store the choice, show or hide the headers and update the button in one go.
 */
#include "ui/pages/PatchGridView.h"

#include "base/ProgramSettings.h"
#include "cues/audio/AudioCueEngine.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/pages/routing/PatchGirdHWProcessorNode.h"

// The strips and the matrix are built by member initialisers that use dataModule, and the matrix
// also takes the addresses of both strips. The order of declaration in the class has to keep
// dataModule first.
PatchGridView::PatchGridView (DataModule* module) : dataModule (module)
{
    setName ("PatchGridView");
    // An opaque component promises to cover its whole area, which paint() does with its fill.
    setOpaque (true);

    // The false means that a viewport does not own its content: the three areas are members and
    // must not be deleted by it.
    rowViewport.setViewedComponent (&sourceArea, false);
    columnViewport.setViewedComponent (&destinationArea, false);
    matrixViewport.setViewedComponent (&crosspointArea, false);

    // One bar per direction serves the page: the vertical one beside the row headers and the
    // horizontal one under the matrix. The column strip shows no bar but may still scroll
    // sideways, and the matrix may still scroll vertically without one.
    rowViewport.setScrollBarsShown (true, false);
    columnViewport.setScrollBarsShown (false, false, false, true);
    matrixViewport.setScrollBarsShown (false, true, true, true);

    // The links run both ways: the matrix is tied to both strips and each strip back to the
    // matrix, so a scroll can start in any of the three.
    matrixViewport.setSources (&columnViewport, &rowViewport);
    rowViewport.setSources (nullptr, &matrixViewport);
    columnViewport.setSources (&matrixViewport, nullptr);

    for (auto* viewport : { &rowViewport, &columnViewport, &matrixViewport })
        addAndMakeVisible (viewport);

    // Fixes only the thickness of each strip; its length starts at 0, and resized() later keeps
    // the length it finds.
    sourceArea.setSize (labelAreaSize, 0);
    destinationArea.setSize (0, labelAreaSize);

    if (dataModule != nullptr)
    {
        dataModule->addProcessorAddRemoveListener (this);
        if (auto* core = dataModule->getAudioCore())
            core->addChangeListener (this);
    }

    sourceArea.addHardwareNode();
    destinationArea.addHardwareNode();

    if (dataModule != nullptr)
    {
        // The cue engine and the listen bus are sources only. They go straight to the row strip
        // because addNodesFor would give them a column as well.
        if (auto* cueEngine = dataModule->getAudioCueEngine())
            sourceArea.addProcessorNode (cueEngine);
        if (auto* listenBus = dataModule->getListenProcessor())
            sourceArea.addProcessorNode (listenBus);

        // What the rig holds already: stand-alone plug-ins, then chains.
        for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
            addNodesFor (plugin);
        if (auto* core = dataModule->getAudioCore())
            for (int i = 0; i < core->getChainManager().getNumChains(); ++i)
                addNodesFor (core->getChainManager().getChain (i));
    }

    crosspointArea.addChangeListener (&sourceArea);
    crosspointArea.addChangeListener (&destinationArea);

    using namespace EmbeddedImages;
    const std::pair<IconButton*, const EmbeddedImage*> buttons[] = {
        { &showHwInputsButton, &HardwareInputsIcon },     { &showHwOutputsButton, &OutputSymbol },
        { &showChainInputsButton, &ChainInputsIcon },     { &showChainOutputsButton, &ChainOutputsIcon },
        { &showAudiocueOutputsButton, &AudioCueIcon },
    };
    for (const auto& [button, image] : buttons)
    {
        const auto drawable = image->createDrawable();
        button->setImages (drawable.get(), nullptr, drawable.get());
        button->setComponentID (button->getName());
        // The tooltip that the button already carries is the key for its translation.
        button->setTooltip (TRANS (button->getTooltip()));
        button->setColour (IconButton::buttonOnColourId, colourPanelBackground);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (800, 600);

    auto& settings = ProgramSettings::get();
    // A missing key reads as true, so a new user sees all the groups. Each setter writes its value
    // back, which leaves all five keys stored once the page is built.
    setShowHardwareInputs (settings.getBoolValue (SettingsKeys::PatchGridShowHWI, true));
    setShowHardwareOutputs (settings.getBoolValue (SettingsKeys::PatchGridShowHWO, true));
    setShowChainInputs (settings.getBoolValue (SettingsKeys::PatchGridShowChainIn, true));
    setShowChainOutputs (settings.getBoolValue (SettingsKeys::PatchGridShowChainOut, true));
    setShowAudioCueOutputs (settings.getBoolValue (SettingsKeys::PatchGridShowAudioCue, true));
}

PatchGridView::~PatchGridView()
{
    if (dataModule != nullptr)
    {
        dataModule->removeProcessorAddRemoveListener (this);
        if (auto* core = dataModule->getAudioCore())
            core->removeChangeListener (this);
    }
    crosspointArea.removeChangeListener (&sourceArea);
    crosspointArea.removeChangeListener (&destinationArea);

    // The areas are declared after the viewports and so are destroyed before them. Unlinking here
    // makes the viewports let go of the areas and of each other while all of them still exist.
    for (auto* viewport : { &rowViewport, &columnViewport, &matrixViewport })
    {
        viewport->setSources (nullptr, nullptr);
        viewport->setViewedComponent (nullptr, false);
    }
}

//==============================================================================
void PatchGridView::setShowHardwareInputs (bool show)
{
    ProgramSettings::get().setValue (SettingsKeys::PatchGridShowHWI, show);
    sourceArea.setHardwareNodeVisible (show);
    // The toggle state is inverted, here and in the other four setters: a button is on while its
    // group is hidden.
    showHwInputsButton.setToggleState (! show, juce::dontSendNotification);
}

void PatchGridView::setShowHardwareOutputs (bool show)
{
    ProgramSettings::get().setValue (SettingsKeys::PatchGridShowHWO, show);
    destinationArea.setHardwareNodeVisible (show);
    showHwOutputsButton.setToggleState (! show, juce::dontSendNotification);
}

void PatchGridView::setShowChainInputs (bool show)
{
    ProgramSettings::get().setValue (SettingsKeys::PatchGridShowChainIn, show);
    // A chain's inputs receive audio, so they are columns in the destination strip; its outputs
    // are rows in the source strip.
    destinationArea.setChainNodesVisible (show);
    showChainInputsButton.setToggleState (! show, juce::dontSendNotification);
}

void PatchGridView::setShowChainOutputs (bool show)
{
    ProgramSettings::get().setValue (SettingsKeys::PatchGridShowChainOut, show);
    sourceArea.setChainNodesVisible (show);
    showChainOutputsButton.setToggleState (! show, juce::dontSendNotification);
}

void PatchGridView::setShowAudioCueOutputs (bool show)
{
    ProgramSettings::get().setValue (SettingsKeys::PatchGridShowAudioCue, show);
    sourceArea.setAudioCueNodeVisible (show);
    showAudiocueOutputsButton.setToggleState (! show, juce::dontSendNotification);
}

void PatchGridView::buttonClicked (juce::Button* button)
{
    auto& settings = ProgramSettings::get();
    // Flips the stored setting, not the button's own state. With true or nothing stored, the first
    // click gives false: the group is hidden, false is stored and the button goes on.
    const auto toggle = [&settings] (const juce::String& key) { return ! settings.getBoolValue (key, true); };

    if (button == &showHwInputsButton)
        setShowHardwareInputs (toggle (SettingsKeys::PatchGridShowHWI));
    else if (button == &showHwOutputsButton)
        setShowHardwareOutputs (toggle (SettingsKeys::PatchGridShowHWO));
    else if (button == &showChainInputsButton)
        setShowChainInputs (toggle (SettingsKeys::PatchGridShowChainIn));
    else if (button == &showChainOutputsButton)
        setShowChainOutputs (toggle (SettingsKeys::PatchGridShowChainOut));
    else if (button == &showAudiocueOutputsButton)
        setShowAudioCueOutputs (toggle (SettingsKeys::PatchGridShowAudioCue));
}

void PatchGridView::refreshHardwareChannelNames()
{
    for (auto* area : { &sourceArea, &destinationArea })
    {
        if (auto* hardware = area->getHardwareNode())
            hardware->refreshChannelNames();
        // Runs even when the strip has no hardware header.
        area->layoutNodes();
    }
}

void PatchGridView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The sender need not be checked, as this page registers itself as a change listener only with
    // the audio core.
    refreshHardwareChannelNames();
}

//==============================================================================
bool PatchGridView::isGraphNode (VrProcessorBase* processor) const
{
    auto* router = dataModule != nullptr ? dataModule->getRouter() : nullptr;
    if (processor == nullptr || router == nullptr)
        return false;
    // A matching id is not enough: the node must hold this very processor. If node 7 holds a
    // chain, another processor that reports id 7 is turned away.
    auto* node = router->getNodeForId ((juce::uint32) processor->getProcessorId());
    return node != nullptr && node->getProcessor() == processor;
}

void PatchGridView::addNodesFor (VrProcessorBase* processor, int sourcePlace, int destinationPlace)
{
    // isGraphNode comes first because it rejects null before the id is read. Looking in the row
    // strip alone is enough to prevent duplicates, since both headers are added together below.
    if (! isGraphNode (processor) || sourceArea.findNode (processor->getProcessorId()) != nullptr)
        return;
    sourceArea.addProcessorNode (processor, sourcePlace);
    destinationArea.addProcessorNode (processor, destinationPlace);
}

void PatchGridView::processorAdded (VrProcessorBase* processor)
{
    addNodesFor (processor);
}

void PatchGridView::processorRemoved (VrProcessorBase* processor)
{
    if (processor == nullptr)
    {
        sourceArea.removeStaleNodes();
        destinationArea.removeStaleNodes();
        return;
    }

    const int id = processor->getProcessorId();
    // Each named removal overwrites the record, so only the latest one can be taken over by a
    // replacement. Removal by null returns earlier and leaves the record as it was.
    lastRemoved = { id, sourceArea.removeProcessorNode (id), destinationArea.removeProcessorNode (id) };
}

void PatchGridView::processorReplaced (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;

    // Deals first with headers that are still in the strips. If the row strip holds one with this
    // id, addNodesFor finds it and adds nothing.
    sourceArea.rebindProcessorNodes (processor);
    destinationArea.rebindProcessorNodes (processor);

    // The old plug-in's headers went when it was removed: the new one takes
    // their places.
    if (processor->getProcessorId() == lastRemoved.nodeId)
        addNodesFor (processor, lastRemoved.sourcePlace, lastRemoved.destinationPlace);
    else
        addNodesFor (processor);
    // Uses up the record. If id 12 left row place 3 and column place 2, its replacement goes to 3
    // and 2 once; a later one with no removal before it gets the default of -1 instead of outdated
    // places.
    lastRemoved = {};
}

//==============================================================================
void PatchGridView::paint (juce::Graphics& g)
{
    g.fillAll (colourRowDark);
}

void PatchGridView::resized()
{
    const int w = getWidth(), h = getHeight();
    // The scroll bar's thickness is added to the label width so that the bar does not cover the
    // headers. With a bar of 8 pixels, left is 158 and the labels keep their 150.
    const int left = labelAreaSize + rowViewport.getScrollBarThickness();

    rowViewport.setBounds (0, 0, left, h - labelAreaSize);
    columnViewport.setBounds (left, h - labelAreaSize, w - left, labelAreaSize);
    // Shares its height with the row viewport and its left edge and width with the column
    // viewport; the rows and columns line up with their headers only while these match.
    matrixViewport.setBounds (left, 0, w - left, h - labelAreaSize);

    sourceArea.setSize (labelAreaSize, sourceArea.getHeight());
    destinationArea.setSize (destinationArea.getWidth(), labelAreaSize);

    // The buttons fill the corner below the row headers and left of the column headers. The three
    // for rows stand side by side, starting at x 0, 38 and 76.
    showHwInputsButton.setBounds (0, rowViewport.getBottom() + 2, buttonSize, buttonSize);
    showChainOutputsButton.setBounds (showHwInputsButton.getRight() + 1, showHwInputsButton.getY(), buttonSize, buttonSize);
    showAudiocueOutputsButton.setBounds (showChainOutputsButton.getRight() + 1, showHwInputsButton.getY(), buttonSize,
                                         buttonSize);
    // The 38 is buttonSize plus a gap of one pixel and has to follow it if it changes. At a height
    // of 600 the two column buttons sit at y 562 and 524, just left of the column headers.
    showChainInputsButton.setBounds (columnViewport.getX() - 38, h - 38, buttonSize, buttonSize);
    showHwOutputsButton.setBounds (showChainInputsButton.getX(), showChainInputsButton.getY() - 38, buttonSize, buttonSize);
}
