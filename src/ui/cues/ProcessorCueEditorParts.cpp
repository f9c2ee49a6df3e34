/*
 * Prepares labels and image buttons for the cue pages and supplies the translated tooltips of the
 * state buttons. The functions keep no state of their own; making a component visible, listening
 * to it and placing it are left to the page that calls them.
 */
#include "ui/cues/ProcessorCueEditorParts.h"

#include "look/EmbeddedImages.h"
#include "ui/look/IconButton.h"

namespace ProcessorCueEditorParts
{
void setUpLabel (juce::Label& label, float fontHeight)
{
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

void setUpStateButton (IconButton& button, const juce::String& name, const EmbeddedImage& normal,
                       const EmbeddedImage* toggledOn, const juce::String& tooltip, juce::Colour onColour)
{
    button.setName (name);
    button.setComponentID (name);
    const auto off = normal.createDrawable();
    // Without a toggled-on image the second and third images are passed as null, and onColour is
    // then all this function supplies for the toggled state.
    const auto on = toggledOn != nullptr ? toggledOn->createDrawable() : nullptr;
    button.setImages (off.get(), on.get(), on.get());
    button.setTooltip (tooltip);
    button.setColour (IconButton::buttonOnColourId, onColour);
    // The shown state always comes from the cue.
    button.setClickingTogglesState (false);
}

juce::String powerTooltip()
{
    // The two sentences are looked up separately, so each needs its own entry in a translation;
    // the line break stays outside both.
    return TRANS ("Toggle processing of this plugin.") + "\n"
           + TRANS ("When processing is turned off, the plugin's DSP code is not executed, saving CPU");
}

juce::String bypassTooltip()
{
    return TRANS ("Toggle audio bypass.") + "\n"
           + TRANS ("When bypass is on the audio inputs are routed directly to the outputs");
}

juce::String audioMuteTooltip()
{
    return TRANS ("Mute the audio output of this plugin");
}

juce::String midiMuteTooltip()
{
    return TRANS ("Toggle Midi Mute for this plugin.") + "\n"
           + TRANS ("When MIDI Mute is on no new notes or controllers are sent to the plugin");
}
} // namespace ProcessorCueEditorParts
