/*
 * Shows a list of processors above three icon buttons that add a plug-in, add a chain or rename
 * the selected entry. Clicks go to the data module's plug-in slots, the chain manager or the list.
 * Additions and removals come back as processor callbacks, which the panel hands to the list, and
 * a change of the window manager repaints it. The data module, its audio core and the window
 * manager may each be null, and the work that needs them is then skipped.
 */
#include "ui/plugins/PluginNavigator.h"

#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/plugins/PluginWindowManager.h"

PluginNavigator::PluginNavigator (PluginWindowManager* manager, DataModule* module)
    : PropertiesPanelBase (module), windowManager (manager), list (manager, module)
{
    setName ("Navigator");
    addAndMakeVisible (list);

    const std::pair<IconButton*, const EmbeddedImage*> buttons[] = { { &addPluginButton, &EmbeddedImages::AddPlugIcon },
                                                                     { &addChainButton, &EmbeddedImages::AddChainIcon },
                                                                     { &renameButton, &EmbeddedImages::RenameIcon } };
    for (const auto& [button, image] : buttons)
    {
        // The drawable is destroyed at the end of each pass; setImages is lent only a raw pointer
        // to it.
        const auto picture = image->createDrawable();
        button->setImages (picture.get(), nullptr, nullptr);
        button->setComponentID (button->getName());
        button->addListener (this);
        addAndMakeVisible (button);
    }

    if (dataModule != nullptr)
    {
        dataModule->addProcessorAddRemoveListener (this);
        // The chain manager reports through the data module's list; this
        // registration only keeps that visible here.
        if (auto* core = dataModule->getAudioCore())
            core->getChainManager().addListener (this);
    }
    if (windowManager != nullptr)
        windowManager->addChangeListener (this);

    setSize (260, 200);
}

// Undoes the constructor's registrations, so a window manager and data module that were passed in
// must outlive the panel.
PluginNavigator::~PluginNavigator()
{
    if (windowManager != nullptr)
        windowManager->removeChangeListener (this);
    if (dataModule != nullptr)
    {
        if (auto* core = dataModule->getAudioCore())
            core->getChainManager().removeListener (this);
        dataModule->removeProcessorAddRemoveListener (this);
    }
}

void PluginNavigator::buttonClicked (juce::Button* button)
{
    if (button == &addPluginButton)
    {
        // A null choice, as after a chooser closed without a pick, adds nothing. Neither add
        // branch touches the list; its rows are entered through processorAdded.
        if (dataModule != nullptr)
            if (auto choice = dataModule->getPluginSlots().choosePlugin (this))
                dataModule->getPluginSlots().addPlugin (*choice, true, nullptr);
    }
    else if (button == &addChainButton)
    {
        if (dataModule != nullptr)
            if (auto* core = dataModule->getAudioCore())
                core->getChainManager().userAddNewChain();
    }
    else if (button == &renameButton)
    {
        list.renameSelected();
    }
}

void PluginNavigator::processorAdded (VrProcessorBase* processor)
{
    list.addProcessor (processor);
}

void PluginNavigator::processorRemoved (VrProcessorBase* processor)
{
    list.removeProcessor (processor);
}

void PluginNavigator::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only the drawing is renewed; the entries change through the two processor callbacks above.
    list.repaint();
}

void PluginNavigator::paint (juce::Graphics& g)
{
    g.fillAll (colourPanelBackground);
}

void PluginNavigator::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The list leaves a strip for the buttons: at a height of 200 it ends at 169, and the buttons
    // run from 173 to 198. They are 45 wide and start 47 apart, which leaves gaps of 2.
    list.setBounds (3, 3, w - 6, h - 34);
    addPluginButton.setBounds (3, h - 27, 45, 25);
    addChainButton.setBounds (50, h - 27, 45, 25);
    renameButton.setBounds (97, h - 27, 45, 25);
}
