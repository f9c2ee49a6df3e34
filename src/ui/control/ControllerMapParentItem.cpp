/*
 * Puts up to four buttons over a tree row and turns a click into a call on the active map or on
 * the current control's controller. The controllable id is fixed at construction, while map,
 * control and controller are looked up through the tree at the moment of the click, so the buttons
 * follow a change of control or active map. Load opens a preset list box that lives on after the
 * click.
 */
#include "ui/control/ControllerMapParentItem.h"
#include "control/maps/ControllerMap.h"
#include "control/maps/ControllerMapPresetList.h"
#include "control/program/ProgramActionControl.h"
#include "control/VrControl.h"
#include "control/VrController.h"
#include "engine/ids/ControllableIds.h"
#include "ui/control/ControllerMapPresetListBox.h"
#include "ui/control/ControllerMapTree.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/IconButton.h"

ControllerMapParentItem::ControllerMapParentItem (ControllerMapTree& owner, const juce::ValueTree& treeNode)
    : tree (owner),
      node (treeNode),
      controllableId (treeNode.getProperty (ControllableIds::ctrl_ControllableId, "unknown").toString()),
      parameterId ((int) treeNode.getProperty (ControllableIds::ctrl_ParameterId, -1))
{
    // Clicks that miss the buttons must reach the tree row below, whose itemClicked opens and
    // closes groups.
    setInterceptsMouseClicks (false, true);

    const auto makeButton = [this] (const char* name, const juce::String& tooltip) {
        auto button = std::make_unique<IconButton> (name, tooltip);
        button->setComponentID (name);
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };
    const auto setImage = [] (IconButton& button, const EmbeddedImage& image) {
        const auto drawing = image.createDrawable();
        button.setImages (drawing.get(), nullptr, nullptr);
    };

    selectModeButton = makeButton ("SelectedModeButton", TRANS ("Only use this map if the plugin/chain is selected"));
    selectModeButton->setButtonText (TRANS ("Only If Selected"));
    selectModeButton->setColour (IconButton::buttonOnColourId, colourActiveGreen);

    saveButton = makeButton ("SaveButton", TRANS ("Save Map Preset. For later use with same plugin-type.\n"
                                                  "The presets are stored along with the controller"));
    setImage (*saveButton, EmbeddedImages::SaveIcon);

    loadButton = makeButton ("LoadButton", TRANS ("Apply Map Preset"));
    setImage (*loadButton, EmbeddedImages::RecallIcon);

    applyToAllButton = makeButton ("ApplyToAllButton", TRANS ("Copy this mapping to all plugins of the same type"));
    applyToAllButton->setButtonText (TRANS ("Apply to all"));

    auto* map = tree.getActiveMap();
    // Read once here: a tree rebuild creates new row items and so new button components, which
    // read the mode again.
    selectModeButton->setToggleState (map != nullptr && map->getSelectMode (controllableId), juce::dontSendNotification);

    if (controllableId == ProgramActionControl::controllableIdText)
    {
        selectModeButton->setVisible (false);
        applyToAllButton->setVisible (false);
    }
}

// Defined here because the header only forward-declares IconButton, and unique_ptr needs the full
// type to delete it.
ControllerMapParentItem::~ControllerMapParentItem() = default;

void ControllerMapParentItem::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Laid out from the right edge: with w = 400 and h = 24 the buttons span x 145 to 245, 247 to
    // 271, 271 to 295 and 295 to 395. Hidden buttons get bounds too, so save and load keep their
    // places on the commands row.
    applyToAllButton->setBounds (w - 2 * h - 207, 0, 100, h);
    saveButton->setBounds (w - 2 * h - 105, 0, h, h);
    loadButton->setBounds (w - h - 105, 0, h, h);
    selectModeButton->setBounds (w - 105, 0, 100, h);
}

void ControllerMapParentItem::buttonClicked (juce::Button* button)
{
    auto* map = tree.getActiveMap();
    auto* control = tree.getControl();
    auto* controller = control != nullptr ? control->getOwner() : nullptr;

    if (button == selectModeButton.get())
    {
        if (map == nullptr)
            return;
        map->setSelectMode (controllableId, ! map->getSelectMode (controllableId), true);
        // The state is read back from the map, so the button shows what is stored. With a
        // notification, setToggleState would call buttonClicked again and flip the mode once more.
        selectModeButton->setToggleState (map->getSelectMode (controllableId), juce::dontSendNotification);
    }
    else if (button == saveButton.get())
    {
        if (controller != nullptr && map != nullptr)
            controller->createMapPreset (controllableId, map);
    }
    else if (button == loadButton.get())
    {
        if (controller != nullptr)
            showPresetList();
    }
    else if (button == applyToAllButton.get())
    {
        if (map == nullptr)
            return;
        map->applyToAllOfSameType (controllableId);
        selectModeButton->setToggleState (map->getSelectMode (controllableId), juce::dontSendNotification);
        tree.repaint();
    }
}

void ControllerMapParentItem::showPresetList()
{
    auto* control = tree.getControl();
    auto* controller = control != nullptr ? control->getOwner() : nullptr;
    if (controller == nullptr)
        return;

    // The preset list belongs to the controller and not to the box, so it is told the controllable
    // before the box opens: rows are drawn white or grey by it.
    controller->getPresetList().setControllable (controllableId);
    auto list = std::make_unique<ControllerMapPresetListBox> (*controller, controllableId);
    list->getListBox().updateContent();
    // The call-out box takes ownership of the list. It has no parent component, so the area it
    // points at is given in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (list), loadButton->getScreenBounds(), nullptr);
}
