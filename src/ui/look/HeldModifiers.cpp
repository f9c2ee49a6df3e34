/*
 * Reads the keys and mouse buttons held at the moment of the call and answers yes or no; nothing
 * is stored.
 */
#include "ui/look/HeldModifiers.h"
#include <juce_gui_basics/juce_gui_basics.h>

bool HeldModifiers::exclusiveMute()
{
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
    return modifiers.isCommandDown() || modifiers.isRightButtonDown();
}

bool HeldModifiers::addingPatch()
{
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    return modifiers.isShiftDown() || modifiers.isCommandDown();
}
