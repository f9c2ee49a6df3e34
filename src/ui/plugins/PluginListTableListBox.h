#pragma once

#include "library/plugins/PluginScan.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>

class PluginManager;

/** The content of the "Plugin Manager" window: one sortable table of every
    known plug-in type ("OK"), every file that failed to load in a scan
    ("Failed", the "FailedPluginList" of "Plugins.xml") and every file that
    crashed a scan ("Crashed!", the known list's blacklist).  From here the
    user removes, hides, re-scans and opens the folder of entries, clears
    the list, drops missing plug-ins, clears or fetches the menu pictures,
    drops plug-in files on the window, and starts the scanner program for
    one format.

    It has no model of its own: it works on the plug-in manager's format
    manager, known list, failed list and crash marker, and hides or shows
    entries (by path) through the plug-in manager's hidden list
    (PluginManager::setHiddenPluginIds, kept in "HiddenPlugins.xml"), which
    the plug-in chooser reads from memory.

    Scans run in the scanner program, never in this process, and their state
    lives in the plug-in manager's PluginScan: closing the window does not
    stop a scan, and a window opened during a scan shows it.  Edits of the
    lists (clear, remove, hide, re-scan, drop, remove missing) wait until a
    running scan has ended, since its reloads would undo them; they act on
    the entries' identities (identifier or path), not on row numbers.

    Every row and its properties (children of tableData):
    "Plugin"            Name, Vendor, Version, Category, Path, Format,
                        Status "OK", ID (index in the known list),
                        Identifier, Hidden, IO
    "FailedPlugin"      Name, Path, Status "Failed", ID (index in the list)
    "BlacklistedPlugin" Name (file name + "(Banned)"), Path,
                        Status "Crashed!", ID (index in the blacklist)
    Hidden is the plug-in manager's hidden list at every rebuild.

    Message thread only. */
class PluginListTableListBox : public juce::Component,
                               public juce::FileDragAndDropTarget,
                               public juce::TableListBoxModel,
                               public juce::ChangeListener,
                               public juce::Button::Listener,
                               private PluginScan::Listener
{
public:
    /** Row menu item ids. */
    enum RowMenuIds
    {
        rowRemove = 1,
        rowOpenFolder = 2,
        rowRescan = 3,
        rowHide = 10
    };

    /** Options menu item ids. */
    enum OptionsMenuIds
    {
        optionsClearList = 1,
        optionsRemoveSelected = 5,
        optionsOpenFolder = 6,
        optionsRemoveMissing = 7,
        optionsClearImages = 8,
        optionsDownloadImages = 9,
        optionsHide = 10
    };

    /** The first scan menu id: 10 + the format's index. */
    static constexpr int firstScanMenuId = 10;

    explicit PluginListTableListBox (PluginManager& pluginManager);
    ~PluginListTableListBox() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void deleteKeyPressed (int) override {}
    void paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Rebuilds tableData from the known list, the failed list and the
        blacklist, sets the count label and sorts. */
    void rebuildTableData();
    void removeSelectedEntries();
    void openSelectedPluginFolder();
    void removeMissingEntries();
    void toggleHiddenOfSelection();
    void rescanRow (int row);
    void clearList();
    void clearImages();
    void showRowMenu (int row);
    void showOptionsMenu();
    void showScanMenu();

    /** Nothing when the manager is gone (null). */
    static void handleOptionsMenuResult (int result, PluginListTableListBox* manager);

    //==========================================================================
    /** What "Open Plugin Folder" starts for an entry's path: "xdg-open" and
        the folder (a plain file's parent folder), or nothing when the path
        names nothing that exists. */
    static juce::StringArray makeOpenFolderCommand (const juce::String& path);

    /** The plug-in files among dropped paths, by format index: files and
        bundles of a format's own kind; a folder is searched (without
        following symbolic links into other folders, to a limited depth);
        the file system's root and folders too large to search add
        nothing. */
    static std::map<int, juce::StringArray> findPluginFilesIn (juce::AudioPluginFormatManager& formats,
                                                              const juce::StringArray& paths);

    /** The index of the format whose files look like this one, -1 for none. */
    static int formatIndexOfFile (juce::AudioPluginFormatManager& formats, const juce::File& file);

    const juce::ValueTree& getTableData() const noexcept { return tableData; }
    juce::TableListBox& getTable() noexcept { return *table; }
    juce::TextButton& getScanButton() noexcept { return *scanButton; }
    juce::TextButton& getOkButton() noexcept { return *okButton; }
    juce::Label& getCountLabel() noexcept { return *countLabel; }

private:
    void scanStateChanged() override;
    void updateScanButtons();
    void refreshTable();
    /** Runs an edit of the lists now, or after the running scan; the table
        is rebuilt afterwards when this window still exists. */
    void runListEdit (std::function<void (PluginManager&)> edit);
    juce::Array<int> selectedRows() const;

    PluginManager& pluginManager;
    juce::AudioPluginFormatManager& formatManager;
    juce::KnownPluginList& knownList;

    std::unique_ptr<juce::TableListBox> table;
    juce::ValueTree tableData { "pluginTableData" };
    int sortColumnId = 1;
    bool sortForwards = true;

    const juce::String statusOk { "OK" }, statusFailed { "Failed" }, statusCrashed { "Crashed!" },
        statusHidden { "Hidden" };

    std::unique_ptr<juce::TextButton> scanButton, optionsButton, okButton;
    std::unique_ptr<juce::Label> captionLabel, countLabel, thumbLabel;
    double thumbProgress = -1.0;
    std::unique_ptr<juce::ProgressBar> thumbProgressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginListTableListBox)
};
