/*
 * Builds and lays out the editor, the strip of controllers and the close button, and passes the
 * same manager and data module to the first two. The strip works directly on the editor, so the
 * editor is made first and destroyed last.
 */
#include "ui/control/ControllersWindow.h"
#include "ui/control/ControllerEditor.h"
#include "ui/control/ControllersList.h"
#include "look/ColourPalette.h"

ControllersWindow::ControllersWindow (ControllerManager* controllerManager, DataModule* module)
    : manager (controllerManager), dataModule (module)
{
    editor = std::make_unique<ControllerEditor> (dataModule, manager);
    editor->setName ("controllerEditor");
    editor->setComponentID ("controllerEditor");
    addAndMakeVisible (*editor);

    list = std::make_unique<ControllersList> (dataModule, manager, *editor);
    list->setName ("controllerList");
    list->setComponentID ("controllerList");
    addAndMakeVisible (*list);

    closeButton = std::make_unique<juce::TextButton> ("closeButton");
    closeButton->setComponentID ("closeButton");
    closeButton->setButtonText (TRANS ("Close"));
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    // Comes last because it calls resized, which uses all three children unchecked.
    setSize (900, 800);
}

ControllersWindow::~ControllersWindow()
{
    list.reset(); // it points at the editor
}

void ControllersWindow::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->setVisible (false);
}

void ControllersWindow::paint (juce::Graphics& g)
{
    g.fillAll (colourWindowBackground);
}

void ControllersWindow::resized()
{
    // At 900 x 800 the strip covers y 0 to 60, the editor 62 to 765 and the button 771 to 795,
    // ending 2 pixels from the right edge. The 97 taken from the editor's height is its top offset
    // of 62 plus 35 for the button's row.
    const auto w = getWidth(), h = getHeight();
    list->setBounds (0, 0, w, 60);
    editor->setBounds (0, 62, w, h - 97);
    closeButton->setBounds (w - 152, h - 29, 150, 24);
}
