#include "ui/plugins/PluginListTree.h"
#include "look/ColourPalette.h"
#include "library/plugins/PluginManager.h"
#include "ui/plugins/PluginGrid.h"
#include <algorithm>

/** The last row of the thumbnail view, of no height.  The tree view keeps
    components only for the rows from the first one whose top is in view,
    and the two before it: a thumbnail row taller than the view (a search
    over many types), scrolled past its top, would lose its grid, and show
    nothing, were it the last row. */
class PluginListTree::ThumbnailsEnd : public FolderTreeItem
{
public:
    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return 0; }
    bool canBeSelected() const override { return false; }
    void paintItem (juce::Graphics&, int, int) override {}
    void renameItem() override {}
};

//==============================================================================
PluginListTree::PluginListTree (PluginManager* manager)
    : pluginManager (manager)
{
    rootFolder = std::make_unique<PluginListFolder> ("Root");
    setRootItem (rootFolder.get());

    if (pluginManager != nullptr)
        pluginManager->getKnownList().addChangeListener (this);

    readKnownTypes();
    rebuild ({});
}

PluginListTree::~PluginListTree()
{
    if (pluginManager != nullptr)
        pluginManager->getKnownList().removeChangeListener (this);

    setRootItem (nullptr);
    rootFolder.reset(); // the rows go before the types they show
}

void PluginListTree::readKnownTypes()
{
    // The rows refer to the types they show: none may outlive them.
    rootFolder->clearSubItems();
    folderTree.reset();
    knownTypes.clearQuick();
    if (pluginManager != nullptr)
        knownTypes = pluginManager->getKnownList().getTypes();

    // The list by name (stable, as the known list sorts it), once per change
    // of the list: the name sort and every search only filter it, so typing
    // sorts nothing.
    byName.clearQuick();
    for (int i = 0; i < knownTypes.size(); ++i)
        byName.add (i);
    std::stable_sort (byName.begin(), byName.end(), [this] (int a, int b) {
        return knownTypes.getReference (a).name.compareNatural (knownTypes.getReference (b).name, false) < 0;
    });

    // What every keystroke of a search would otherwise work out again for
    // every type: its name in upper case and whether it is excluded.
    searchKeys.clear();
    excluded.clear();
    searchKeys.reserve ((size_t) knownTypes.size());
    excluded.reserve ((size_t) knownTypes.size());
    for (const auto& type : knownTypes)
    {
        searchKeys.push_back (type.descriptiveName.toUpperCase().toStdString());
        excluded.push_back (PluginManager::isExcludedPluginType (type));
    }
    hiddenFlagsValid = false;
}

void PluginListTree::followHiddenTypes (const std::set<juce::String>& hiddenIds)
{
    // Looked up in the set once per change of either list, not for every
    // type at every keystroke.
    if (hiddenFlagsValid && hiddenIds == hiddenSeen)
        return;

    hiddenSeen = hiddenIds;
    hidden.assign ((size_t) knownTypes.size(), false);
    if (! hiddenIds.empty())
        for (int i = 0; i < knownTypes.size(); ++i)
            hidden[(size_t) i] = hiddenIds.count (knownTypes.getReference (i).fileOrIdentifier) > 0;
    hiddenFlagsValid = true;
}

bool PluginListTree::isOffered (int index, const std::string& upperSearch) const
{
    // Characters equal when upper-cased are what String::indexOfIgnoreCase
    // matches; UTF-8 bytes match where the characters do.
    if (! upperSearch.empty() && searchKeys[(size_t) index].find (upperSearch) == std::string::npos)
        return false;

    return ! excluded[(size_t) index] && ! hidden[(size_t) index];
}

void PluginListTree::rebuild (const juce::String& searchText)
{
    rootFolder->clearSubItems();
    folderTree.reset();

    // The hidden types as the plug-in manager keeps them in memory: a
    // keystroke reads no file.
    static const std::set<juce::String> noneHidden;
    const auto& hiddenIds = pluginManager != nullptr ? pluginManager->getHiddenPluginIds() : noneHidden;
    followHiddenTypes (hiddenIds);

    if (searchText.isNotEmpty() || sortMethod == sortByName)
    {
        // One flat list by name, whatever the sort when searching.
        const auto upperSearch = searchText.toUpperCase().toStdString();
        juce::Array<const juce::PluginDescription*> offered;
        for (const int index : byName)
            if (isOffered (index, upperSearch))
                offered.add (&knownTypes.getReference (index));
        addPlugins (*rootFolder, offered);
    }
    else
    {
        const auto method = sortMethod == sortByFolder   ? juce::KnownPluginList::sortByFileSystemLocation
                            : sortMethod == sortByVendor ? juce::KnownPluginList::sortByManufacturer
                                                         : juce::KnownPluginList::sortByCategory;
        // Kept while its rows show its types.
        folderTree = juce::KnownPluginList::createTree (knownTypes, method);
        fillFolder (*rootFolder, *folderTree, hiddenIds);
    }

    if (showThumbnails)
        rootFolder->addSubItem (new ThumbnailsEnd());

    rootFolder->treeHasChanged();
}

void PluginListTree::fillFolder (FolderItem& folder, const juce::KnownPluginList::PluginTree& start,
                                 const std::set<juce::String>& hiddenIds)
{
    // A group with no plug-ins of its own and a single sub-group is that
    // sub-group, at every level.
    const auto* node = &start;
    while (node->plugins.isEmpty() && node->subFolders.size() == 1)
        node = node->subFolders.getFirst();

    for (const auto* sub : node->subFolders)
    {
        if (sub->plugins.size() == 1 && sub->subFolders.isEmpty() && sortMethod == sortByFolder)
        {
            fillFolder (folder, *sub, hiddenIds);
            continue;
        }

        auto* group = new PluginListFolder (sub->folder);
        fillFolder (*group, *sub, hiddenIds);
        folder.addSubItem (group);
    }

    juce::Array<const juce::PluginDescription*> offered;
    for (const auto& type : node->plugins)
        if (! PluginManager::isExcludedPluginType (type) && hiddenIds.count (type.fileOrIdentifier) == 0)
            offered.add (&type);
    addPlugins (folder, offered);
}

void PluginListTree::addPlugins (FolderItem& folder, const juce::Array<const juce::PluginDescription*>& types)
{
    if (! showThumbnails)
    {
        for (const auto* type : types)
            folder.addSubItem (new PluginListItem (*type));
        return;
    }

    // One thumbnail row per folder, after its sub-folders: it also takes the
    // plug-ins of single-plug-in folders flattened into this one.
    ThumbnailListItem* row = nullptr;
    for (int i = 0; i < folder.getNumSubItems() && row == nullptr; ++i)
        row = dynamic_cast<ThumbnailListItem*> (folder.getSubItem (i));

    const bool isNew = row == nullptr;
    if (isNew)
        row = new ThumbnailListItem();

    for (const auto* type : types)
        row->addPlugin (*type);

    if (isNew)
        folder.addSubItem (row);
}

void PluginListTree::setSortType (SortMethod method)
{
    sortMethod = method;
    rebuild ({});
}

void PluginListTree::setShowThumbnails (bool shouldShowThumbnails)
{
    showThumbnails = shouldShowThumbnails;
    rebuild ({});
}

void PluginListTree::pickPlugin (const juce::PluginDescription& description)
{
    chosenPlugin = description;

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

bool PluginListTree::pickSelectedPlugin()
{
    if (auto* item = dynamic_cast<PluginListItem*> (getSelectedItem (0)))
    {
        pickPlugin (item->getDescription());
        return true;
    }

    if (auto* row = getHighlightedRow())
    {
        // A copy: picking ends the box, whose end may rebuild the tree.
        const auto type = *row->getPlugins()[row->getHighlighted()];
        pickPlugin (type);
        return true;
    }
    return false;
}

PluginListTree::ThumbnailListItem* PluginListTree::getHighlightedRow() const
{
    if (! showThumbnails)
        return nullptr;

    for (int i = 0; i < getNumRowsInTree(); ++i)
        if (auto* row = dynamic_cast<ThumbnailListItem*> (getItemOnRow (i)))
            if (row->getHighlighted() >= 0)
                return row;
    return nullptr;
}

bool PluginListTree::moveThumbnailHighlight (int delta)
{
    if (! showThumbnails)
        return false;

    // The thumbnails of the open groups, in the order shown.
    juce::Array<ThumbnailListItem*> rows;
    int total = 0, current = -1;
    for (int i = 0; i < getNumRowsInTree(); ++i)
    {
        if (auto* row = dynamic_cast<ThumbnailListItem*> (getItemOnRow (i)))
        {
            if (row->getHighlighted() >= 0 && current < 0)
                current = total + row->getHighlighted();
            rows.add (row);
            total += row->getPlugins().size();
        }
    }
    if (total == 0)
        return false;

    const int target = current < 0 ? 0 : juce::jlimit (0, total - 1, current + delta);
    ThumbnailListItem* targetRow = nullptr;
    int start = 0;
    for (auto* row : rows)
    {
        const int count = row->getPlugins().size();
        const bool holds = targetRow == nullptr && target < start + count;
        row->setHighlighted (holds ? target - start : -1);
        if (holds)
            targetRow = row;
        start += count;
    }

    // Scroll the highlighted cell into view.
    if (auto* viewport = getViewport(); viewport != nullptr && targetRow != nullptr)
    {
        const auto rowArea = targetRow->getItemPosition (false);
        const auto* grid = targetRow->getGrid();
        const int perRow = juce::jmax (1, (grid != nullptr ? grid->getWidth() : rowArea.getWidth()) / thumbnailCellSize);
        const int top = rowArea.getY() + (targetRow->getHighlighted() / perRow) * thumbnailCellSize;
        const int viewTop = viewport->getViewPositionY();
        const int viewHeight = viewport->getViewHeight();
        if (top < viewTop)
            viewport->setViewPosition (viewport->getViewPositionX(), top);
        else if (top + thumbnailCellSize > viewTop + viewHeight)
            viewport->setViewPosition (viewport->getViewPositionX(), top + thumbnailCellSize - viewHeight);
    }
    return true;
}

bool PluginListTree::keyPressed (const juce::KeyPress& key)
{
    if (showThumbnails && (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)))
    {
        moveThumbnailHighlight (key.isKeyCode (juce::KeyPress::downKey) ? 1 : -1);
        return true;
    }

    return FolderTree::keyPressed (key);
}

void PluginListTree::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* grid = dynamic_cast<PluginGrid*> (source))
    {
        if (auto* type = grid->getChosenPlugin())
            pickPlugin (*type);
        return;
    }

    readKnownTypes();
    rebuild ({});
}

void PluginListTree::textEditorTextChanged (juce::TextEditor& editor)
{
    rebuild (editor.getText());

    // What Return picks: the first match, a row or a thumbnail.
    if (rootFolder->getNumSubItems() > 0)
    {
        if (auto* row = dynamic_cast<ThumbnailListItem*> (rootFolder->getSubItem (0)))
            row->setHighlighted (0);
        else
            rootFolder->getSubItem (0)->setSelected (true, true);
    }
}

//==============================================================================
void PluginListTree::PluginListItem::pickPlugin()
{
    if (auto* tree = dynamic_cast<PluginListTree*> (getOwnerView()))
        tree->pickPlugin (description);
}

juce::String PluginListTree::PluginListItem::getFormatTag (const juce::String& pluginFormatName)
{
    if (pluginFormatName == "VST")
        return "VST2";
    if (pluginFormatName == "AudioUnit")
        return "AU";
    return pluginFormatName;
}

void PluginListTree::PluginListItem::paintItem (juce::Graphics& g, int width, int height)
{
    const int nameWidth = juce::jmax (0, width - 5 - formatColumnWidth);
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    g.drawText (description.descriptiveName, 5, 0, nameWidth, height, juce::Justification::centredLeft, true);

    g.setColour (colourLightGrey);
    g.setFont (12.0f);
    g.drawText (getFormatTag (description.pluginFormatName), width - formatColumnWidth, 0, formatColumnWidth - 4,
                height, juce::Justification::centredRight, true);
}

//==============================================================================
PluginListTree::PluginListFolder::PluginListFolder (const juce::String& folderName)
    : FolderItem (folderName)
{
    // Like a root folder: no rename or delete menu.
    contextMenuDisabled = true;
}

void PluginListTree::PluginListFolder::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (isSelected() ? 0xffb9c8d8 : 0xff9eb2c9));
    g.setColour (juce::Colour (0xff5c6876));
    g.fillRect (0, height - 1, width, 1);

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font ((float) (height - 4), juce::Font::bold));
    g.drawText (name, 23, 0, width, height, juce::Justification::centredLeft, true);

    const bool open = isOpen();
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation (4.0f, open ? 4.0f : 5.0f));
    drawFolder (g, open);
}

void PluginListTree::PluginListFolder::drawFolder (juce::Graphics& g, bool open)
{
    const juce::Colour outline (0xff303a46);
    const juce::Colour body (0xfff2d487);

    // The back with its tab.
    juce::Path back;
    back.startNewSubPath (0.5f, 1.5f);
    back.lineTo (5.0f, 1.5f);
    back.lineTo (6.5f, 3.0f);
    back.lineTo (13.5f, 3.0f);
    back.lineTo (13.5f, 11.5f);
    back.lineTo (0.5f, 11.5f);
    back.closeSubPath();
    g.setColour (open ? body.darker (0.3f) : body);
    g.fillPath (back);
    g.setColour (outline);
    g.strokePath (back, juce::PathStrokeType (1.0f));

    if (open)
    {
        // The front leaf tilted open.
        juce::Path front;
        front.startNewSubPath (0.5f, 11.5f);
        front.lineTo (3.0f, 5.5f);
        front.lineTo (13.5f, 5.5f);
        front.lineTo (11.0f, 11.5f);
        front.closeSubPath();
        g.setColour (body);
        g.fillPath (front);
        g.setColour (outline);
        g.strokePath (front, juce::PathStrokeType (1.0f));
    }
}

//==============================================================================
PluginListTree::ThumbnailListItem::~ThumbnailListItem()
{
    if (auto* view = grid.get())
        view->removeComponentListener (this);
}

PluginGrid* PluginListTree::ThumbnailListItem::getGrid() const { return grid.get(); }

void PluginListTree::ThumbnailListItem::setHighlighted (int index)
{
    highlighted = juce::isPositiveAndBelow (index, plugins.size()) ? index : -1;
    if (auto* view = grid.get())
        view->setHighlightedCell (highlighted);
}

int PluginListTree::ThumbnailListItem::heightFor (int gridWidth, int cellWidth, int cellHeight, int numCells)
{
    const int perRow = juce::jmax (1, gridWidth / juce::jmax (1, cellWidth));
    const int rows = juce::jmax (1, (numCells + perRow - 1) / perRow);
    return rows * cellHeight;
}

int PluginListTree::ThumbnailListItem::getItemHeight() const
{
    if (auto* view = grid.get())
        return heightFor (view->getWidth(), view->cellWidth, view->cellHeight, view->getNumCells());
    return rememberedHeight;
}

std::unique_ptr<juce::Component> PluginListTree::ThumbnailListItem::createItemComponent()
{
    auto view = std::make_unique<PluginGrid>();
    view->setBounds (0, 0, getOwnerView() != nullptr ? getOwnerView()->getWidth() : thumbnailCellSize,
                     thumbnailCellSize);
    view->cellWidth = thumbnailCellSize;
    view->cellHeight = thumbnailCellSize;

    view->addPlugins (plugins);
    view->setHighlightedCell (highlighted);

    view->addComponentListener (this);
    if (auto* tree = dynamic_cast<PluginListTree*> (getOwnerView()))
        view->addChangeListener (tree);

    grid = view.get();
    rememberedHeight = getItemHeight();
    return view;
}

void PluginListTree::ThumbnailListItem::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized)
        return;

    const int height = getItemHeight();
    if (height != rememberedHeight)
    {
        rememberedHeight = height;
        treeHasChanged();
    }
}
