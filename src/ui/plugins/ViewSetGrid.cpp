/*
 * Shows the manager's view sets as buttons and passes clicks, menu choices and drags back to it. A
 * click recalls by the id stored in the button, whereas the menu, the names and the lit state go
 * by position, so the button array must keep the manager's order. updateButtons rebuilds
 * everything after a clone or delete; updateButtonStates is enough when the number of sets is
 * unchanged.
 */
#include "ui/plugins/ViewSetGrid.h"
#include "base/PromptService.h"
#include "look/ColourPalette.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ViewSetBar.h"

ViewSetGrid::ViewSetGrid (PluginWindowManager& windows) : manager (windows)
{
    cellWidth = gridCellWidth;
    cellHeight = gridCellHeight;
    vertical = 0;
}

ViewSetGrid::~ViewSetGrid()
{
    // This only detaches the buttons; the array owns them and deletes them after this body.
    removeAllChildren();
}

void ViewSetGrid::updateButtons()
{
    removeAllChildren();
    buttons.clear();
    for (int i = 0; i < manager.getNumViewSets(); ++i)
    {
        auto* set = manager.getViewSet (i);
        auto* button = buttons.add (new ViewSetGridButton (set->ViewSetId));
        addAndMakeVisible (button);
        button->setColour (juce::TextButton::buttonOnColourId, colourSelectedBlue);
        button->addListener (this);
        button->addMouseListener (this, false);
        button->setButtonText (set->name);
        button->cornerText = juce::String (i + 1);
    }
    // Rebuilding does not change the grid's size, so the layout is asked for explicitly.
    resized();
    updateButtonStates();
}

void ViewSetGrid::updateButtonStates()
{
    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* set = manager.getViewSet (i);
        auto* button = buttons.getUnchecked (i);
        // A position without a set keeps its old text and is switched off.
        if (set != nullptr)
            button->setButtonText (set->name);
        button->setToggleState (set != nullptr && set == manager.getActiveViewSet(), juce::dontSendNotification);
    }
}

void ViewSetGrid::buttonClicked (juce::Button* button)
{
    if (auto* gridButton = dynamic_cast<ViewSetGridButton*> (button))
        manager.recallViewSetById (gridButton->viewSetId);
    updateButtonStates();
}

void ViewSetGrid::mouseUp (const juce::MouseEvent& e)
{
    // Left clicks need nothing here, since buttonClicked handles them.
    if (! e.mods.isPopupMenu())
        return;

    const int index = buttons.indexOf (dynamic_cast<ViewSetGridButton*> (e.eventComponent));
    auto* set = index >= 0 ? manager.getViewSet (index) : nullptr;

    juce::PopupMenu menu;
    menu.addItem (renameItem, TRANS ("Rename View Set"));
    menu.addItem (cloneItem, TRANS ("Clone View Set"));
    menu.addItem (deleteItem, TRANS ("Delete View Set"));
    const int choice = PromptService::get().showMenu (menu);

    // On the background no view set is concerned: nothing to do.
    if (set == nullptr)
        return;

    switch (choice)
    {
        case renameItem:
            if (ViewSetBar::askForNewName (manager, *set))
                updateButtonStates();
            break;
        case cloneItem:
            manager.cloneViewSet (set);
            updateButtons();
            break;
        case deleteItem:
            manager.deleteViewSet (set);
            // The rebuild also replaces the button that was clicked, so no button pointer from
            // before may be used afterwards.
            updateButtons();
            break;
        default:
            break;
    }
}

void ViewSetGrid::itemMoved (int from, int to)
{
    if (auto* set = manager.getViewSet (from))
        manager.moveViewSet (set, to);
    // Repeats the manager's move in the button array, so that position i still means set i. A
    // target past the end becomes the last place: with 5 buttons, 7 becomes 4.
    if (from != to && juce::isPositiveAndBelow (from, buttons.size()))
        buttons.move (from, juce::jlimit (0, buttons.size() - 1, to));
    updateButtonStates();
}
