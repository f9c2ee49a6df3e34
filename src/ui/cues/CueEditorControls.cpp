/*
 * Applies the shared names, texts and input settings to the labels, combo boxes and text fields of
 * cue pages.
 */
#include "ui/cues/CueEditorControls.h"

#include "ui/look/ComponentSetup.h"

void CueEditorControls::setUpCaption (juce::Label& label, const juce::String& name, const juce::String& text)
{
    ComponentSetup::setUpCaption (label, name, text);
}

void CueEditorControls::setUpPicker (juce::ComboBox& combo, const juce::String& name, const juce::String& tooltip,
                                     const juce::String& textWhenNothingSelected)
{
    combo.setName (name);
    combo.setComponentID (name);
    combo.setEditableText (false);
    combo.setJustificationType (juce::Justification::centredLeft);
    combo.setTextWhenNothingSelected (textWhenNothingSelected);
    // This text appears in the opened popup of an empty combo; the one set above is for the closed
    // box.
    combo.setTextWhenNoChoicesAvailable ("(no choices)");
    // An empty tooltip, the default, leaves the combo's present one in place.
    if (tooltip.isNotEmpty())
        combo.setTooltip (tooltip);
}

void CueEditorControls::setUpField (juce::TextEditor& field, const juce::String& name)
{
    field.setName (name);
    field.setComponentID (name);
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
}
