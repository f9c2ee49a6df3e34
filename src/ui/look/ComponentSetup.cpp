/*
 * Gives components their names, text and pictures; captions go through the general label set-up,
 * and pictures become drawables that live only for the call.
 */
#include "ui/look/ComponentSetup.h"
#include "look/EmbeddedImages.h"
#include "ui/look/IconButton.h"

namespace ComponentSetup
{
void nameIt (juce::Component& component, const juce::String& name)
{
    component.setName (name);
    component.setComponentID (name);
}

void setUpCaption (juce::Label& label, const juce::String& name, const juce::String& text)
{
    setUpLabel (label, name, text, juce::Font (15.0f, juce::Font::plain));
}

void setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, juce::Font font)
{
    label.setName (name);
    label.setComponentID (name);
    // Set-up text is no user edit, so the label's listeners are not told.
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

void setImage (IconButton& button, const EmbeddedImage& image)
{
    auto drawable = image.createDrawable();
    // The drawable is released on return, so the button must not keep this pointer.
    button.setImages (drawable.get(), nullptr, nullptr);
}

void setIcons (IconButton& button, const EmbeddedImage& normal, const EmbeddedImage* toggledOn)
{
    const auto off = normal.createDrawable();
    // Without a toggled picture both further slots receive null.
    const auto on = toggledOn != nullptr ? toggledOn->createDrawable() : nullptr;
    button.setImages (off.get(), on.get(), on.get());
}
} // namespace ComponentSetup
