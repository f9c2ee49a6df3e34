// The plug-in list manager's table and its edits, without a scan running.
#include "ui/plugins/PluginListRig.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include <chrono>

using namespace PluginListRig;

namespace
{
// Tests the list window against real files: most tests write "Plugins.xml" or the crash marker
// into the rig's own folder, open the list, act on it, and compare the table columns with what is
// then stored on disk. The rig makes its plug-in manager on first use, so the files must be in
// place before the list is opened; later changes on disk need an explicit reload. Menu and alert
// answers are queued before the call that asks for them. The last two tests call static helpers
// for opening folders and sorting out dropped paths, and need no window.
class PluginListTable : public ::testing::Test
{
protected:
    // The test framework builds a new fixture for each test, so no folder, queued answer or
    // plug-in manager carries over from one test to the next.
    Rig rig;
};
} // namespace

// Known types, failed files and blacklisted files side by side, with the
// crash marker of an earlier scan moved into the blacklist when the window
// opens.
TEST_F (PluginListTable, ShowsKnownFailedAndCrashedEntries)
{
    auto reverb = typeIn (rig.pluginFiles, "Reverb", "Acme");
    auto synth = typeIn (rig.pluginFiles, "Synth", "Beta");
    // The instrument flag and the input count show up separately: the first changes the name's
    // suffix to "VST3 instrument", the second gives "0 in / 2 out".
    synth.isInstrument = true;
    synth.numInputChannels = 0;
    const auto failedPath = rig.pluginFiles.getChildFile ("Broken.so").getFullPathName();
    const auto bannedPath = rig.pluginFiles.getChildFile ("Foo.vst3").getFullPathName();
    const auto crashedPath = rig.pluginFiles.getChildFile ("Bar.vst3").getFullPathName();
    // The failed list is a temporary that lives until the end of this statement, long enough for
    // the raw pointer passed here.
    writePluginsFile (pluginsFile(), { reverb, synth }, { bannedPath }, failedList ({ failedPath }).get());
    // The marker holds just the path of the crashed file, written as UTF-16 with a byte order
    // mark. It has to exist before the list opens, as opening is what consumes it.
    crashMarker().replaceWithText (crashedPath, true, true);

    auto list = rig.openList();

    EXPECT_FALSE (crashMarker().exists());
    // Rows come sorted by name across all three kinds of entry, and the column checks below rely
    // on this same order: Bar, Broken, Foo, Reverb, Synth.
    EXPECT_EQ (column (*list, "Name"), (juce::StringArray { "Bar(Banned)", "Broken.so", "Foo(Banned)",
                                                            "Reverb - VST3 effect", "Synth - VST3 instrument" }));
    EXPECT_EQ (column (*list, "Status"), (juce::StringArray { "Crashed!", "Failed", "Crashed!", "OK", "OK" }));
    EXPECT_EQ (column (*list, "IO"), (juce::StringArray { "", "", "", "2 in / 2 out", "0 in / 2 out" }));
    // The types carry "1.0.A", so the table shows versions in lower case; failed and blacklisted
    // rows have none.
    EXPECT_EQ (column (*list, "Version"), (juce::StringArray { "", "", "", "1.0.a", "1.0.a" }));
    // Blacklisted files count as failed: Broken.so, Foo from the stored blacklist and Bar from the
    // marker make three.
    EXPECT_EQ (list->getCountLabel().getText(), "2 Plugins installed, 3 Failed");
    EXPECT_EQ (list->getScanButton().getButtonText(), "Scan for plugins");
    EXPECT_TRUE (list->getOkButton().isEnabled());

    // The moved entry is stored, so a reload after the next scan keeps it.
    juce::KnownPluginList stored;
    // The list is rebuilt from disk, blacklist included, not taken from the manager's memory. With
    // the marker deleted, this is the lasting record of the crash.
    stored.recreateFromXml (*storedXml ("KnownPluginList"));
    EXPECT_TRUE (stored.getBlacklistedFiles().contains (crashedPath));
}

TEST_F (PluginListTable, EmptyListsGiveAnEmptyTable)
{
    // Nothing is written first, so the window must also open without a "Plugins.xml".
    auto list = rig.openList();
    EXPECT_EQ (list->getNumRows(), 0);
    EXPECT_EQ (list->getCountLabel().getText(), "0 Plugins installed, 0 Failed");
}

TEST_F (PluginListTable, LaysOutItsControls)
{
    auto list = rig.openList();
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
    list->setSize (1000, 800);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // Bounds for 1000 by 800 with a margin of 3. The OK button, for example, sits at x = 1000 -
    // 120 - 3 = 877 and y = 800 - 24 - 3 = 773, and the list box ends 3 above it: 57 + 713 = 770.
    const Case cases[] = {
        { "scanButton", { 3, 5, 120, 25 }, true },        { "optionsButton", { 126, 5, 120, 25 }, true },
        { "captionLabel", { 3, 30, 150, 24 }, true },     { "countLabel", { 749, 30, 248, 24 }, true },
        { "listBox", { 3, 57, 994, 713 }, true },         { "okButton", { 877, 773, 120, 24 }, true },
        { "ThumbLabel", { 749, 3, 248, 20 }, false },
    };
    for (const auto& c : cases)
    {
        juce::Component* child = nullptr;
        for (auto* candidate : list->getChildren())
            if (candidate->getName() == c.name)
                child = candidate;
        // A missing child ends the test here, before the pointer is used below.
        ASSERT_NE (child, nullptr) << c.name;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.name;
        EXPECT_EQ (child->isVisible(), c.visible) << c.name;
    }
    EXPECT_EQ (list->getTable().getHeader().getNumColumns (true), 7);
    EXPECT_EQ (list->getTable().getRowHeight(), 28);
}

// Natural order, letter case ignored, equal names keep their order, and the
// direction can be turned round.
TEST_F (PluginListTable, SortsNaturallyAndStably)
{
    // The vendors serve as one-letter tags that tell apart "abc" and "ABC", whose names count as
    // equal when sorting.
    writePluginsFile (pluginsFile(), { typeIn (rig.pluginFiles, "Plug 10", "b"), typeIn (rig.pluginFiles, "abc", "c"),
                                       typeIn (rig.pluginFiles, "Plug 2", "a"), typeIn (rig.pluginFiles, "ABC", "d") });
    auto list = rig.openList();

    const auto names = column (*list, "Name");
    // Digits compare as numbers, so 2 comes before 10, where plain text order would put "10"
    // first. The + 1 also demands that the two rows be neighbours.
    EXPECT_EQ (names.indexOf ("Plug 2 - VST3 effect") + 1, names.indexOf ("Plug 10 - VST3 effect"));
    // By name the rows are abc (c), ABC (d), Plug 2 (a), Plug 10 (b).
    EXPECT_EQ (column (*list, "Vendor").joinIntoString (""), "cdab") << "abc and ABC stay in list order";

    // Column 5 is the vendor, and false asks for descending order. The direct call takes effect at
    // once, so no message loop has to run.
    list->sortOrderChanged (5, false); // what the header calls, asynchronously
    EXPECT_EQ (column (*list, "Vendor").joinIntoString (""), "dcba");
}

// Cells: the hidden fill covers the selection, crashed text is magenta,
// failed text pink, selected text black.
TEST_F (PluginListTable, PaintsCellsByState)
{
    // Declared before the list, so it is destroyed after it.
    UiTestSupport::ScopedDefaultLook<juce::LookAndFeel_V4> look;
    const auto bannedPath = rig.pluginFiles.getChildFile ("Foo.vst3").getFullPathName();
    const auto failedPath = rig.pluginFiles.getChildFile ("Broken.so").getFullPathName();
    writePluginsFile (pluginsFile(), { typeIn (rig.pluginFiles, "Reverb", "Acme") }, { bannedPath },
                      failedList ({ failedPath }).get());
    auto list = rig.openList();
    const auto okRow = rowWithPath (*list, rig.pluginFiles.getChildFile ("Reverb.vst3").getFullPathName());
    // A ValueTree child is a handle on shared data, so setting the property on the returned copy
    // changes the table's own row. This marks the row hidden without going through the selection.
    list->getTableData().getChild (okRow).setProperty ("Hidden", true, nullptr);

    struct Case
    {
        int row;
        int column;
        bool selected;
        juce::Colour fill, text;
    };
    // The failed row appears twice, unselected and selected, to show that selection replaces both
    // its fill and its pink text.
    const Case cases[] = {
        { rowWithPath (*list, bannedPath), 1, false, juce::Colour (0xff808080), colourMagenta },
        { rowWithPath (*list, failedPath), 1, false, juce::Colour (0xff808080), colourWarningPink },
        { rowWithPath (*list, failedPath), 1, true, colourRowSelected, juce::Colours::black },
        { okRow, 2, true, juce::Colours::darkgrey, juce::Colours::black },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (list->getTableData().getChild (c.row)["Name"].toString().toStdString());
        const auto image = UiTestSupport::paintImage (250, 28, [&] (juce::Graphics& g)
        {
            list->paintCell (g, c.row, c.column, 250, 28, c.selected);
        });
        // The point near the top right corner lies clear of the text, so it shows the cell's fill.
        EXPECT_TRUE (UiTestSupport::pixelIs (image, 245, 2, c.fill));
        // Text pixels are counted over the whole cell, because where the glyphs land depends on
        // the font.
        EXPECT_GT (UiTestSupport::countPixels (image, image.getBounds(), c.text, 8), 10);
    }
}

// Rows sorted by vendor, several selected: exactly those entries go, by
// identity, and the change is stored at once.
TEST_F (PluginListTable, RemovesExactlyTheSelectedEntries)
{
    // Vendors run opposite to names, so sorting by vendor lists the types as D, C, B, A. A removal
    // that took row numbers for positions in the known list would then hit the wrong types.
    const auto a = typeIn (rig.pluginFiles, "A", "zz"), b = typeIn (rig.pluginFiles, "B", "yy"),
               c = typeIn (rig.pluginFiles, "C", "xx"), d = typeIn (rig.pluginFiles, "D", "ww");
    const auto failedPath = rig.pluginFiles.getChildFile ("Broken.so").getFullPathName();
    const auto otherFailed = rig.pluginFiles.getChildFile ("Other.so").getFullPathName();
    const auto bannedPath = rig.pluginFiles.getChildFile ("Foo.vst3").getFullPathName();
    writePluginsFile (pluginsFile(), { a, b, c, d }, { bannedPath }, failedList ({ failedPath, otherFailed }).get());
    auto list = rig.openList();
    list->sortOrderChanged (5, true);

    // The rows are looked up after the sort, since a selection holds row numbers and these change
    // with the order.
    Rig::select (*list, { a.fileOrIdentifier, c.fileOrIdentifier, failedPath, bannedPath });
    rig.prompts.replyMenu (PluginListTableListBox::optionsRemoveSelected);
    list->showOptionsMenu();

    // The remaining failed file has no vendor and sorts first, followed by D ("ww") and B ("yy").
    EXPECT_EQ (column (*list, "Path"), (juce::StringArray { otherFailed, d.fileOrIdentifier, b.fileOrIdentifier }));
    EXPECT_EQ (storedTypeNames(), (juce::StringArray { "B", "D" }));
    auto stored = storedXml ("FailedPluginList");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumChildElements(), 1);
    EXPECT_EQ (stored->getChildElement (0)->getStringAttribute ("file"), otherFailed);
}

// "HiddenPlugins.xml" lists the hidden entries; showing one again drops it,
// and hides of entries not listed now survive (here after "Clear list").
TEST_F (PluginListTable, HidesAndShowsEntriesAndKeepsHidesOfUnlistedOnes)
{
    const auto a = typeIn (rig.pluginFiles, "A", "v"), b = typeIn (rig.pluginFiles, "B", "v");
    writePluginsFile (pluginsFile(), { a, b });
    auto list = rig.openList();

    // Reads the file afresh at each call, so the checks see what was written. A missing or
    // unreadable file gives an empty array.
    auto hiddenIds = []
    {
        juce::StringArray ids;
        if (auto xml = juce::parseXML (hiddenFile()))
        {
            EXPECT_TRUE (xml->hasTagName ("HiddenPlugins"));
            for (auto* child : xml->getChildIterator())
                ids.add (child->getStringAttribute ("plugid"));
        }
        return ids;
    };

    Rig::select (*list, { a.fileOrIdentifier, b.fileOrIdentifier });
    list->toggleHiddenOfSelection();
    EXPECT_EQ (hiddenIds().size(), 2);
    EXPECT_TRUE (PluginManager::isPluginHidden (a));
    EXPECT_TRUE (hiddenFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    Rig::select (*list, { a.fileOrIdentifier });
    list->toggleHiddenOfSelection();
    // Comparing the whole array shows both that A has gone and that B is still listed.
    EXPECT_EQ (hiddenIds(), juce::StringArray (b.fileOrIdentifier));
    EXPECT_FALSE (PluginManager::isPluginHidden (a));
    EXPECT_EQ (list->getTableData().getChild (rowWithPath (*list, b.fileOrIdentifier))["Hidden"], juce::var (true));

    // Clearing empties the table but must leave "HiddenPlugins.xml" as it is, so B stays hidden
    // should it be found again.
    rig.prompts.replyMenu (PluginListTableListBox::optionsClearList);
    list->showOptionsMenu();
    EXPECT_EQ (list->getNumRows(), 0);

    // A row of another plug-in hidden and shown now leaves B's hide alone.
    writePluginsFile (pluginsFile(), { typeIn (rig.pluginFiles, "C", "v") });
    // The manager already exists and has read the old file, so the new one counts only after this
    // reload. The table is then rebuilt from the manager, in that order.
    rig.manager().reloadKnownPluginList();
    list->rebuildTableData();
    Rig::select (*list, { rig.pluginFiles.getChildFile ("C.vst3").getFullPathName() });
    // The first call hides C and the second shows it again, so the selection must survive the
    // first. Both happen while B has no row, when an id list built from the rows alone would lose
    // it.
    list->toggleHiddenOfSelection();
    list->toggleHiddenOfSelection();
    EXPECT_EQ (hiddenIds(), juce::StringArray (b.fileOrIdentifier));
    EXPECT_TRUE (PluginManager::isPluginHidden (b));
}

// "Clear list" empties the known list and blacklist and removes the failed
// list from "Plugins.xml"; "Remove Missing Plugins" drops types whose file
// has gone.
TEST_F (PluginListTable, ClearsTheListAndRemovesMissingPlugins)
{
    const auto a = typeIn (rig.pluginFiles, "A", "v"), b = typeIn (rig.pluginFiles, "B", "v");
    writePluginsFile (pluginsFile(), { a, b }, { "/gone/Foo.vst3" }, failedList ({ "/gone/Broken.so" }).get());
    auto list = rig.openList();

    // Deleted once the list is open, so B is a loaded type whose file then goes missing.
    juce::File (b.fileOrIdentifier).deleteFile();
    rig.prompts.replyMenu (PluginListTableListBox::optionsRemoveMissing);
    list->showOptionsMenu();
    // The two "/gone" files do not exist either, yet their rows stay: removing missing plug-ins
    // applies to known types, not to failed or blacklisted entries.
    EXPECT_EQ (column (*list, "Path"), (juce::StringArray { a.fileOrIdentifier, "/gone/Broken.so", "/gone/Foo.vst3" }));
    EXPECT_EQ (storedTypeNames(), juce::StringArray ("A"));

    rig.prompts.replyMenu (PluginListTableListBox::optionsClearList);
    list->showOptionsMenu();
    EXPECT_EQ (list->getNumRows(), 0);
    EXPECT_EQ (list->getCountLabel().getText(), "0 Plugins installed, 0 Failed");
    // The two lists are cleared differently: the failed list's key disappears from the file, while
    // the known list stays as an element without children.
    EXPECT_EQ (storedXml ("FailedPluginList"), nullptr);
    EXPECT_TRUE (storedTypeNames().isEmpty());
    ASSERT_NE (storedXml ("KnownPluginList"), nullptr);
    EXPECT_EQ (storedXml ("KnownPluginList")->getNumChildElements(), 0);

    // The menu pictures go only when the user says so.
    const auto picture = getAppDataFile ("Thumbnails/VST3-1.jpg");
    picture.replaceWithText ("jpeg");
    // Answer 0 keeps the picture and 1 deletes it. The refusal has to come first, as the picture
    // is gone after the other.
    for (int answer : { 0, 1 })
    {
        rig.prompts.replyMenu (PluginListTableListBox::optionsClearImages);
        // The menu choice leads to a question, so both answers are queued before the menu is
        // shown.
        rig.prompts.replyAlert (answer);
        list->showOptionsMenu();
        EXPECT_EQ (rig.prompts.getAsked().back().title, "Clear Plugin Thumbnails");
        EXPECT_EQ (picture.exists(), answer == 0);
    }
    // Only the picture goes; its folder stays.
    EXPECT_TRUE (picture.getParentDirectory().isDirectory());
}

// The folder is handed to the opener as one argument, never through a
// shell, and only when it exists.
TEST_F (PluginListTable, OpensOnlyExistingFoldersWithAnArgumentArray)
{
    // The quotes, semicolon and $() in this legal folder name would be taken apart by a shell; as
    // a single array element the name arrives unchanged.
    const auto odd = rig.pluginFiles.getChildFile ("a'; touch pwned; '$(x)");
    odd.createDirectory();
    const auto file = odd.getChildFile ("Plug.so");
    file.replaceWithText ("x");

    struct Case
    {
        juce::String path;
        juce::StringArray expected;
    };
    // A file opens its parent folder and a folder opens itself. A missing file gives an empty
    // command although its parent exists, as do an identifier that is no path and an empty one.
    const Case cases[] = {
        { file.getFullPathName(), { "xdg-open", odd.getFullPathName() } },
        { odd.getFullPathName(), { "xdg-open", odd.getFullPathName() } },
        { odd.getChildFile ("missing.so").getFullPathName(), {} },
        { "AudioUnit:Effects/aufx,abcd,Acme", {} },
        { "", {} },
    };
    // Only the argument array is built and compared; nothing is started.
    for (const auto& c : cases)
        EXPECT_EQ (PluginListTableListBox::makeOpenFolderCommand (c.path), c.expected) << c.path;
}

// What a drop hands to the scanner: plug-in files and bundles by format; a
// folder searched without entering linked folders; the root, missing paths
// and other files add nothing.
TEST_F (PluginListTable, FindsOnlyPluginFilesInDroppedPaths)
{
    auto& formats = rig.manager().getFormatManager();
    const auto top = rig.pluginFiles.getChildFile ("drop");
    // A VST3 bundle is a folder with a library inside. The search must report the bundle and not
    // enter it, or Thing.so would turn up as a plug-in of its own.
    const auto bundle = top.getChildFile ("deep/er/Thing.vst3");
    bundle.getChildFile ("Contents/x86_64-linux").createDirectory();
    bundle.getChildFile ("Contents/x86_64-linux/Thing.so").replaceWithText ("x");
    const auto so = top.getChildFile ("Other.so");
    top.createDirectory();
    so.replaceWithText ("x");
    top.getChildFile ("notes.txt").replaceWithText ("x");
    const auto elsewhere = rig.pluginFiles.getChildFile ("elsewhere");
    elsewhere.createDirectory();
    elsewhere.getChildFile ("Linked.so").replaceWithText ("x");
    // The link leads to a folder holding Linked.so, which must not be found through it.
    ASSERT_TRUE (elsewhere.createSymbolicLink (top.getChildFile ("link"), true));
    // This link points back to the folder being searched, so following it would go round in
    // circles.
    ASSERT_TRUE (top.createSymbolicLink (top.getChildFile ("deep/loop"), true));

    auto found = PluginListTableListBox::findPluginFilesIn (formats, { top.getFullPathName() });
    EXPECT_EQ (found[PluginFormatList::vst3Index], juce::StringArray (bundle.getFullPathName()));
    // Other.so alone: neither Thing.so from the bundle, Linked.so behind the link nor the text
    // file is listed.
    EXPECT_EQ (found[PluginFormatList::vstIndex], juce::StringArray (so.getFullPathName()));

    const auto start = std::chrono::steady_clock::now();
    // The result must hold no entry at all, not even a format with an empty list.
    EXPECT_TRUE (PluginListTableListBox::findPluginFilesIn (formats, { "/", "/nowhere/x.so", "relative.so",
                                                                        top.getChildFile ("notes.txt").getFullPathName() })
                     .empty());
    // The time limit shows that the root is turned down at once; walking the whole file system
    // would normally take far longer.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));

    // Paths dropped directly, not found through a folder, are sorted by format in the same way.
    found = PluginListTableListBox::findPluginFilesIn (formats, { so.getFullPathName(), bundle.getFullPathName() });
    EXPECT_EQ (found[PluginFormatList::vst3Index], juce::StringArray (bundle.getFullPathName()));
    EXPECT_EQ (found[PluginFormatList::vstIndex], juce::StringArray (so.getFullPathName()));
}
