#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PluginContainer;
class PluginWindowManager;

/** A named layout of plug-in windows: for each plug-in it knows, where its
    window stands, how large it is and whether it is hidden.  Exactly one
    view set of the plug-in window manager is active; only its windows are
    shown.

    Stored form (the tree's own type is the caller's: "ViewSet" in the
    project's "WindowManager", "storedViewSet" in workspaces and copies):
    storedViewSetName, storedViewSetId (64-bit), and one child
    storedViewSetItems with one storedViewSetItem per item in order
    (storedViewSetItemPluginId as 64-bit, only for an item with a plug-in;
    storedViewSetItemPosX/PosY/Width/Height; storedViewSetItemWindowHidden).

    The plug-in windows themselves come with the plug-in window class; until
    then an item only records whether its window is shown.  Message thread
    only. */
class ViewSet
{
public:
    explicit ViewSet (PluginWindowManager& owner);
    ~ViewSet();

    struct ViewSetItem
    {
        int x = -1, y = -1;          // no position yet
        int width = 0, height = 0;
        bool hidden = false;
        bool windowShown = false;    // stands for the open plug-in window
        PluginContainer* plugin = nullptr;

        void showWindow();
        void hideWindow();
        /** Reads the item from a storedViewSetItem; a missing property keeps
            the current value; the plug-in is looked up by its id. */
        void restoreFromValueTree (const juce::ValueTree& stored, PluginWindowManager& owner);
    };

    juce::String name;
    int ViewSetId = 0;
    PluginContainer* rememberedPlugin = nullptr;

    int getNumItems() const noexcept { return items.size(); }
    ViewSetItem* getItem (int index) const noexcept { return items[index]; }
    /** The last item of the plug-in, or null. */
    ViewSetItem* findItem (const PluginContainer* plugin) const;
    ViewSetItem* addItem (PluginContainer* plugin);

    /** Whether the set's windows are shown (showAllWindows) or hidden. */
    bool isShown() const noexcept { return shown; }

    void showPlugin (PluginContainer* plugin);
    void setPluginWindowVisible (PluginContainer* plugin, bool visible);
    void removePlugin (PluginContainer* plugin);
    void replacePlugin (PluginContainer* oldPlugin, PluginContainer* newPlugin);
    void showAllWindows();
    void hideAllWindows();

    void writeToValueTree (juce::ValueTree& tree) const;
    void restoreFromValueTree (const juce::ValueTree& tree, bool showWindows, bool restoreId);

private:
    PluginWindowManager& owner;
    juce::OwnedArray<ViewSetItem> items;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSet)
};
