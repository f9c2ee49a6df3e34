#pragma once

#include "control/ControllerManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerMap;
class IconButton;
class LiquidButtonBar;

/** The list of the project's controller maps, shown in a call-out box: one
    row per map, the active map's row in the selection blue; a double click
    makes a map active.  Its buttons create a map ("Controller Map " and the
    new count; not made active), rename, delete and duplicate the selected
    one.  The last map cannot be deleted, and after a delete the first map
    becomes active.  The manager is held weakly: a call-out box still open
    when the model goes (at shut-down) finds it gone and does nothing.  Two
    more buttons trigger the commands "quick assign"
    and "map controllers" (the map editor; the call-out box closes).  It follows the manager's change messages.  300 x 340.
    Message thread only. */
class ControllerMapListComp : public juce::Component,
                              public juce::ListBoxModel,
                              public juce::Button::Listener,
                              public juce::ChangeListener
{
public:
    explicit ControllerMapListComp (ControllerManager& controllerManager);
    ~ControllerMapListComp() override;

    juce::ListBox& getListBox() noexcept { return *listBox; }

    void createMap();
    void renameSelectedMap();
    void deleteSelectedMap();
    void duplicateSelectedMap();

    //==========================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ControllerMap* getMap (int row) const;
    ControllerMap* getSelectedMap() const;

    juce::WeakReference<ControllerManager> controllerManager;
    std::unique_ptr<juce::Label> headLabel;
    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<LiquidButtonBar> buttonBar;
    std::unique_ptr<IconButton> createButton, renameButton, deleteButton, duplicateButton, quickAssignButton,
        mapEditorButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapListComp)
};
