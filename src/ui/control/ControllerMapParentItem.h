#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerMapTree;
class IconButton;

/** The buttons over a chain, plug-in or program-commands row of the
    controller map tree: "Only If Selected" (the controllable's select mode
    in the active map), save the controllable's bindings as a map preset of
    the current control's controller, apply such a preset, and "Apply to
    all" (copy the mapping to every controllable of the same type).  The
    commands row has only save and load.

    The component takes no clicks itself, only its buttons do, and paints
    nothing: the row under it is painted by the tree item.  Without an
    active map the select mode, save and apply-to-all buttons do nothing;
    without a current control save and load do nothing.  Message thread
    only. */
class ControllerMapParentItem : public juce::Component,
                                public juce::Button::Listener
{
public:
    ControllerMapParentItem (ControllerMapTree& tree, const juce::ValueTree& node);
    ~ControllerMapParentItem() override;

    const juce::String& getControllableId() const noexcept { return controllableId; }

    IconButton& getSelectModeButton() noexcept { return *selectModeButton; }
    IconButton& getSaveButton() noexcept { return *saveButton; }
    IconButton& getLoadButton() noexcept { return *loadButton; }
    IconButton& getApplyToAllButton() noexcept { return *applyToAllButton; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void showPresetList();

    ControllerMapTree& tree;
    juce::ValueTree node;
    juce::String controllableId;
    int parameterId;
    std::unique_ptr<IconButton> selectModeButton, saveButton, loadButton, applyToAllButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapParentItem)
};
