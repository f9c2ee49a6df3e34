/*
 * Edits the transpose and channel-change values of a set of MIDI properties. Slider moves, channel
 * menu choices and power clicks share one path: store the new value, then call rulesChanged, which
 * flags a pending all-notes-off and sends the change message. Refresh goes the other way and
 * writes the stored values into the controls without notification, so showing a value never counts
 * as changing it.
 */
#include "ui/plugins/MidiModifiersTab.h"
#include "base/PromptService.h"
#include "look/EmbeddedImages.h"
#include "ui/plugins/MidiTabParts.h"

namespace
{
// A menu reports 0 when it is dismissed, so "--" cannot use the stored value 0 as its item id and
// takes one outside the channels 1 to 16.
constexpr int keepChannelItem = 99;
// Semitones in either direction, that is four octaves up or down.
constexpr int transposeLimit = 48;
} // namespace

MidiModifiersTab::MidiModifiersTab()
{
    MidiTabParts::setUpLabel (midiModifiersLabel, TRANS ("Modifiers"), 15.0f, juce::Colours::white);
    addAndMakeVisible (midiModifiersLabel);

    MidiTabParts::setUpLabel (transposeLabel, TRANS ("Transpose:"), 12.0f, juce::Colour (0xffe4e4e4));
    addAndMakeVisible (transposeLabel);

    transposeSlider.setTooltip (TRANS ("Transpose notes up or down (In semi-tones)"));
    transposeSlider.setRange (-transposeLimit, transposeLimit, 1.0);
    transposeSlider.setSliderStyle (juce::Slider::IncDecButtons);
    transposeSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 30, 18);
    transposeSlider.addListener (this);
    addAndMakeVisible (transposeSlider);

    MidiTabParts::setUpLabel (channelChangeLabelLabel, TRANS ("Change Channel:"), 12.0f, juce::Colour (0xffe4e4e4));
    addAndMakeVisible (channelChangeLabelLabel);

    MidiTabParts::setUpLabel (channelChangeLabel, "-", 15.0f, juce::Colours::white);
    channelChangeLabel.setTooltip (TRANS ("Change the incoming MIDI channel"));
    addAndMakeVisible (channelChangeLabel);

    modifiersButton.setComponentID ("modifiersButton");
    modifiersButton.setTooltip (TRANS ("Turn Midi Midi Modifiers On/Off"));
    MidiTabParts::setUpPowerButton (modifiersButton);
    modifiersButton.addListener (this);
    addAndMakeVisible (modifiersButton);

    channelIcon = EmbeddedImages::ChannelChangeIcon.createDrawable();
    transposeIcon = EmbeddedImages::TransposeIcon.createDrawable();

    // The labels receive their own clicks, so the panel listens to them; mouseDown then sees the
    // label as eventComponent. The false leaves out events from children of the labels.
    channelChangeLabel.addMouseListener (this, false);
    channelChangeLabelLabel.addMouseListener (this, false);

    setSize (233, MidiTabParts::heightWhenOn);
}

void MidiModifiersTab::setProcessor (VrProcessorBase* processor)
{
    midiProperties = processor != nullptr ? &processor->getMidiProperties() : nullptr;
    refresh();
}

void MidiModifiersTab::refresh()
{
    if (midiProperties == nullptr)
    {
        setSize (getWidth(), MidiTabParts::heightWhenOff);
        modifiersButton.setToggleState (false, juce::dontSendNotification);
        return;
    }

    auto& modifiers = midiProperties->modifiers;
    const bool on = modifiers.modifiersEnabled.load();
    setSize (getWidth(), on ? MidiTabParts::heightWhenOn : MidiTabParts::heightWhenOff);
    modifiersButton.setToggleState (on, juce::dontSendNotification);
    // With a notification, a value set elsewhere would return through sliderValueChanged, request
    // another all-notes-off and send another change message.
    transposeSlider.setValue (modifiers.transpose.load(), juce::dontSendNotification);

    const int channel = modifiers.channelChange.load();
    // Channel 0 means that the incoming channel is kept, and is shown as "--".
    channelChangeLabel.setText (channel == 0 ? juce::String ("--") : juce::String (channel), juce::dontSendNotification);
}

void MidiModifiersTab::rulesChanged()
{
    // A key 60 held at transpose 12 sounds as 72; if transpose then drops to 0, its note-off goes
    // out as 60 and 72 would hang, hence the request to release notes. The flag is set before the
    // message so that listeners already find it raised. Callers must have checked midiProperties.
    midiProperties->allNotesOffPending.store (true);
    midiProperties->sendChangeMessage();
}

void MidiModifiersTab::mouseDown (const juce::MouseEvent& event)
{
    if (midiProperties == nullptr)
        return;

    // Clicks on the panel's own background arrive here as well and must not open the menu.
    if (event.eventComponent != &channelChangeLabel && event.eventComponent != &channelChangeLabelLabel)
        return;

    const int current = midiProperties->modifiers.channelChange.load();

    juce::PopupMenu menu;
    menu.addItem (keepChannelItem, "--", true, current == 0);
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, juce::String (channel), true, current == channel);

    // The menu is modal: this panel, or the properties it shows, may be
    // gone when it closes.
    juce::Component::SafePointer<MidiModifiersTab> self (this);
    const int result = PromptService::get().showMenu (menu);

    // A result of 0 or less means nothing was chosen. The panel is tested before midiProperties
    // because that member must not be read once the panel is deleted.
    if (result <= 0 || self == nullptr || midiProperties == nullptr)
        return;

    // Item 99 is stored as 0 and item 5 as channel 5; the limit keeps anything else within 1 to
    // 16.
    midiProperties->modifiers.channelChange.store (result == keepChannelItem ? 0 : juce::jlimit (1, 16, result));
    rulesChanged();
}

void MidiModifiersTab::paint (juce::Graphics& g)
{
    MidiTabParts::paintSeparator (g, getWidth());

    // Centred placement scales each icon to fit its box without distorting it. Both boxes start at
    // y 46, so nothing of them shows when the tab is 30 px high.
    const auto place = juce::RectanglePlacement (juce::RectanglePlacement::centred);
    if (channelIcon != nullptr)
        channelIcon->drawWithin (g, juce::Rectangle<float> ((float) getWidth() - 100.0f, 46.0f, 20.0f, 25.0f), place, 1.0f);
    if (transposeIcon != nullptr)
        transposeIcon->drawWithin (g, juce::Rectangle<float> (7.0f, 46.0f, 20.0f, 25.0f), place, 1.0f);
}

void MidiModifiersTab::resized()
{
    const int w = getWidth();
    midiModifiersLabel.setBounds (28, 1, 150, 25);
    transposeLabel.setBounds (0, 33, 100, 15);
    transposeSlider.setBounds (31, 50, 73, 17);
    channelChangeLabelLabel.setBounds (w - 106, 33, 100, 15);
    channelChangeLabel.setBounds (w - 71, 47, 53, 22);
    modifiersButton.setBounds (4, 1, 25, 25);
}

void MidiModifiersTab::buttonClicked (juce::Button* button)
{
    if (midiProperties == nullptr || button != &modifiersButton)
        return;

    // Switching the rule on or off changes how held notes are mapped just as a new value does, so
    // it takes the same path.
    midiProperties->modifiers.modifiersEnabled.store (! midiProperties->modifiers.modifiersEnabled.load());
    rulesChanged();
}

void MidiModifiersTab::sliderValueChanged (juce::Slider* slider)
{
    if (midiProperties == nullptr || slider != &transposeSlider)
        return;

    // The slider works in doubles; its step of 1 makes this a whole number from -48 to 48.
    midiProperties->modifiers.transpose.store (juce::roundToInt (transposeSlider.getValue()));
    rulesChanged();
}
