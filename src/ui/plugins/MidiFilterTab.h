#pragma once

#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "ui/look/IconButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The filter rule of one set of MIDI properties: on/off, a summary of its
    entries and "Edit", which opens the MIDI filter editor on them.  The owner
    points it at properties (setProcessor or midiProperties) and calls
    refresh after every change message of the properties.  Message thread
    only. */
class MidiFilterTab : public juce::Component,
                      public juce::Button::Listener
{
public:
    MidiFilterTab();

    /** Shows that processor's MIDI properties (null for none) and refreshes. */
    void setProcessor (VrProcessorBase* processor);
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The properties shown: a processor's or a MIDI route cue's, held
        weakly, as either may be deleted while the panel shows them. */
    juce::WeakReference<VrProcessorBase::MidiProperties> midiProperties;

    IconButton filterButton { "MIDI Filter", {} };
    juce::Label filterLabel { "filterLabel" };
    juce::TextButton editFilterButton { "editFilterButton" };
    juce::Label filterContent { "filterContent" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterTab)
};
