#include "ChooserTestSupport.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "library/plugins/PluginManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include <gtest/gtest.h>

using ChooserTestSupport::dump;
using ChooserTestSupport::makeType;

namespace
{
class PluginListTreeTest : public ::testing::Test
{
protected:
    /** Four types: two in one folder, one alone in a folder, one in the
        folder above; two vendors and one without; three categories. */
    void addFourTypes()
    {
        add (makeType ("Alpha", "/p/fx/Alpha.so", "Acme", "Delay"));
        add (makeType ("Beta", "/p/fx/Beta.so", "Acme", "Reverb"));
        add (makeType ("Gamma", "/p/solo/Gamma.so", "Zed", "Delay"));
        add (makeType ("Delta", "/p/Delta.so", "", ""));
    }

    void add (const juce::PluginDescription& type)
    {
        manager.getKnownList().addType (type);
        // The list's change message must not arrive in the middle of a test.
        manager.getKnownList().dispatchPendingMessages();
    }

    void hide (const juce::StringArray& files)
    {
        juce::XmlElement root ("HiddenPlugins");
        for (auto& file : files)
            root.createNewChildElement ("plugin")->setAttribute ("plugid", file);
        ASSERT_TRUE (root.writeTo (folder.getAppDataFolder().getChildFile ("HiddenPlugins.xml")));
    }

    TemporaryAppDataFolder folder;
    ScriptedPrompts prompts;
    PluginManager manager { juce::File(), juce::File() };
};
} // namespace

TEST_F (PluginListTreeTest, EachSortGroupsAndCollapsesAsTheMusicianExpects)
{
    addFourTypes();

    struct Case
    {
        PluginListTree::SortMethod sort;
        juce::StringArray text, thumbnails;
    };
    const Case cases[] = {
        // Folders: the root's only sub-folder collapses into it; the folder
        // holding Gamma alone is not shown.
        { PluginListTree::sortByFolder,
          { "[fx]", "  Alpha", "  Beta", "Gamma", "Delta" },
          { "[fx]", "  {Alpha, Beta}", "{Gamma, Delta}" } },
        // Vendors and categories: every group is shown, also with one
        // plug-in; a missing vendor is "Other".  In thumbnails the root ends
        // with its own (empty) row.
        { PluginListTree::sortByVendor,
          { "[Other]", "  Delta", "[Acme]", "  Alpha", "  Beta", "[Zed]", "  Gamma" },
          { "[Other]", "  {Delta}", "[Acme]", "  {Alpha, Beta}", "[Zed]", "  {Gamma}", "{}" } },
        { PluginListTree::sortByCategory,
          { "[Other]", "  Delta", "[Delay]", "  Alpha", "  Gamma", "[Reverb]", "  Beta" },
          { "[Other]", "  {Delta}", "[Delay]", "  {Alpha, Gamma}", "[Reverb]", "  {Beta}", "{}" } },
        { PluginListTree::sortByName, { "Alpha", "Beta", "Delta", "Gamma" }, { "{Alpha, Beta, Delta, Gamma}" } },
    };

    PluginListTree tree (&manager);
    for (const auto& c : cases)
    {
        tree.setShowThumbnails (false);
        tree.setSortType (c.sort);
        EXPECT_EQ (dump (tree), c.text) << "sort " << (int) c.sort;
        tree.setShowThumbnails (true);
        EXPECT_EQ (dump (tree), c.thumbnails) << "sort " << (int) c.sort << ", thumbnails";
    }
}

TEST_F (PluginListTreeTest, NestedSingleFoldersCollapseAtEveryLevel)
{
    add (makeType ("Alpha", "/a/b/c/fx/Alpha.so"));
    add (makeType ("Beta", "/a/b/c/fx/Beta.so"));
    add (makeType ("Gamma", "/a/b/c/dyn/Gamma.so"));
    add (makeType ("Delta", "/a/b/c/dyn/Delta.so"));

    PluginListTree tree (&manager);
    EXPECT_EQ (dump (tree), (juce::StringArray { "[dyn]", "  Delta", "  Gamma", "[fx]", "  Alpha", "  Beta" }));
}

TEST_F (PluginListTreeTest, AnEmptyListGivesAnEmptyTreeOrOneEmptyThumbnailRow)
{
    PluginListTree tree (&manager);
    EXPECT_TRUE (dump (tree).isEmpty());
    tree.setShowThumbnails (true);
    EXPECT_EQ (dump (tree), (juce::StringArray { "{}" }));
}

TEST_F (PluginListTreeTest, SearchGivesAFlatAlphabeticalListAndSelectsTheFirstMatch)
{
    addFourTypes();
    add (makeType ("Tape Delay", "/q/Tape.so", "Acme", "Delay"));

    PluginMenuComponent chooser (&manager);
    auto& tree = chooser.getTree();
    tree.setSortType (PluginListTree::sortByVendor);

    // Case does not matter; the sort does not either.
    ChooserTestSupport::search (chooser, "ELTA");
    EXPECT_EQ (dump (tree), (juce::StringArray { "Delta" }));
    ChooserTestSupport::search (chooser, "ta");
    EXPECT_EQ (dump (tree), (juce::StringArray { "Beta", "Delta", "Tape Delay" }));
    auto* selected = dynamic_cast<PluginListTree::PluginListItem*> (tree.getSelectedItem (0));
    ASSERT_NE (selected, nullptr);
    EXPECT_EQ (selected->getDescription().name, "Beta");
    EXPECT_EQ (tree.getNumSelectedItems(), 1);

    // Selecting is not picking: nothing is chosen until Return.
    EXPECT_EQ (chooser.getChosenPlugin(), nullptr);
    chooser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (chooser.getChosenPlugin(), nullptr);
    EXPECT_EQ (chooser.getChosenPlugin()->name, "Beta");

    // Nothing matches: an empty tree, nothing selected.
    ChooserTestSupport::search (chooser, "zzz");
    EXPECT_TRUE (dump (tree).isEmpty());

    // Another sort or view clears the filter in the tree, not the field.
    ChooserTestSupport::search (chooser, "ta");
    chooser.getSortSelector().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (dump (tree), (juce::StringArray { "[Other]", "  Delta", "[Acme]", "  Alpha", "  Beta", "  Tape Delay",
                                                 "[Zed]", "  Gamma" }));
    EXPECT_EQ (chooser.getSearchField().getText(), "ta");
}

// The search works on names upper-cased once per change of the list; it
// must find exactly what a match that ignores case finds, accents and all.
TEST_F (PluginListTreeTest, SearchFindsWhatAMatchIgnoringCaseFinds)
{
    const juce::StringArray names { juce::CharPointer_UTF8 ("\xc3\x89cho Grande"),   // Écho Grande
                                    juce::CharPointer_UTF8 ("R\xc3\xb6hre Amp"),       // Röhre Amp
                                    juce::CharPointer_UTF8 ("Stra\xc3\x9f" "e Verb"), // Straße Verb
                                    "eQ Eight", "Tape Echo 12", "Reverb" };
    for (int i = 0; i < names.size(); ++i)
        add (makeType (names[i], "/s/" + juce::String (i) + ".so", "Acme", "Fx"));

    PluginMenuComponent chooser (&manager);
    auto& tree = chooser.getTree();
    const juce::StringArray searches { juce::CharPointer_UTF8 ("\xc3\xa9CHO"), // éCHO
                                       juce::CharPointer_UTF8 ("R\xc3\x96H"),  // RÖH
                                       juce::CharPointer_UTF8 ("\xc3\x9f"),    // ß
                                       "ECHO", "echo 1", "eq e", "e", "verb", " ", "x" };
    for (const auto& search : searches)
    {
        juce::StringArray expected;
        for (const auto& name : names)
            if (name.indexOfIgnoreCase (search) >= 0)
                expected.add (name);
        expected.sortNatural();

        ChooserTestSupport::search (chooser, search);
        auto shown = dump (tree);
        shown.sortNatural();
        EXPECT_EQ (shown, expected) << search;
    }
}

// A plug-in installed as VST2 and as VST3 gives two rows of one name: the
// rows say which is which.
TEST_F (PluginListTreeTest, TheTwoFormatsOfOnePlugInShowApartInTheTextView)
{
    add (makeType ("Tape Echo", "/p/vst/TapeEcho.so", "Acme", "Delay", "VST"));
    add (makeType ("Tape Echo", "/p/vst3/TapeEcho.vst3", "Acme", "Delay", "VST3"));

    PluginMenuComponent chooser (&manager);
    chooser.setSize (600, 600);
    auto& tree = chooser.getTree();
    ChooserTestSupport::search (chooser, "Tape");
    ASSERT_EQ (tree.getRootFolder().getNumSubItems(), 2);
    tree.clearSelectedItems(); // the search selected the first

    juce::Array<juce::Image> rows;
    juce::StringArray formats;
    for (int i = 0; i < 2; ++i)
    {
        // (The list's change messages, delivered by the loop below, build
        // the tree again: its rows are looked up afresh at every look.)
        PluginListTree::PluginListItem* item = nullptr;
        juce::Component* row = nullptr;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
            item = dynamic_cast<PluginListTree::PluginListItem*> (tree.getRootFolder().getSubItem (i));
            return item != nullptr && (row = tree.getItemComponent (item)) != nullptr;
        })) << "no row " << i << " of the search";
        formats.add (PluginListTree::PluginListItem::getFormatTag (item->getDescription().pluginFormatName));
        rows.add (row->createComponentSnapshot (row->getLocalBounds()));
        UiTestSupport::saveArtefact (rows.getLast(), "PluginListRow" + formats[i] + ".png");
    }
    formats.sort (false);
    EXPECT_EQ (formats, (juce::StringArray { "VST2", "VST3" }));

    // The rows differ, and only in their format column.
    const auto width = rows[0].getWidth();
    int differing = 0, differingLeftOfTheColumn = 0;
    for (int y = 0; y < rows[0].getHeight(); ++y)
        for (int x = 0; x < width; ++x)
            if (rows[0].getPixelAt (x, y) != rows[1].getPixelAt (x, y))
                ++(x < width - PluginListTree::PluginListItem::formatColumnWidth ? differingLeftOfTheColumn : differing);
    EXPECT_GT (differing, 5);
    EXPECT_EQ (differingLeftOfTheColumn, 0);
    EXPECT_EQ (PluginListTree::PluginListItem::getFormatTag ("AudioUnit"), "AU");
}

TEST_F (PluginListTreeTest, HiddenAndExcludedTypesNeverAppearButStayRecent)
{
    addFourTypes();
    const auto excluded = makeType ("Soft", "/p/fx/Soft.vst3", "Softube", "Delay", "VST3");
    const auto keptVst = makeType ("Eio", "/p/fx/Eio.so", "Eiosis", "Delay", "VST");
    add (excluded);
    add (keptVst);
    hide ({ "/p/fx/Beta.so" });

    PluginListTree tree (&manager);
    tree.setSortType (PluginListTree::sortByName);
    EXPECT_EQ (dump (tree), (juce::StringArray { "Alpha", "Delta", "Eio", "Gamma" }));
    tree.rebuild ("a");
    EXPECT_EQ (dump (tree), (juce::StringArray { "Alpha", "Delta", "Gamma" }));

    // The recent column shows what was loaded, hidden or not; an identifier
    // the known list no longer holds leaves no gap.
    manager.addRecentPlugin (makeType ("Beta", "/p/fx/Beta.so").createIdentifierString());
    manager.addRecentPlugin ("VST3-Gone-1234-5678");
    manager.addRecentPlugin (excluded.createIdentifierString());
    RecentPluginsComp recent (&manager);
    auto& grid = recent.getGrid();
    ASSERT_EQ (grid.getNumCells(), 2);
    EXPECT_EQ (grid.getCell (0).getDescription().name, "Soft");
    EXPECT_EQ (grid.getCell (1).getDescription().name, "Beta");
}

// The hidden list lives in the plug-in manager's memory: a type hidden or
// shown through it counts from the next keystroke, and the file changed
// behind the program's back changes nothing, as no keystroke reads it.
TEST_F (PluginListTreeTest, HidingThroughTheProgramCountsFromTheNextKeystrokeWhichReadsNoFile)
{
    addFourTypes();
    PluginListTree tree (&manager);
    tree.setSortType (PluginListTree::sortByName);
    tree.rebuild ("a");
    EXPECT_EQ (dump (tree), (juce::StringArray { "Alpha", "Beta", "Delta", "Gamma" }));

    manager.setHiddenPluginIds ({ "/p/fx/Beta.so" });
    tree.rebuild ("a");
    EXPECT_EQ (dump (tree), (juce::StringArray { "Alpha", "Delta", "Gamma" }));
    EXPECT_TRUE (PluginManager::isPluginHidden (makeType ("Beta", "/p/fx/Beta.so"))) << "written to the file";

    const auto file = folder.getAppDataFolder().getChildFile (PluginManager::hiddenPluginsFileName);
    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> behindTheProgramsBack {
        { "file removed", [&file] { ASSERT_TRUE (file.deleteFile()); } },
        { "other types listed", [this] { hide ({ "/p/fx/Alpha.so" }); } },
        { "not XML", [&file] { ASSERT_TRUE (file.replaceWithText ("<HiddenPlugins><plugin")); } },
    };
    for (const auto& change : behindTheProgramsBack)
    {
        change.make();
        tree.rebuild ("a");
        EXPECT_EQ (dump (tree), (juce::StringArray { "Alpha", "Delta", "Gamma" })) << change.what;
    }

    manager.setHiddenPluginIds ({});
    tree.rebuild ("a");
    EXPECT_EQ (dump (tree), (juce::StringArray { "Alpha", "Beta", "Delta", "Gamma" }));
    EXPECT_EQ (PluginManager::readHiddenPluginIds(), juce::StringArray()) << "the file follows the program";
}

TEST_F (PluginListTreeTest, TheTreeFollowsChangesOfTheKnownList)
{
    addFourTypes();
    PluginListTree tree (&manager);
    tree.setSortType (PluginListTree::sortByName);
    tree.rebuild ("alp");

    manager.getKnownList().removeType (makeType ("Alpha", "/p/fx/Alpha.so"));
    manager.getKnownList().addType (makeType ("Epsilon", "/p/Epsilon.so"));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return dump (tree).size() == 4; }));
    EXPECT_EQ (dump (tree), (juce::StringArray { "Beta", "Delta", "Epsilon", "Gamma" }));
}

TEST_F (PluginListTreeTest, TheStoredSortAndViewApplyWhenTheChooserRuns)
{
    addFourTypes();
    struct Case
    {
        juce::var storedSort, storedView;
        PluginListTree::SortMethod sort;
        bool thumbnails;
        int sortIndex;
    };
    const Case cases[] = {
        { {}, {}, PluginListTree::sortByName, true, 1 },               // nothing stored: thumbnails by name
        { 3, 0, PluginListTree::sortByVendor, false, 3 },
        { 2, 1, PluginListTree::sortByCategory, true, 2 },
        { 7, 0, PluginListTree::sortByFolder, false, -1 },             // out of range: nothing selected, folders
    };

    for (const auto& c : cases)
    {
        auto& settings = ProgramSettings::get();
        settings.removeValue (SettingsKeys::PluginMenuSortType);
        settings.removeValue (SettingsKeys::PluginMenuViewType);
        if (! c.storedSort.isVoid())
            settings.setValue (SettingsKeys::PluginMenuSortType, c.storedSort);
        if (! c.storedView.isVoid())
            settings.setValue (SettingsKeys::PluginMenuViewType, c.storedView);

        PluginMenuComponent chooser (&manager);
        // Built at once with folders and text rows; the stored choice
        // follows as soon as the message loop runs.
        EXPECT_EQ (chooser.getTree().getSortType(), PluginListTree::sortByFolder);
        EXPECT_FALSE (chooser.getTree().isShowingThumbnails());
        // The view selector always changes (from nothing selected), and
        // its handler writes the key back.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return settings.containsKey (SettingsKeys::PluginMenuViewType); }));
        TestHelpers::runMessageLoopFor (20);

        EXPECT_EQ (chooser.getTree().getSortType(), c.sort) << "stored sort " << c.storedSort.toString();
        EXPECT_EQ (chooser.getTree().isShowingThumbnails(), c.thumbnails) << "stored view " << c.storedView.toString();
        EXPECT_EQ (chooser.getSortSelector().getSelectedItemIndex(), c.sortIndex);
    }

    // A choice of the user is stored at once.
    PluginMenuComponent chooser (&manager);
    chooser.getSortSelector().setSelectedItemIndex (3, juce::sendNotificationSync);
    chooser.getViewSelector().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::PluginMenuSortType), 3);
    EXPECT_EQ (ProgramSettings::get().getIntValue (SettingsKeys::PluginMenuViewType, -5), 0);
}

TEST_F (PluginListTreeTest, ThumbnailRowsAreAsHighAsTheirCellsNeed)
{
    struct Case
    {
        int width, cells, height;
    };
    const Case cases[] = {
        { 500, 0, 120 }, { 500, 4, 120 }, { 500, 5, 240 }, { 100, 3, 360 }, { 0, 2, 240 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginListTree::ThumbnailListItem::heightFor (c.width, 120, 120, c.cells), c.height)
            << c.cells << " cells in " << c.width << " pixels";

    // In a tree: the row's grid takes the tree's width, and the row its height.
    for (int i = 0; i < 9; ++i)
        add (makeType ("Type " + juce::String (i), "/t/Type" + juce::String (i) + ".so"));

    PluginListTree tree (&manager);
    tree.setSortType (PluginListTree::sortByName);
    tree.setShowThumbnails (true);
    tree.setBounds (0, 0, 500, 600);
    auto& row = dynamic_cast<PluginListTree::ThumbnailListItem&> (*tree.getRootFolder().getSubItem (0));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return row.getGrid() != nullptr; }));
    auto* grid = row.getGrid();
    EXPECT_EQ (grid->getNumCells(), 9);
    EXPECT_EQ (grid->cellWidth, 120);
    EXPECT_EQ (row.getItemHeight(),
               PluginListTree::ThumbnailListItem::heightFor (grid->getWidth(), 120, 120, 9));
    EXPECT_EQ (row.getItemHeight(), 360); // 4 cells a row in under 500 pixels
    EXPECT_EQ (grid->getCellBounds (4), juce::Rectangle<int> (1, 120, 120, 120));
}

TEST_F (PluginListTreeTest, InThumbnailViewReturnPicksTheHighlightedThumbnailAndAClickItsCell)
{
    addFourTypes();
    manager.addRecentPlugin (makeType ("Gamma", "/p/solo/Gamma.so").createIdentifierString());
    const auto clickFirstCell = [] (PluginGrid& grid) {
        grid.mouseUp (UiTestSupport::mouseEventAt (grid, grid.getCellBounds (0).getPosition().toFloat() + juce::Point<float> (10.0f, 10.0f)));
        grid.dispatchPendingMessages();
    };
    const auto highlightedCells = [] (PluginGrid& grid) {
        juce::StringArray names;
        if (grid.getHighlightedCell() >= 0)
            names.add (grid.getCell (grid.getHighlightedCell()).getDescription().name);
        return names;
    };

    // Nothing stored: thumbnails sorted by name.  A search highlights the
    // first match; Up and Down move the highlight, and stop at the ends.
    struct Case
    {
        juce::String search;
        std::vector<int> keys;
        juce::String picked;
    };
    const Case cases[] = {
        { "ta", {}, "Beta" },
        { "ta", { juce::KeyPress::downKey }, "Delta" },
        { "a", { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::upKey }, "Beta" },
        { "ta", { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey }, "Delta" },
        { "ta", { juce::KeyPress::upKey }, "Beta" },
        { "", { juce::KeyPress::downKey }, "Beta" }, // the whole list: Alpha first
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("search \"" + c.search.toStdString() + "\", " + std::to_string (c.keys.size()) + " keys");
        PluginMenuComponent chooser (&manager);
        chooser.setSize (1000, 700);
        auto& tree = chooser.getTree();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] { return tree.isShowingThumbnails() && tree.getSortType() == PluginListTree::sortByName; }));
        chooser.getSearchField().setText (c.search, false);
        tree.textEditorTextChanged (chooser.getSearchField());
        EXPECT_EQ (tree.getNumSelectedItems(), 0); // a thumbnail row cannot be selected
        for (const int code : c.keys)
            EXPECT_TRUE (tree.keyPressed (juce::KeyPress (code)));

        auto& row = dynamic_cast<PluginListTree::ThumbnailListItem&> (*tree.getRootFolder().getSubItem (0));
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return row.getGrid() != nullptr; }));
        EXPECT_EQ (highlightedCells (*row.getGrid()), juce::StringArray (c.picked));

        // Highlighting is not picking: nothing is chosen until Return.
        EXPECT_EQ (chooser.getChosenPlugin(), nullptr);
        chooser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_NE (chooser.getChosenPlugin(), nullptr);
        EXPECT_EQ (chooser.getChosenPlugin()->name, c.picked);
    }
    {
        // Nothing matches: Return picks nothing.
        PluginMenuComponent chooser (&manager);
        auto& tree = chooser.getTree();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tree.isShowingThumbnails(); }));
        chooser.getSearchField().setText ("zzz", false);
        tree.textEditorTextChanged (chooser.getSearchField());
        tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        chooser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (chooser.getChosenPlugin(), nullptr);
    }
    {
        PluginMenuComponent chooser (&manager);
        chooser.setSize (1000, 700);
        auto& tree = chooser.getTree();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return tree.isShowingThumbnails(); }));
        chooser.getSearchField().setText ("ta", false);
        tree.textEditorTextChanged (chooser.getSearchField());
        auto& row = dynamic_cast<PluginListTree::ThumbnailListItem&> (*tree.getRootFolder().getSubItem (0));
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return row.getGrid() != nullptr; }));
        clickFirstCell (*row.getGrid());
        ASSERT_NE (chooser.getChosenPlugin(), nullptr);
        EXPECT_EQ (chooser.getChosenPlugin()->name, "Beta");
    }
    {
        PluginMenuComponent chooser (&manager);
        clickFirstCell (chooser.getRecentRow().getGrid());
        ASSERT_NE (chooser.getChosenPlugin(), nullptr);
        EXPECT_EQ (chooser.getChosenPlugin()->name, "Gamma");
    }
}

// Far down a long thumbnail list: the highlight moved there by Down is
// scrolled into view and painted lit where it shows, Return picks it, and
// a click picks the type of the cell clicked.
TEST_F (PluginListTreeTest, FarDownALongThumbnailListReturnAndClicksPickTheTypesShownThere)
{
    for (int i = 0; i < 300; ++i)
    {
        const auto name = "Type " + juce::String (i).paddedLeft ('0', 3);
        add (makeType (name, "/p/many/" + name + ".so", "Acme", "Delay"));
    }
    PluginMenuComponent chooser (&manager);
    chooser.setSize (1000, 700);
    auto& tree = chooser.getTree();
    // The stored view and sort arrive as messages, each rebuilding the tree:
    // all before the search.
    bool settled = false;
    juce::MessageManager::callAsync ([&settled] { settled = true; });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return settled; }));
    ASSERT_TRUE (tree.isShowingThumbnails() && tree.getSortType() == PluginListTree::sortByName);
    chooser.getSearchField().setText ("type", false);
    tree.textEditorTextChanged (chooser.getSearchField());
    // The keys come after the tree has laid the new row out, as typed.
    auto& row = dynamic_cast<PluginListTree::ThumbnailListItem&> (*tree.getRootFolder().getSubItem (0));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return row.getGrid() != nullptr; }));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return tree.getViewport()->getViewedComponent()->getHeight() >= row.getItemHeight(); }));
    for (int i = 0; i < 200; ++i)
        tree.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    // The row's grid stays while any of it is in view.
    ASSERT_NE (row.getGrid(), nullptr);
    auto& grid = *row.getGrid();
    ASSERT_EQ (grid.getHighlightedCell(), 200);
    EXPECT_GT (tree.getViewport()->getViewPositionY(), 0);

    const auto visible = chooser.getLocalArea (tree.getViewport(), tree.getViewport()->getViewArea()
                                                                         .withPosition (0, 0));
    const auto lit = chooser.getLocalArea (&grid, grid.getCellBounds (200));
    const auto before = chooser.getLocalArea (&grid, grid.getCellBounds (199));
    ASSERT_TRUE (visible.contains (lit)) << lit.toString() << " outside " << visible.toString();
    ASSERT_TRUE (visible.contains (before)) << before.toString() << " outside " << visible.toString();
    const auto image = chooser.createComponentSnapshot (chooser.getLocalBounds());
    UiTestSupport::saveArtefact (image, "PluginChooserFarDown.png");
    const juce::Colour background (PluginGrid::backgroundColour);
    EXPECT_TRUE (UiTestSupport::near (image.getPixelAt (lit.getX(), lit.getY()), background.brighter (0.4f), 1));
    EXPECT_TRUE (UiTestSupport::near (image.getPixelAt (before.getX(), before.getY()), background, 1));
    EXPECT_GT (UiTestSupport::countPixels (image, PluginGrid::PluginGridCell::getCaptionArea (lit), juce::Colours::white, 40),
               20);

    chooser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_NE (chooser.getChosenPlugin(), nullptr);
    EXPECT_EQ (chooser.getChosenPlugin()->name, "Type 200");

    grid.mouseUp (UiTestSupport::mouseEventAt (grid, grid.getCellBounds (199).getCentre().toFloat()));
    grid.dispatchPendingMessages();
    ASSERT_NE (chooser.getChosenPlugin(), nullptr);
    EXPECT_EQ (chooser.getChosenPlugin()->name, "Type 199");
}

TEST_F (PluginListTreeTest, TheChooserLaysOutItsNamedControlsByItsSize)
{
    PluginMenuComponent chooser (&manager);
    chooser.setSize (1000, 700);

    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { "pluginList", { 0, 26, 811, 673 } },  { "searchField", { 1, 2, 150, 20 } },
        { "sortLabel", { 810, 0, 81, 24 } },    { "sortCombo", { 898, 1, 100, 22 } },
        { "showLabel", { 640, 1, 81, 24 } },
    };
    for (const auto& c : cases)
    {
        auto* child = chooser.findChildWithID (c.id);
        ASSERT_NE (child, nullptr) << c.id;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.id;
    }
    EXPECT_EQ (chooser.getViewSelector().getBounds(), juce::Rectangle<int> (728, 1, 100, 22));
    EXPECT_EQ (chooser.getRecentRow().getBounds(), juce::Rectangle<int> (811, 26, 189, 674));
    EXPECT_NE (chooser.getRecentRow().findChildWithID ("plugList"), nullptr);

    EXPECT_EQ (chooser.getSortSelector().getNumItems(), 4);
    EXPECT_EQ (chooser.getSortSelector().getItemText (3), "Vendor");
    EXPECT_EQ (chooser.getViewSelector().getItemText (1), "Thumbnails");
    EXPECT_EQ (chooser.getSearchField().getTextToShowWhenEmpty(), "Search");

    // The chooser's background; a group row: its fill (lighter when
    // selected), its bottom line, its black name.
    const auto background = chooser.createComponentSnapshot ({ 300, 0, 100, 24 });
    EXPECT_TRUE (UiTestSupport::pixelIs (background, 50, 12, juce::Colour (0xff313131)));

    addFourTypes();
    auto& tree = chooser.getTree();
    tree.setShowThumbnails (false);
    tree.setSortType (PluginListTree::sortByVendor);
    auto& group = dynamic_cast<PluginListTree::PluginListFolder&> (*tree.getRootFolder().getSubItem (0));
    EXPECT_EQ (group.getItemHeight(), 22);
    for (const bool selected : { false, true })
    {
        group.setSelected (selected, true);
        const auto row = UiTestSupport::paintImage (300, 22, [&] (juce::Graphics& g) { group.paintItem (g, 300, 22); });
        EXPECT_TRUE (UiTestSupport::pixelIs (row, 280, 10, juce::Colour (selected ? 0xffb9c8d8 : 0xff9eb2c9)));
        EXPECT_TRUE (UiTestSupport::pixelIs (row, 280, 21, juce::Colour (0xff5c6876)));
        EXPECT_GT (UiTestSupport::countPixels (row, { 23, 0, 100, 21 }, juce::Colours::black, 40), 20);
    }
}
