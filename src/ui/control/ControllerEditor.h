#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControlEditor;
class ControlMapEditor;
class ControllerInputEditor;
class ControllerManager;
class DataModule;
class IconButton;
class VrControl;
class VrController;

/** The main area of the "Controllers" window: edits the controller chosen
    in the window's strip.  On the left the list of its controls (icon,
    name, "Learn", value bar, "Mapped" badge); on the right, in hardware
    mode, the editor of the selected control (name, input message or
    address, transform), in map mode the map editor of the selected control
    (which targets it drives in the active map).  The tool row holds the
    controller's settings, the mode switch and, in hardware mode, "Add new
    button/knob/fader", in map mode the button that lists the controller
    maps (named after the active map).

    The controller is held weakly and followed through its change messages
    and the manager's; the whole area is disabled while no controller is
    chosen.  The input editor of the controller's kind is owned here and
    made anew at every refresh in hardware mode.  Message thread only. */
class ControllerEditor : public juce::Component,
                         public juce::ListBoxModel,
                         public juce::Button::Listener,
                         public juce::ChangeListener
{
public:
    ControllerEditor (DataModule* dataModule, ControllerManager* controllerManager);
    ~ControllerEditor() override;

    /** Edits another controller (null for none): its first control is
        selected and shown. */
    void setController (VrController* controller);
    VrController* getCurrentController() const;

    /** false: editing hardware; true: mapping controls. */
    void setMapMode (bool mapMode);
    bool isMapMode() const noexcept { return mapMode; }

    /** Re-reads the controller into the list and the editors. */
    void updateFromController();

    ControllerManager* getControllerManager() const;
    DataModule* getDataModule() const noexcept { return dataModule; }

    juce::ListBox& getListBox() noexcept { return *listBox; }
    ControlEditor& getControlEditor() noexcept { return *controlEditor; }
    ControlMapEditor& getMapEditor() noexcept { return *mapEditor; }
    ControllerInputEditor* getInputEditor() const noexcept { return inputEditor.get(); }
    IconButton& getModeButton() noexcept { return *modeButton; }
    IconButton& getAddButtonButton() noexcept { return *addButtonButton; }
    IconButton& getAddKnobButton() noexcept { return *addKnobButton; }
    IconButton& getAddFaderButton() noexcept { return *addFaderButton; }
    IconButton& getSettingsButton() noexcept { return *settingsButton; }
    IconButton& getMapListButton() noexcept { return *mapListButton; }

    //==========================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    VrControl* getControl (int row) const;
    void showControl (VrControl* control);
    void updateMapListButtonText();
    void launchCallOut (std::unique_ptr<juce::Component> content, juce::Component& target);

    DataModule* dataModule;
    juce::WeakReference<ControllerManager> manager;
    juce::WeakReference<VrController> currentController;
    bool mapMode = false;

    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<ControlEditor> controlEditor;
    std::unique_ptr<ControlMapEditor> mapEditor;
    std::unique_ptr<IconButton> modeButton, addButtonButton, addKnobButton, addFaderButton, settingsButton,
        mapListButton;
    std::unique_ptr<ControllerInputEditor> inputEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerEditor)
};
