/*
 * Keeps a column of reusable chain rows in step with the chain manager. A broadcast first matches
 * the number of rows, then binds them by the chains' order indexes, so existing rows are
 * re-pointed rather than recreated. moveChain works the other way round: it moves the row first
 * and then writes the order indexes back from the rows.
 */
#include "ui/pages/ChainsContainer.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"

ChainsContainer::ChainsContainer (ChainManager* chains, DataModule* module, PluginWindowManager* windows)
    : addChainButton ("addChainButton", TRANS ("Click to add a new signal chain to the project")),
      chainManager (chains),
      dataModule (module),
      windowManager (windows)
{
    if (chainManager != nullptr)
        chainManager->addChangeListener (this);
    setOpaque (true);

    addChainButton.setComponentID (addChainButton.getName());
    const auto icon = EmbeddedImages::AddIcon.createDrawable();
    addChainButton.setImages (icon.get(), nullptr, nullptr);
    addChainButton.roundStyle = true;
    addChainButton.setOpaque (false);
    addChainButton.setCommandToTrigger (&CommandManager::get(), CommandIDs::addNewChain, true);
    addAndMakeVisible (addChainButton);
}

ChainsContainer::~ChainsContainer()
{
    if (chainManager != nullptr)
        chainManager->removeChangeListener (this);
    rows.clear();
}

void ChainsContainer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (chainManager == nullptr)
        return;

    const int n = chainManager->getNumChains();
    if (rows.size() != n)
    {
        // Which rows go does not matter, as the loop below points the remaining ones at their
        // chains again.
        while (rows.size() > n)
            rows.remove (0);
        while (rows.size() < n)
            addAndMakeVisible (rows.add (new ChainUiComp (dataModule, windowManager)));

        // One extra slot holds the add button: 3 chains give 4 * 119 = 476 pixels.
        const auto height = (rows.size() + 1) * rowPitch;
        // setSize triggers a layout only when the size really changes, so an equal height needs
        // the direct call to place new rows.
        if (getHeight() != height)
            setSize (getWidth(), height);
        else
            resized();
    }

    for (int i = 0; i < n; ++i)
        if (auto* chain = chainManager->getChain (i))
            if (juce::isPositiveAndBelow (chain->getOrderIndex(), rows.size()))
                rows.getUnchecked (chain->getOrderIndex())->setProcessor (chain);
}

ChainUiComp* ChainsContainer::findRowFor (const ProcessorChain* chain) const
{
    if (chain == nullptr)
        return nullptr;
    for (auto* row : rows)
        if (row->area.getChain() == chain)
            return row;
    return nullptr;
}

void ChainsContainer::moveChain (ProcessorChain* chain, int newIndex)
{
    auto* row = findRowFor (chain);
    if (row == nullptr)
        return;

    const int current = rows.indexOf (row);
    const int last = rows.size() - 1;
    if (newIndex < 0 || newIndex > last)
        newIndex = last;
    if (newIndex != current)
        rows.move (current, newIndex);

    // A move shifts the rows in between, so all are renumbered: moving row 0 to 2 turns rows 1 and
    // 2 into 0 and 1.
    for (int i = 0; i < rows.size(); ++i)
        if (auto* shown = rows.getUnchecked (i)->getChain())
            shown->setOrderIndex (i);

    resized();
    // Sent last, so that listeners find the new indexes and positions in place.
    chain->notifyContentChanged (ProcessorChangeType::chainOrderChanged);
}

void ChainsContainer::resized()
{
    const int w = getWidth();
    for (int i = 0; i < rows.size(); ++i)
        rows.getUnchecked (i)->setBounds (0, rowPitch * i, w, rowHeight);

    const int half = addChainButtonSize / 2;
    // Centres the button 53 pixels from the left and 57 into the free slot; with 2 rows its top is
    // 238 + 57 - 17 = 278.
    addChainButton.setBounds (53 - half, rowPitch * rows.size() + 57 - half, addChainButtonSize, addChainButtonSize);
}

void ChainsContainer::paint (juce::Graphics& g)
{
    g.fillAll (colourPanelBackground.darker (0.4f));
}
