#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerEditor;
class ControllerMapTree;
class VrControl;

/** The map mode of the controller editor: "Mapping For " and the selected
    control's name over the tree of every target the control can drive in
    the active controller map.  Without a control the header reads "No
    Control Selected" and the tree is hidden and disabled.

    It holds the control weakly and follows its change messages (a rename
    sets the header again and rebuilds the tree).  Message thread only. */
class ControlMapEditor : public juce::Component,
                         public juce::ChangeListener,
                         public juce::TextEditor::Listener,
                         public juce::Button::Listener
{
public:
    explicit ControlMapEditor (ControllerEditor& owner);
    ~ControlMapEditor() override;

    /** The control to map (null for none). */
    void setControl (VrControl* control);
    VrControl* getControl() const noexcept { return control.get(); }

    ControllerMapTree& getTree() noexcept { return *tree; }
    juce::Label& getHeader() noexcept { return *header; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics&) override {}
    void resized() override;
    void visibilityChanged() override;

private:
    void updateHeader();

    ControllerEditor& owner;
    juce::WeakReference<VrControl> control;
    std::unique_ptr<ControllerMapTree> tree;
    std::unique_ptr<juce::Label> header;
    bool treeIsStale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlMapEditor)
};
