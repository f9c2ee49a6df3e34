#include "ui/pages/ChainContextMenu.h"
#include "base/PromptService.h"
#include "engine/chains/ChainManager.h"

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

    chains.performChainMenuItem (chain, PromptService::get().showMenu (create()));
}
