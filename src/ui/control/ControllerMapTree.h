#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerManager;
class ControllerMap;
class ControllerMapTreeItem;
class ControllerTransformOptions;
class ControlTransformationEditor;
class VrControl;

/** The targets of the controller map editor: every program command and
    every chain and plug-in with its parameters, as the controller manager
    lists them (createParameterTree), one row per node.  Rows paint whether
    the current control drives them in the active map; their "Map" boxes
    bind and unbind it, their "Transform" boxes open the binding's value
    transform in a call-out box.

    The tree is rebuilt whenever the manager broadcasts (a map made active,
    a controller removed, a plug-in loaded...), keeping which groups were
    open and the scroll position.  It holds the manager and the control
    weakly: with either gone it shows nothing mapped and clicks do nothing.

    A transform call-out edits an assignment that the tree does not own:
    while one is open the tree checks that the assignment's transform still
    exists, and closes the box (after detaching the editor from it) as soon
    as it has gone.  Message thread only. */
class ControllerMapTree : public juce::TreeView,
                          public juce::ChangeListener,
                          private juce::Timer
{
public:
    explicit ControllerMapTree (ControllerManager& manager);
    ~ControllerMapTree() override;

    /** The control whose bindings the rows show and edit (null for none). */
    void setControl (VrControl* control);
    VrControl* getControl() const noexcept { return control.get(); }

    /** Rebuilds every row from the manager's parameter tree, keeping the
        open groups and the scroll position. */
    void rebuild();

    /** The manager's active map; null without one (or without a manager). */
    ControllerMap* getActiveMap() const;
    ControllerManager* getControllerManager() const;

    /** The row with that unique name anywhere in the tree, or null. */
    ControllerMapTreeItem* findRow (const juce::String& uniqueName) const;

    /** Opens the transform of an assignment in a call-out box pointing at
        the screen area. */
    void showTransformEditor (ControllerTransformOptions& options, juce::Rectangle<int> screenArea);

    /** The transform editor shown in a call-out now, or null. */
    ControlTransformationEditor* getTransformEditor() const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void timerCallback() override;
    void closeTransformEditor();

    juce::WeakReference<ControllerManager> manager;
    juce::WeakReference<VrControl> control;
    std::unique_ptr<ControllerMapTreeItem> rootItem;
    juce::Component::SafePointer<ControlTransformationEditor> transformEditor;
    juce::WeakReference<ControllerTransformOptions> transformOptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapTree)
};
