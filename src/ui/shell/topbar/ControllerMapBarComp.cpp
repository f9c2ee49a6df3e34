/*
 * Displays the controller manager's state and lets clicks change it. A click goes to the manager
 * or opens its map list, and the manager's change message then brings the repaint. The manager
 * must outlive this box, whose destructor still unregisters from it.
 */
#include "ui/shell/topbar/ControllerMapBarComp.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "ui/control/ControllerMapListComp.h"
#include "look/ColourPalette.h"

ControllerMapBarComp::ControllerMapBarComp (ControllerManager& manager) : controllerManager (&manager)
{
    controllerManager->addChangeListener (this);
}

ControllerMapBarComp::~ControllerMapBarComp()
{
    controllerManager->removeChangeListener (this);
}

juce::String ControllerMapBarComp::getDisplayText() const
{
    if (controllerManager->isQuickAssignOn())
        return TRANS ("Quick Assign");
    return ControllerManager::getMapDisplayName (controllerManager->getActiveMap());
}

void ControllerMapBarComp::mouseDown (const juce::MouseEvent& event)
{
    if (controllerManager->isQuickAssignOn() || event.mods.isRightButtonDown())
    {
        controllerManager->toggleQuickAssign();
        return;
    }

    // The call-out box takes over the list component. With no parent given it opens on the
    // desktop, so the area is passed in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::make_unique<ControllerMapListComp> (*controllerManager),
                                            getScreenBounds(), nullptr);
}

void ControllerMapBarComp::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // At a height of 30 the text gets y 3 to 27, clear of the line at the bottom; jmax keeps a
    // tiny box from giving a negative size.
    const juce::Rectangle<int> textArea (0, 3, juce::jmax (0, w), juce::jmax (0, h - 6));

    if (controllerManager->isQuickAssignOn())
    {
        g.fillAll (colourActiveGreen);
        g.setColour (juce::Colour (0xff000000));
        g.setFont (17.0f);
    }
    else
    {
        g.setColour (colourTickGreen);
        g.fillRect (0, h - 3, w, 3);
        g.setColour (juce::Colour (0xffffffff));
        g.setFont (13.0f);
    }
    g.drawFittedText (getDisplayText(), textArea, juce::Justification::centred, 1);
}
