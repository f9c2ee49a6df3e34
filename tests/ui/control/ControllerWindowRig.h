#pragma once

// The "Controllers" window on a whole rig (data module, engine on a fake
// device, scripted prompts, the program's look), with helpers to reach its
// parts, to click where the user would and to find the call-out boxes it
// opens.  Window tests skip without a display.

#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontroller.h"
#include "control/VrControl.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/control/ControlEditor.h"
#include "ui/control/ControlListItem.h"
#include "ui/control/ControlMapEditor.h"
#include "ui/control/ControllerEditor.h"
#include "ui/control/ControllerMapTree.h"
#include "ui/control/ControllerMapTreeItem.h"
#include "ui/control/ControllerWindow.h"
#include "ui/control/ControllersList.h"
#include "ui/control/ControllersWindow.h"
#include "ui/look/VelarionLook.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace ControllerWindowTesting
{
/** The content of type T of a call-out box on the desktop, or null. */
template <typename T>
T* findCallOut()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* content = dynamic_cast<T*> (child))
                    return content;
    return nullptr;
}

inline int countCallOuts()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)) != nullptr)
            ++count;
    return count;
}

/** Dismisses every call-out box and waits until they are gone. */
inline void closeCallOuts()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            box->dismiss();
    TestHelpers::runMessageLoopUntil ([] { return countCallOuts() == 0; });
}

/** Lets the change messages posted so far arrive. */
inline void settle()
{
    TestHelpers::runMessageLoopFor (20);
}

/** A left click (press and release) at a position of the component. */
inline void clickAt (juce::Component& component, juce::Point<int> position,
                     juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto event = UiTestSupport::mouseEventAt (component, position.toFloat(), mods);
    component.mouseDown (event);
    component.mouseUp (event.withNewPosition (position.toFloat()));
}

/** Clicks a row of the map tree at x pixels from the row's left edge, as
    the tree's content receives the click. */
inline void clickRow (ControllerMapTree& tree, ControllerMapTreeItem& row, int x,
                      juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    auto* content = tree.getViewport()->getViewedComponent();
    const auto area = row.getItemPosition (false);
    clickAt (*content, { area.getX() + x, area.getY() + ControllerMapTreeItem::rowHeight / 2 }, mods);
}
} // namespace ControllerWindowTesting

class ControllerWindowRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        window = std::make_unique<ControllerWindow> (&manager, rig.dataModule.get());
    }

    void TearDown() override
    {
        ControllerWindowTesting::closeCallOuts();
        window.reset();
        CommandManager::release(); // a map list's quick-assign button makes it
    }

    ControllersWindow& content() { return window->getContent(); }
    ControllerEditor& editor() { return window->getEditor(); }
    ControllersList& strip() { return content().getList(); }
    ControlMapEditor& mapEditor() { return editor().getMapEditor(); }
    ControllerMapTree& tree() { return mapEditor().getTree(); }

    /** A MIDI controller appended as the manager's newest, announced. */
    MidiController* addMidiController (const juce::String& name)
    {
        auto* controller = new MidiController (*rig.dataModule);
        controller->setName (name);
        manager.getControllers().add (controller);
        manager.sendChangeMessage();
        ControllerWindowTesting::settle();
        return controller;
    }

    /** The row component of the editor's list at the row, or null. */
    ControlListItem* rowItem (int row)
    {
        return dynamic_cast<ControlListItem*> (editor().getListBox().getComponentForRowNumber (row));
    }

    /** The tree row of a parameter of a controllable, or null. */
    ControllerMapTreeItem* treeRow (const juce::String& controllableId, int parameterId)
    {
        std::function<ControllerMapTreeItem*(juce::TreeViewItem&)> search = [&] (juce::TreeViewItem& parent) {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
            {
                auto* row = static_cast<ControllerMapTreeItem*> (parent.getSubItem (i));
                if (row->getControllableId() == controllableId && row->getParameterId() == parameterId)
                    return row;
                if (auto* found = search (*row))
                    return found;
            }
            return (ControllerMapTreeItem*) nullptr;
        };
        return search (*tree().getRootItem());
    }

    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    ShellModelRig rig;
    ControllerManager& manager = *rig.dataModule->getControllerManager();
    std::unique_ptr<ControllerWindow> window;
};
