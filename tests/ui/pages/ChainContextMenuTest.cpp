// The chain's context menu: its items carry the chain manager's ids, and a
// pick reaches the chain manager, which carries it out.
#include "ui/pages/ChainContextMenu.h"
#include "ui/pages/ChainPageRig.h"
#include <gtest/gtest.h>

TEST (ChainContextMenu, ItemsCarryTheChainManagersIdsAndAPickIsCarriedOut)
{
    std::vector<std::pair<int, juce::String>> items;
    const auto menu = ChainContextMenu::create();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().itemID, it.getItem().text);

    const std::vector<std::pair<int, juce::String>> expected {
        { ChainManager::settingsItem, "Settings" },
        { ChainManager::removeItem, "Remove Chain" },
        { ChainManager::duplicateItem, "Duplicate Chain" },
        { ChainManager::saveToFileItem, "Save Chain To File" },
        { ChainManager::loadFromFileItem, "Load From File" },
    };
    EXPECT_EQ (items, expected);

    ChainPageRig rig;
    auto* chain = rig.addChain ("Keys");
    const int before = rig.chains->getNumChains();

    rig.prompts.replyMenu (0); // dismissed: nothing happens
    ChainContextMenu::show (*rig.chains, chain);
    EXPECT_EQ (rig.chains->getNumChains(), before);

    rig.prompts.replyMenu (ChainManager::duplicateItem);
    ChainContextMenu::show (*rig.chains, chain);
    EXPECT_EQ (rig.chains->getNumChains(), before + 1);

    // The chain removed while the menu is open: the pick reaches nothing.
    auto* doomed = rig.addChain ("Pads");
    const int withPads = rig.chains->getNumChains();
    rig.prompts.replyMenu (ChainManager::duplicateItem, [&] { rig.chains->removeChain (doomed, false); });
    ChainContextMenu::show (*rig.chains, doomed);
    EXPECT_EQ (rig.chains->getNumChains(), withPads - 1);

    ChainContextMenu::show (*rig.chains, nullptr); // no chain: no menu
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
    EXPECT_EQ (rig.prompts.getAsked().size(), 3u);
}
