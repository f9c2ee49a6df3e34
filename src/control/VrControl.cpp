#include "control/VrControl.h"
#include "control/ControlListener.h"
#include "control/ControllerManager.h"
#include "control/VrController.h"
#include "engine/ids/ControllableIds.h"

int VrControl::drawId()
{
    // The precise counter is read, since the approximate one only moves when
    // something else has read the precise one.
    return (int) (juce::Time::getMillisecondCounter()
                  + (juce::uint32) juce::Random::getSystemRandom().nextInt (300000));
}

VrControl::VrControl (VrController* ownerController)
    : owner (ownerController), id (drawId())
{
    jassert (owner != nullptr);
}

VrControl::~VrControl()
{
    masterReference.clear();
}

void VrControl::setOutputValue (const float& newValue)
{
    const float output = newValue; // the reference may point into a listener

    // Listeners may leave (or make others leave) while they are told: walk a
    // copy, and skip whoever has left by the time their turn comes, so that
    // nobody is told twice or after leaving.
    const auto toTell = listeners;
    for (int i = toTell.size(); --i >= 0;)
        if (auto* listener = toTell.getUnchecked (i); listeners.contains (listener))
            listener->controlOutputChanged (output);

    owner->sendControlValue (this, output);
}

void VrControl::setValueFromInput (float input)
{
    const float y = transform.mapInput (input);
    value = y;

    // While the listeners apply the movement, the parameter changes it causes
    // are not the user touching a parameter (quick assign would otherwise
    // bind the control to its own target and drop its other bindings).
    if (auto* manager = findControllerManager())
        manager->setMovingControl (this);

    const auto toTell = listeners;
    for (int i = toTell.size(); --i >= 0;)
        if (auto* listener = toTell.getUnchecked (i); listeners.contains (listener))
            listener->controlValueChanged (this, y);

    if (auto* manager = findControllerManager())
    {
        manager->setMovingControl (nullptr);

        if (manager->isQuickAssignOn())
        {
            manager->setLastMovedControl (this);
            manager->quickAssign();
        }
    }
}

ControllerManager* VrControl::findControllerManager() const
{
    return owner != nullptr ? owner->getControllerManager() : nullptr;
}

void VrControl::markEdited() const
{
    if (auto* manager = findControllerManager())
        manager->markEdited();
}

void VrControl::setControlStyle (int style)
{
    if (style == controlStyle)
        return;
    controlStyle = style;
    markEdited();
}

void VrControl::setName (const juce::String& newName)
{
    if (newName == name)
        return;
    name = newName;
    markEdited();
}

void VrControl::addListener (ControlListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);

    sendChangeMessage();
}

void VrControl::removeListener (ControlListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
    sendChangeMessage();
}

void VrControl::saveToTree (juce::ValueTree& tree)
{
    tree.setProperty (ControllableIds::Name, name, nullptr);
    tree.setProperty (ControllableIds::id, (juce::int64) id, nullptr);
    tree.setProperty (ControllableIds::ControlStyle, controlStyle, nullptr);

    juce::ValueTree transformTree (ControllableIds::ControlTransform);
    transform.saveToTree (transformTree);
    tree.appendChild (transformTree, nullptr);
}

void VrControl::loadFromTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    if (tree.hasProperty (ControllableIds::Name))
        name = tree[ControllableIds::Name].toString();
    if (tree.hasProperty (ControllableIds::id))
        id = (int) (juce::int64) tree[ControllableIds::id];
    if (tree.hasProperty (ControllableIds::ControlStyle))
        controlStyle = (int) tree[ControllableIds::ControlStyle];

    transform.loadFromTree (tree.getChildWithName (ControllableIds::ControlTransform));
}
