/*
 * Builds a page of controls over the MIDI clock settings, loads them from the running engine and
 * passes later changes back to it. The constructor fills the controls before it registers itself
 * as their listener, so loading writes nothing back. The audio core is looked up afresh for each
 * change rather than kept, and without one the change is dropped. Rows whose width follows the
 * page are placed in resized, the others once in the constructor.
 */
#include "ui/options/ProjectMidiOptions.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "engine/player/GraphProcessor.h"
#include "library/DataModule.h"
#include "ui/options/MidiInputDeviceTable.h"
#include "ui/options/OptionsControls.h"

using namespace OptionsControls;

ProjectMidiOptions::ProjectMidiOptions (DataModule& dm) : dataModule (dm)
{
    setSize (600, 400);

    addCaption (*this, clockLabel, "midiClockLabel", TRANS ("MIDI Clock:"), 15.0f, true);
    addCaption (*this, sourceLabel, "new label", TRANS ("Clock Source:"));
    addCaption (*this, offsetLabel, "offsetLabel", TRANS ("Offset In Samples:"));
    addCaption (*this, noteLabel, "offsetLabel", TRANS ("The offset is applied when you restart playback"));
    // addCaption leaves the label's own text colour alone, so it is set here for the four
    // captions.
    for (auto* label : { &clockLabel, &sourceLabel, &offsetLabel, &noteLabel })
        label->setColour (juce::Label::textColourId, juce::Colours::white);

    clockDevice.setName ("comboClockDevice");
    clockDevice.setComponentID ("comboClockDevice");
    clockDevice.setEditableText (false);
    clockDevice.setJustificationType (juce::Justification::centredLeft);
    clockDevice.setTextWhenNothingSelected (TRANS ("No Device Selected"));
    clockDevice.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    clockDevice.setTooltip (TRANS ("Select the Midi input to be used for Midi Clock Sync"));
    addAndMakeVisible (clockDevice);

    addIncDecSlider (*this, offsetSlider, "sliderOffset", -maximumOffset, maximumOffset, 70,
                     TRANS ("When Velarion gets a \"Start Playback\" message the playback will be offset by the "
                            "number of samples specified here"));
    addToggle (*this, averageButton, "averageButton", TRANS ("Apply Average"),
               TRANS ("Will smooth the tempo value to reduce jitter in the clock signal"));

    clockLabel.setBounds (0, 8, 150, 24);
    sourceLabel.setBounds (3, 30, 150, 24);
    offsetLabel.setBounds (3, 83, 150, 24);
    offsetSlider.setBounds (8, 106, 136, 24);
    averageButton.setBounds (152, 104, 120, 24);

    if (auto* core = dataModule.getAudioCore())
    {
        auto& player = core->getGraphProcessor();
        // The list has to be filled before an id can be selected in it.
        MidiInputDeviceTable::fillDeviceComboBox (clockDevice, core->getMidiHandler().getInputList(), false);
        // An id no enabled input has any more selects nothing, which shows
        // "No Device Selected".
        clockDevice.setSelectedId (player.getMidiClockInputDevice(), juce::dontSendNotification);
        // The slider holds values to its range, so an offset of 500000 would show as 441000 while
        // the player keeps its own until the slider moves.
        offsetSlider.setValue (player.getMidiClockOffset(), juce::dontSendNotification);
        averageButton.setToggleState (player.isMidiClockAveraging(), juce::dontSendNotification);
    }
    else
    {
        for (auto* control : std::initializer_list<juce::Component*> { &clockDevice, &offsetSlider, &averageButton })
            control->setEnabled (false);
    }

    clockDevice.addListener (this);
    offsetSlider.addListener (this);
    averageButton.addListener (this);
}

ProjectMidiOptions::~ProjectMidiOptions()
{
    clockDevice.removeListener (this);
    offsetSlider.removeListener (this);
    averageButton.removeListener (this);
}

// Null without an audio core, which is why the handlers test the result.
GraphProcessor* ProjectMidiOptions::getPlayer() const
{
    auto* core = dataModule.getAudioCore();
    return core != nullptr ? &core->getGraphProcessor() : nullptr;
}

// The frame runs from y 28 to 160 and encloses the rows, which span 30 to 154; moving a row means
// checking these numbers too.
void ProjectMidiOptions::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (frameColour));
    g.drawRect (4, 28, getWidth() - 8, 132, 1);
}

void ProjectMidiOptions::resized()
{
    clockDevice.setBounds (8, 54, getWidth() - 16, 24);
    noteLabel.setBounds (3, 130, getWidth() - 6, 24);
}

// The device is read from the player but written through the core. With nothing selected the id
// passed on is 0.
void ProjectMidiOptions::comboBoxChanged (juce::ComboBox* box)
{
    if (auto* core = dataModule.getAudioCore(); core != nullptr && box == &clockDevice)
        core->setMidiClockInputDevice (clockDevice.getSelectedId());
}

void ProjectMidiOptions::sliderValueChanged (juce::Slider* slider)
{
    if (auto* player = getPlayer(); player != nullptr && slider == &offsetSlider)
        player->setMidiClockOffset (juce::roundToInt (offsetSlider.getValue()));
}

void ProjectMidiOptions::buttonClicked (juce::Button* button)
{
    auto* player = getPlayer();
    if (player == nullptr || button != &averageButton)
        return;

    const bool on = averageButton.getToggleState();
    player->setMidiClockAveraging (on);
    // Switching on drops the history, so tempos collected earlier do not enter the new average;
    // switching off leaves it as it is.
    if (on)
        player->clearMidiClockHistory();
}
