/*
 * Binds two panels, one for key zones and one for the filter, to the same MIDI properties of a
 * route cue, with two buttons choosing whether the cue recalls each part. refreshFromCue() binds
 * the panels, sets the buttons and makes the page a listener of those properties. A 200 ms timer
 * watches for the cue's deletion, then stops and unbinds the panels.
 */
#include "ui/cues/MidiRouteKeyFilter.h"

#include "cues/actions/MidiRouteCue.h"

MidiRouteKeyFilter::MidiRouteKeyFilter (Cue& c, DataModule& dm) : CueEditorContentBase (c, dm)
{
    recallZonesBtn.setButtonText ("Key-Zones");
    recallZonesBtn.setTooltip ("When green, Key-zones will be recalled in the cue");
    recallFilterBtn.setButtonText ("Filter");
    recallFilterBtn.setTooltip ("When green, the filter  will be recalled in the cue");

    for (juce::Component* child : std::initializer_list<juce::Component*> { &keyZoneTab, &filterTab,
                                                                           &recallFilterBtn, &recallZonesBtn })
    {
        child->setComponentID (child->getName());
        addAndMakeVisible (child);
    }

    recallFilterBtn.addListener (this);
    recallZonesBtn.addListener (this);

    keyZoneTab.learnFromMidiInputs = true;
    keyZoneTab.dataModule = &dm;

    refreshFromCue();
    setSize (600, 400);
    startTimer (200);
}

void MidiRouteKeyFilter::timerCallback()
{
    if (getCue() != nullptr)
        return;

    stopTimer();
    refreshFromCue();
}

// Each panel's pointer is cleared before its refresh, so the refresh runs with nothing bound.
void MidiRouteKeyFilter::unbindPanels()
{
    keyZoneTab.midiProperties = nullptr;
    keyZoneTab.refresh();
    filterTab.midiProperties = nullptr;
    filterTab.refresh();
}

MidiRouteKeyFilter::~MidiRouteKeyFilter()
{
    if (auto* cue = dynamic_cast<MidiRouteCue*> (listenedCue.get()))
    {
        cue->midiProps.removeChangeListener (this);
        return;
    }

    unbindPanels();
}

MidiRouteCue* MidiRouteKeyFilter::getRouteCue() const
{
    return dynamic_cast<MidiRouteCue*> (getCue());
}

void MidiRouteKeyFilter::refreshFromCue()
{
    auto* cue = getRouteCue();
    if (cue == nullptr)
    {
        unbindPanels();
        return;
    }

    filterTab.midiProperties = &cue->midiProps;
    filterTab.refresh();
    keyZoneTab.midiProperties = &cue->midiProps;
    keyZoneTab.refresh();

    // Registers only when the cue differs from the one already listened to. The weak reference
    // lets the destructor detach only from a cue that still exists.
    if (listenedCue.get() != cue)
    {
        cue->midiProps.addChangeListener (this);
        listenedCue = cue;
    }

    recallZonesBtn.setToggleState (cue->recallZones, juce::dontSendNotification);
    recallFilterBtn.setToggleState (cue->recallFilters, juce::dontSendNotification);
}

void MidiRouteKeyFilter::buttonClicked (juce::Button* button)
{
    auto* cue = getRouteCue();
    if (cue == nullptr)
        return;

    // The click has already flipped the button, so its state is the new value to store.
    if (button == &recallFilterBtn)
        cue->recallFilters = recallFilterBtn.getToggleState();
    else if (button == &recallZonesBtn)
        cue->recallZones = recallZonesBtn.getToggleState();
    else
        return;

    cue->sendChangeMessage();
}

void MidiRouteKeyFilter::resized()
{
    const int w = getWidth();
    // At 600 wide each panel is 294 (0.4908 x 600 = 294.48) and the second starts at 300, which
    // leaves a gap of 6.
    const int panelWidth = juce::roundToInt (w * 0.4908);
    const int half = juce::roundToInt (w * 0.5);

    // Each panel then takes the height its rule needs.
    keyZoneTab.setBounds (0, 2, panelWidth, keyZoneTab.getHeight() > 0 ? keyZoneTab.getHeight() : 88);
    filterTab.setBounds (half, 2, panelWidth, filterTab.getHeight() > 0 ? filterTab.getHeight() : 88);
    // The buttons stay at y 88 whatever height the panels take; added after the panels, they lie
    // on top where the two overlap.
    recallZonesBtn.setBounds (8, 88, 96, 24);
    recallFilterBtn.setBounds (half, 88, 64, 24);
}
