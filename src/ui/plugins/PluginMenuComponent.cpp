/*
 * Builds the chooser's content and turns its controls into calls on the tree. Text typed in the
 * search field goes straight to the tree as its listener, while this class handles the two
 * selectors, Return, and the Up and Down keys. A pick is held by the tree or by the recent grid;
 * choose runs the box and then reads the pick through getChosenPlugin. Sort and view pass through
 * ProgramSettings: the constructor reads them, comboBoxChanged applies and stores them.
 */
#include "ui/plugins/PluginMenuComponent.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "engine/ids/SettingsKeys.h"
#include "library/plugins/PluginManager.h"
#include "look/ColourPalette.h"

namespace
{
void setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text)
{
    label.setName (name);
    label.setComponentID (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f));
    label.setJustificationType (juce::Justification::centredRight);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffe1e1e1));
}

void setUpSelector (juce::ComboBox& selector, const juce::String& tooltip, const juce::StringArray& items)
{
    selector.setTooltip (tooltip);
    selector.setEditableText (false);
    selector.setJustificationType (juce::Justification::centredLeft);
    selector.setTextWhenNothingSelected ({});
    selector.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    // Item IDs are the positions plus one, because a ComboBox keeps ID 0 for "nothing selected":
    // the first item has index 0 and ID 1. The rest of this class works with indexes.
    for (int i = 0; i < items.size(); ++i)
        selector.addItem (items[i], i + 1);
}
} // namespace

PluginMenuComponent::PluginMenuComponent (PluginManager* manager)
    : tree (manager),
      recentRow (manager)
{
    tree.setName ("pluginList");
    tree.setComponentID ("pluginList");
    addAndMakeVisible (tree);

    searchField.setName ("searchField");
    searchField.setComponentID ("searchField");
    searchField.setMultiLine (false);
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    searchField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff636363));
    searchField.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x409d9dc6));
    searchField.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffd5d5d5));
    searchField.setTextToShowWhenEmpty (TRANS ("Search"), colourLightGrey);
    // Return and Escape go on to the chooser and its box; the arrow keys
    // move through the tree while the user types.
    searchField.setEscapeAndReturnKeysConsumed (false);
    searchField.addListener (&tree);
    searchField.addKeyListener (this);
    // The search field takes the keyboard when the box opens.
    searchField.setExplicitFocusOrder (1);
    addAndMakeVisible (searchField);

    setUpLabel (sortLabel, "sortLabel", TRANS ("Sort by:"));
    addAndMakeVisible (sortLabel);

    addAndMakeVisible (recentRow);

    sortSelector.setName ("sortCombo");
    sortSelector.setComponentID ("sortCombo");
    // The item order must match the methods table in comboBoxChanged. The stored setting is an
    // index into it too, so reordering the items changes what saved settings mean.
    setUpSelector (sortSelector, TRANS ("Sort plugins"),
                   { TRANS ("Folder"), TRANS ("Name"), TRANS ("Category"), TRANS ("Vendor") });
    sortSelector.addListener (this);
    addAndMakeVisible (sortSelector);

    setUpLabel (viewLabel, "showLabel", TRANS ("Show as:"));
    addAndMakeVisible (viewLabel);

    setUpSelector (viewSelector, TRANS ("How to display the list of plugins"),
                   { TRANS ("Text"), TRANS ("Thumbnails") });
    viewSelector.addListener (this);
    addAndMakeVisible (viewSelector);

    setSize (600, 400);

    // The stored view and sort are applied by comboBoxChanged once the box
    // runs (and written back).
    auto& settings = ProgramSettings::get();
    // Until these callbacks arrive the tree has its initial folder sort and text rows. With both
    // defaults at 1, one callback switches it to thumbnails and the other sorts it by name.
    viewSelector.setSelectedItemIndex (settings.getIntValue (SettingsKeys::PluginMenuViewType, defaultViewIndex),
                                       juce::sendNotificationAsync);
    sortSelector.setSelectedItemIndex (settings.getIntValue (SettingsKeys::PluginMenuSortType, defaultSortIndex),
                                       juce::sendNotificationAsync);
}

PluginMenuComponent::~PluginMenuComponent()
{
    // The parent may be gone before the chooser; the SafePointer is null then and there is nothing
    // to deregister from.
    if (auto* parent = watchedParent.getComponent())
        parent->removeComponentListener (this);

    searchField.removeKeyListener (this);
    searchField.removeListener (&tree);
    sortSelector.removeListener (this);
    viewSelector.removeListener (this);
}

// The tree's pick comes before one from the recent grid. The pointer refers to data inside the
// chooser and ends with it, which is why choose copies the type.
const juce::PluginDescription* PluginMenuComponent::getChosenPlugin() const
{
    // Only a pick counts: a box closed with Escape or by a click outside
    // leaves the selection of a search as it is, but returns nothing.
    if (auto* type = tree.getChosenPlugin())
        return type;
    return recentRow.getGrid().getChosenPlugin();
}

std::unique_ptr<juce::PluginDescription> PluginMenuComponent::choose (PluginManager& manager,
                                                                      juce::Rectangle<int> screenArea,
                                                                      juce::Point<int> size)
{
    // The chooser lives on this stack frame and its pick is read right after showCallOut, so that
    // call has to block until the box is closed.
    PluginMenuComponent chooser (&manager);
    // Replaces the constructor's 600 x 400 and keeps each side at 1 or more: (0, -5) becomes 1 x
    // 1.
    chooser.setSize (juce::jmax (1, size.x), juce::jmax (1, size.y));
    PromptService::get().showCallOut ("Plugin Chooser", chooser, screenArea);

    if (auto* type = chooser.getChosenPlugin())
        return std::make_unique<juce::PluginDescription> (*type);
    return {};
}

// Also called when an ancestor further up changes, so the direct parent can be the same as before.
// Removing before adding leaves one registration on the current parent and none on a former one.
void PluginMenuComponent::parentHierarchyChanged()
{
    if (auto* old = watchedParent.getComponent())
        old->removeComponentListener (this);

    watchedParent = getParentComponent();
    if (auto* parent = watchedParent.getComponent())
        parent->addComponentListener (this);
}

void PluginMenuComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff313131)); }

bool PluginMenuComponent::keyPressed (const juce::KeyPress& key)
{
    // The result is dropped on purpose of the flow below: with a folder or nothing selected no
    // pick is recorded, and Return goes on to the box all the same.
    if (key.isKeyCode (juce::KeyPress::returnKey))
        tree.pickSelectedPlugin();

    // Every key goes on to the box (Escape closes it without a pick).
    return false;
}

// Runs as key listener of the search field, which JUCE asks before the editor's own key handling.
// An arrow key that the tree consumes therefore does not move the caret.
bool PluginMenuComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
        return tree.keyPressed (key);
    return false;
}

void PluginMenuComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The two shares add up to the whole width: at 600 the tree gets 486 (from 486.48) and the
    // recent column 114 (from 113.52), starting at x = 486.
    const int treeWidth = juce::roundToInt (w * 0.8108);
    const int recentWidth = juce::roundToInt (w * 0.1892);

    tree.setBounds (0, 26, treeWidth, h - 27);
    searchField.setBounds (1, 2, 150, 20);
    sortLabel.setBounds (w - 190, 0, 81, 24);
    recentRow.setBounds (w - recentWidth, 26, recentWidth, h - 26);
    sortSelector.setBounds (w - 102, 1, 100, 22);
    viewLabel.setBounds (w - 360, 1, 81, 24);
    viewSelector.setBounds (w - 272, 1, 100, 22);
}

void PluginMenuComponent::getPreferredSize (int& width, int& height)
{
    width = 600;
    height = 600;
}

void PluginMenuComponent::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto& settings = ProgramSettings::get();

    if (comboBox == &sortSelector)
    {
        const int index = sortSelector.getSelectedItemIndex();
        // Maps item index to sort method, as the enum has another order: index 1 (Name) gives
        // sortByName, whose value is 2, where a plain cast would give sortByVendor.
        const PluginListTree::SortMethod methods[] = { PluginListTree::sortByFolder, PluginListTree::sortByName,
                                                       PluginListTree::sortByCategory, PluginListTree::sortByVendor };
        // With nothing selected the index is -1: the tree keeps its sort method and is only filled
        // again, unfiltered.
        if (juce::isPositiveAndBelow (index, 4))
            tree.setSortType (methods[index]);
        else
            tree.rebuild ({});
        settings.setValue (SettingsKeys::PluginMenuSortType, index);
    }
    else if (comboBox == &viewSelector)
    {
        const int index = viewSelector.getSelectedItemIndex();
        // Index 0 is Text; any other index, even the -1 of an empty selection, shows thumbnails.
        tree.setShowThumbnails (index != 0);
        settings.setValue (SettingsKeys::PluginMenuViewType, index);
    }
}
