#include "ui/plugins/ViewSet.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "ui/plugins/PluginWindowManager.h"

ViewSet::ViewSet (PluginWindowManager& windowManager) : owner (windowManager) {}
ViewSet::~ViewSet() = default;

ViewSet::ViewSetItem* ViewSet::findItem (const PluginContainer* plugin) const
{
    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->plugin == plugin)
            return items.getUnchecked (i);
    return nullptr;
}

ViewSet::ViewSetItem* ViewSet::addItem (PluginContainer* plugin)
{
    auto* item = items.add (new ViewSetItem());
    item->plugin = plugin;
    return item;
}

void ViewSet::ViewSetItem::showWindow()
{
    if (plugin == nullptr)
        return;
    if (hidden)
    {
        hideWindow();
        return;
    }
    windowShown = true;
}

void ViewSet::ViewSetItem::hideWindow()
{
    windowShown = false;
}

void ViewSet::ViewSetItem::restoreFromValueTree (const juce::ValueTree& stored, PluginWindowManager& manager)
{
    const int id = (int) stored.getProperty (ProjectIds::storedViewSetItemPluginId, 0);
    if (plugin == nullptr || plugin->getProcessorId() != id)
    {
        hideWindow();
        plugin = manager.findLoadedPlugin (id);
    }

    x = stored.getProperty (ProjectIds::storedViewSetItemPosX, x);
    y = stored.getProperty (ProjectIds::storedViewSetItemPosY, y);
    width = stored.getProperty (ProjectIds::storedViewSetItemWidth, width);
    height = stored.getProperty (ProjectIds::storedViewSetItemHeight, height);
    hidden = stored.getProperty (ProjectIds::storedViewSetItemWindowHidden, hidden);
}

void ViewSet::showPlugin (PluginContainer* plugin)
{
    auto* item = findItem (plugin);
    if (item == nullptr)
        item = addItem (plugin);
    item->hidden = false;
    item->showWindow();
}

void ViewSet::setPluginWindowVisible (PluginContainer* plugin, bool visible)
{
    auto* item = findItem (plugin);
    if (item == nullptr)
    {
        if (visible)
            showPlugin (plugin);
        return;
    }
    item->hidden = ! visible;
    if (visible)
        item->showWindow();
    else
        item->hideWindow();
}

void ViewSet::removePlugin (PluginContainer* plugin)
{
    if (rememberedPlugin == plugin)
        rememberedPlugin = nullptr;
    if (auto* item = findItem (plugin))
    {
        item->hideWindow();
        items.removeObject (item);
    }
}

void ViewSet::replacePlugin (PluginContainer* oldPlugin, PluginContainer* newPlugin)
{
    if (auto* item = findItem (oldPlugin))
    {
        item->hideWindow();
        item->plugin = newPlugin;
    }
}

void ViewSet::showAllWindows()
{
    shown = true;
    for (auto* item : items)
        item->showWindow();
}

void ViewSet::hideAllWindows()
{
    shown = false;
    for (auto* item : items)
        item->hideWindow();
}

void ViewSet::writeToValueTree (juce::ValueTree& tree) const
{
    tree.setProperty (ProjectIds::storedViewSetName, name, nullptr);
    tree.setProperty (ProjectIds::storedViewSetId, (juce::int64) ViewSetId, nullptr);
    tree.removeAllChildren (nullptr);

    juce::ValueTree storedItems (ProjectIds::storedViewSetItems);
    for (auto* item : items)
    {
        juce::ValueTree stored (ProjectIds::storedViewSetItem);
        if (item->plugin != nullptr)
        {
            stored.setProperty (ProjectIds::storedViewSetItemPluginId, (juce::int64) item->plugin->getProcessorId(), nullptr);
            stored.setProperty (ProjectIds::storedViewSetItemPosX, item->x, nullptr);
            stored.setProperty (ProjectIds::storedViewSetItemPosY, item->y, nullptr);
            stored.setProperty (ProjectIds::storedViewSetItemWidth, item->width, nullptr);
            stored.setProperty (ProjectIds::storedViewSetItemHeight, item->height, nullptr);
            stored.setProperty (ProjectIds::storedViewSetItemWindowHidden, item->hidden, nullptr);
        }
        storedItems.appendChild (stored, nullptr);
    }
    tree.appendChild (storedItems, nullptr);
}

void ViewSet::restoreFromValueTree (const juce::ValueTree& tree, bool showWindows, bool restoreId)
{
    name = tree.getProperty (ProjectIds::storedViewSetName).toString();
    if (restoreId)
        ViewSetId = (int) (juce::int64) tree.getProperty (ProjectIds::storedViewSetId, ViewSetId);

    const auto storedItems = tree.getChildWithName (ProjectIds::storedViewSetItems);
    for (int i = 0; i < storedItems.getNumChildren(); ++i)
    {
        const auto stored = storedItems.getChild (i);
        if (i < items.size())
        {
            items.getUnchecked (i)->restoreFromValueTree (stored, owner);
            continue;
        }
        const int id = (int) stored.getProperty (ProjectIds::storedViewSetItemPluginId, 0);
        if (auto* plugin = owner.findLoadedPlugin (id))
            addItem (plugin)->restoreFromValueTree (stored, owner);
    }

    if (showWindows)
        showAllWindows();
}
