#include "ui/look/FlatButton.h"

FlatButton::FlatButton (const juce::String& name, const juce::String& buttonText, const juce::String& tooltip)
    : juce::TextButton (name, tooltip)
{
    if (buttonText.isNotEmpty())
        setButtonText (buttonText);
}

void FlatButton::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
    {
        juce::TextButton::mouseUp (event);
        return;
    }

    // Another button never clicks, but the pressed look it started ends here.
    setState (isMouseOver() ? buttonOver : buttonNormal);
}

void FlatButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto colour = findColour (getToggleState() ? buttonOnColourId : buttonColourId, false);
    if (highlighted)
        colour = colour.brighter (down ? 0.2f : 0.03f);

    g.setColour (colour);
    g.fillRect (getLocalBounds());
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    getLookAndFeel().drawButtonText (g, *this, highlighted, down);

    if (cornerText.isNotEmpty())
    {
        const float height = juce::jlimit (0.1f, 10000.0f, (float) (getHeight() / 3));
        g.setFont (juce::Font (height));
        // Into the button's own corner: a partial repaint clips, and must not
        // move the text to the corner of the repainted area.
        const auto area = getLocalBounds().withTrimmedRight (3).withTrimmedBottom (1);
        if (! area.isEmpty())
            g.drawText (cornerText, area, juce::Justification::bottomRight, true);
    }
}
