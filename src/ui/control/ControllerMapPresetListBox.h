#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerMapPresetList;
class LiquidButtonBar;
class VrController;

/** The map presets of one controller, shown in a call-out box from a row of
    the controller map tree: "Map Presets:", the list (the presets of the
    shown controllable's type drawn in white, others in grey) and an empty
    button bar.  A double click applies a preset to the active map.

    The controller is held weakly and the list reaches its preset list
    through it, so a box still open when the controller is removed shows
    no rows and does nothing.  300 x 350; message thread only. */
class ControllerMapPresetListBox : public juce::Component,
                                   public juce::ListBoxModel
{
public:
    ControllerMapPresetListBox (VrController& controller, const juce::String& controllableId);
    ~ControllerMapPresetListBox() override;

    juce::ListBox& getListBox() noexcept { return *listBox; }
    const juce::String& getControllableId() const noexcept { return controllableId; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ControllerMapPresetList* getPresetList() const;

    juce::WeakReference<VrController> controller;
    juce::String controllableId;
    std::unique_ptr<juce::Label> headLabel;
    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<LiquidButtonBar> buttonBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapPresetListBox)
};
