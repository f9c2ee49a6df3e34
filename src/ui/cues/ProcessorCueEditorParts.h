#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class IconButton;
struct EmbeddedImage;

/** Pieces the processor and MIDI cue pages share. */
namespace ProcessorCueEditorParts
{
/** A plain 15-point, centred-left label. */
void setUpLabel (juce::Label& label, float fontHeight = 15.0f);

/** Names the button and gives it its images (toggledOn may be null), its
    tooltip and its toggled-on colour. */
void setUpStateButton (IconButton& button, const juce::String& name, const EmbeddedImage& normal,
                       const EmbeddedImage* toggledOn, const juce::String& tooltip, juce::Colour onColour);

/** The tooltips of the processing-state buttons. */
juce::String powerTooltip();
juce::String bypassTooltip();
juce::String audioMuteTooltip();
juce::String midiMuteTooltip();
} // namespace ProcessorCueEditorParts
