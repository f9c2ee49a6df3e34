#pragma once

#include "ui/look/FolderItem.h"
#include "ui/look/FolderTree.h"
#include "ui/look/FolderTreeItem.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

class PluginGrid;
class PluginManager;

/** The tree of the plug-in chooser: the known plug-in types grouped by
    folder, vendor or category (or one list by name), as text rows or, per
    group, one thumbnail grid.  A search text gives one flat alphabetical
    list of the types whose descriptive name holds it.  Hidden types and
    excluded types never appear.

    Folders that hold nothing but one sub-folder collapse into it, at every
    level; in the folder sort a folder with a single plug-in and no
    sub-folder is not shown, its plug-in stands in the parent instead.

    The rows and thumbnail grids refer to the tree's own copy of the known
    types (or of its groups), made once per change of the known list, which
    hands out copies that change with it; every row goes before the copy it
    refers to.  The tree follows the known list and
    rebuilds (without a search text) when it changes.  Picking a type
    (a click on a row, Return on the selected row or on the highlighted
    thumbnail, a click on a thumbnail) records it and ends
    the modal state of the call-out box around the tree.  Message thread
    only. */
class PluginListTree : public FolderTree,
                       public juce::ChangeListener,
                       public juce::TextEditor::Listener
{
public:
    enum SortMethod
    {
        sortByFolder,
        sortByVendor,
        sortByName,
        sortByCategory
    };

    /** Cell size of the thumbnail rows, in pixels. */
    static constexpr int thumbnailCellSize = 120;

    class PluginListItem;
    class PluginListFolder;
    class ThumbnailListItem;

    /** Built at once: folder sort, text rows, no search text. */
    explicit PluginListTree (PluginManager* manager);
    ~PluginListTree() override;

    /** Fills the tree again from the known list, filtered by searchText. */
    void rebuild (const juce::String& searchText);

    /** Both rebuild without a search text. */
    void setSortType (SortMethod method);
    void setShowThumbnails (bool shouldShowThumbnails);

    SortMethod getSortType() const noexcept { return sortMethod; }
    bool isShowingThumbnails() const noexcept { return showThumbnails; }

    PluginListFolder& getRootFolder() noexcept { return *rootFolder; }

    /** The type picked in the tree; null until one was picked. */
    const juce::PluginDescription* getChosenPlugin() const { return chosenPlugin ? &*chosenPlugin : nullptr; }

    /** Records the type as picked and ends the modal state of the
        call-out box around the tree (result 0). */
    void pickPlugin (const juce::PluginDescription& description);

    /** Picks the first selected row when it is a plug-in, or in the
        thumbnail view the highlighted thumbnail; false when there is
        neither (a folder, or nothing selected). */
    bool pickSelectedPlugin();

    /** In the thumbnail view: highlights the thumbnail that many places on
        (negative: back) in the order shown, over every open group, and
        scrolls it into view; with none highlighted, the first.  False in
        the text view or with no thumbnails. */
    bool moveThumbnailHighlight (int delta);

    /** The thumbnail row holding the highlighted thumbnail; null when none
        is. */
    ThumbnailListItem* getHighlightedRow() const;

    /** Up and Down move the highlight in the thumbnail view, the
        selection in the text view. */
    bool keyPressed (const juce::KeyPress& key) override;

    void createNewFolder (const juce::String&) override {}
    void deleteFolder (FolderItem*, bool) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;

private:
    class ThumbnailsEnd;

    void readKnownTypes();
    /** Fills the folder from a group of the known list's tree (without a
        search: a search gives one flat list). */
    void fillFolder (FolderItem& folder, const juce::KnownPluginList::PluginTree& node,
                     const std::set<juce::String>& hiddenIds);
    /** Appends the types as rows, or to the folder's thumbnail row. */
    void addPlugins (FolderItem& folder, const juce::Array<const juce::PluginDescription*>& types);
    /** Not excluded, not hidden and (for a search) with the search key in
        its name; upperSearch is the search text upper-cased as UTF-8. */
    bool isOffered (int index, const std::string& upperSearch) const;
    /** Marks the known types that are hidden, when the hidden list or the
        known list changed since the last time. */
    void followHiddenTypes (const std::set<juce::String>& hiddenIds);

    PluginManager* pluginManager;
    SortMethod sortMethod = sortByFolder;
    bool showThumbnails = false;
    std::unique_ptr<PluginListFolder> rootFolder;
    std::optional<juce::PluginDescription> chosenPlugin;
    /** The known list's types, copied once per change of the list rather
        than on every keystroke. */
    juce::Array<juce::PluginDescription> knownTypes;
    /** Indexes into knownTypes, sorted by name. */
    juce::Array<int> byName;
    /** Per type in knownTypes, made once per change of the list: the
        descriptive name upper-cased as UTF-8 (a search finds a type when
        this holds the upper-cased search text, as a match that ignores
        case does), and whether the type is excluded. */
    std::vector<std::string> searchKeys;
    std::vector<bool> excluded;
    /** Per type in knownTypes: hidden, as of the hidden list hiddenSeen. */
    std::vector<bool> hidden;
    std::set<juce::String> hiddenSeen;
    bool hiddenFlagsValid = false;
    /** The groups of a folder, vendor or category sort, whose types the
        rows show. */
    std::unique_ptr<juce::KnownPluginList::PluginTree> folderTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListTree)
};

//==============================================================================
/** One plug-in type as a text row. */
class PluginListTree::PluginListItem : public FolderTreeItem
{
public:
    /** The type stays the tree's (in its known list or its groups) for
        as long as the row shows it. */
    explicit PluginListItem (const juce::PluginDescription& type) : description (type) {}

    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** Picks this row's type in its tree. */
    void pickPlugin();

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return description.descriptiveName; }
    int getItemHeight() const override { return 20; }
    bool canBeSelected() const override { return true; }
    /** The name, and at the right the format ("VST2", "VST3", "AU"), so
        that the two formats of one plug-in can be told apart. */
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override { pickPlugin(); }
    void renameItem() override {}

    /** The short format name of a row: the text of the format's badge. */
    static juce::String getFormatTag (const juce::String& pluginFormatName);

    static constexpr int formatColumnWidth = 44;

private:
    const juce::PluginDescription& description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListItem)
};

//==============================================================================
/** One group; it can be neither renamed nor deleted. */
class PluginListTree::PluginListFolder : public FolderItem
{
public:
    explicit PluginListFolder (const juce::String& folderName);

    int getItemHeight() const override { return 22; }
    void paintItem (juce::Graphics& g, int width, int height) override;
    FolderItem* createSubFolder (const juce::String&) override { return nullptr; }

    /** The pictures of a closed and an open folder, 14 x 12 pixels. */
    static void drawFolder (juce::Graphics& g, bool open);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListFolder)
};

//==============================================================================
/** One row that shows a group's own plug-ins as a thumbnail grid.  The
    tree view owns the grid, which exists only while the row is on screen
    and goes when the row goes; the row remembers the grid's last height
    for the time between.  The types stay the tree's (in its known list or
    its groups) for as long as the row shows them: neither the row nor its
    grid copies them. */
class PluginListTree::ThumbnailListItem : public FolderTreeItem,
                                          public juce::ComponentListener
{
public:
    ThumbnailListItem() = default;
    ~ThumbnailListItem() override;

    void addPlugin (const juce::PluginDescription& type) { plugins.add (&type); }
    const juce::Array<const juce::PluginDescription*>& getPlugins() const noexcept { return plugins; }
    PluginGrid* getGrid() const;

    /** The index of the highlighted type in getPlugins(), -1 for none;
        the grid on screen shows it. */
    void setHighlighted (int index);
    int getHighlighted() const noexcept { return highlighted; }

    /** max (1, ceil (n / max (1, width / cellWidth))) x cellHeight. */
    static int heightFor (int gridWidth, int cellWidth, int cellHeight, int numCells);

    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override;
    bool canBeSelected() const override { return false; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int, int) override {}
    void renameItem() override {}
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

private:
    juce::Array<const juce::PluginDescription*> plugins;
    juce::WeakReference<PluginGrid> grid;
    int rememberedHeight = 200;
    int highlighted = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailListItem)
};
