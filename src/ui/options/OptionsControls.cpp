/*
 * Sets up labels, toggles, radio buttons and sliders that the caller owns, then shows them on a
 * page. Positions are left to the caller, and captionHeightFor tells it how much height a wrapped
 * caption needs. addRadio builds on addToggle, and the adding functions share one helper for the
 * component's name and ID.
 */
#include "ui/options/OptionsControls.h"

namespace OptionsControls
{
namespace
{
// The callers name their parameters labelName, toggleName and the like, because a parameter called
// name would hide this function.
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
    label.setMinimumHorizontalScale (1.0f); // wrapped where it is high enough, never squashed
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    page.addAndMakeVisible (label);
}

// Lays the text out at the width left inside the label's border and measures the result, so the
// font and text must be set first. With side borders of 5, a width of 110 leaves 100 for the
// words.
int captionHeightFor (const juce::Label& label, int width, int minimumHeight)
{
    const auto font = label.getFont();
    const auto border = label.getBorderSize();
    const auto textWidth = (float) (width - border.getLeftAndRight());
    if (textWidth <= 0.0f)
        return minimumHeight;

    // The words wrap as the label's fitted text wraps them.
    juce::GlyphArrangement lines;
    lines.addJustifiedText (font, label.getText(), 0.0f, 0.0f, textWidth, juce::Justification::left);
    const auto textHeight = juce::roundToInt (std::ceil (lines.getBoundingBox (0, -1, true).getHeight()));
    // Two lines measuring 30 with borders of 1 above and below give 34, which beats a minimum of
    // 24; one line of 15 gives 19, so 24 stands.
    return juce::jmax (minimumHeight, textHeight + border.getTopAndBottom() + 2);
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
    // Radio buttons exclude each other among siblings with the same group id, so the button joins
    // the page first and its group after.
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
