#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The common look of the controls on the options pages.  Each call sets
    the control's name (also as its component ID, so tests and tools find
    it), its text and look, and makes it a visible child of the page. */
namespace OptionsControls
{
/** A caption: left-aligned, vertically centred, not editable, with black
    editor text on a transparent editor background. */
void addCaption (juce::Component& page, juce::Label& label, const juce::String& name, const juce::String& text,
                 float fontHeight = 15.0f, bool bold = false);

/** The height a caption needs to show all its text at the given width:
    minimumHeight while it fits on one line, else enough for the lines its
    words wrap into. */
int captionHeightFor (const juce::Label& label, int width, int minimumHeight);

/** A toggle (or radio) button with white text unless told otherwise. */
void addToggle (juce::Component& page, juce::ToggleButton& toggle, const juce::String& name,
                const juce::String& text, const juce::String& tooltip, bool whiteText = true);

/** A radio button of a group. */
void addRadio (juce::Component& page, juce::ToggleButton& radio, const juce::String& name, const juce::String& text,
               const juce::String& tooltip, int groupId);

/** A slider with increment and decrement buttons and an editable text box
    on its left, over the range with a step of one. */
void addIncDecSlider (juce::Component& page, juce::Slider& slider, const juce::String& name, double minimum,
                      double maximum, int textBoxWidth, const juce::String& tooltip = {});
} // namespace OptionsControls
