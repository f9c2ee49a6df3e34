/*
 * Shows and edits the filter rule stored in a set of MIDI properties, without keeping a copy of
 * it. Clicks write straight to the properties or open the modal editor on their filter; refresh
 * then reads the properties back into the button, the summary and the height of the tab. The
 * properties are held weakly, so the entry points that use them test the reference first.
 */
#include "ui/plugins/MidiFilterTab.h"
#include "base/PromptService.h"
#include "ui/plugins/MidiFilterEditor.h"
#include "ui/plugins/MidiTabParts.h"

MidiFilterTab::MidiFilterTab()
{
    filterButton.setComponentID ("filterButton");
    filterButton.setTooltip (TRANS ("Turn Midi Filter On/Off"));
    MidiTabParts::setUpPowerButton (filterButton);
    filterButton.addListener (this);
    addAndMakeVisible (filterButton);

    MidiTabParts::setUpLabel (filterLabel, TRANS ("Filter"), 15.0f, juce::Colours::white);
    filterLabel.setTooltip (TRANS ("Filter out midi events going to this plugin"));
    addAndMakeVisible (filterLabel);

    editFilterButton.setButtonText (TRANS ("Edit"));
    editFilterButton.setTooltip (TRANS ("Edit the list of midi filters"));
    editFilterButton.addListener (this);
    addAndMakeVisible (editFilterButton);

    MidiTabParts::setUpLabel (filterContent, TRANS ("Filter is empty"), 15.0f, juce::Colours::white);
    filterContent.setTooltip (TRANS ("Click Edit to change the filter"));
    addAndMakeVisible (filterContent);

    setSize (233, MidiTabParts::heightWhenOn);
}

void MidiFilterTab::setProcessor (VrProcessorBase* processor)
{
    midiProperties = processor != nullptr ? &processor->getMidiProperties() : nullptr;
    refresh();
}

void MidiFilterTab::refresh()
{
    // Without properties the tab shrinks to its 30 px title row. The summary text is left as it
    // was, but it starts at y 32 and so lies below the bottom edge.
    if (midiProperties == nullptr)
    {
        setSize (getWidth(), MidiTabParts::heightWhenOff);
        filterButton.setToggleState (false, juce::dontSendNotification);
        return;
    }

    auto& filter = midiProperties->filter;
    const bool on = filter.filterEnabled.load();
    setSize (getWidth(), on ? MidiTabParts::heightWhenOn : MidiTabParts::heightWhenOff);
    // Sending a notification here would run buttonClicked and flip the very flag that is being
    // shown.
    filterButton.setToggleState (on, juce::dontSendNotification);

    const int count = filter.getNumEntries();
    // The space after "has" belongs to the translation key; untranslated, 3 entries give "Filter
    // has 3 Items".
    filterContent.setText (count == 0 ? TRANS ("Filter is empty")
                                      : TRANS ("Filter has ") + juce::String (count) + " " + TRANS ("Items"),
                           juce::dontSendNotification);
}

void MidiFilterTab::paint (juce::Graphics& g)
{
    MidiTabParts::paintSeparator (g, getWidth());
}

void MidiFilterTab::resized()
{
    filterButton.setBounds (4, 1, 25, 25);
    filterLabel.setBounds (28, 1, 150, 25);
    editFilterButton.setBounds (getWidth() - 64, 33, 60, 22);
    filterContent.setBounds (0, 32, 150, 24);
}

void MidiFilterTab::buttonClicked (juce::Button* button)
{
    // The power button stays clickable after the properties are deleted, so the weak reference is
    // tested on every click.
    if (midiProperties == nullptr)
        return;

    if (button == &filterButton)
    {
        midiProperties->filter.filterEnabled.store (! midiProperties->filter.filterEnabled.load());
        midiProperties->sendChangeMessage();
    }
    else if (button == &editFilterButton)
    {
        // The dialog is modal: this panel, or the properties it shows, may
        // be gone when it closes.
        juce::Component::SafePointer<MidiFilterTab> self (this);
        auto editor = std::make_unique<MidiFilterEditor>();
        editor->setFilter (&midiProperties->filter);
        PromptService::get().showDialog (TRANS ("Midi Filter Editor"), *editor);
        editor.reset();
        // The panel is tested before its member is called; refresh then tests midiProperties,
        // which can vanish independently of the panel.
        if (self != nullptr)
            refresh();
    }
}
