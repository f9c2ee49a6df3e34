/*
 * Shows the known, failed and blacklisted plug-ins in one sortable table and starts scans and
 * edits of them. rebuildTableData copies the manager's lists into tableData, one child for each
 * row, and painting, sorting and the menus work from that snapshot. Edits of the lists copy what
 * they need out of the rows and go through runListEdit, which hands them to the scan's whenIdle
 * and refreshes the table afterwards. Such an edit can outlive this component, so it works on the
 * manager and reaches the table through a weak pointer.
 */
#include "ui/plugins/PluginListTableListBox.h"
#include "base/AppData.h"
#include "base/PromptService.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/hosting/PluginFormatList.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/ThumbnailFile.h"
#include "library/plugins/thumbnailDbAccess.h"
#include "look/ColourPalette.h"
#include <set>

namespace
{
constexpr int initialWidth = 900, initialHeight = 700;

/** Bounds of a dropped folder's search: deeper folders are not entered,
    and a folder with more entries than this adds nothing. */
constexpr int maxDropSearchDepth = 8;
constexpr int maxDropSearchEntries = 20000;

const char* const columnProperties[] = { "Name", "Status", "Category", "IO", "Vendor", "Format", "Version" };

juce::Identifier propertyOfColumn (int columnId)
{
    // Column ids start at 1, so id 3 reads entry 2, "Category". Other ids give a property that no
    // row sets, which reads back as empty text.
    if (columnId >= 1 && columnId <= 7)
        return columnProperties[columnId - 1];
    return "Not found";
}

struct RowSorter
{
    juce::Identifier property;
    int direction;

    int compareElements (const juce::ValueTree& first, const juce::ValueTree& second) const
    {
        // The natural order puts "Synth 2" before "Synth 10". A direction of -1 turns the sign
        // round for a descending sort.
        return first[property].toString().compareNatural (second[property].toString()) * direction;
    }
};

/** One entry of the table by identity, for edits that may run later. */
struct Entry
{
    // Plain copies of the row's texts, because a rebuild replaces the rows and a row number could
    // then mean another plug-in. Failed and blacklisted rows set no Identifier or Format, so these
    // two are empty for them.
    juce::String status, path, identifier, format;
};

void removeFailedEntriesOf (PluginManager& manager, const juce::String& path)
{
    // Runs from the end so that a removal does not shift the children still to be looked at, and
    // takes out several entries of one path. It changes the list in memory alone; the caller has
    // to store it.
    if (auto* failed = manager.getFailedPluginsXml())
        for (int i = failed->getNumChildElements(); --i >= 0;)
            if (failed->getChildElement (i)->getStringAttribute ("file") == path)
                failed->removeChildElement (failed->getChildElement (i), true);
}

bool isListed (PluginManager& manager, const juce::String& path)
{
    // Looks for the path among the known types, the blacklist and the failed entries in turn.
    // rescanRow uses the answer to learn whether an examined file left a trace in one of them.
    for (const auto& type : manager.getKnownList().getTypes())
        if (type.fileOrIdentifier == path)
            return true;

    if (manager.getKnownList().getBlacklistedFiles().contains (path))
        return true;

    if (auto* failed = manager.getFailedPluginsXml())
        for (auto* child : failed->getChildIterator())
            if (child->getStringAttribute ("file") == path)
                return true;

    return false;
}

void styleListLabel (juce::Label& label)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}
} // namespace

PluginListTableListBox::PluginListTableListBox (PluginManager& manager)
    : pluginManager (manager),
      formatManager (manager.getFormatManager()),
      knownList (manager.getKnownList())
{
    setName ("Plugin Manager");

    auto makeButton = [this] (const juce::String& name, const juce::String& text)
    {
        auto button = std::make_unique<juce::TextButton> (name);
        button->setComponentID (name);
        button->setButtonText (text);
        button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                   | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };
    scanButton = makeButton ("scanButton", TRANS ("Scan for plugins"));
    scanButton->setColour (juce::TextButton::buttonOnColourId, colourActiveGreen);
    optionsButton = makeButton ("optionsButton", TRANS ("Options"));
    okButton = makeButton ("okButton", TRANS ("OK"));

    captionLabel = std::make_unique<juce::Label> ("captionLabel", TRANS ("List of installed plugins :"));
    countLabel = std::make_unique<juce::Label> ("countLabel", juce::String());
    for (auto* label : { captionLabel.get(), countLabel.get() })
    {
        styleListLabel (*label);
        addAndMakeVisible (*label);
    }

    thumbLabel = std::make_unique<juce::Label> ("ThumbLabel", TRANS ("Downloading Plugin Images"));
    styleListLabel (*thumbLabel);
    // Added without being made visible, unlike the labels above, and so is the progress bar below.
    addChildComponent (*thumbLabel);
    // The bar holds a reference to thumbProgress and not a copy, so it follows later changes of
    // the member.
    thumbProgressBar = std::make_unique<juce::ProgressBar> (thumbProgress);
    addChildComponent (*thumbProgressBar);

    table = std::make_unique<juce::TableListBox> ("listBox", this);
    table->setComponentID ("listBox");
    table->setHeaderHeight (25);
    table->setRowHeight (28);
    table->getViewport()->setScrollBarThickness (15);
    table->setMultipleSelectionEnabled (true);
    auto& header = table->getHeader();
    header.setPopupMenuActive (false);
    const std::pair<const char*, int> columns[] = { { "Name", 250 },  { "Status", 75 }, { "Category", 100 },
                                                    { "IO", 90 },     { "Vendor", 170 }, { "Format", 60 },
                                                    { "Version", 100 } };
    // Ids count from 1 because JUCE uses 0 for "no column". The columns above must stay in the
    // order of columnProperties, since propertyOfColumn finds a property by this id.
    int columnId = 1;
    for (auto& [title, width] : columns)
        header.addColumn (title, columnId++, width, 50, 400, juce::TableHeaderComponent::defaultFlags);
    addAndMakeVisible (*table);

    // Registered before the first refresh, so a change that comes after the snapshot leads to
    // another rebuild.
    knownList.addChangeListener (this);
    pluginManager.getScan().addListener (this);
    refreshTable();
    // The header passes this on to sortOrderChanged from a later message, not during this call.
    header.setSortColumnId (1, true);

    // A plug-in that crashed a scan becomes a blacklisted entry now; during
    // a scan the marker names the file under test, so that waits.
    runListEdit ([] (PluginManager& pm)
    {
        if (pm.applyCrashMarker())
            pm.saveKnownPluginList();
    });

    // Calls resized, which uses the buttons, labels, progress bar and table without null checks,
    // so they must exist by now.
    setSize (initialWidth, initialHeight);
    sortForwards = true;
    updateScanButtons();
}

PluginListTableListBox::~PluginListTableListBox()
{
    pluginManager.getScan().removeListener (this);
    knownList.removeChangeListener (this);
    // The table calls back into this object as its model, so it goes first, while the members its
    // callbacks read still exist.
    table = nullptr;
}

//==============================================================================
void PluginListTableListBox::paint (juce::Graphics& g) { g.fillAll (colourDarkGrey); }

void PluginListTableListBox::resized()
{
    // At 900 by 700 the table covers 894 by 613 from (3, 57) and ends at y 670. The OK button then
    // sits at (777, 673) and leaves a margin of 3 to the right and below.
    const int w = getWidth(), h = getHeight();
    scanButton->setBounds (3, 5, 120, 25);
    optionsButton->setBounds (scanButton->getRight() + 3, 5, 120, 25);
    captionLabel->setBounds (3, 30, 150, 24);
    countLabel->setBounds (w - 251, 30, 248, 24);
    thumbLabel->setBounds (countLabel->getX(), 3, 248, 20);
    thumbProgressBar->setBounds (countLabel->getX(), 21, 248, 10);
    table->setBounds (3, 57, w - 6, h - 87);
    okButton->setBounds (w - 123, h - 27, 120, 24);
}

//==============================================================================
bool PluginListTableListBox::isInterestedInFileDrag (const juce::StringArray&) { return true; }

void PluginListTableListBox::filesDropped (const juce::StringArray& files, int, int)
{
    // Examined by the scanner program, which a crashing plug-in takes down
    // instead of this one; the table follows the scan's end.
    runListEdit ([files] (PluginManager& pm)
    {
        // The dropped paths were copied into the lambda, as the search may run after filesDropped
        // has returned. Each format gets one scan with the files found for it, in the order of the
        // format indices.
        for (auto& [formatIndex, found] : findPluginFilesIn (pm.getFormatManager(), files))
            if (const auto started = pm.getScan().startFileScan (formatIndex, found); started.failed())
            {
                PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Plugin Manager"),
                                                  started.getErrorMessage());
                // Gives up the remaining formats as well, so that one drop shows one message at
                // most.
                return;
            }
    });
}

int PluginListTableListBox::getNumRows() { return tableData.getNumChildren(); }

void PluginListTableListBox::paintCell (juce::Graphics& g, int row, int columnId, int width, int height,
                                        bool selected)
{
    // A row past the end gives an invalid tree whose properties read as empty, so it paints blank
    // text.
    const auto rowData = tableData.getChild (row);

    if (selected)
        g.fillAll (colourRowSelected);
    // Filled after the selection colour, so a hidden row stays grey even while it is selected.
    if (rowData.isValid() && (bool) rowData.getProperty ("Hidden", false))
        g.fillAll (juce::Colours::darkgrey);

    const auto status = rowData["Status"].toString();
    juce::String text;
    if (columnId >= 1 && columnId <= 7)
        text = rowData[propertyOfColumn (columnId)].toString();
    // Replaces the shown text alone: the colour below still follows the stored status, so a hidden
    // row that crashed keeps its colour when not selected.
    if (columnId == 2 && (bool) rowData.getProperty ("Hidden", false))
        text = statusHidden;

    auto colour = juce::Colours::white;
    if (status == statusCrashed)
        colour = colourMagenta;
    else if (status == statusFailed)
        colour = colourWarningPink;
    if (selected)
        colour = juce::Colours::black;

    // Font and baseline follow the cell height: a row of 28 gives a font height of 14 with the
    // baseline at 19.6. The lower limit keeps the height above zero for a collapsed cell.
    const juce::Font font (juce::jlimit (0.1f, 10000.0f, (float) height * 0.5f),
                           selected ? juce::Font::bold : juce::Font::plain);
    juce::GlyphArrangement glyphs;
    // The text starts 8 pixels in and may use the width less 10, so 90 pixels in a column of 100;
    // a longer one ends in an ellipsis.
    glyphs.addCurtailedLineOfText (font, text, 8.0f, (float) height * 0.7f, (float) (width - 10), true);
    g.setColour (colour);
    glyphs.draw (g);
}

void PluginListTableListBox::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    // Stored even when there is nothing to sort, because rebuildTableData passes both values in
    // again after each rebuild.
    sortColumnId = newSortColumnId;
    sortForwards = isForwards;
    // Without a sort column the rows stay as they are; after a rebuild that is known types, then
    // failed entries, then blacklisted files.
    if (newSortColumnId == 0)
        return;

    RowSorter sorter { propertyOfColumn (newSortColumnId), isForwards ? 1 : -1 };
    // The last argument keeps equal rows in their former order: sorting by Name and then by Vendor
    // leaves the names of one vendor sorted. A rebuild applies just the latest column again.
    tableData.sort (sorter, nullptr, true);
    table->updateContent();
}

int PluginListTableListBox::getColumnAutoSizeWidth (int columnId)
{
    return columnId == 1 ? 165 : columnId == 2 ? 162 : 160;
}

void PluginListTableListBox::cellClicked (int row, int, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        showRowMenu (row);
}

void PluginListTableListBox::buttonClicked (juce::Button* button)
{
    // The scan and options buttons open modal menus. OK ends the surrounding DialogWindow with
    // result 1 and does nothing when there is none.
    if (button == scanButton.get())
        showScanMenu();
    else if (button == optionsButton.get())
        showOptionsMenu();
    else if (button == okButton.get())
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (1);
}

void PluginListTableListBox::changeListenerCallback (juce::ChangeBroadcaster*) { refreshTable(); }

void PluginListTableListBox::scanStateChanged()
{
    updateScanButtons();
    refreshTable();
}

//==============================================================================
void PluginListTableListBox::rebuildTableData()
{
    // A new tree rather than an update of the old one, so row numbers and row trees taken earlier
    // no longer belong to the table.
    tableData = juce::ValueTree ("pluginTableData");
    const auto& hidden = pluginManager.getHiddenPluginIds();

    const auto types = knownList.getTypes();
    for (int i = 0; i < types.size(); ++i)
    {
        const auto& type = types.getReference (i);
        juce::ValueTree row ("Plugin");
        // Gives, for example, "Echo - VST3 effect", so the same plug-in in two formats can be told
        // apart in the Name column.
        row.setProperty ("Name", type.name + " - " + type.pluginFormatName
                                     + (type.isInstrument ? " instrument" : " effect"), nullptr);
        row.setProperty ("Vendor", type.manufacturerName, nullptr);
        row.setProperty ("Version", type.version.toLowerCase(), nullptr);
        row.setProperty ("Category", type.category, nullptr);
        row.setProperty ("Path", type.fileOrIdentifier, nullptr);
        row.setProperty ("Format", type.pluginFormatName, nullptr);
        row.setProperty ("Status", statusOk, nullptr);
        row.setProperty ("ID", i, nullptr);
        row.setProperty ("Identifier", type.createIdentifierString(), nullptr);
        // Hiding goes by file and not by type: the types of a file with several plug-ins are
        // hidden and shown together.
        row.setProperty ("Hidden", hidden.count (type.fileOrIdentifier) > 0, nullptr);
        row.setProperty ("IO", juce::String (type.numInputChannels) + " in" + " / "
                                   + juce::String (type.numOutputChannels) + " out", nullptr);
        tableData.appendChild (row, nullptr);
    }

    int failedCount = 0;
    // Read again at each rebuild, so an edit of the failed entries has to be stored before the
    // table refreshes or it can be lost here.
    pluginManager.readFailedPluginList();
    if (auto* failed = pluginManager.getFailedPluginsXml())
    {
        for (auto* child : failed->getChildIterator())
        {
            const auto path = child->getStringAttribute ("file");
            // Sets what is known of a failed file. Properties left out, such as Vendor or Format,
            // read back as empty text, and a missing Hidden counts as false.
            juce::ValueTree row ("FailedPlugin");
            row.setProperty ("Name", child->getStringAttribute ("name"), nullptr);
            row.setProperty ("Path", path, nullptr);
            row.setProperty ("Status", statusFailed, nullptr);
            row.setProperty ("ID", failedCount++, nullptr);
            if (hidden.count (path) > 0)
                row.setProperty ("Hidden", true, nullptr);
            tableData.appendChild (row, nullptr);
        }
    }

    const auto blacklist = knownList.getBlacklistedFiles();
    for (int k = 0; k < blacklist.size(); ++k)
    {
        juce::ValueTree row ("BlacklistedPlugin");
        // "/x/Foo.so" is shown as "Foo(Banned)". The unchecked way of making the file is needed
        // because a blacklisted identifier need not be an absolute path.
        row.setProperty ("Name", juce::File::createFileWithoutCheckingPath (blacklist[k]).getFileNameWithoutExtension()
                                     + "(Banned)", nullptr);
        row.setProperty ("Path", blacklist[k], nullptr);
        row.setProperty ("Status", statusCrashed, nullptr);
        row.setProperty ("ID", k, nullptr);
        if (hidden.count (blacklist[k]) > 0)
            row.setProperty ("Hidden", true, nullptr);
        tableData.appendChild (row, nullptr);
    }

    table->updateContent();
    // Twelve types, one failed entry and two blacklisted files read "12 Plugins installed, 3
    // Failed". Hidden ones are counted too.
    countLabel->setText (juce::String (types.size()) + " Plugins installed, "
                             + juce::String (failedCount + blacklist.size()) + " Failed",
                         juce::dontSendNotification);
    // The new rows stand in the order of their source lists, so the sort chosen last is applied to
    // them again.
    sortOrderChanged (sortColumnId, sortForwards);
}

void PluginListTableListBox::refreshTable()
{
    rebuildTableData();
    table->updateContent();
    // updateContent deals with the number of rows; the repaint is for cells whose text changed
    // while the count stayed the same.
    table->repaint();
}

void PluginListTableListBox::runListEdit (std::function<void (PluginManager&)> edit)
{
    juce::Component::SafePointer<PluginListTableListBox> self (this);
    // The lambda refers to the manager itself through this local, not to a member of this
    // component. The manager must therefore outlive a waiting edit, while the component need not.
    auto& manager = pluginManager;
    // The edit may run during this call or later, so callers must not count on its result when
    // runListEdit returns.
    manager.getScan().whenIdle ([&manager, self, edit]
    {
        edit (manager);
        if (self != nullptr)
            self->refreshTable();
    });
}

juce::Array<int> PluginListTableListBox::selectedRows() const
{
    juce::Array<int> rows;
    const auto selection = table->getSelectedRows();
    // The selection can still hold rows that a rebuild with fewer rows has removed; those are
    // dropped. The others come out in ascending order, which makes the first one the topmost.
    for (int i = 0; i < selection.size(); ++i)
        if (juce::isPositiveAndBelow (selection[i], tableData.getNumChildren()))
            rows.add (selection[i]);
    return rows;
}

//==============================================================================
void PluginListTableListBox::removeSelectedEntries()
{
    // Collected now, since the rows may be rebuilt or sorted differently before the edit runs.
    std::vector<Entry> entries;
    for (auto row : selectedRows())
    {
        const auto data = tableData.getChild (row);
        entries.push_back ({ data["Status"].toString(), data["Path"].toString(), data["Identifier"].toString(),
                             data["Format"].toString() });
    }
    if (entries.empty())
        return;

    runListEdit ([entries, ok = statusOk, failed = statusFailed, crashed = statusCrashed] (PluginManager& pm)
    {
        auto& list = pm.getKnownList();
        // Brings the failed entries up to date first, so that the store at the end does not write
        // back an older state.
        pm.readFailedPluginList();
        for (auto& entry : entries)
        {
            if (entry.status == ok)
            {
                // getTypes returns a copy, so removing from the list does not disturb this loop.
                // The identifier is compared, as the position in the list may have changed since
                // the row was read.
                for (const auto& type : list.getTypes())
                    if (type.createIdentifierString() == entry.identifier)
                        list.removeType (type);
            }
            else if (entry.status == failed)
            {
                removeFailedEntriesOf (pm, entry.path);
            }
            else if (entry.status == crashed)
            {
                // Lifts the ban and nothing more: the file is not examined until a scan comes to
                // it.
                list.removeFromBlacklist (entry.path);
            }
        }
        // Stored at once: a reload after the next scan would bring them back.
        pm.storeFailedPluginList();
    });
}

juce::StringArray PluginListTableListBox::makeOpenFolderCommand (const juce::String& path)
{
    // Returns the command as separate arguments, or an empty array when there is nothing to open.
    // For the file "/a/b.so" the folder is "/a"; a bundle that is itself a directory is opened
    // directly. Identifiers that are no absolute path and folders that are gone give the empty
    // array.
    if (! juce::File::isAbsolutePath (path))
        return {};

    auto folder = juce::File (path);
    if (folder.existsAsFile())
        folder = folder.getParentDirectory();
    if (! folder.isDirectory())
        return {};

    return { "xdg-open", folder.getFullPathName() };
}

void PluginListTableListBox::openSelectedPluginFolder()
{
    // Opens one folder, that of the topmost selected row, however many rows are selected.
    const auto rows = selectedRows();
    if (rows.isEmpty())
        return;

    // An argument array: the path goes to the opener as it is, never
    // through a shell.
    const auto command = makeOpenFolderCommand (tableData.getChild (rows.getFirst())["Path"].toString());
    if (command.isEmpty())
        return;

    juce::ChildProcess opener;
    // The flags of 0 ask for none of the program's output. The ChildProcess object goes away on
    // return, which does not end the program it started.
    if (! opener.start (command, 0))
        juce::Logger::writeToLog ("Cannot start " + command.joinIntoString (" "));
}

void PluginListTableListBox::removeMissingEntries()
{
    runListEdit ([] (PluginManager& pm)
    {
        auto& list = pm.getKnownList();
        // The loop walks this copy, so its indices stay valid while entries leave the real list.
        // Failed and blacklisted entries are not looked at.
        const auto types = list.getTypes();
        for (int i = types.size(); --i >= 0;)
            if (! pm.getFormatManager().doesPluginStillExist (types.getReference (i)))
                list.removeType (types.getReference (i));
        pm.saveKnownPluginList();
    });
}

void PluginListTableListBox::toggleHiddenOfSelection()
{
    std::vector<std::pair<juce::String, bool>> changes;
    const auto rows = selectedRows();
    for (int i = rows.size(); --i >= 0;)
    {
        auto row = tableData.getChild (rows[i]);
        // Each row turns its own flag round, so a mixed selection is swapped and not made uniform.
        // The row is changed at once for the display; the lasting change follows in the edit
        // below.
        const bool hide = ! (bool) row.getProperty ("Hidden", false);
        row.setProperty ("Hidden", hide, nullptr);
        changes.emplace_back (row["Path"].toString(), hide);
    }
    if (changes.empty())
        return;
    table->repaint();

    // Hides of plug-ins not listed now (after "Clear list", or a plug-in
    // that is not installed at the moment) are kept.
    runListEdit ([changes] (PluginManager& manager)
    {
        juce::StringArray ids;
        for (const auto& id : manager.getHiddenPluginIds())
            ids.add (id);
        for (auto& [path, hide] : changes)
        {
            // Removing before adding keeps a path in the list once, even when two selected rows
            // belong to the same file.
            ids.removeString (path);
            if (hide)
                ids.add (path);
        }
        manager.setHiddenPluginIds (ids);
    });
}

void PluginListTableListBox::rescanRow (int row)
{
    // The row is the one that was clicked, whatever the selection is, and it may have vanished
    // since, which gives an invalid tree.
    const auto data = tableData.getChild (row);
    if (! data.isValid())
        return;

    const Entry entry { data["Status"].toString(), data["Path"].toString(), data["Identifier"].toString(),
                        data["Format"].toString() };
    juce::Component::SafePointer<PluginListTableListBox> self (this);

    runListEdit ([entry, self, ok = statusOk, failed = statusFailed, crashed = statusCrashed] (PluginManager& pm)
    {
        auto& list = pm.getKnownList();
        pm.readFailedPluginList();

        // Stays at -1 for failed and blacklisted entries, whose rows carry no format, and for a
        // format name without an index. The format is then worked out from the file itself.
        int formatIndex = -1;
        if (entry.status == ok)
        {
            // Every type of the file in this format, so that all of them come
            // back from the one examination.
            formatIndex = PluginFormatList::getIndexOfFormat (entry.format);
            for (const auto& type : list.getTypes())
                if (type.fileOrIdentifier == entry.path && type.pluginFormatName == entry.format)
                    list.removeType (type);
        }
        else if (entry.status == failed)
        {
            removeFailedEntriesOf (pm, entry.path);
        }
        else if (entry.status == crashed)
        {
            list.removeFromBlacklist (entry.path);
        }
        if (formatIndex < 0)
            formatIndex = formatIndexOfFile (pm.getFormatManager(), juce::File::createFileWithoutCheckingPath (entry.path));

        // Stored before the scanner reads the list, so that it examines the
        // file again.
        pm.storeFailedPluginList();

        // The known entry was removed above, so a file that yields nothing would vanish from the
        // table. This puts it back as a failed one, unless the examination has listed it
        // somewhere. It runs directly when no format accepts the file, and is otherwise handed to
        // startFileScan as the callback.
        auto recordFailure = [&pm, path = entry.path, self]
        {
            // Read again because the lists may have changed between the start of the scan and this
            // call.
            pm.readFailedPluginList();
            if (! isListed (pm, path))
                if (auto* failedList = pm.getFailedPluginsXml())
                {
                    auto* element = failedList->createNewChildElement ("PLUGIN");
                    // "/x/Foo.so" gets the name "Foo.so"; a path without a slash is used whole.
                    element->setAttribute ("name", path.fromLastOccurrenceOf ("/", false, false));
                    element->setAttribute ("file", path);
                    pm.storeFailedPluginList();
                }
            // The table may have been closed while the scan ran; the failure is recorded all the
            // same.
            if (self != nullptr)
                self->refreshTable();
        };

        // An index still at -1 gives a null format here, which the next check treats like a file
        // that the format does not accept.
        auto* format = pm.getFormatManager().getFormat (formatIndex);
        if (format == nullptr || ! format->fileMightContainThisPluginType (entry.path))
        {
            recordFailure();
            return;
        }

        if (const auto started = pm.getScan().startFileScan (formatIndex, { entry.path }, recordFailure);
            started.failed())
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Plugin Manager"),
                                              started.getErrorMessage());
    });
}

void PluginListTableListBox::clearList()
{
    runListEdit ([] (PluginManager& pm)
    {
        pm.getKnownList().clear();
        pm.getKnownList().clearBlacklistedFiles();
        pm.clearFailedPluginList();
        // Saved last, so that the stored state is the one after the types and the blacklist were
        // emptied.
        pm.saveKnownPluginList();
    });
}

void PluginListTableListBox::clearImages()
{
    if (! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, TRANS ("Clear Plugin Thumbnails"),
                                            TRANS ("Do you want to clear the plugin images in the plugin menu?")))
        return;

    // Touches no plug-in list, so it does not wait for the scan. The whole folder goes, whatever
    // it holds, and an empty one takes its place.
    const auto folder = ThumbnailFile::getFolder();
    folder.deleteRecursively();
    folder.createDirectory();
}

//==============================================================================
void PluginListTableListBox::showRowMenu (int row)
{
    juce::PopupMenu menu;
    menu.addItem (rowRemove, "Remove Selected Plugins");
    menu.addItem (rowHide, "Hide / Show Selected Plugins");
    menu.addItem (rowOpenFolder, "Open Plugin Folder");
    menu.addItem (rowRescan, "Re-Scan Plugin");

    switch (PromptService::get().showMenu (menu))
    {
        case rowRemove: removeSelectedEntries(); break;
        case rowHide: toggleHiddenOfSelection(); break;
        case rowOpenFolder: openSelectedPluginFolder(); break;
        // Works on the clicked row, while the three items above start from the selection. A
        // dismissed menu returns 0 and ends in the default case.
        case rowRescan: rescanRow (row); break;
        default: break;
    }
}

void PluginListTableListBox::showOptionsMenu()
{
    const auto rows = selectedRows();
    const bool anySelected = ! rows.isEmpty();
    // Asks the same function as the action does, so the item is enabled just when there is a
    // command for the topmost selected row.
    const bool folderExists =
        anySelected && ! makeOpenFolderCommand (tableData.getChild (rows.getFirst())["Path"].toString()).isEmpty();

    juce::PopupMenu menu;
    menu.addItem (optionsClearList, TRANS ("Clear list"));
    menu.addItem (optionsRemoveSelected, TRANS ("Remove Selected Plugins"), anySelected);
    menu.addItem (optionsHide, TRANS ("Hide/Show Selected Plugins"), anySelected);
    menu.addItem (optionsOpenFolder, TRANS ("Open Plugin Folder"), folderExists);
    menu.addItem (optionsRemoveMissing, TRANS ("Remove Missing Plugins"));
    menu.addItem (optionsClearImages, TRANS ("Clear Plugin Images (Menu Thumbnails)"));
    menu.addItem (optionsDownloadImages, TRANS ("Download Plugin Images"));

    // The menu is modal, so the component can be deleted while it is open. The pointer is taken
    // before and turns null in that case.
    juce::Component::SafePointer<PluginListTableListBox> self (this);
    const int result = PromptService::get().showMenu (menu);
    handleOptionsMenuResult (result, self.getComponent());
}

void PluginListTableListBox::handleOptionsMenuResult (int result, PluginListTableListBox* manager)
{
    // The actions go through this pointer and not through the object that opened the menu, which
    // may no longer exist.
    if (manager == nullptr)
        return;

    switch (result)
    {
        case optionsClearList: manager->clearList(); break;
        case optionsRemoveSelected: manager->removeSelectedEntries(); break;
        case optionsHide: manager->toggleHiddenOfSelection(); break;
        case optionsOpenFolder: manager->openSelectedPluginFolder(); break;
        case optionsRemoveMissing: manager->removeMissingEntries(); break;
        case optionsClearImages: manager->clearImages(); break;
        case optionsDownloadImages: manager->pluginManager.startThumbnailDownload(); break;
        default: break;
    }
}

void PluginListTableListBox::showScanMenu()
{
    // The scan button doubles as the cancel button: a click during a scan cancels it, and the menu
    // opens afterwards all the same.
    auto& scan = pluginManager.getScan();
    if (scan.isScannerRunning())
        scan.cancel();

    juce::PopupMenu menu;
    // The id carries the format's index, so formats left out leave gaps but do not shift the
    // others: format 2 gets firstScanMenuId + 2, and the subtraction below gives 2 again.
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
        if (auto* format = formatManager.getFormat (i); format != nullptr && format->canScanForPlugins())
            menu.addItem (firstScanMenuId + i, "Scan for new or updated " + format->getName() + " plug-ins");

    const int result = PromptService::get().showMenu (menu);
    if (result >= firstScanMenuId)
        if (const auto started = scan.startFormatScan (result - firstScanMenuId); started.failed())
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Scan for plugins"),
                                              started.getErrorMessage());

    // Also reached when the menu was dismissed, so the button's text is right after a scan that
    // was only cancelled.
    updateScanButtons();
}

void PluginListTableListBox::updateScanButtons()
{
    auto& scan = pluginManager.getScan();
    const bool running = scan.isScannerRunning();
    scanButton->setButtonText (running ? TRANS ("Cancel Scanning") : TRANS ("Scan for plugins"));
    // The toggle state selects the green colour set in the constructor. Sent without a
    // notification, since a change of state is no click.
    scanButton->setToggleState (running, juce::dontSendNotification);
    // Goes by isBusy and not by the running flag used above, so the text of the scan button and
    // the state of OK can change at different times.
    okButton->setEnabled (! scan.isBusy());
}

//==============================================================================
int PluginListTableListBox::formatIndexOfFile (juce::AudioPluginFormatManager& formats, const juce::File& file)
{
    // Bundles first: a VST3 bundle's inner .so is no VST2 plug-in.
    for (int index : { (int) PluginFormatList::vst3Index, (int) PluginFormatList::vstIndex })
        if (auto* format = formats.getFormat (index))
            if (format->fileMightContainThisPluginType (file.getFullPathName()))
                return index;
    // For a dropped item or one inside a folder, -1 means that it is no plug-in itself, and a
    // directory is then searched.
    return -1;
}

std::map<int, juce::StringArray> PluginListTableListBox::findPluginFilesIn (juce::AudioPluginFormatManager& formats,
                                                                             const juce::StringArray& paths)
{
    std::map<int, juce::StringArray> found;

    // Returns false when the folder holds too much to search.
    std::function<bool (const juce::File&, int, int&, std::map<int, juce::StringArray>&)> search;
    // Assigned after the declaration because the lambda calls itself by that name. The budget is
    // passed by reference, so the levels below a dropped folder draw on one common count.
    search = [&] (const juce::File& folder, int depth, int& budget, std::map<int, juce::StringArray>& into)
    {
        juce::Array<juce::File> children;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
        {
            // Files and folders count alike. With a budget of 20000, entry 20001 takes it to -1
            // and ends the whole search, not just this folder.
            if (--budget < 0)
                return false;
            children.add (entry.getFile());
        }
        // Directory listings come in no fixed order; sorting makes the found files come out the
        // same each time.
        children.sort();

        for (auto& child : children)
        {
            // A directory that is a plug-in bundle is taken as a whole and not entered. The
            // dropped folder has depth 0, so folders at depth 8 still have their entries tested,
            // but their subfolders are not opened. Linked folders are not entered either, which
            // rules out endless loops.
            if (const int index = formatIndexOfFile (formats, child); index >= 0)
                into[index].addIfNotAlreadyThere (child.getFullPathName());
            else if (depth < maxDropSearchDepth && child.isDirectory() && ! child.isSymbolicLink())
                if (! search (child, depth + 1, budget, into))
                    return false;
        }
        return true;
    };

    for (auto& path : paths)
    {
        // Checked before the File is made, as juce::File expects an absolute path.
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);
        // The root is refused because searching it would mean walking the whole file system.
        if (! file.exists() || file.isRoot())
            continue;

        if (const int index = formatIndexOfFile (formats, file); index >= 0)
        {
            found[index].addIfNotAlreadyThere (file.getFullPathName());
        }
        else if (file.isDirectory())
        {
            // Collected apart from the result, so a search that gives up halfway leaves nothing of
            // this folder behind. The budget starts afresh for each dropped folder.
            std::map<int, juce::StringArray> inFolder;
            int budget = maxDropSearchEntries;
            if (! search (file, 0, budget, inFolder))
            {
                juce::Logger::writeToLog ("Too many files to search for plug-ins in " + file.getFullPathName());
                continue;
            }
            // Merging skips paths already present, for instance when a folder and a plug-in inside
            // it were dropped together.
            for (auto& [index, files] : inFolder)
                for (auto& f : files)
                    found[index].addIfNotAlreadyThere (f);
        }
    }

    return found;
}
