/*
 * Ties a list box, a label and a button bar to the snapshot list of the attached plug-in. Buttons
 * and menus call that list and do not refresh the panel themselves; the list's change message
 * comes back through changeListenerCallback, which rereads the rows and the active name. That path
 * works only between processorAttached and processorDetached, which add and remove the listener.
 * The row components are reused for different snapshots and refer to them weakly, so each refresh
 * binds them anew.
 */
#include "ui/plugins/PluginSnapshotComp.h"
#include "base/PromptService.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "look/EmbeddedImages.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandManager.h"

namespace
{
constexpr int panelWidth = 233;
constexpr int panelHeight = 184;

// JUCE menus use 0 for "nothing chosen", so the ids start at 1.
enum MenuItem
{
    renameItem = 1,
    deleteItem = 2,
    updateItem = 3,
    saveItem = 4,
    loadItem = 5
};

/** The text-editing glyphs of the rename button: a black "Ab" with a cursor. */
std::unique_ptr<juce::Drawable> makeRenameGlyph()
{
    auto glyph = std::make_unique<juce::DrawableText>();
    glyph->setText ("Ab|");
    glyph->setColour (juce::Colours::black);
    glyph->setFont (juce::Font (14.0f, juce::Font::bold), true);
    glyph->setJustification (juce::Justification::centred);
    glyph->setBoundingBox (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 24.0f, 24.0f)));
    return glyph;
}

/** A pink cross. */
std::unique_ptr<juce::Drawable> makeDeleteCross()
{
    juce::Path cross;
    cross.addLineSegment ({ 4.0f, 4.0f, 20.0f, 20.0f }, 4.0f);
    cross.addLineSegment ({ 20.0f, 4.0f, 4.0f, 20.0f }, 4.0f);
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (cross);
    drawable->setFill (juce::Colour::fromRGB (255, 10, 123));
    return drawable;
}
} // namespace

PluginSnapshotComp::PluginSnapshotComp (PluginWindowManager* manager, DataModule* module)
    : PluginEditorBase (*manager, module)
{
    addAndMakeVisible (listBox);
    // Nested: a click below the rows lands on the list box's viewport.
    listBox.addMouseListener (this, true);

    labelActive.setText (TRANS ("Active: No Snapshot"), juce::dontSendNotification);
    labelActive.setTooltip (TRANS ("The snapshot that was last recalled or updated"));
    labelActive.setFont (juce::Font (15.0f, juce::Font::plain));
    labelActive.setJustificationType (juce::Justification::centredLeft);
    labelActive.setEditable (false, false, false);
    labelActive.setColour (juce::Label::textColourId, juce::Colour (0xffe9e9e9));
    labelActive.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    labelActive.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (labelActive);

    {
        using namespace EmbeddedImages;
        const auto plus = PlussSymbolGreen.createDrawable();
        const auto update = UpdateIcon.createDrawable();
        const auto recall = RecallIcon.createDrawable();
        createButton.setImages (plus.get(), nullptr, nullptr);
        updateButton.setImages (update.get(), nullptr, nullptr);
        recallButton.setImages (recall.get(), nullptr, nullptr);
        renameButton.setImages (makeRenameGlyph().get(), nullptr, nullptr);
        deleteButton.setImages (makeDeleteCross().get(), nullptr, nullptr);
    }

    buttonBar.setName ("buttonBar");
    for (auto* button : { &createButton, &updateButton, &recallButton, &renameButton, &deleteButton })
    {
        button->addListener (this);
        buttonBar.addAndMakeVisible (button);
    }
    addAndMakeVisible (buttonBar);

    addKeyListener (CommandManager::get().getKeyMappings());
    setSize (panelWidth, panelHeight);
    showEmpty();
}

PluginSnapshotComp::~PluginSnapshotComp()
{
    listBox.removeMouseListener (this);
    // Virtual calls made from a base class destructor no longer reach this class, so detaching has
    // to happen here for processorDetached to be the override below.
    detachProcessor();
}

//==============================================================================
void PluginSnapshotComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The base class handles the message first, and a true from dropDeletedProcessor ends the
    // handling before plugin is used.
    PluginEditorBase::changeListenerCallback (source);
    if (dropDeletedProcessor())
        return;

    if (plugin != nullptr)
        updateContent();
    listBox.repaint();
}

void PluginSnapshotComp::processorAttached()
{
    if (plugin != nullptr)
        plugin->getSnapshotList().addChangeListener (this);
}

void PluginSnapshotComp::processorDetached()
{
    // Needs plugin to still point to the one being left: were it cleared before this call, the
    // panel would stay registered with that plug-in's list.
    if (plugin != nullptr)
        plugin->getSnapshotList().removeChangeListener (this);
}

void PluginSnapshotComp::updateContent()
{
    // Disabling the panel disables its children with it, so the list and the buttons need no calls
    // of their own.
    setEnabled (plugin != nullptr);
    // Besides reading the row count, this makes the list box call refreshComponentForRow for its
    // visible rows, so a new name or active mark shows even when the number of snapshots is the
    // same.
    listBox.updateContent();

    if (plugin == nullptr)
        return;

    auto* current = plugin->getSnapshotList().getCurrentSnapshot();
    labelActive.setText (current != nullptr ? TRANS ("Active: ") + current->name : TRANS ("Active: No Snapshot"),
                         juce::dontSendNotification);
}

void PluginSnapshotComp::showEmpty()
{
    listBox.updateContent();
    setEnabled (false);
    labelActive.setText (TRANS ("Active: No Snapshot"), juce::dontSendNotification);
}

void PluginSnapshotComp::resized()
{
    // The label and the bar keep their heights at the bottom, and the list takes what is left. At
    // a height of 184 the list covers y 3 to 136, the label 136 to 151 and the bar 153 to 182.
    const int w = getWidth(), h = getHeight();
    listBox.setBounds (3, 3, w - 6, h - 51);
    labelActive.setBounds (0, h - 48, w - 6, 15);
    buttonBar.setBounds (2, h - 31, w - 4, 29);
}

//==============================================================================
void PluginSnapshotComp::buttonClicked (juce::Button* button)
{
    if (plugin == nullptr)
        return;

    auto& list = plugin->getSnapshotList();
    // This is -1 when no row is selected, and it is handed to the list's methods unchecked;
    // creating a snapshot does not use it.
    const int row = getSelectedRow();

    if (button == &createButton)
        list.addNewSnapshot ({});
    else if (button == &updateButton)
        list.updateSnapshot (row);
    else if (button == &recallButton)
        list.recallSnapshot (row);
    else if (button == &renameButton)
        list.renameSnapshot (row);
    else if (button == &deleteButton)
        list.deleteSnapshot (row);
}

void PluginSnapshotComp::saveSelectedToFile()
{
    if (plugin == nullptr)
        return;

    // The list checks the row, asks for the file, adds the ".snp2" the
    // dialog may leave out and writes through a temporary file.
    plugin->getSnapshotList().saveSnapshotToFile (getSelectedRow());
}

//==============================================================================
int PluginSnapshotComp::getNumRows()
{
    return plugin != nullptr ? plugin->getSnapshotList().getNumSnapshots() : 0;
}

void PluginSnapshotComp::listBoxItemClicked (int, const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || plugin == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (updateItem, TRANS ("Update"));
    menu.addItem (renameItem, TRANS ("Rename"));
    menu.addItem (deleteItem, TRANS ("Delete"));
    menu.addItem (saveItem, TRANS ("Save To File"));
    menu.addItem (loadItem, TRANS ("Load From File"));

    const int result = PromptService::get().showMenu (menu);
    // The attached plug-in can change or go while the menu is open, so the null check made before
    // it no longer counts, and the list is fetched only now.
    if (plugin == nullptr)
        return;

    auto& list = plugin->getSnapshotList();
    // The actions apply to the first selected row as it is after the menu has closed, not to the
    // clicked row, whose number is ignored.
    const int row = getSelectedRow();

    switch (result)
    {
        case updateItem: list.updateSnapshot (row); break;
        case renameItem: list.renameSnapshot (row); break;
        case deleteItem: list.deleteSnapshot (row); break;
        case saveItem:   saveSelectedToFile(); break;
        case loadItem:   list.loadSnapshotFromFile(); break;
        default:         break;
    }
}

void PluginSnapshotComp::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (plugin != nullptr)
        plugin->getSnapshotList().recallSnapshot (getSelectedRow());
}

juce::var PluginSnapshotComp::getDragSourceDescription (const juce::SparseSet<int>&)
{
    // A JUCE list box starts a drag only when this description is not empty. The rows carry a
    // different text, snapshotListItem::dragDescription.
    return "PluginSnapshotDrag";
}

// Receives clicks on the panel itself and, through the nested mouse listener added in the
// constructor, clicks anywhere inside the list box. It offers only loading, the one menu action
// that needs no selected row.
void PluginSnapshotComp::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || plugin == nullptr)
        return;

    // The rows open their own menu.
    auto* clicked = event.eventComponent;
    // The click may have landed on a row or on a child inside it. The parent search starts above
    // the clicked component and so misses the row itself, which is why both tests are needed;
    // without them a right click on a row could bring up this menu too.
    if (dynamic_cast<snapshotListItem*> (clicked) != nullptr
        || (clicked != nullptr && clicked->findParentComponentOfClass<snapshotListItem>() != nullptr))
        return;

    juce::PopupMenu menu;
    menu.addItem (loadItem, TRANS ("Load From File"));
    if (PromptService::get().showMenu (menu) == loadItem && plugin != nullptr)
        plugin->getSnapshotList().loadSnapshotFromFile();
}

// The list box hands over ownership of the existing component, which must be either returned or
// deleted. It also asks for rows past the end: with 3 snapshots, rows 0 to 2 get an item, while
// row 3 has its old component deleted and gets null.
juce::Component* PluginSnapshotComp::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    if (plugin == nullptr || row >= plugin->getSnapshotList().getNumSnapshots() || row < 0)
    {
        delete existing;
        return nullptr;
    }

    // The cast gives null both for no component and for one of another type; deleting null does
    // nothing, so one branch covers both.
    auto* item = dynamic_cast<snapshotListItem*> (existing);
    if (item == nullptr)
    {
        delete existing;
        // The snapshot can be null here because bind below sets it for new and reused items alike.
        item = new snapshotListItem (plugin, nullptr, &listBox);
    }

    auto& list = plugin->getSnapshotList();
    auto* snapshot = list.getSnapshot (row);
    // A reused item may have shown another snapshot before, so every field is set again; one left
    // out would keep the state of the earlier row.
    item->bind (plugin, snapshot);
    item->listBox = &listBox;
    item->rowNumber = row;
    item->isSelected = isRowSelected;
    item->isCurrent = snapshot == list.getCurrentSnapshot();
    // Set when the snapshot does not match the plug-in; getRowText then adds the "(incompatible)"
    // note.
    item->isFlagged = ! snapshot->matchesPlugin;
    item->repaint();
    return item;
}

//==============================================================================
PluginSnapshot* PluginSnapshotComp::dropSnapshotOnto (juce::Component* dragSource, PluginContainer& target)
{
    // A null source, a component that is no snapshot row and a row whose snapshot has been deleted
    // during the drag all end up as a null snapshot, and the drop is ignored.
    auto* row = dynamic_cast<snapshotListItem*> (dragSource);
    auto* snapshot = row != nullptr ? row->getSnapshot() : nullptr;
    if (snapshot == nullptr)
        return nullptr;

    // The type is tested before the target's list is searched, so a mismatch is reported even for
    // a snapshot that is already in that list.
    if (! pluginTypesMatch (snapshot->pluginTypeId, target.getPluginIdentifier()))
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::NoIcon, TRANS ("Wrong Snapshot Type"),
                                          TRANS ("This Plugin Snapshot was made with a different plugin type and "
                                                 "can not be copied to ")
                                              + target.getName());
        return nullptr;
    }

    auto& list = target.getSnapshotList();
    if (list.indexOf (snapshot) >= 0)
        return nullptr;

    // The target gets its own copy, and the dragged snapshot stays in the list it came from.
    return list.appendCopy (*snapshot);
}

//==============================================================================
PluginSnapshotComp::snapshotListItem::snapshotListItem (PluginContainer* p, PluginSnapshot* s, juce::ListBox* owner)
    : DraggableListBoxItem (owner), plugin (p), snapshot (s)
{
}

PluginSnapshotComp::snapshotListItem::~snapshotListItem() = default;

void PluginSnapshotComp::snapshotListItem::bind (PluginContainer* p, PluginSnapshot* s)
{
    plugin = p;
    snapshot = s;
}

juce::String PluginSnapshotComp::snapshotListItem::getRowText()
{
    // The weak reference turns null when the snapshot is deleted, which can happen before the list
    // box refreshes this row; the row then reads "Null" instead of using a dead pointer.
    auto* s = snapshot.get();
    if (s == nullptr)
        return "Null";

    // A snapshot named "Lead" reads "Lead (incompatible)" when flagged, with the note translated.
    return isFlagged ? s->name + " " + TRANS ("(incompatible)") : s->name;
}

PluginContainer* PluginSnapshotComp::snapshotListItem::getPlugin() const
{
    return plugin.get();
}

PluginSnapshot* PluginSnapshotComp::snapshotListItem::getSnapshot() const
{
    return snapshot.get();
}
