/*
 * Builds a chain's context menu and passes the pick to the chain manager, with the chain held
 * weakly while the menu is open.
 */
#include "ui/pages/ChainContextMenu.h"
#include "base/PromptService.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"

juce::PopupMenu ChainContextMenu::create()
{
    juce::PopupMenu menu;
    menu.addItem (ChainManager::settingsItem, TRANS ("Settings"));
    menu.addItem (ChainManager::removeItem, TRANS ("Remove Chain"));
    menu.addItem (ChainManager::duplicateItem, TRANS ("Duplicate Chain"));
    menu.addItem (ChainManager::saveToFileItem, TRANS ("Save Chain To File"));
    menu.addItem (ChainManager::loadFromFileItem, TRANS ("Load From File"));
    return menu;
}

void ChainContextMenu::show (ChainManager& chains, ProcessorChain* chain)
{
    if (chain == nullptr)
        return;

    // The menu is modal: a closed project or a cue can remove the chain
    // while it is open.
    juce::WeakReference<ProcessorChain> weakChain (chain);
    const int item = PromptService::get().showMenu (create());
    // The pointer is read back from the weak reference because the parameter may dangle by now; if
    // the chain is gone, the pick is dropped.
    if (auto* stillThere = weakChain.get())
        chains.performChainMenuItem (stillThere, item);
}
