/*
 * Keeps a row of buttons in step with the manager's controllers. A change message from the manager
 * leads to updateButtons, which adds or drops buttons at the end and then binds each one, by
 * index, to the controller in the same place. The selection itself lives in the editor, and the
 * toggle states here only mirror its current controller. Each button also listens to its own
 * controller, so a changed name reaches the label without a rebuild, and its menu acts through the
 * owner's manager, editor and call-out helper.
 */
#include "ui/control/ControllersList.h"
#include "base/PromptService.h"
#include "control/ControllerManager.h"
#include "control/VrController.h"
#include "ui/control/ControllerEditor.h"
#include "ui/control/ControllerUiFactory.h"
#include "ui/control/NewControllerMenu.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/GridLayout.h"
#include "ui/look/IconButton.h"

ControllersList::ControllerListButton::ControllerListButton (ControllersList& list, const juce::String& name)
    : FlatButton (name, {}, {}), owner (list)
{
    setComponentID (name);
}

ControllersList::ControllerListButton::~ControllerListButton()
{
    // The weak reference is null when the controller was deleted first, and then there is nothing
    // to deregister from.
    if (auto* c = controller.get())
        c->removeChangeListener (this);
}

// Leaves the old controller before joining the new one, so binding the same controller again, as
// updateButtons does on each pass, still ends with a single registration. With null the button
// stops listening but keeps its last text.
void ControllersList::ControllerListButton::setController (VrController* newController)
{
    if (auto* old = controller.get())
        old->removeChangeListener (this);
    controller = newController;
    if (newController != nullptr)
    {
        setButtonText (newController->getName());
        newController->addChangeListener (this);
    }
}

void ControllersList::ControllerListButton::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* c = controller.get())
        setButtonText (c->getName());
}

void ControllersList::ControllerListButton::mouseDown (const juce::MouseEvent& event)
{
    auto* c = controller.get();
    // Other mouse buttons, and a button without a controller, get the ordinary press handling,
    // which the right-button menu would otherwise replace.
    if (! event.mods.isRightButtonDown() || c == nullptr)
    {
        FlatButton::mouseDown (event);
        return;
    }

    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Remove controller"));
    menu.addItem (2, TRANS ("Controller settings"));
    menu.addItem (3, TRANS ("Save controller to file"));
    const auto choice = PromptService::get().showMenu (menu);

    // The menu ran a modal loop: the controller may have gone meanwhile.
    c = controller.get();
    // A menu closed without a choice gives 0, which needs no controller and goes on to the default
    // case; the other choices use c and must stop here when it is gone.
    if (c == nullptr && choice != 0)
        return;

    switch (choice)
    {
        case 1:
            if (auto* manager = owner.manager.get())
            {
                // The editors let go of its controls before they are deleted.
                if (owner.editor.getCurrentController() == c)
                    owner.editor.setController (nullptr);
                manager->removeController (c);
            }
            break;
        case 2:
            if (owner.dataModule != nullptr)
                owner.launchCallOut (ControllerUiFactory::createSettingsComponent (*c, *owner.dataModule), *this);
            break;
        case 3:
            c->saveWithFileChooser();
            break;
        default:
            FlatButton::mouseDown (event);
            break;
    }
}

//==============================================================================
ControllersList::ControllersList (DataModule* module, ControllerManager* controllerManager,
                                  ControllerEditor& controllerEditor)
    : dataModule (module), manager (controllerManager), editor (controllerEditor)
{
    addAndMakeVisible (viewport);
    grid = std::make_unique<GridLayout>();
    grid->vertical = 1; // column by column
    grid->cellWidth = 40;
    grid->cellHeight = 40;
    // The false leaves ownership with the unique_ptr; the viewport must not delete the grid as
    // well.
    viewport.setViewedComponent (grid.get(), false);

    addButton = std::make_unique<IconButton> ("add", TRANS ("Click to add a new controller"));
    addButton->setComponentID ("add");
    const auto plus = EmbeddedImages::AddIcon.createDrawable();
    addButton->setImages (plus.get(), nullptr, nullptr);
    addButton->roundStyle = true;
    addButton->inset = 30.0f;
    addButton->setOpaque (false);
    addButton->addListener (this);
    grid->addAndMakeVisible (*addButton);

    // Shows the controllers that exist already, since no change message will come for them. If
    // there are any, this also selects the last one in the editor, so the editor has to be usable
    // by now.
    updateButtons();
    if (controllerManager != nullptr)
        controllerManager->addChangeListener (this);
}

ControllersList::~ControllersList()
{
    if (auto* m = manager.get())
        m->removeChangeListener (this);
    // The buttons go while their parent grid still exists, and the viewport then lets go of the
    // grid before the unique_ptr deletes it.
    buttons.clear();
    viewport.setViewedComponent (nullptr, false);
}

void ControllersList::updateButtons()
{
    auto* m = manager.get();
    // Without a manager the count is 0, so the buttons are all removed and the loop below, which
    // uses m unchecked, has no turns.
    const int numControllers = m != nullptr ? m->getControllers().size() : 0;
    const int before = buttons.size();

    while (buttons.size() < numControllers)
    {
        auto* button = buttons.add (new ControllerListButton (*this, "Button" + juce::String (buttons.size())));
        grid->addAndMakeVisible (button);
        button->addListener (this);
    }
    // Only the last buttons are dropped, whichever controller went; the rebinding below puts the
    // rest right. With controllers A, B, C and B removed, the third button is deleted and the
    // second is bound to C.
    while (buttons.size() > numControllers)
    {
        grid->removeChildComponent (buttons.getLast());
        buttons.removeLast();
    }

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* controller = m->getControllers()[i];
        buttons[i]->setController (controller);
        buttons[i]->setToggleState (controller != nullptr && controller == editor.getCurrentController(),
                                    juce::dontSendNotification);
    }

    addButton->toFront (false); // laid out after every controller
    resized();

    // Runs only when the strip grew. The marks above were set before the new controller was
    // selected, so a second pass is needed to move them. In that pass the count is already equal,
    // say 3 before and 3 after, so the recursion ends there.
    if (buttons.size() > before && m != nullptr)
    {
        editor.setController (m->getControllers().getLast());
        updateButtons();
    }
}

void ControllersList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateButtons();
}

void ControllersList::buttonClicked (juce::Button* button)
{
    if (button == addButton.get())
    {
        if (auto* m = manager.get())
            launchCallOut (std::make_unique<NewControllerMenu> (m, dataModule), *addButton);
        return;
    }

    if (auto* pressed = dynamic_cast<ControllerListButton*> (button))
    {
        editor.setController (pressed->getController());
        // The buttons are unmarked by hand before the pressed one is marked, so one at a time
        // looks selected. No notifications are sent, as this is only display.
        for (auto* b : buttons)
            b->setToggleState (false, juce::dontSendNotification);
        pressed->setToggleState (true, juce::dontSendNotification);
    }
}

void ControllersList::launchCallOut (std::unique_ptr<juce::Component> content, juce::Component& target)
{
    // The factory gives no panel for a controller that is neither MIDI nor OSC; such a request
    // ends here without a box.
    if (content == nullptr)
        return;
    // With no parent component the box opens on the desktop, which is why the target area is given
    // in screen coordinates. The box owns the content and deletes itself when dismissed.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), target.getScreenBounds(), nullptr);
    box.toFront (true);
}

void ControllersList::paint (juce::Graphics& g)
{
    g.fillAll (colourRowDark);
}

void ControllersList::resized()
{
    const auto w = getWidth(), h = getHeight();
    viewport.setBounds (0, 0, w, h);

    // The constructor gets here through updateButtons while the height is still 0; the checks then
    // keep the initial 40 x 40 cells instead of setting empty ones.
    if (h > 0)
        grid->cellHeight = h;
    if (const auto cellWidth = (int) ((double) h * 1.4); cellWidth > 0)
        grid->cellWidth = cellWidth;

    grid->resized();
    const int rows = juce::jmax (1, grid->getHeight() / juce::jmax (1, grid->cellHeight));
    // Adding rows - 1 rounds the division up, so a partly filled last column still gets its width.
    // At a height of 60 a cell is 84 x 60; with one row, three controllers and the add button make
    // 4 columns and a grid 336 wide, which the viewport scrolls if the strip is narrower.
    const int columns = juce::jmax (1, (grid->getNumChildComponents() + rows - 1) / rows);
    grid->setSize (grid->cellWidth * columns, h);
}
