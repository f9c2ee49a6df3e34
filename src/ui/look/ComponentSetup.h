#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct EmbeddedImage;
class IconButton;

/** Small set-up steps that several windows share. */
namespace ComponentSetup
{
/** Sets the component's name, and the same text as its component ID, so
    tests and tools find it. */
void nameIt (juce::Component& component, const juce::String& name);

/** A caption: named as nameIt does, plain 15 px text on the left,
    vertically centred, not editable. */
void setUpCaption (juce::Label& label, const juce::String& name, const juce::String& text);

/** A label: named as nameIt does, the text in the font on the left,
    vertically centred, not editable. */
void setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, juce::Font font);

/** The button's one picture, shown in every state. */
void setImage (IconButton& button, const EmbeddedImage& image);

/** The button's normal picture and, if given, the one it shows while
    pressed or toggled on. */
void setIcons (IconButton& button, const EmbeddedImage& normal, const EmbeddedImage* toggledOn);
} // namespace ComponentSetup
