#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The small set-up steps the cue type pages share: captions, pickers and
    one-line fields named as tools and tests find them (name and component
    ID alike).  Message thread only. */
struct CueEditorControls
{
    /** A caption: 15-point plain font, left-aligned and vertically centred,
        not editable. */
    static void setUpCaption (juce::Label& label, const juce::String& name, const juce::String& text);

    /** A picker that cannot be typed into, its text left-aligned and
        vertically centred, "(no choices)" while it has no items. */
    static void setUpPicker (juce::ComboBox& combo, const juce::String& name, const juce::String& tooltip = {},
                             const juce::String& textWhenNothingSelected = {});

    /** A one-line field in which return does not start a new line. */
    static void setUpField (juce::TextEditor& field, const juce::String& name);
};
