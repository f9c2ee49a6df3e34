/*
 * Hands four kinds of mouse event to an ancestor chosen afresh by getTarget for each event, so the
 * label may be moved to another parent at any time.
 */
#include "ui/look/PassMouseLabel.h"

PassMouseLabel::PassMouseLabel (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
}

juce::Component* PassMouseLabel::getTarget() const
{
    auto* parent = getParentComponent();
    // Without a parent there is no grandparent to ask for; the grandparent may be null too, which
    // is why each handler tests the result.
    if (parent == nullptr || ! forwardToGrandparent)
        return parent;
    return parent->getParentComponent();
}

void PassMouseLabel::mouseMove (const juce::MouseEvent& event)
{
    // The position is converted to the target's coordinates: a point (3, 3) in a label at (10, 5)
    // reaches the parent as (13, 8).
    if (auto* target = getTarget())
        target->mouseMove (event.getEventRelativeTo (target));
}

void PassMouseLabel::mouseDown (const juce::MouseEvent& event)
{
    if (auto* target = getTarget())
        target->mouseDown (event.getEventRelativeTo (target));
}

void PassMouseLabel::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* target = getTarget())
        target->mouseDrag (event.getEventRelativeTo (target));
}

void PassMouseLabel::mouseUp (const juce::MouseEvent& event)
{
    if (auto* target = getTarget())
        target->mouseUp (event.getEventRelativeTo (target));
}
