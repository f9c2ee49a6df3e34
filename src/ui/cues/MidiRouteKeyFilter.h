#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/plugins/MidiFilterTab.h"
#include "ui/plugins/MidiKeyZoneTab.h"

class MidiRouteCue;

/** The "Key Zones & Filter" page of a MIDI route cue: the key zone and
    filter panels bound to the cue's stored MIDI properties, and the
    "Key-Zones" and "Filter" recall toggles (the same flags as on the
    routing page).  The key zone panel learns its limits from every MIDI
    input, since the stored properties never see MIDI.  The panels hold
    the cue's properties weakly, so they neither read nor write them once
    the cue is deleted (also across the filter editor's modal dialog); a
    deleted cue sends nothing, so the page looks for it a few times a
    second and then shows the panels empty.  Message thread only. */
class MidiRouteKeyFilter : public CueEditorContentBase,
                           public juce::Button::Listener,
                           private juce::Timer
{
public:
    MidiRouteKeyFilter (Cue& cue, DataModule& dataModule);
    ~MidiRouteKeyFilter() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void refreshFromCue() override;
    void buttonClicked (juce::Button* button) override;

    MidiKeyZoneTab keyZoneTab;
    MidiFilterTab filterTab;
    juce::ToggleButton recallFilterBtn { "recallFilterBtn" };
    juce::ToggleButton recallZonesBtn { "recallZonesBtn" };

private:
    MidiRouteCue* getRouteCue() const;
    void timerCallback() override;
    void unbindPanels();

    juce::WeakReference<Cue> listenedCue; // whose MIDI properties this page listens to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRouteKeyFilter)
};
