/*
 * Builds a row item for each node of the manager's parameter tree and looks after the one
 * transform editor that can be open. A manager broadcast discards the rows and makes new ones,
 * whereas control and active map are read as rows paint or are clicked, so a change of control
 * needs just a repaint. The editor is owned by its call-out box; the tree keeps weak references to
 * it and to the edited transform and polls both with a timer.
 */
#include "ui/control/ControllerMapTree.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "engine/processors/ControllerTransformOptions.h"
#include "control/VrControl.h"
#include "ui/control/ControlTransformationEditor.h"
#include "ui/control/ControllerMapTreeItem.h"

ControllerMapTree::ControllerMapTree (ControllerManager& controllerManager) : manager (&controllerManager)
{
    setName ("mapTree");
    setComponentID ("mapTree");
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false); // rows draw their own "+" and "-"
    setIndentSize (10);
    setDefaultOpenness (false);

    rootItem = std::make_unique<ControllerMapTreeItem> (*this, juce::ValueTree ("ControllerMapNode"));
    setRootItem (rootItem.get());
    rebuild();
    controllerManager.addChangeListener (this);
}

ControllerMapTree::~ControllerMapTree()
{
    stopTimer();
    closeTransformEditor();
    if (auto* m = manager.get())
        m->removeChangeListener (this);
    // TreeView does not own its root item. rootItem is destroyed before the base class, which must
    // not be left pointing at it.
    setRootItem (nullptr);
}

void ControllerMapTree::setControl (VrControl* newControl)
{
    control = newControl;
    repaint();
}

ControllerManager* ControllerMapTree::getControllerManager() const
{
    return manager.get();
}

ControllerMap* ControllerMapTree::getActiveMap() const
{
    auto* m = manager.get();
    return m != nullptr ? m->getActiveMap() : nullptr;
}

void ControllerMapTree::rebuild()
{
    // Taken before the rows are cleared. Open groups are recorded by unique name, so they are
    // found again although the item objects are new.
    const auto openness = getOpennessState (true);

    rootItem->clearSubItems();

    if (auto* m = manager.get())
    {
        std::function<void (juce::TreeViewItem&, const juce::ValueTree&)> addRows;
        addRows = [this, &addRows] (juce::TreeViewItem& parent, const juce::ValueTree& node) {
            for (const auto& child : node)
            {
                // addSubItem takes ownership of the row, and clearSubItems deletes it at the next
                // rebuild.
                auto* row = new ControllerMapTreeItem (*this, child);
                parent.addSubItem (row);
                addRows (*row, child);
            }
        };
        // A ValueTree is a reference-counted handle, so the nodes held by the rows stay valid
        // after this temporary tree goes.
        addRows (*rootItem, m->createParameterTree());
    }

    if (openness != nullptr)
        restoreOpennessState (*openness, true);
    repaint();
}

ControllerMapTreeItem* ControllerMapTree::findRow (const juce::String& uniqueName) const
{
    std::function<ControllerMapTreeItem*(juce::TreeViewItem&)> search;
    search = [&] (juce::TreeViewItem& parent) -> ControllerMapTreeItem* {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            // The cast holds because rebuild adds no other item type.
            auto* row = static_cast<ControllerMapTreeItem*> (parent.getSubItem (i));
            if (row->getUniqueName() == uniqueName)
                return row;
            if (auto* found = search (*row))
                return found;
        }
        return nullptr;
    };
    return search (*rootItem);
}

void ControllerMapTree::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
    // Checks at once whether the edited transform went with this change, instead of up to 100 ms
    // later.
    timerCallback();
}

//==============================================================================
void ControllerMapTree::showTransformEditor (ControllerTransformOptions& options, juce::Rectangle<int> screenArea)
{
    closeTransformEditor();

    auto editor = std::make_unique<ControlTransformationEditor>();
    editor->setOptions (&options);
    // Captures the weak manager and not the tree: a box is dismissed asynchronously, so its editor
    // can outlive the tree.
    editor->onEdited = [weakManager = manager] {
        if (auto* m = weakManager.get())
            m->markEdited();
    };
    // Taken before the move below, which leaves the unique_ptr empty.
    transformEditor = editor.get();
    transformOptions = &options;

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (editor), screenArea, nullptr);
    box.toFront (true);
    startTimer (100);
}

ControlTransformationEditor* ControllerMapTree::getTransformEditor() const
{
    return transformEditor.getComponent();
}

void ControllerMapTree::timerCallback()
{
    // The binding may go while its transform is open (a project loaded, a
    // map deleted, the control's mapping cleared): never leave the editor
    // with a dangling record.
    if (transformEditor == nullptr)
    {
        // The box was closed by the user and took the editor with it, which clears the
        // SafePointer.
        stopTimer();
        return;
    }
    if (transformOptions == nullptr)
        closeTransformEditor();
}

void ControllerMapTree::closeTransformEditor()
{
    if (auto* editor = transformEditor.getComponent())
    {
        // Detach first: dismiss only posts a message, so the editor lives on for a moment,
        // possibly longer than the transform.
        editor->setOptions (nullptr);
        if (auto* box = editor->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }
    transformEditor = nullptr;
    transformOptions = nullptr;
    stopTimer();
}
