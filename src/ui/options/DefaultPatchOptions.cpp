/*
 * Maps three stored integers to label texts and turns menu choices back into stored integers. A
 * press on a value label reaches mouseDown, which starts the matching chooser; the chooser writes
 * ProgramSettings and then calls updateLabels, so the texts come from the settings and not from
 * the menu result. The value -1 means no connection for the audio channels and the MIDI input
 * alike. An audio channel is stored as the low 16 bits of the menu id, a MIDI choice as the whole
 * id.
 */
#include "ui/options/DefaultPatchOptions.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "ui/options/OptionsControls.h"
#include "ui/look/RoutingMenus.h"

namespace
{
// Also the fallback for a missing key, so settings that were never written read as not connected.
constexpr int notConnected = -1;
// An id of 0x10002, for example, leaves channel 2.
constexpr int channelMask = 0xffff; // the channel part of a routing menu item id

void addLabel (juce::Component& page, juce::Label& label, const juce::String& name, const juce::String& text,
               bool caption)
{
    OptionsControls::addCaption (page, label, name, text, caption ? 16.0f : 15.0f, caption);
}
} // namespace

DefaultPatchOptions::DefaultPatchOptions (DataModule& d) : dataModule (d)
{
    addLabel (*this, labelAudioInputPatch, "labelAudioInputPatch", TRANS ("Default First Audio Input"), true);
    addLabel (*this, labelAudioOutputPatch, "labelAudioOutputPatch", TRANS ("Default First Audio Output"), true);
    addLabel (*this, selectedAudioInputLabel, "selectedAudioInputLabel", TRANS ("Not Connected"), false);
    addLabel (*this, selectedAudioOutputLabel, "selectedAudioOutputLabel", TRANS ("Not Connected"), false);
    addLabel (*this, labelDefaultMidiInput, "labelDefaultMidiInput", TRANS ("Default MIDI Input"), true);
    addLabel (*this, selectedMidiInputLabel, "selectedMidiInputLabel", TRANS ("Not Connected"), false);
    addLabel (*this, descriptionLabel, "descriptionLabel",
              TRANS ("The Audio & Midi Patch that will be applied to new plugins added to a project"), false);

    // A label receives its own mouse events, so the page must listen to it for mouseDown to be
    // called.
    for (auto* value : { &selectedAudioInputLabel, &selectedAudioOutputLabel, &selectedMidiInputLabel })
        value->addMouseListener (this, false);

    // setSize calls resized, which places the labels; updateLabels then replaces the placeholder
    // texts given above.
    setSize (600, 400);
    updateLabels();
}

DefaultPatchOptions::~DefaultPatchOptions()
{
    for (auto* value : { &selectedAudioInputLabel, &selectedAudioOutputLabel, &selectedMidiInputLabel })
        value->removeMouseListener (this);
}

void DefaultPatchOptions::resized()
{
    const int w = getWidth();
    descriptionLabel.setBounds (5, 5, w, 25);
    labelAudioInputPatch.setBounds (5, 40, w, 24);
    selectedAudioInputLabel.setBounds (5, 64, w, 24);
    labelAudioOutputPatch.setBounds (5, 93, w, 24);
    selectedAudioOutputLabel.setBounds (5, 117, w, 24);
    labelDefaultMidiInput.setBounds (5, 153, w, 24);
    selectedMidiInputLabel.setBounds (5, 177, w, 24);
}

// The order of the tests matters: -1 is answered first, without asking for a device. With two
// active inputs, a stored 0 or 1 gives a channel name and a stored 2 gives "Unknown".
juce::String DefaultPatchOptions::audioChannelText (bool isInput) const
{
    const auto& key = isInput ? SettingsKeys::defaultInputPatchCh : SettingsKeys::defaultOutputPatchCh;
    const int v = ProgramSettings::get().getIntValue (key, notConnected);
    if (v == notConnected)
        return TRANS ("Not Connected");

    auto* core = dataModule.getAudioCore();
    auto* device = core != nullptr ? core->getOpenDevice() : nullptr;
    const int numActive = isInput ? AudioCore::getNumActiveInputChannels (device)
                                  : AudioCore::getNumActiveOutputChannels (device);
    if (v < -1 || v >= numActive)
        return TRANS ("Unknown");

    return isInput ? core->getInputChannelName (v, true) : core->getOutputChannelName (v, true);
}

void DefaultPatchOptions::updateLabels()
{
    selectedAudioInputLabel.setText (audioChannelText (true), juce::dontSendNotification);
    selectedAudioOutputLabel.setText (audioChannelText (false), juce::dontSendNotification);

    const int midi = ProgramSettings::get().getIntValue (SettingsKeys::defaultMidiPatchCh, notConnected);
    auto* core = dataModule.getAudioCore();
    // Without an audio core the text is "Not Connected" even if a device is stored; the setting
    // itself is left alone.
    selectedMidiInputLabel.setText (midi == notConnected || core == nullptr
                                        ? TRANS ("Not Connected")
                                        : core->getMidiHandler().getInputDeviceName (midi),
                                    juce::dontSendNotification);
}

void DefaultPatchOptions::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == &selectedAudioInputLabel)
        chooseAudioChannel (true);
    else if (event.eventComponent == &selectedAudioOutputLabel)
        chooseAudioChannel (false);
    else if (event.eventComponent == &selectedMidiInputLabel)
        chooseMidiInput();
}

void DefaultPatchOptions::chooseAudioChannel (bool isInput)
{
    auto* router = dataModule.getRouter();
    if (router == nullptr)
        return;

    juce::PopupMenu menu;
    RoutingMenus::fillAudioRoutingMenu (menu, *router, 0, 0, isInput, nullptr, true);

    const int result = PromptService::get().showMenu (menu);
    // A result of 0 counts as no choice and keeps the stored channel.
    if (result != 0)
    {
        const auto& key = isInput ? SettingsKeys::defaultInputPatchCh : SettingsKeys::defaultOutputPatchCh;
        // The special id is compared whole, before masking, since its low 16 bits would otherwise
        // be stored as an ordinary channel number.
        ProgramSettings::get().setValue (key, result == Router::notConnectedItemId ? notConnected
                                                                                    : (result & channelMask));
    }
    updateLabels();
}

void DefaultPatchOptions::chooseMidiInput()
{
    juce::PopupMenu menu;
    RoutingMenus::addMidiInputsToMenu (menu, dataModule, 0, true);

    // The id is stored unmasked, and updateLabels later passes it to getInputDeviceName, so the
    // ids that addMidiInputsToMenu hands out must be the numbers which that lookup expects.
    const int result = PromptService::get().showMenu (menu);
    if (result != 0)
        ProgramSettings::get().setValue (SettingsKeys::defaultMidiPatchCh, result);
    updateLabels();
}
