/*
 * Checks the folder tree from its model to its pixels: moving and dropping items, saving and
 * restoring the layout, the user's menu and prompts, opening by click, and painting. TestTree is a
 * small concrete tree that records moves, and contents turns any folder into a string such as
 * "F[x],Y", so a whole layout can be compared at once. Items call back into their tree for moves
 * and deletions, and prompts are answered from replies queued before the call that asks. Selection
 * belongs to the tree, and a drop reads it from there.
 */
#include "support/ScriptedPrompts.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/FolderItem.h"
#include "ui/look/FolderTree.h"
#include "ui/look/FolderTreeItem.h"
#include "look/HalvendorLookAndFeel.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;
using juce::Colour;

namespace
{
/** A thing in a folder, known by its name. */
struct Leaf : FolderTreeItem
{
    // Leaves are found again by this name, so it must be unique within a test's tree.
    explicit Leaf (const juce::String& n) : name (n) {}
    juce::String getUniqueName() const override { return name; }
    bool mightContainSubItems() override { return false; }
    void renameItem() override {}
    juce::String name;
};

/** The smallest real tree: a root folder of its own, deletion after an
    optional question, and a record of the moves. */
struct TestTree : FolderTree
{
    TestTree() { setRootItem (&root); }
    // The root is a member, so it is destroyed before the TreeView base class. Detaching it here
    // keeps the base from reaching a root that is gone.
    ~TestTree() override { setRootItem (nullptr); }

    // An empty name makes the root ask for one; a given name is used without a question.
    void createNewFolder (const juce::String& name) override { root.addNewFolder (name); }

    void deleteFolder (FolderItem* folder, bool askFirst) override
    {
        // With askFirst false the prompt is never reached. A refusal returns before anything is
        // removed.
        if (askFirst && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Delete Folder",
                                                            "Delete " + folder->name + "?"))
            return;
        // The folder and its contents are deleted here, so pointers to them must not be used
        // afterwards.
        removeFolderAndContents (folder);
    }

    void itemMoved (juce::TreeViewItem* item, int newIndex) override
    {
        // Writes an item and its target as "d@1". The index is recorded as received, so an append
        // shows as "@-1".
        moves.add (item->getUniqueName() + "@" + juce::String (newIndex));
    }

    FolderItem root { "root" };
    juce::StringArray moves;
};

/** The names in the folder: folders in brackets with their contents. */
juce::String contents (const juce::TreeViewItem& item)
{
    juce::StringArray names;
    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        auto* sub = item.getSubItem (i);
        // Folders are written by their plain name, because their unique name also holds an id that
        // differs from run to run.
        if (auto* folder = dynamic_cast<FolderItem*> (sub))
            names.add (folder->name + "[" + contents (*folder) + "]");
        else
            names.add (sub->getUniqueName());
    }
    return names.joinIntoString (",");
}

Leaf* addLeaf (juce::TreeViewItem& folder, const juce::String& name)
{
    auto* leaf = new Leaf (name);
    // The folder takes ownership of the leaf; the returned pointer is good only as long as the
    // leaf stays in a tree.
    folder.addSubItem (leaf);
    return leaf;
}

void fill (juce::TreeViewItem& folder, const juce::StringArray& names)
{
    for (auto& n : names)
        addLeaf (folder, n);
}

juce::DragAndDropTarget::SourceDetails dragFrom (juce::Component* source)
{
    // The tests vary only the source component, which is what decides whether a drop is accepted.
    return { "ListFolder1", source, {} };
}
} // namespace

TEST (FolderTree, ViewAndFolderDefaults)
{
    TestTree tree;
    EXPECT_TRUE (tree.isMultiSelectEnabled());
    EXPECT_FALSE (tree.isRootItemVisible());
    EXPECT_FALSE (tree.areOpenCloseButtonsVisible());
    EXPECT_EQ (tree.getIndentSize(), 10);

    FolderItem folder ("A");
    folder.idInt = -5;
    // The first dash separates name and id, the second is the minus sign of -5.
    EXPECT_EQ (folder.getUniqueName(), "A--5");
    EXPECT_EQ (folder.getDragSourceDescription().toString(), "ListFolder-5");
    EXPECT_TRUE (folder.mightContainSubItems());
    EXPECT_FALSE (folder.contextMenuDisabled);
    // Interest is shown even without a source component; the check of where the drag began comes
    // at the drop.
    EXPECT_TRUE (folder.isInterestedInDragSource (dragFrom (nullptr)));
}

TEST (FolderTree, MovingItemsIntoAFolder)
{
    struct Case
    {
        juce::StringArray toMove;
        int insertIndex;
        const char* expected;
        const char* moves;
    };
    // In the first case d goes to 1 and e follows at 2. In the second, taking a out leaves five
    // items, so index 5 is the end, and the same holds for b. An index of -1 appends and stays -1
    // for each item, which keeps their order.
    const Case cases[] = {
        { { "d", "e" }, 1, "a,d,e,b,c,f", "d@1,e@2" },
        { { "a", "b" }, 5, "c,d,e,f,a,b", "a@5,b@5" },
        { { "b", "c" }, -1, "a,d,e,f,b,c", "b@-1,c@-1" },
        { {}, 0, "a,b,c,d,e,f", "" },
    };
    for (auto& c : cases)
    {
        // A fresh tree for each case, since the order and the recorded moves would carry over.
        TestTree tree;
        fill (tree.root, { "a", "b", "c", "d", "e", "f" });
        juce::Array<juce::TreeViewItem*> items;
        // The items are looked up before any of them moves, so the list holds them in the order
        // given.
        for (auto& n : c.toMove)
            items.add (tree.root.findItemByName (n));
        tree.root.moveItemsHere (items, c.insertIndex);
        EXPECT_EQ (contents (tree.root), c.expected) << c.toMove.joinIntoString (",") << " to " << c.insertIndex;
        EXPECT_EQ (tree.moves.joinIntoString (","), c.moves);
    }

    // A folder listed with one of its own items moves alone, the item inside it.
    TestTree tree;
    auto* f = tree.root.createSubFolder ("F");
    auto* x = addLeaf (*f, "x");
    auto* g = tree.root.createSubFolder ("G");
    juce::Array<juce::TreeViewItem*> items { f, x };
    // Had x been moved by itself as well, it would have ended up beside F in G.
    g->moveItemsHere (items, -1);
    EXPECT_EQ (contents (tree.root), "G[F[x]]");

    // A folder is never moved into itself or into a folder inside it.
    juce::Array<juce::TreeViewItem*> self { g };
    // G now holds F, so this move would make a loop of two folders containing each other.
    f->moveItemsHere (self, -1);
    EXPECT_EQ (contents (tree.root), "G[F[x]]");
}

TEST (FolderTree, DroppingMovesTheTreesOwnSelection)
{
    TestTree tree;
    auto* f = tree.root.createSubFolder ("F");
    auto* inner = f->createSubFolder ("Inner");
    auto* y = addLeaf (tree.root, "y");
    auto* z = addLeaf (tree.root, "z");

    // Only a drag from the tree itself moves anything: one from another
    // list says nothing about this tree's selection.
    y->setSelected (true, true);
    // The second argument tells whether to deselect the others first: y was selected alone, and z
    // is now added to it.
    z->setSelected (true, false);
    juce::Component otherList;
    f->itemDropped (dragFrom (&otherList), 0);
    f->itemDropped (dragFrom (nullptr), 0);
    EXPECT_EQ (contents (tree.root), "F[Inner[]],y,z");

    // y goes in at 0 and z after it at 1, which pushes Inner to the third place.
    f->itemDropped (dragFrom (&tree), 0);
    EXPECT_EQ (contents (tree.root), "F[y,z,Inner[]]");

    // A folder dropped into itself, or anywhere inside itself, stays.
    f->setSelected (true, true);
    f->itemDropped (dragFrom (&tree), 0);
    // F is still the selection, and Inner lies inside it, so this target must be refused as well.
    inner->itemDropped (dragFrom (&tree), 0);
    EXPECT_EQ (contents (tree.root), "F[y,z,Inner[]]");

    // Deselects F, so that only Inner is moved by the next drop.
    inner->setSelected (true, true);
    tree.root.itemDropped (dragFrom (&tree), 0);
    EXPECT_EQ (contents (tree.root), "Inner[],F[y,z]");
}

TEST (FolderTree, SavesTheLayoutAsAValueTree)
{
    TestTree tree;
    tree.root.idInt = 7;
    auto* f = tree.root.createSubFolder ("F");
    f->idInt = -3;
    addLeaf (*f, "X");
    addLeaf (tree.root, "Y");

    // The caller picks the type of the top node; saving fills in its properties and children and
    // chooses the types below it.
    juce::ValueTree node ("uiComp");
    tree.root.saveToValueTree (node);

    // The count and order of the properties are checked as well as their values, so a change in
    // the saved form shows up here.
    ASSERT_EQ (node.getNumProperties(), 4);
    EXPECT_EQ (node.getPropertyName (0).toString(), "ID");
    EXPECT_EQ (node.getPropertyName (1).toString(), "idInt");
    EXPECT_EQ (node.getPropertyName (2).toString(), "name");
    EXPECT_EQ (node.getPropertyName (3).toString(), "contentType");
    EXPECT_EQ (node["ID"].toString(), "root-7");
    EXPECT_EQ ((int) node["idInt"], 7);
    EXPECT_EQ (node["name"].toString(), "root");
    EXPECT_EQ (node["contentType"].toString(), "folder");

    ASSERT_EQ (node.getNumChildren(), 2);
    const auto sub = node.getChild (0);
    // A folder's node is always "sub", while an item's type is "content" followed by its name, as
    // in "contentX".
    EXPECT_EQ (sub.getType().toString(), "sub");
    EXPECT_EQ (sub["ID"].toString(), "F--3");
    EXPECT_EQ ((int) sub["idInt"], -3);
    EXPECT_EQ (sub["name"].toString(), "F");
    EXPECT_EQ (sub["contentType"].toString(), "folder");
    ASSERT_EQ (sub.getNumChildren(), 1);
    EXPECT_EQ (sub.getChild (0).getType().toString(), "contentX");
    EXPECT_EQ (sub.getChild (0)["ID"].toString(), "X");
    EXPECT_EQ (sub.getChild (0)["contentType"].toString(), "item");
    // Items carry only an ID and a content type, and the ID is what a restore looks them up by.
    EXPECT_EQ (sub.getChild (0).getNumProperties(), 2);

    const auto y = node.getChild (1);
    EXPECT_EQ (y.getType().toString(), "contentY");
    EXPECT_EQ (y["ID"].toString(), "Y");
    EXPECT_EQ (y["contentType"].toString(), "item");
    EXPECT_EQ (y.getNumChildren(), 0);
}

TEST (FolderTree, RestoresTheLayoutAroundTheItemsThatExist)
{
    // Saved: root[F[X, G[W]], Y]; the new tree holds its items loose, plus Z
    // that the layout does not mention, and lacks W.
    juce::ValueTree saved ("uiComp");
    {
        // The saved layout holds plain values, so it stays usable after this tree and its items
        // are destroyed at the end of the block.
        TestTree tree;
        auto* f = tree.root.createSubFolder ("F");
        f->idInt = 11;
        addLeaf (*f, "X");
        f->createSubFolder ("G");
        // X is at index 0, so index 1 is G.
        addLeaf (*f->getSubItem (1), "W");
        addLeaf (tree.root, "Y");
        tree.root.saveToValueTree (saved);
    }

    TestTree tree;
    const int ownId = tree.root.idInt;
    fill (tree.root, { "Y", "Z", "X" });
    tree.root.restoreFromValueTree (saved, &tree.root);
    // F, G and the places of X and Y come from the layout. X and Y are taken from where they were
    // and put in place, W is left out, and the unmentioned Z stays in front.
    EXPECT_EQ (contents (tree.root), "Z,F[X,G[]],Y");
    EXPECT_EQ (tree.root.name, "root");
    EXPECT_EQ (tree.root.idInt, (int) saved["idInt"]);
    // Shows that the id really came from the layout and was not equal by chance.
    EXPECT_NE (tree.root.idInt, ownId);
    EXPECT_EQ (dynamic_cast<FolderItem*> (tree.root.getSubItem (1))->idInt, 11);

    // Missing names and types: "Unknown Folder", and a child without a type
    // is an item.
    juce::ValueTree bare ("uiComp");
    bare.appendChild (juce::ValueTree ("sub", { { "contentType", "folder" } }), nullptr);
    bare.appendChild (juce::ValueTree ("whatever", { { "ID", "Z" } }), nullptr);
    TestTree other;
    fill (other.root, { "Z" });
    // Kept for comparison: the bare layout has no id, so the root must keep its own although its
    // name changes.
    const int otherId = other.root.idInt;
    other.root.restoreFromValueTree (bare, &other.root);
    EXPECT_EQ (contents (other.root), "Unknown Folder[],Z");
    EXPECT_EQ (other.root.name, "Unknown Folder");
    EXPECT_EQ (other.root.idInt, otherId);

    // An invalid tree names the folder and adds nothing.
    TestTree empty;
    empty.root.restoreFromValueTree ({}, &empty.root);
    EXPECT_EQ (empty.root.name, "Unknown Folder");
    EXPECT_EQ (empty.root.getNumSubItems(), 0);

    // Without a root to look items up in, only the folders come back.
    TestTree noRoot;
    fill (noRoot.root, { "Y", "X" });
    noRoot.root.restoreFromValueTree (saved, nullptr);
    // Y and X stay loose at the front, and F and G are added after them.
    EXPECT_EQ (contents (noRoot.root), "Y,X,F[G[]]");
}

TEST (FolderTree, NewRenameAndDeleteAskTheUser)
{
    ScriptedPrompts prompts;
    TestTree tree;

    // The replies are queued in the order of the calls: a name creates a folder, while a cancel or
    // an empty name creates none.
    prompts.replyName ("Drums");
    tree.createNewFolder ({});
    prompts.replyCancel();
    tree.createNewFolder ({});
    prompts.replyName ({});
    tree.createNewFolder ({});
    tree.createNewFolder ("Keys"); // a given name asks nothing
    EXPECT_EQ (contents (tree.root), "Drums[],Keys[]");
    // The count is asserted because the lines below index into the list.
    ASSERT_EQ (prompts.getAsked().size(), 3u);
    EXPECT_EQ (prompts.getAsked()[0].title, "New Folder");
    EXPECT_EQ (prompts.getAsked()[0].message, "Folder Name:");

    auto* drums = dynamic_cast<FolderItem*> (tree.root.getSubItem (0));
    addLeaf (*drums, "kick");
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // Right click: 1 renames (an empty name is accepted), dismissing does nothing.
    prompts.replyMenu (FolderItem::renameItem);
    prompts.replyName ("Beats");
    // The click is at 40, right of the marker. The menu takes the first queued reply and the name
    // prompt the second.
    drums->itemClicked (mouseEventAt (tree, { 40, 5 }, right));
    EXPECT_EQ (drums->name, "Beats");
    // The three new-folder prompts are 0 to 2, so the menu is 3 and the rename prompt 4.
    EXPECT_EQ (prompts.getAsked()[3].buttons, juce::StringArray ({ "Rename Folder", "Delete Folder And Content" }));
    EXPECT_EQ (prompts.getAsked()[4].title, "Rename Folder");
    EXPECT_EQ (prompts.getAsked()[4].message, "New name:");
    prompts.replyMenu (0);
    drums->itemClicked (mouseEventAt (tree, { 40, 5 }, right));
    prompts.replyCancel();
    drums->renameFolder();
    EXPECT_EQ (drums->name, "Beats");
    // Unlike a new folder, a rename takes an empty reply as the name; only a cancel leaves it as
    // it was.
    prompts.replyName ({});
    drums->renameFolder();
    EXPECT_EQ (drums->name, "");

    // 2 deletes after the tree's question; a refusal keeps the folder.
    prompts.replyMenu (FolderItem::deleteItem);
    prompts.replyAlert (0);
    drums->itemClicked (mouseEventAt (tree, { 40, 5 }, right));
    // The folder's name is empty by now, so only its brackets show.
    EXPECT_EQ (contents (tree.root), "[kick],Keys[]");
    prompts.replyMenu (FolderItem::deleteItem);
    prompts.replyAlert (1);
    // This deletes the folder that drums points to, so drums must not be used from here on.
    drums->itemClicked (mouseEventAt (tree, { 40, 5 }, right));
    EXPECT_EQ (contents (tree.root), "Keys[]");

    // A folder without a menu asks nothing.
    auto* keys = dynamic_cast<FolderItem*> (tree.root.getSubItem (0));
    keys->contextMenuDisabled = true;
    keys->itemClicked (mouseEventAt (tree, { 40, 5 }, right));
    EXPECT_EQ (prompts.getNumPending(), 0);
    // Three for new folders, two for the first rename, one for the dismissed menu, two for the
    // direct renames, and two for each of the two delete attempts make 12. The disabled menu added
    // none.
    EXPECT_EQ (prompts.getAsked().size(), 12u);

    // A folder outside a folder tree has nobody to delete it.
    FolderItem loose ("loose");
    loose.deleteFolder();
}

TEST (FolderTree, ALeftClickOnTheMarkerOpensAndCloses)
{
    TestTree tree;
    auto* folder = tree.root.createSubFolder ("F");
    folder->setOpen (false);
    // The marker area is the first 20 columns: 19 is the last one that toggles, and a click at 20
    // changes nothing.
    folder->itemClicked (mouseEventAt (tree, { 19, 5 }));
    EXPECT_TRUE (folder->isOpen());
    folder->itemClicked (mouseEventAt (tree, { 20, 5 }));
    EXPECT_TRUE (folder->isOpen());
    folder->itemClicked (mouseEventAt (tree, { 0, 5 }));
    EXPECT_FALSE (folder->isOpen());
}

TEST (FolderTree, PaintsRowMarkerAndName)
{
    ScopedDefaultLook<HalvendorLookAndFeel> look;
    TestTree tree;
    auto* folder = tree.root.createSubFolder ("Drums");

    const auto paintFolder = [&] {
        return paintImage (200, 20, [&] (juce::Graphics& g) {
            g.setFont (15.0f);
            folder->paintItem (g, 200, 20);
        });
    };

    /** True when the picture holds the marker's opaque pixels at (x, y). */
    const auto showsMarker = [] (const juce::Image& image, const juce::Image& marker, int x, int y) {
        // Only fully opaque marker pixels can be compared, since the others mix with the
        // background. The count makes a marker with no such pixel fail instead of matching
        // anything.
        int compared = 0;
        for (int my = 0; my < marker.getHeight(); ++my)
            for (int mx = 0; mx < marker.getWidth(); ++mx)
                if (marker.getPixelAt (mx, my).getAlpha() == 255)
                {
                    ++compared;
                    if (! near (image.getPixelAt (x + mx, y + my), marker.getPixelAt (mx, my), 2))
                        return false;
                }
        return compared > 0;
    };

    const auto openMarker = EmbeddedImages::folderOpenImage.getImage();
    const auto closedMarker = EmbeddedImages::folderClosedImage.getImage();

    folder->setOpen (false);
    auto image = paintFolder();
    EXPECT_TRUE (pixelIs (image, 150, 2, colourTreeItemBackground));
    // The closed marker is drawn one pixel lower than the open one, at 5 against 4.
    EXPECT_TRUE (showsMarker (image, closedMarker, 4, 5));
    EXPECT_GT (countPixels (image, { 23, 0, 60, 20 }, juce::Colours::white, 40), 5);
    // Columns 19 to 22 must hold no ink, which together with the check above fixes where the name
    // starts.
    EXPECT_EQ (countPixels (image, { 19, 0, 4, 20 }, juce::Colours::white, 40), 0) << "name starts at 23";

    folder->setOpen (true);
    folder->setSelected (true, true);
    // The lambda reads the folder's state when it is called, so it now paints the open and
    // selected row.
    image = paintFolder();
    EXPECT_TRUE (pixelIs (image, 150, 2, colourRowSelected));
    EXPECT_TRUE (showsMarker (image, openMarker, 4, 4));
    EXPECT_GT (countPixels (image, { 23, 0, 60, 20 }, juce::Colours::black, 40), 5);
}
