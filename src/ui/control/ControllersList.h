#pragma once

#include "ui/look/FlatButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerEditor;
class ControllerManager;
class DataModule;
class GridLayout;
class IconButton;
class VrController;

/** The strip at the top of the "Controllers" window: one button per
    controller of the manager, in the manager's order, filled column by
    column in a grid that scrolls sideways, followed by the round add
    button.  A click on a controller's button shows it in the controller
    editor and marks the button; its right-button menu removes the
    controller, opens its settings or saves it to a file.  The add button
    offers a new MIDI or OSC controller, or one loaded from a file.

    The strip follows the manager's change messages: buttons are added or
    removed to match the controllers, relabelled, and a new controller is
    selected at once.  Controllers are held weakly.  Message thread only. */
class ControllersList : public juce::Component,
                        public juce::ChangeListener,
                        public juce::Button::Listener
{
public:
    /** The button of one controller: its name, kept up to date. */
    class ControllerListButton : public FlatButton,
                                 public juce::ChangeListener
    {
    public:
        ControllerListButton (ControllersList& owner, const juce::String& name);
        ~ControllerListButton() override;

        /** Follows another controller (or none) and shows its name. */
        void setController (VrController* controller);
        VrController* getController() const noexcept { return controller.get(); }

        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        /** The right button opens the controller's menu: "Remove
            controller", "Controller settings", "Save controller to file". */
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        ControllersList& owner;
        juce::WeakReference<VrController> controller;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerListButton)
    };

    ControllersList (DataModule* dataModule, ControllerManager* manager, ControllerEditor& editor);
    ~ControllersList() override;

    /** Matches the buttons to the manager's controllers (see the class
        comment). */
    void updateButtons();

    int getNumButtons() const noexcept { return buttons.size(); }
    ControllerListButton* getButton (int index) const noexcept { return buttons[index]; }
    IconButton& getAddButton() noexcept { return *addButton; }
    GridLayout& getGrid() noexcept { return *grid; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void launchCallOut (std::unique_ptr<juce::Component> content, juce::Component& target);

    DataModule* dataModule;
    juce::WeakReference<ControllerManager> manager;
    ControllerEditor& editor;
    juce::Viewport viewport;
    std::unique_ptr<GridLayout> grid;
    std::unique_ptr<IconButton> addButton;
    juce::OwnedArray<ControllerListButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllersList)
};
