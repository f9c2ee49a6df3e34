/*
 * Keeps the plug-in windows of one set. Each item ties a plug-in to a window, a place, a size and
 * a hidden flag: showWindow() makes and places the window, componentMovedOrResized() copies later
 * moves back into the item, and hideWindow() closes the window while the item keeps its numbers,
 * so saving needs no open window. takeOverWindows() hands open windows from one set's items to
 * another's. Plug-ins are held weakly, so items whose plug-in is gone are dropped before the whole
 * set is shown, hidden or given windows.
 */
#include "ui/plugins/ViewSet.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "library/DataModule.h"
#include "library/project/VrProject.h"
#include "ui/plugins/PluginWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

ViewSet::ViewSet (PluginWindowManager& windowManager) : owner (windowManager) {}
ViewSet::~ViewSet() = default;

//==============================================================================
ViewSet::ViewSetItem::ViewSetItem (PluginWindowManager& windowManager) : owner (windowManager) {}

ViewSet::ViewSetItem::~ViewSetItem()
{
    // A deleted item takes its window along, without the pause and without
    // storing the position (sets that go were left or hidden first).
    if (window != nullptr)
        window->removeComponentListener (this);
    window.reset();
}

void ViewSet::ViewSetItem::showWindow()
{
    if (plugin == nullptr)
        return;
    // The hidden flag wins over the call: a window that the item still has, perhaps taken over
    // from another set, is closed here.
    if (hidden)
    {
        hideWindow();
        return;
    }

    if (window == nullptr)
    {
        window = std::make_unique<PluginWindow> (plugin, &owner);
        window->addComponentListener (this);
        // A new window's own size replaces the item's numbers, so a stored width and height take
        // effect only on a window that is already open.
        width = window->getWidth();
        height = window->getHeight();
    }
    else if (width <= 0 || height <= 0)
    {
        // A window taken over by an item that never had one keeps its size.
        width = window->getWidth();
        height = window->getHeight();
    }

    window->setVisible (true);
    plugin->setPluginWindowShown (true);

    // A negative x means that the item has no place yet. It then tries the place the plug-in's
    // window had when it was last hidden, possibly by another set, and centres the window if that
    // is negative too.
    if (x < 0)
    {
        const auto last = plugin->getWindowPosition();
        x = last.x;
        y = last.y;
    }
    if (x < 0)
    {
        if (auto* around = findWindowToCentreOn())
            window->centreAroundComponent (around, window->getWidth(), window->getHeight());
        else
            window->centreWithSize (window->getWidth(), window->getHeight());
        // No setBounds() here, as x is still negative or was just set by the centring: the
        // listener is already attached, so componentMovedOrResized() stores the centred place in
        // the item.
        return;
    }
    window->setBounds (x, y, width, height);
}

// Tries the active window first, then the main window if it is showing; null makes the caller
// centre on the screen. The item must have a window when this is called.
juce::Component* ViewSet::ViewSetItem::findWindowToCentreOn() const
{
    // The editor window was shown with the pair and may be the active window
    // now: centring on it would leave the pair where it was made.
    auto* active = juce::TopLevelWindow::getActiveTopLevelWindow();
    if (active != nullptr && active != window.get() && active != window->getEditorWindow())
        return active;

    if (auto* dataModule = owner.getDataModule())
        if (auto* ui = UiComponent::findFor (*dataModule))
            if (auto* mainWindow = ui->getTopLevelComponent(); mainWindow->isShowing())
                return mainWindow;
    return nullptr;
}

void ViewSet::ViewSetItem::hideWindow()
{
    if (window == nullptr)
        return;

    if (plugin != nullptr)
    {
        // The plug-in gets the place as well as the item, so that an item in another set without a
        // place of its own can start from it.
        plugin->setPluginWindowShown (false);
        plugin->setWindowPosition (window->getPosition());
    }
    window->removeComponentListener (this);
    // The member is empty before the window is destroyed, so code that runs during the destruction
    // finds an item without a window and cannot close it twice.
    auto closing = std::move (window);
    closing.reset();
    owner.pauseAfterClosingWindow();
}

// Moves an open window between items without closing it, so there is no flicker of a new window
// and no pause. The place and size stay those of this item; the next showWindow() applies them.
void ViewSet::ViewSetItem::takeWindowFrom (ViewSetItem& other)
{
    if (other.window == nullptr || &other == this)
        return;
    // The listener has to change hands too, or later moves would be written into the other set's
    // item.
    other.window->removeComponentListener (&other);
    if (window != nullptr)
        window->removeComponentListener (this);
    window = std::move (other.window);
    window->addComponentListener (this);
}

void ViewSet::ViewSetItem::restoreFromValueTree (const juce::ValueTree& stored)
{
    const int id = (int) stored.getProperty (ProjectIds::storedViewSetItemPluginId, 0);
    if (plugin == nullptr || plugin->getProcessorId() != id)
    {
        auto* found = owner.findLoadedPlugin (id);
        // Must run before the plug-in is exchanged, because hideWindow() clears the shown flag and
        // stores the place on the plug-in the item holds at that moment.
        hideWindow();
        plugin = found;
    }

    // A property that is not stored leaves the item's present value. No window is opened or moved
    // here; that waits for showWindow().
    x = stored.getProperty (ProjectIds::storedViewSetItemPosX, x);
    y = stored.getProperty (ProjectIds::storedViewSetItemPosY, y);
    width = stored.getProperty (ProjectIds::storedViewSetItemWidth, width);
    height = stored.getProperty (ProjectIds::storedViewSetItemHeight, height);
    hidden = stored.getProperty (ProjectIds::storedViewSetItemWindowHidden, hidden);

    const auto clamped = clampToScreen ({ x, y }, { width, height });
    x = clamped.x;
    y = clamped.y;
}

// Also called for the moves showWindow() makes itself, which write back the same numbers or, after
// centring, the new ones.
void ViewSet::ViewSetItem::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    if (wasMoved)
    {
        x = component.getX();
        y = component.getY();
    }
    if (wasResized)
    {
        width = component.getWidth();
        height = component.getHeight();
    }
}

// Limits a place to the rectangle around all displays. With displays spanning 1920 by 1080, a 400
// by 300 window at (1800, 900) moves to (1520, 780). A negative x is not raised to 0, so it still
// reads as "no place yet" in showWindow().
juce::Point<int> ViewSet::clampToScreen (juce::Point<int> position, juce::Point<int> size)
{
    juce::Rectangle<int> screen;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        screen = screen.getUnion (display.totalArea);
    // Without any display there is nothing to measure against, so the place stays as it is.
    if (screen.isEmpty())
        return position;

    if (position.x + size.x > screen.getRight())
        position.x = screen.getRight() - size.x;
    if (position.y < 0)
        position.y = 0;
    if (position.y + size.y > screen.getBottom())
        position.y = screen.getBottom() - size.y;
    return position;
}

//==============================================================================
ViewSet::ViewSetItem* ViewSet::findItem (const PluginContainer* plugin) const
{
    // Without this check a null argument would match an item whose plug-in has gone, since its
    // weak reference is null as well.
    if (plugin == nullptr)
        return nullptr;

    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->plugin.get() == plugin)
            return items.getUnchecked (i);
    return nullptr;
}

ViewSet::ViewSetItem* ViewSet::addItem (PluginContainer* plugin)
{
    auto* item = items.add (new ViewSetItem (owner));
    item->plugin = plugin;
    return item;
}

void ViewSet::showPlugin (PluginContainer* plugin)
{
    auto* item = findItem (plugin);
    if (item == nullptr)
        item = addItem (plugin);
    // Has to be cleared first, since showWindow() closes the window of an item marked hidden.
    item->hidden = false;
    item->showWindow();
}

void ViewSet::setPluginWindowVisible (PluginContainer* plugin, bool visible)
{
    auto* item = findItem (plugin);
    if (item == nullptr)
    {
        // Hiding a plug-in that the set does not hold adds no item.
        if (visible)
            showPlugin (plugin);
        return;
    }
    // The item stays in the set when hidden, with its place and size, and the flag keeps
    // showAllWindows() from opening it again.
    item->hidden = ! visible;
    if (visible)
        item->showWindow();
    else
        item->hideWindow();
}

void ViewSet::removePlugin (PluginContainer* plugin)
{
    if (rememberedPlugin.get() == plugin)
        rememberedPlugin = nullptr;
    if (auto* item = findItem (plugin))
    {
        // Out of the list before its window closes, so that nothing that
        // runs while the window goes reaches it.
        std::unique_ptr<ViewSetItem> removed (items.removeAndReturn (items.indexOf (item)));
        removed->hideWindow();
    }
}

void ViewSet::replacePlugin (PluginContainer* oldPlugin, PluginContainer* newPlugin)
{
    if (auto* item = findItem (oldPlugin))
    {
        juce::WeakReference<ViewSet> self (this);
        // Closes the window while the item still holds the old plug-in, whose shown flag and place
        // it updates. The item keeps its own place, size and hidden flag for the new plug-in,
        // whose window opens at the next showWindow().
        item->hideWindow();
        if (self != nullptr && items.contains (item))
            item->plugin = newPlugin;
    }
}

// Opening or closing a window can run the short pause after a close, in
// which other message-thread work may remove items or delete this set: the
// loop walks a copy and checks the set and each item again before using it.
void ViewSet::forEachItemStillHere (const std::function<void (ViewSetItem&)>& action)
{
    // Items added while the loop runs are not visited.
    const auto snapshot = juce::Array<ViewSetItem*> (items.begin(), items.size());
    juce::WeakReference<ViewSet> self (this);
    for (auto* item : snapshot)
    {
        if (self == nullptr)
            return;
        if (items.contains (item))
            action (*item);
    }
}

void ViewSet::dropItemsOfGonePlugins()
{
    // Runs backwards because a removal moves the later items down by one, which would make a
    // forward loop skip an item.
    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->plugin == nullptr)
        {
            // Out of the list before its window goes (see removePlugin).
            std::unique_ptr<ViewSetItem> gone (items.removeAndReturn (i));
        }
}

bool ViewSet::isMissingPlugin (int processorId) const
{
    auto* dataModule = owner.getDataModule();
    // Without a data module no plug-in counts as missing, so stored items of plug-ins that are not
    // loaded are then neither kept nor written.
    return dataModule != nullptr && dataModule->getProject().isMissingPlugin (processorId);
}

void ViewSet::showAllWindows()
{
    dropItemsOfGonePlugins();
    shown = true;
    // Goes through hidden items too; for those showWindow() closes a window instead of opening
    // one.
    forEachItemStillHere ([] (ViewSetItem& item) { item.showWindow(); });
}

void ViewSet::hideAllWindows()
{
    dropItemsOfGonePlugins();
    shown = false;
    // Leaves the items' hidden flags alone, so the next showAllWindows() opens the same windows
    // again.
    forEachItemStillHere ([] (ViewSetItem& item) { item.hideWindow(); });
}

void ViewSet::bringAllToFront()
{
    for (auto* item : items)
        if (auto* window = item->getWindow())
        {
            // The windows stay above others until sendAllToBack() clears this. The false below
            // raises them without asking for keyboard focus.
            window->setAlwaysOnTop (true);
            window->toFront (false);
        }
}

void ViewSet::sendAllToBack()
{
    for (auto* item : items)
        if (auto* window = item->getWindow())
        {
            window->setAlwaysOnTop (false);
            window->toBack();
        }
}

// Must run before the previous set hides its windows, as there would be none left to take
// afterwards. Items that gave theirs away have nothing to close when that set is hidden, so
// plug-ins in both sets keep their windows open.
void ViewSet::takeOverWindows (ViewSet& previous)
{
    dropItemsOfGonePlugins();
    for (auto* item : items)
        if (auto* old = previous.findItem (item->plugin); old != nullptr && item->plugin != nullptr)
            item->takeWindowFrom (*old);
}

//==============================================================================
void ViewSet::writeToValueTree (juce::ValueTree& tree) const
{
    tree.setProperty (ProjectIds::storedViewSetName, name, nullptr);
    tree.setProperty (ProjectIds::storedViewSetId, (juce::int64) ViewSetId, nullptr);
    // Lets the same tree be written again without gathering a second list of items.
    tree.removeAllChildren (nullptr);

    juce::ValueTree storedItems (ProjectIds::storedViewSetItems);
    for (auto* item : items)
    {
        if (item->plugin == nullptr)
            continue;

        juce::ValueTree stored (ProjectIds::storedViewSetItem);
        stored.setProperty (ProjectIds::storedViewSetItemPluginId, (juce::int64) item->plugin->getProcessorId(), nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemPosX, item->x, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemPosY, item->y, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemWidth, item->width, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemHeight, item->height, nullptr);
        stored.setProperty (ProjectIds::storedViewSetItemWindowHidden, item->hidden, nullptr);
        storedItems.appendChild (stored, nullptr);
    }

    // In order of their places, so that each lands where it stood.
    for (const auto& [place, stored] : keptItems)
        if (isMissingPlugin ((int) (juce::int64) stored[ProjectIds::storedViewSetItemPluginId]))
            storedItems.addChild (stored.createCopy(), juce::jmin (place, storedItems.getNumChildren()), nullptr);

    // The kept items above went in as copies because a ValueTree can have only one parent; the
    // originals stay for the next save.
    tree.appendChild (storedItems, nullptr);
}

void ViewSet::restoreFromValueTree (const juce::ValueTree& tree, bool showWindows, bool restoreId)
{
    name = tree.getProperty (ProjectIds::storedViewSetName).toString();
    // With restoreId false the set keeps its own id, so a set filled from another's tree does not
    // share that one's id.
    if (restoreId)
        ViewSetId = (int) (juce::int64) tree.getProperty (ProjectIds::storedViewSetId, ViewSetId);

    // The set's items take the stored ones in order (keeping their
    // windows); a stored item of a plug-in that is not loaded is skipped,
    // or kept as it is when the plug-in is missing here.
    keptItems.clear();
    const auto storedItems = tree.getChildWithName (ProjectIds::storedViewSetItems);
    int used = 0;
    for (int i = 0; i < storedItems.getNumChildren(); ++i)
    {
        const auto stored = storedItems.getChild (i);
        const int id = (int) (juce::int64) stored.getProperty (ProjectIds::storedViewSetItemPluginId, 0);
        auto* plugin = owner.findLoadedPlugin (id);
        if (plugin == nullptr)
        {
            // The index is kept as the item's place. With A, B and C stored and B missing, B is
            // kept with place 1 and the set holds A and C; writing puts B back at 1, giving A, B,
            // C. A place past the end becomes the last.
            if (isMissingPlugin (id))
                keptItems.emplace_back (i, stored.createCopy());
            continue;
        }

        // Counts loaded plug-ins, not stored items: in the same example C is stored at 2 but goes
        // to item 1. If that item held another plug-in, its restore closes the old window first.
        if (used < items.size())
            items.getUnchecked (used)->restoreFromValueTree (stored);
        else
            addItem (plugin)->restoreFromValueTree (stored);
        ++used;
    }

    if (showWindows)
        showAllWindows();
}
