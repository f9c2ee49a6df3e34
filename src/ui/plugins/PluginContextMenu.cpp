#include "ui/plugins/PluginContextMenu.h"
#include "base/PromptService.h"
#include "engine/hosting/PluginContainer.h"

juce::PopupMenu PluginContextMenu::create (const PluginContainer& slot)
{
    juce::PopupMenu menu;
    menu.addItem (PluginContainer::renameItem, TRANS ("Rename plugin"));

    if (! slot.isInsideChain())
    {
        menu.addItem (PluginContainer::insertBeforeItem, TRANS ("Insert new effect before plugin"));
        menu.addItem (PluginContainer::insertAfterItem, TRANS ("Insert new effect after plugin"));
    }

    menu.addItem (PluginContainer::replaceItem, TRANS ("Replace plugin"));
    menu.addItem (PluginContainer::duplicateItem, TRANS ("Duplicate Plugin"));
    menu.addItem (PluginContainer::removeItem, slot.isInsideChain() ? TRANS ("Remove plugin from chain")
                                                                    : TRANS ("Remove plugin from project"));
    menu.addItem (PluginContainer::showButtonsItem, TRANS ("Show buttons in plugin window"), true,
                  ! slot.areWindowButtonsHidden());
    return menu;
}

void PluginContextMenu::show (PluginContainer& slot, juce::Component* anchor)
{
    // The menu is modal: while it is open a cue, a controller or a closed
    // project can delete the slot and the component it was opened from.
    juce::WeakReference<PluginContainer> weakSlot (&slot);
    juce::Component::SafePointer<juce::Component> weakAnchor (anchor);
    const int item = PromptService::get().showMenu (create (slot));
    if (weakSlot == nullptr || item == 0)
        return;

    // A chooser opened by the pick points at the anchor (none, or gone: placed by the shell).
    weakSlot->performContextMenuItem (item, weakAnchor != nullptr ? weakAnchor->getScreenBounds() : juce::Rectangle<int>());
}
