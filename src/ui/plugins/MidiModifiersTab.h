#pragma once

#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The transpose and channel-change rule of one set of MIDI properties:
    on/off, the transpose slider (-48..48 semitones) and the channel menu
    ("--" keeps the channel).  Every change asks the engine to release held
    notes first.  The owner calls refresh after every change message of the
    properties.  Message thread only. */
class MidiModifiersTab : public juce::Component,
                         public juce::Button::Listener,
                         public juce::Slider::Listener
{
public:
    MidiModifiersTab();

    void setProcessor (VrProcessorBase* processor);
    void refresh();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** The properties shown: a processor's or a MIDI route cue's, held
        weakly, as either may be deleted while the panel shows them. */
    juce::WeakReference<VrProcessorBase::MidiProperties> midiProperties;

    juce::Label midiModifiersLabel { "midiModifiersLabel" };
    juce::Label transposeLabel { "transposeLabel" };
    juce::Slider transposeSlider { "transposeSlider" };
    juce::Label channelChangeLabelLabel { "channelChangeLabelLabel" };
    juce::Label channelChangeLabel { "channelChangeLabel" };
    IconButton modifiersButton { "MIDI Modifiers", {} };

private:
    /** Marks the change for the engine (held notes released) and tells
        the owner. */
    void rulesChanged();

    std::unique_ptr<juce::Drawable> channelIcon, transposeIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModifiersTab)
};
