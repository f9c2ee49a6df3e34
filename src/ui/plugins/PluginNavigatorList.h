#pragma once

#include "engine/processors/vrProcessorListener.h"
#include "ui/look/FolderItem.h"
#include "ui/look/FolderTree.h"
#include "ui/look/FolderTreeItem.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class DataModule;
class PluginContainer;
class PluginWindowManager;
class ProcessorChain;
class VrProcessorBase;

/** The tree of the navigator panel: one row per signal chain with the
    chain's plug-ins as rows under it, and one row per plug-in that stands
    alone in the graph.  The panel adds and removes rows as the model reports
    processors joining and leaving; each chain row follows its chain's
    content changes (plug-ins moved in, re-ordered, chains re-ordered).

    Rows hold their processor weakly and are removed before the processor is
    deleted (the model reports removals first); a row that is told late, or
    painted after its processor went, finds an empty reference and shows
    nothing of it.

    The tree follows the plug-in window manager's selection and sets it when
    a row is clicked.  Chain rows are dragged to reorder the chains.
    Message thread only. */
class PluginNavigatorList : public FolderTree,
                            public juce::ChangeListener
{
public:
    PluginNavigatorList (PluginWindowManager* windowManager, DataModule* dataModule);
    ~PluginNavigatorList() override;

    //==========================================================================
    /** The only folder: the hidden root, which takes the dropped rows. */
    class PluginNavigatorFolder : public FolderItem
    {
    public:
        explicit PluginNavigatorFolder (const juce::String& name) : FolderItem (name) {}

        /** Chain rows move their chain (the rows follow through the chain's
            order notification); other rows move in the tree only. */
        void moveItemsHere (juce::Array<juce::TreeViewItem*>& items, int insertIndex) override;
        /** The navigator has no folders below its root. */
        FolderItem* createSubFolder (const juce::String&) override { return nullptr; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigatorFolder)
    };

    //==========================================================================
    /** One row: a chain or a plug-in. */
    class PluginNavigatorItem : public FolderTreeItem,
                                public vrProcessorListener
    {
    public:
        class NavigatorItemContent;

        PluginNavigatorItem (VrProcessorBase* processor, PluginWindowManager* windowManager);
        ~PluginNavigatorItem() override;

        /** The processor shown, or null once it is gone. */
        VrProcessorBase* getProcessor() const noexcept { return processor.get(); }
        /** The chain while the row shows a chain that still exists. */
        ProcessorChain* getChain() const noexcept { return chain.get(); }
        PluginContainer* getPlugin() const noexcept { return plugin.get(); }
        bool isChainRow() const noexcept { return chain != nullptr; }

        static constexpr int rowHeight = 27;
        /** A left click at most this far from the row's left edge opens or
            closes it. */
        static constexpr int toggleAreaWidth = 19;

        bool mightContainSubItems() override { return isChainRow(); }
        int getItemHeight() const override { return rowHeight; }
        std::unique_ptr<juce::Component> createItemComponent() override;
        void paintItem (juce::Graphics& g, int width, int height) override;
        void itemClicked (const juce::MouseEvent& e) override;
        void itemDoubleClicked (const juce::MouseEvent& e) override;
        juce::var getDragSourceDescription() override;
        juce::String getUniqueName() const override { return getProcessorIdText(); }

        /** The processor's rename dialog. */
        void renameItem() override;
        /** The processor id as decimal text (empty once it is gone). */
        juce::String getProcessorIdText() const;

        void processorChanged (VrProcessorBase*) override;
        void processorContentChanged (VrProcessorBase* source, int changeType) override;

    private:
        /** The chain row's menu: add a plug-in, remove or duplicate the chain. */
        void showChainMenu();
        void sortRowsByChainPosition();

        juce::WeakReference<VrProcessorBase> processor;
        juce::WeakReference<PluginContainer> plugin;
        juce::WeakReference<ProcessorChain> chain;
        std::unique_ptr<juce::Drawable> openPicture, closedPicture;
        PluginWindowManager* windowManager;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigatorItem)
    };

    //==========================================================================
    enum ChainMenuItem
    {
        addPluginToChainItem = 100,
        removeChainItem = 101,
        duplicateChainItem = 102
    };

    enum ListMenuItem
    {
        addNewChainItem = 100,
        addNewPluginItem = 200
    };

    /** The drag description of a row that can be dragged. */
    static const juce::String dragDescription;

    void addProcessor (VrProcessorBase* processor);
    /** Removes the processor's row (with its sub-rows), and any row whose
        processor is already gone. */
    void removeProcessor (VrProcessorBase* processor);
    void renameSelected();

    /** Depth first from folder, in row order and into the rows of chain
        rows: the first row showing the processor, or null. */
    static PluginNavigatorItem* findRow (juce::TreeViewItem* folder, VrProcessorBase* processor);

    PluginNavigatorFolder& getRootFolder() noexcept { return rootFolder; }

    /** Puts the top-level rows in order: chain rows first, in the chains'
        order, then the others. */
    void sortTopRows();

    /** Chain rows before the others, chain rows by their chains' order. */
    static int compareTopRows (juce::TreeViewItem* a, juce::TreeViewItem* b);

    /** Whether the plug-in's window shows in the active view set. */
    static bool isPluginWindowShowing (PluginWindowManager& windowManager, PluginContainer* plugin);
    /** Shows or hides the plug-in's window in the active view set, then the
        manager's change message. */
    static void togglePluginWindow (PluginWindowManager& windowManager, PluginContainer* plugin);

    /** Moves the chain to newIndex among the chains (limited to the last
        place), renumbers the order of every chain and tells the chain's
        listeners that the order changed.  In the program this is the chains
        page's ChainsContainer::moveChain, so the page's rows move at once. */
    void moveChain (ProcessorChain* chain, int newIndex);

    PluginWindowManager* getWindowManager() const noexcept { return windowManager; }
    DataModule* getDataModule() const noexcept { return dataModule; }

    void createNewFolder (const juce::String&) override {}
    void deleteFolder (FolderItem*, bool) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    /** Removes the rows below parent whose processor is gone. */
    static void removeOrphanRows (juce::TreeViewItem& parent);

    PluginWindowManager* windowManager;
    DataModule* dataModule;
    PluginNavigatorFolder rootFolder { "PluginNavigatorList" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigatorList)
};
