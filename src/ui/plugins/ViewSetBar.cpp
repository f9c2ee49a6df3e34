/*
 * Keeps a row of recall buttons in step with the plug-in window manager's view sets and turns
 * clicks into manager calls. Buttons and sets are matched by position alone: button i stands for
 * set i, so every change of count or order has to refresh the row. Left clicks arrive in
 * buttonClicked, right clicks and background clicks in mouseUp, and changes made elsewhere in
 * changeListenerCallback. updateViewSetButtons adjusts the number of buttons and must run before
 * updateButtonStates, which only relabels and lights those that exist.
 */
#include "ui/plugins/ViewSetBar.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "base/PromptService.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ViewSetGrid.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"

ViewSetBar::ViewSetBar (PluginWindowManager& manager) : windowManager (manager)
{
    viewToggleButton.setName ("viewToggleButton");
    addViewSetButton.setName ("addViewSetButton");
    dropDownButton.setName ("dropDownButton");
    for (auto* button : { &viewToggleButton, &addViewSetButton, &dropDownButton })
        addAndMakeVisible (button);

    auto& commands = CommandManager::get();
    // The add and toggle buttons work through the command manager, so the bar is not their
    // listener. Passing true lets the button take its tooltip from the command.
    addViewSetButton.setCommandToTrigger (&commands, CommandIDs::addNewViewSet, true);

    const auto editor = EmbeddedImages::EditorIcon.createDrawable();
    const auto editorOn = EmbeddedImages::EditorOnIcon.createDrawable();
    viewToggleButton.setImages (editor.get(), editorOn.get(), editorOn.get());
    viewToggleButton.setColour (IconButton::buttonOnColourId, colourAlertPink);
    viewToggleButton.setCommandToTrigger (&commands, CommandIDs::togglePluginWindows, true);

    const auto add = EmbeddedImages::AddIcon.createDrawable();
    addViewSetButton.setImages (add.get(), nullptr, nullptr);
    addViewSetButton.setColour (IconButton::buttonColourId, colourTickGreen);
    const auto down = EmbeddedImages::TriangleDown.createDrawable();
    dropDownButton.setImages (down.get(), nullptr, nullptr);

    windowManager.addChangeListener (this);
    updateViewSetButtons();
    updateButtonStates();
    // Sets the first real width. The layout run by updateViewSetButtons above saw width 0 and put
    // the two right-hand buttons at x = -62 and -31; this resize places them at 538 and 569.
    setSize (600, 400);
    dropDownButton.addListener (this);
}

ViewSetBar::~ViewSetBar()
{
    windowManager.removeChangeListener (this);
    dropDownButton.removeListener (this);
}

void ViewSetBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323232));
}

void ViewSetBar::resized()
{
    const int w = getWidth();
    addViewSetButton.setBounds (0, 0, 31, 29);
    dropDownButton.setBounds (w - 62, 0, 31, 29);
    viewToggleButton.setBounds (w - 31, 0, 31, 29);
    // The row starts after the 31 pixel add button: recall buttons stand at x = 31, 101, 171 and
    // so on. They are not shrunk to fit, so a long row runs under the two buttons at the right.
    for (int i = 0; i < recallButtons.size(); ++i)
        recallButtons.getUnchecked (i)->setBounds (31 + buttonWidth * i, 0, buttonWidth, getHeight());
}

void ViewSetBar::updateViewSetButtons()
{
    const int count = windowManager.getNumViewSets();
    // Buttons are dropped from the end whichever set was deleted. The loop below then renames the
    // rest, so with sets A, B, C and B deleted, the second button becomes C.
    while (recallButtons.size() > count)
        recallButtons.removeLast();
    while (recallButtons.size() < count)
    {
        auto* button = recallButtons.add (new FlatButton ("button", {}, "Recall View Set, right click for options"));
        button->setColour (juce::TextButton::buttonOnColourId, colourSelectedBlue);
        button->addListener (this);
        // Sends the button's mouse events to the bar's mouseUp as well, which is how a right click
        // on it opens the menu.
        button->addMouseListener (this, false);
        addAndMakeVisible (button);
    }
    for (int i = 0; i < count; ++i)
    {
        recallButtons.getUnchecked (i)->setButtonText (windowManager.getViewSet (i)->name);
        recallButtons.getUnchecked (i)->cornerText = juce::String (i + 1);
    }
    resized();
    // New recall buttons are added on top of the older children, so the two right-hand buttons are
    // raised again to stay clickable where the row reaches them.
    viewToggleButton.toFront (false);
    dropDownButton.toFront (false);
}

void ViewSetBar::updateButtonStates()
{
    for (int i = 0; i < recallButtons.size(); ++i)
    {
        auto* button = recallButtons.getUnchecked (i);
        if (auto* set = windowManager.getViewSet (i))
            button->setButtonText (set->name);
        button->setToggleState (windowManager.getViewSet (i) == windowManager.getActiveViewSet(),
                                juce::dontSendNotification);
    }
    // The button is lit while the windows are hidden, not while they are shown.
    viewToggleButton.setToggleState (windowManager.windowsHidden, juce::dontSendNotification);
}

void ViewSetBar::buttonClicked (juce::Button* button)
{
    if (button == &dropDownButton)
    {
        showViewSetGrid();
        return;
    }
    if (auto* flat = dynamic_cast<FlatButton*> (button))
        windowManager.recallViewSet (recallButtons.indexOf (flat));
}

void ViewSetBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A rename or a reorder keeps the count, and updateButtonStates covers both because it reads
    // each name again by position.
    if (recallButtons.size() != windowManager.getNumViewSets())
        updateViewSetButtons();
    updateButtonStates();
}

//==============================================================================
bool ViewSetBar::askForNewName (PluginWindowManager& manager, ViewSet& set)
{
    // The prompt edits a copy, so cancelling leaves the set's name as it was.
    auto name = set.name;
    if (! PromptService::get().askForName (TRANS ("Rename View Set"), TRANS ("View Set Name:"), name))
        return false;
    // Through the manager: its change message marks the project changed.
    manager.renameViewSet (&set, name);
    return true;
}

void ViewSetBar::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // On the background the event component is the bar itself; the cast then gives null and
        // the index is -1.
        const int index = recallButtons.indexOf (dynamic_cast<FlatButton*> (e.eventComponent));
        auto* set = index >= 0 ? windowManager.getViewSet (index) : nullptr;

        juce::PopupMenu menu;
        menu.addItem (renameItem, TRANS ("Rename View Set"));
        menu.addItem (renumberItem, TRANS ("Renumber View Set"));
        menu.addItem (cloneItem, TRANS ("Clone View Set"));
        menu.addItem (deleteItem, TRANS ("Delete View Set"));
        const int choice = PromptService::get().showMenu (menu);

        // On the background no view set is concerned: every item does nothing.
        if (set != nullptr)
        {
            switch (choice)
            {
                case renameItem:
                    if (askForNewName (windowManager, *set))
                        updateButtonStates();
                    break;
                case renumberItem:
                {
                    // The prompt shows the position counted from 1, while the manager counts from
                    // 0: the third set offers "3", and entering "1" moves it to index 0.
                    auto number = juce::String (index + 1);
                    if (PromptService::get().askForName (TRANS ("Change View Set Number"), TRANS ("New number:"),
                                                         number))
                    {
                        // The leading number; none, 0 or beyond the count puts the set last.
                        windowManager.moveViewSet (set, number.trimStart().getIntValue() - 1);
                        updateViewSetButtons();
                        updateButtonStates();
                    }
                    break;
                }
                case cloneItem:
                    windowManager.cloneViewSet (set);
                    updateViewSetButtons();
                    updateButtonStates();
                    break;
                case deleteItem:
                    // The set must not be used after this call; the refresh below reads the sets
                    // from the manager again.
                    windowManager.deleteViewSet (set);
                    updateViewSetButtons();
                    updateButtonStates();
                    break;
                default:
                    break;
            }
        }
    }

    // Recall buttons report their mouse events here too, so without this check a click on one
    // would also open the grid.
    if (e.eventComponent == this)
        showViewSetGrid();
}

ViewSetGrid* ViewSetBar::getOpenGrid() const noexcept
{
    // The safe pointer turns null by itself when the call-out box deletes the grid.
    return openGrid.getComponent();
}

void ViewSetBar::showViewSetGrid()
{
    auto grid = std::make_unique<ViewSetGrid> (windowManager);
    // The width has to be set first, as the columns are worked out from it. The height of 400 is
    // provisional and is replaced once the number of rows is known.
    grid->setBounds (0, 0, getWidth(), 400);
    grid->updateButtons();
    // At 600 pixels and 96 per cell there are 6 columns; 14 sets then need (14 + 5) / 6 = 3 rows,
    // a height of 126. The lower limit of 1 avoids a division by zero in a bar narrower than one
    // cell, and keeps one row when there are no sets.
    const int columns = juce::jmax (1, grid->getWidth() / ViewSetGrid::gridCellWidth);
    const int rows = juce::jmax (1, (grid->getNumButtons() + columns - 1) / columns);
    grid->setSize (grid->getWidth(), rows * ViewSetGrid::gridCellHeight);
    // Noted before the move below, which hands the grid to the call-out box and leaves this
    // pointer empty. The box has no parent component, hence the bar's area in screen coordinates.
    openGrid = grid.get();
    juce::CallOutBox::launchAsynchronously (std::move (grid), getScreenBounds(), nullptr);
}
