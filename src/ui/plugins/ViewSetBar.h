#pragma once

#include "ui/look/FlatButton.h"
#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

class PluginWindowManager;

class ViewSet;
class ViewSetGrid;

/** The strip of view-set buttons over the centre of the main window: the
    add button ("Add a new ViewSet"), one recall button per view set (its
    name, its number in the corner, lit for the active set), the grid
    button and the button that hides or shows all plug-in windows ("Toggle
    Plugin Windows").  It follows the plug-in window manager's changes.

    A right click on a recall button offers rename, renumber, clone and
    delete; on the background the same menu concerns no set and does
    nothing.  A click on the background, or the grid button, opens the
    view-set grid in a call-out box.  Message thread only. */
class ViewSetBar : public juce::Component,
                   public juce::ChangeListener,
                   public juce::Button::Listener
{
public:
    explicit ViewSetBar (PluginWindowManager& windowManager);
    ~ViewSetBar() override;

    /** One recall button per view set, named and numbered. */
    void updateViewSetButtons();
    /** The active set's button on, the others off. */
    void updateButtonStates();

    /** Opens the view-set grid in a call-out box pointing at the bar. */
    void showViewSetGrid();
    /** The grid while its call-out box is open, else null. */
    ViewSetGrid* getOpenGrid() const noexcept;

    /** Asks for a view set's new name ("Rename View Set"); on OK renames it
        through the manager and returns true. */
    static bool askForNewName (PluginWindowManager& manager, ViewSet& set);

    enum MenuItem
    {
        renameItem = 1,
        cloneItem = 2,
        deleteItem = 3,
        renumberItem = 4
    };

    int getNumRecallButtons() const noexcept { return recallButtons.size(); }
    FlatButton* getRecallButton (int index) const noexcept { return recallButtons[index]; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr int buttonWidth = 70;

private:
    PluginWindowManager& windowManager;
    juce::OwnedArray<FlatButton> recallButtons;
    IconButton viewToggleButton { "Toggle All Plugin Windows", "Toggle All Plugin Windows" };
    IconButton addViewSetButton { "Add New View Set", "Add New View Set" };
    IconButton dropDownButton { "Show all View Sets", "Show all View Sets" };
    juce::Component::SafePointer<ViewSetGrid> openGrid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetBar)
};
