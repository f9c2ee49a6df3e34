#include "ui/options/OptionsControls.h"

namespace OptionsControls
{
namespace
{
void name (juce::Component& component, const juce::String& text)
{
    component.setName (text);
    component.setComponentID (text);
}

constexpr int sliderTextBoxHeight = 20;
} // namespace

void addCaption (juce::Component& page, juce::Label& label, const juce::String& labelName, const juce::String& text,
                 float fontHeight, bool bold)
{
    name (label, labelName);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    page.addAndMakeVisible (label);
}

void addToggle (juce::Component& page, juce::ToggleButton& toggle, const juce::String& toggleName,
                const juce::String& text, const juce::String& tooltip, bool whiteText)
{
    name (toggle, toggleName);
    toggle.setButtonText (text);
    toggle.setTooltip (tooltip);
    if (whiteText)
        toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    page.addAndMakeVisible (toggle);
}

void addRadio (juce::Component& page, juce::ToggleButton& radio, const juce::String& radioName,
               const juce::String& text, const juce::String& tooltip, int groupId)
{
    addToggle (page, radio, radioName, text, tooltip);
    radio.setRadioGroupId (groupId, juce::dontSendNotification);
}

void addIncDecSlider (juce::Component& page, juce::Slider& slider, const juce::String& sliderName, double minimum,
                      double maximum, int textBoxWidth, const juce::String& tooltip)
{
    name (slider, sliderName);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setRange (minimum, maximum, 1.0);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, textBoxWidth, sliderTextBoxHeight);
    slider.setTooltip (tooltip);
    page.addAndMakeVisible (slider);
}
} // namespace OptionsControls
