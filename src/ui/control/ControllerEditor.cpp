/*
 * Keeps the control list, the hardware editor and the map editor of one controller on the same
 * control. Clicks, key moves and setController() pass the chosen control through showControl(),
 * which hands it to both editors whatever the mode. Change messages from the controller or the
 * manager, and a mode switch, end in updateFromController(), which re-reads the state and, in
 * hardware mode, replaces the input editor. The controller and the manager may disappear between
 * two calls, so each use goes through a weak reference and tests for null.
 */
#include "ui/control/ControllerEditor.h"
#include "base/PromptService.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "control/VrControl.h"
#include "control/VrController.h"
#include "ui/control/ControlEditor.h"
#include "ui/control/ControlListItem.h"
#include "ui/control/ControlMapEditor.h"
#include "ui/control/ControllerInputEditor.h"
#include "ui/control/ControllerMapListComp.h"
#include "ui/control/ControllerUiFactory.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/IconButton.h"
#include "ui/look/RowPainters.h"

namespace
{
constexpr int rowHeight = 25;
// Also the top edge of the list and of both editors, so a change here moves all three in
// resized().
constexpr int toolRowHeight = 32;
} // namespace

ControllerEditor::ControllerEditor (DataModule* module, ControllerManager* controllerManager)
    : dataModule (module), manager (controllerManager)
{
    // A null manager stops a debug build here, but the code below and the later uses still test
    // for it.
    jassert (controllerManager != nullptr);

    listBox = std::make_unique<juce::ListBox> ("ControllerList", this);
    listBox->setComponentID ("ControllerList");
    listBox->setRowHeight (rowHeight);
    addAndMakeVisible (*listBox);

    controlEditor = std::make_unique<ControlEditor> (*this);
    addAndMakeVisible (*controlEditor);

    mapEditor = std::make_unique<ControlMapEditor> (*this);
    // Added hidden to match mapMode, which starts false.
    addChildComponent (*mapEditor);

    // The name doubles as the component ID, and this editor becomes the click listener. A button
    // without a picture passes null and relies on its text.
    const auto makeButton = [this] (const char* name, const juce::String& text, const juce::String& tooltip,
                                    const EmbeddedImage* image) {
        auto button = std::make_unique<IconButton> (name, tooltip);
        button->setComponentID (name);
        button->setButtonText (text);
        if (image != nullptr)
        {
            const auto drawing = image->createDrawable();
            button->setImages (drawing.get(), nullptr, nullptr);
        }
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };

    modeButton = makeButton ("modeButton", TRANS ("Map Controls"), TRANS ("Toggle map and create mode"), nullptr);
    modeButton->setColour (IconButton::buttonOnColourId, colourHighlightBlue);
    modeButton->setColour (IconButton::buttonColourId, colourActiveGreen);
    addButtonButton = makeButton ("NewButtonButton", {}, TRANS ("Add new button"), &EmbeddedImages::ButtonControlIcon);
    addKnobButton = makeButton ("NewKnobButton", {}, TRANS ("Add new knob"), &EmbeddedImages::KnobControlIcon);
    addFaderButton = makeButton ("NewFaderButton", {}, TRANS ("Add new fader"), &EmbeddedImages::FaderControlIcon);
    settingsButton = makeButton ("settingsButton", TRANS ("Controller Settings"), TRANS ("Edit Controller Settings"),
                                 nullptr);
    mapListButton = makeButton ("ControllerMapsButton", {}, TRANS ("Change Controller Map"), nullptr);
    mapListButton->setColour (IconButton::buttonColourId, colourTickGreen);
    mapListButton->setVisible (false);
    // updateFromController() sets this text only in map mode, so the button gets its first name
    // here.
    updateMapListButtonText();

    if (controllerManager != nullptr)
        controllerManager->addChangeListener (this);

    setEnabled (false);
    updateFromController();
}

// Either broadcaster may already be gone; its weak reference is then null and there is nothing to
// unregister from.
ControllerEditor::~ControllerEditor()
{
    if (auto* c = currentController.get())
        c->removeChangeListener (this);
    if (auto* m = manager.get())
        m->removeChangeListener (this);

    // The rows and editors stop following their controls first.
    listBox->setModel (nullptr);
    // inputEditor is declared after controlEditor and so destroyed before it; the control editor
    // has to let go of the raw pointer while it is still valid.
    controlEditor->setInputEditor (nullptr);
}

VrController* ControllerEditor::getCurrentController() const
{
    return currentController.get();
}

ControllerManager* ControllerEditor::getControllerManager() const
{
    return manager.get();
}

// Gives null without a controller and for a row outside the array, including the -1 that the list
// box reports for no selection. Callers test the result instead of the range.
VrControl* ControllerEditor::getControl (int row) const
{
    auto* controller = currentController.get();
    return controller != nullptr ? controller->getControls()[row] : nullptr;
}

// The hidden editor gets the control too, so a mode switch finds it already on the same one.
void ControllerEditor::showControl (VrControl* control)
{
    controlEditor->setControl (control);
    mapEditor->setControl (control);
}

//==============================================================================
void ControllerEditor::setController (VrController* controller)
{
    // Unregisters before the pointer is replaced; afterwards the old controller could not be
    // reached here and its messages would keep arriving.
    if (auto* old = currentController.get())
        old->removeChangeListener (this);

    currentController = controller;
    if (controller != nullptr)
        controller->addChangeListener (this);
    setEnabled (controller != nullptr);

    if (controller != nullptr)
    {
        auto* first = controller->getControls().getFirst();
        // Runs before showControl() because in hardware mode it builds the input editor, and
        // because it shows whatever row is still selected. With row 3 left over from the previous
        // controller it shows the new controller's fourth control, which the next call then
        // replaces with the first.
        updateFromController();
        showControl (first);
        // The list box reports no change when row 0 is already the only selected row, so the
        // direct showControl() above is needed as well.
        if (first != nullptr)
            listBox->selectRow (0, false, true);
    }
    else
    {
        showControl (nullptr);
        updateFromController();
    }
}

// Swaps the two sets of tools and editors, then refreshes so that the rows show or hide their
// Learn buttons. Entering map mode leaves the input editor inside the hidden control editor;
// coming back replaces it.
void ControllerEditor::setMapMode (bool shouldMap)
{
    mapMode = shouldMap;
    // The casts give the braced list the single element type that the loop needs.
    for (auto* c : { (juce::Component*) addButtonButton.get(), (juce::Component*) addKnobButton.get(),
                     (juce::Component*) addFaderButton.get(), (juce::Component*) controlEditor.get() })
        c->setVisible (! mapMode);
    mapListButton->setVisible (mapMode);
    mapEditor->setVisible (mapMode);
    updateFromController();
}

// Works with the manager gone too: the name function is static and then receives null as the
// active map.
void ControllerEditor::updateMapListButtonText()
{
    auto* m = manager.get();
    mapListButton->setButtonText (
        ControllerManager::getMapDisplayName (m != nullptr ? m->getActiveMap() : nullptr));
}

// Must not be called directly from code running inside the current input editor, since that editor
// is destroyed here in hardware mode and when there is no controller.
void ControllerEditor::updateFromController()
{
    modeButton->setToggleState (mapMode, juce::dontSendNotification);
    modeButton->setButtonText (mapMode ? TRANS ("Edit Hardware") : TRANS ("Map Controls"));
    if (mapMode)
        updateMapListButtonText();

    auto* controller = currentController.get();
    setEnabled (controller != nullptr);

    if (controller == nullptr)
    {
        // The input editor leaves the child list and the control editor's hands before reset()
        // destroys it.
        if (inputEditor != nullptr)
            controlEditor->removeChildComponent (inputEditor.get());
        controlEditor->setInputEditor (nullptr);
        controlEditor->refreshName();
        mapEditor->setControl (nullptr);
        inputEditor.reset();
        controlEditor->setControl (nullptr);
    }
    else if (! mapMode)
    {
        // The replacement is made first, then the old editor is detached, and the move assignment
        // destroys it. The factory's result may be null, and the control editor is then given
        // null. A pointer from getInputEditor() is therefore good only until the next refresh.
        auto fresh = ControllerUiFactory::createInputEditor (*controller);
        if (inputEditor != nullptr)
            controlEditor->removeChildComponent (inputEditor.get());
        controlEditor->setInputEditor (nullptr);
        inputEditor = std::move (fresh);
        if (inputEditor != nullptr)
            controlEditor->addAndMakeVisible (*inputEditor);
        controlEditor->setInputEditor (inputEditor.get());
        controlEditor->refreshName();
        resized();
    }

    if (getNumRows() > 0)
    {
        // The list box has not yet heard of a shorter controller, since updateContent() comes
        // last. If the last of four controls was selected and removed, this is still row 3,
        // getControl() finds nothing among the remaining three, and showControl() is skipped.
        // Otherwise the control is handed over again, as the input editor may just have been
        // replaced.
        const auto row = listBox->getSelectedRow();
        if (auto* control = getControl (row))
            showControl (control);
    }

    // Makes the list re-read getNumRows() and call refreshComponentForRow() again for its visible
    // rows.
    listBox->updateContent();
}

//==============================================================================
int ControllerEditor::getNumRows()
{
    auto* controller = currentController.get();
    return controller != nullptr ? controller->getControls().size() : 0;
}

void ControllerEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (currentController == nullptr)
        return;
    auto* control = getControl (row);
    paintListRow (control != nullptr ? control->getName() : juce::String ("error"), g, width, height, selected,
                  juce::Colour (0x00000000), juce::Colour (0x00000000), listBox->getRowHeight() + 6);
}

// The list box owns the returned component and passes it back as existing on later calls. A
// component that is not reused must be deleted here; deleting null on the first call is harmless.
// The row can lie beyond the last control, and the item is then given null.
juce::Component* ControllerEditor::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<ControlListItem*> (existing);
    if (item == nullptr)
    {
        delete existing;
        item = new ControlListItem (*this);
    }

    if (currentController == nullptr)
        return item;

    // Set on each call because an item outlives mode switches and is reused for other rows.
    item->getLearnButton().setVisible (! mapMode);
    auto* control = getControl (row);
    item->setControl (control);
    if (control != nullptr)
        item->setIconForStyle (control->getControlStyle());
    item->repaint();
    return item;
}

void ControllerEditor::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    auto* control = getControl (row);
    if (currentController == nullptr || control == nullptr)
        return;

    // Comes before the menu test, so a right click also brings the control into the editors.
    showControl (control);

    if (! (event.mods.isPopupMenu() && mapMode))
        return;

    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Clear Mapping"));
    // The menu is answered before the code goes on, and the control can be deleted in the
    // meantime; the weak reference then turns null and nothing is cleared.
    const juce::WeakReference<VrControl> target (control);
    if (PromptService::get().showMenu (menu) != 1)
        return;

    // Looked up after the menu, so the clearing applies to the map that is active at that moment.
    auto* m = manager.get();
    auto* map = m != nullptr ? m->getActiveMap() : nullptr;
    if (map != nullptr && target != nullptr)
    {
        map->removeAssignmentsForControl (target.get());
        map->sendChangeMessage();
    }
}

// A cleared selection finds no control, and the editors keep what they show. The comparison spares
// a second binding when both editors already hold the control.
void ControllerEditor::selectedRowsChanged (int lastRowSelected)
{
    // Keys move the selection too: the editors follow it.
    if (auto* control = getControl (lastRowSelected))
        if (control != controlEditor->getControl() || control != mapEditor->getControl())
            showControl (control);
}

//==============================================================================
void ControllerEditor::buttonClicked (juce::Button* button)
{
    // Without a controller no button acts, not even the mode switch or the map list.
    auto* controller = currentController.get();
    if (controller == nullptr)
        return;

    if (button == addButtonButton.get())
        controller->createControl (VrControl::button);
    else if (button == addKnobButton.get())
        controller->createControl (VrControl::knob);
    else if (button == addFaderButton.get())
        controller->createControl (VrControl::fader);
    else if (button == modeButton.get())
        setMapMode (! mapMode);
    else if (button == settingsButton.get())
    {
        if (dataModule != nullptr)
            launchCallOut (ControllerUiFactory::createSettingsComponent (*controller, *dataModule), *settingsButton);
    }
    else if (button == mapListButton.get())
    {
        if (auto* m = manager.get())
            launchCallOut (std::make_unique<ControllerMapListComp> (*m), *mapListButton);
    }
}

void ControllerEditor::launchCallOut (std::unique_ptr<juce::Component> content, juce::Component& target)
{
    // Null content opens nothing, so a factory may return null when it has no settings component
    // to offer.
    if (content == nullptr)
        return;
    // The box takes over the content and this call returns at once. With no parent component
    // given, the target area has to be in screen coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), target.getScreenBounds(), nullptr);
    box.toFront (true);
}

void ControllerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Needed for hardware mode, where updateFromController() leaves this text alone.
    if (source == manager.get())
        updateMapListButtonText();
    updateFromController();
}

//==============================================================================
void ControllerEditor::paint (juce::Graphics& g)
{
    g.fillAll (colourWindowBackground.brighter (0.1f));
}

void ControllerEditor::resized()
{
    // The map list button starts at 198 like the add buttons, and both editors share one area,
    // because setMapMode() shows only one set at a time. At a width of 803 the list gets 803 / 4 =
    // 200 and the editors the remaining 603.
    const auto w = getWidth(), h = getHeight();
    settingsButton->setBounds (0, 0, 96, toolRowHeight);
    modeButton->setBounds (98, 0, 96, toolRowHeight);
    addButtonButton->setBounds (198, 0, 64, toolRowHeight);
    addKnobButton->setBounds (262, 0, 64, toolRowHeight);
    addFaderButton->setBounds (326, 0, 64, toolRowHeight);
    mapListButton->setBounds (198, 0, 96, toolRowHeight);

    const auto listWidth = w / 4;
    listBox->setBounds (0, toolRowHeight, listWidth, h - toolRowHeight);
    controlEditor->setBounds (listWidth, toolRowHeight, w - listWidth, h - toolRowHeight);
    mapEditor->setBounds (listWidth, toolRowHeight, w - listWidth, h - toolRowHeight);
}
