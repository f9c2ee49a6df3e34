#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PluginContainer;
class PluginWindow;
class PluginWindowManager;

/** A named layout of plug-in windows: for each plug-in it knows, where its
    window stands, how large it is and whether it is hidden.  Exactly one
    view set of the plug-in window manager is active; only its windows are
    open.  The items create and delete the plug-in windows.

    Stored form (the tree's own type is the caller's: "ViewSet" in the
    project's "WindowManager", "storedViewSet" in workspaces and copies):
    storedViewSetName, storedViewSetId (64-bit), and one child
    storedViewSetItems with one storedViewSetItem per item in order
    (storedViewSetItemPluginId as 64-bit, only for an item with a plug-in;
    storedViewSetItemPosX/PosY/Width/Height as 32-bit; and
    storedViewSetItemWindowHidden).  An item whose plug-in has gone is
    dropped (before the set shows, hides or hands over its windows) and
    never written.  A stored item of a plug-in that is missing on this
    system (kept by the project) is kept as it was read and written back
    at its place while the plug-in stays missing, so the set has it again
    where the plug-in is installed.

    Closing a window can reach listeners and plug-in code that change the
    set: loops over the items work on a copy and check each item again
    before using it.  Message thread only. */
class ViewSet
{
public:
    explicit ViewSet (PluginWindowManager& owner);
    ~ViewSet();

    /** One plug-in's place in the set; it follows its open window's
        geometry as the user moves or resizes it. */
    class ViewSetItem : public juce::ComponentListener
    {
    public:
        explicit ViewSetItem (PluginWindowManager& owner);
        ~ViewSetItem() override;

        int x = -1, y = -1; // screen position of the header window; negative: none yet
        int width = 0, height = 0;
        bool hidden = false;
        /** Weak: a plug-in deleted before its removal reached the set is
            written to no more when its window closes. */
        juce::WeakReference<PluginContainer> plugin;

        PluginWindow* getWindow() const noexcept { return window.get(); }

        /** Opens (or places) the window unless the item is hidden, in which
            case an open window is closed.  New windows stand at the item's
            position, else at the plug-in's last position, else centred on
            the active window (not their own editor window), the main window
            or the main display. */
        void showWindow();
        /** Closes the window, storing its position as the plug-in's last
            one, then starts the manager's short pause after a close. */
        void hideWindow();
        /** Reads the item from a storedViewSetItem; a missing property keeps
            the current value; the plug-in is looked up by its id; the
            position is pulled onto the screen. */
        void restoreFromValueTree (const juce::ValueTree& stored);

        /** Moves another item's open window to this one (a window this item
            held is deleted). */
        void takeWindowFrom (ViewSetItem& other);

        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    private:
        juce::Component* findWindowToCentreOn() const;

        PluginWindowManager& owner;
        std::unique_ptr<PluginWindow> window;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetItem)
    };

    juce::String name;
    int ViewSetId = 0;
    /** The plug-in selected when the set was left, selected again when it
        is recalled; weak, so one deleted meanwhile is not. */
    juce::WeakReference<PluginContainer> rememberedPlugin;

    int getNumItems() const noexcept { return items.size(); }
    ViewSetItem* getItem (int index) const noexcept { return items[index]; }
    /** The last item of the plug-in, or null (always for a null plug-in). */
    ViewSetItem* findItem (const PluginContainer* plugin) const;
    ViewSetItem* addItem (PluginContainer* plugin);

    /** Whether the set's windows were last shown (showAllWindows) or hidden. */
    bool isShown() const noexcept { return shown; }

    void showPlugin (PluginContainer* plugin);
    void setPluginWindowVisible (PluginContainer* plugin, bool visible);
    void removePlugin (PluginContainer* plugin);
    void replacePlugin (PluginContainer* oldPlugin, PluginContainer* newPlugin);
    void showAllWindows();
    void hideAllWindows();
    void bringAllToFront();
    void sendAllToBack();
    /** Every plug-in with an item in both sets keeps its open window, which
        moves from the previous set's item to this set's. */
    void takeOverWindows (ViewSet& previous);

    void writeToValueTree (juce::ValueTree& tree) const;
    void restoreFromValueTree (const juce::ValueTree& tree, bool showWindows, bool restoreId);

    /** Pulls a window's position onto the bounding box of all displays: the
        right and bottom edges inside, then y not negative (the left edge is
        not clamped). */
    static juce::Point<int> clampToScreen (juce::Point<int> position, juce::Point<int> size);

private:
    void forEachItemStillHere (const std::function<void (ViewSetItem&)>& action);
    /** Deletes the items whose plug-in has gone (their windows with them). */
    void dropItemsOfGonePlugins();
    /** Whether the project keeps a plug-in of that id that is missing here. */
    bool isMissingPlugin (int processorId) const;

    PluginWindowManager& owner;
    juce::OwnedArray<ViewSetItem> items;
    /** Stored items of missing plug-ins, with their place among the stored
        items. */
    std::vector<std::pair<int, juce::ValueTree>> keptItems;
    bool shown = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ViewSet)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSet)
};
