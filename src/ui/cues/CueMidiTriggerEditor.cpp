/*
 * Lets the user switch a cue's MIDI trigger on and set its message, either by learning it from
 * MIDI input or by editing it in a call-out box. Both ways end in the trigger's setMessage()
 * followed by refreshTrigger(), which brings the controls back in line with the cue. The cue may
 * disappear while the panel is open, so it is fetched and tested again before each use.
 */
#include "ui/cues/CueMidiTriggerEditor.h"

#include "base/PromptService.h"
#include "cues/list/CueList.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "library/DataModule.h"
#include "ui/cues/MidiMessageEditor.h"

namespace
{
void setUpCueTriggerButton (juce::Button& button, const juce::String& name, const juce::String& text)
{
    button.setName (name);
    button.setComponentID (name);
    button.setButtonText (text);
}
} // namespace

CueMidiTriggerEditor::CueMidiTriggerEditor (DataModule& dm, Cue& c)
    : dataModule (dm), cue (&c)
{
    setUpCueTriggerButton (enableToggle, "midiTriggerEnable", "Trigger By Midi");
    addAndMakeVisible (enableToggle);
    setUpCueTriggerButton (learnButton, "learnButton", "Learn");
    addAndMakeVisible (learnButton);

    description.setName ("new label");
    description.setText ("No Message Set", juce::dontSendNotification);
    description.setFont (juce::Font (15.0f, juce::Font::plain));
    description.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (description);

    setUpCueTriggerButton (editButton, "editButton", "Edit");
    addAndMakeVisible (editButton);

    enableToggle.addListener (this);
    learnButton.addListener (this);
    editButton.addListener (this);

    refreshTrigger();
    setSize (600, 400);
}

CueMidiTriggerEditor::~CueMidiTriggerEditor()
{
    // Here, not in the base: a message arriving later must not reach a
    // half-destroyed target.
    stopLearning();
    messageCallOut.close();
}

MidiMessageEditor* CueMidiTriggerEditor::getMessageEditor() const noexcept
{
    return messageCallOut.getEditor();
}

// An active trigger sets the toggle and the text; an inactive one, or a missing cue, just hides
// the other three controls. The toggle is set without notification, since a click message would
// reach buttonClicked() and flip the trigger back.
void CueMidiTriggerEditor::refreshTrigger()
{
    auto* c = cue.get();
    const bool active = c != nullptr && c->getTrigger().isActive();

    if (active)
    {
        enableToggle.setToggleState (true, juce::dontSendNotification);
        description.setText (describeMidiMessage (c->getTrigger().getMessage()), juce::dontSendNotification);
    }

    learnButton.setVisible (active);
    editButton.setVisible (active);
    description.setVisible (active);
}

void CueMidiTriggerEditor::buttonClicked (juce::Button* button)
{
    auto* c = cue.get();
    if (c == nullptr)
        return;

    if (button == &enableToggle)
    {
        auto* list = c->getCueList();
        if (list == nullptr)
            return;

        // A device of 0 means none is selected; the trigger then stays unchanged and the user is
        // told why.
        if (list->getMidiTriggerDevice() != 0)
        {
            // Flips the trigger's own state rather than reading the toggle. The change message
            // tells the cue's listeners, its row in the cue tree among them.
            c->getTrigger().setActive (! c->getTrigger().isActive());
            c->sendChangeMessage();
            refreshTrigger();
            return;
        }

        PromptService::Alert alert;
        alert.icon = juce::MessageBoxIconType::InfoIcon;
        alert.title = "No Midi Device Selected";
        alert.message = "No midi device has been selected for this cue list. Please select a device in the menu "
                        "at the lower right";
        alert.buttons.push_back ({ "Ok", 1, juce::KeyPress (juce::KeyPress::returnKey) });

        // The panel may be deleted while the alert is up, so it is touched afterwards through this
        // pointer alone. The toggle is then switched off, as the click changed nothing in the cue.
        juce::Component::SafePointer<CueMidiTriggerEditor> self (this);
        PromptService::get().showAlert (alert);
        if (self != nullptr)
            enableToggle.setToggleState (false, juce::dontSendNotification);
    }
    else if (button == &learnButton)
    {
        if (auto* sender = findLearnSource())
        {
            startLearning (sender, learnTypeCueTrigger, &learnButton);
            // The audio core's sender is hooked to all MIDI inputs, so the message need not come
            // from the list's trigger device. A source set by learnSourceOverride is used as it
            // is.
            if (learnSourceOverride == nullptr)
                if (auto* core = dataModule.getAudioCore())
                    core->getMidiHandler().addListenerToAllInputs (sender);
        }
    }
    else if (button == &editButton)
    {
        // Edit is hidden for an inactive trigger, but the trigger may have changed since the last
        // refresh.
        if (c->getTrigger().isActive())
            openMessageEditor();
    }
}

// The override wins over the audio core's sender. With neither there is null, and Learn does
// nothing.
MidiLearnerSender* CueMidiTriggerEditor::findLearnSource() const
{
    if (learnSourceOverride != nullptr)
        return learnSourceOverride;

    if (auto* core = dataModule.getAudioCore())
        return &core->getMidiHandler().getLearnSender();

    return nullptr;
}

void CueMidiTriggerEditor::midiLearned (const juce::MidiMessage& message, int)
{
    auto* c = cue.get();
    if (c == nullptr)
        return;

    // A duplicate brings a warning and no more: the message is set below whatever the check finds.
    if (auto* list = c->getCueList())
        list->warnIfDuplicateMidiTrigger (c, message);

    c->getTrigger().setMessage (message);
    refreshTrigger();
}

void CueMidiTriggerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The null test matters, since a closed call-out may have no editor and a null source would
    // then match it. Other sources belong to the learning code in the base class.
    if (source != nullptr && source == messageCallOut.getEditor())
    {
        if (auto* c = cue.get())
            c->getTrigger().setMessage (messageCallOut.getMessage());
        refreshTrigger();
        return;
    }

    MidiLearnerObject::changeListenerCallback (source);
}

void CueMidiTriggerEditor::openMessageEditor()
{
    auto* c = cue.get();
    if (c == nullptr)
        return messageCallOut.close();

    juce::Component::SafePointer<CueMidiTriggerEditor> self (this);
    // The check handed to the call-out can run after the panel or the cue has gone, so it captures
    // weak references instead of this and c.
    juce::WeakReference<Cue> edited (c);
    messageCallOut.open (c->getTrigger().getMessage(), editButton.getScreenBounds(), this,
                         [self, edited] { return self != nullptr && edited.get() != nullptr; });
}

void CueMidiTriggerEditor::resized()
{
    enableToggle.setBounds (3, 4, 117, 24);
    learnButton.setBounds (4, 30, 68, 24);
    // Scales with the panel, unlike the buttons: 589 pixels at the initial width of 600.
    description.setBounds (4, 58, juce::roundToInt (getWidth() * 0.9813), 24);
    editButton.setBounds (80, 30, 68, 24);
}

// Turns raw MIDI bytes into a label, with numbers in decimal and note names without an octave: 90
// 3C 64 (hex) gives "Note On 60 (C)" and B3 07 64 gives "Controller 7 - 100".
juce::String CueMidiTriggerEditor::describeMidiMessage (const juce::MidiMessage& message)
{
    static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    const auto size = message.getRawDataSize();
    if (size <= 0)
        return "Unknown Midi Message";

    const auto* data = message.getRawData();
    const int status = data[0];
    // Data bytes absent from a short message read as 0 instead of reaching past its end.
    const auto byteAt = [data, size] (int i) { return i < size ? (int) data[i] : 0; };
    const auto noteText = [&byteAt] { return juce::String (byteAt (1)) + " (" + noteNames[byteAt (1) % 12] + ")"; };

    // Masks off the channel in the low four bits, so a message reads the same on every channel.
    switch (status & 0xf0)
    {
        case 0xc0: return "Program Change " + juce::String (byteAt (1));
        case 0xb0: return "Controller " + juce::String (byteAt (1)) + " - " + juce::String (byteAt (2));
        case 0x80: return "Note Off " + noteText();
        // In MIDI a note-on with velocity 0 is a note-off, and it is labelled so: 90 3C 00 gives
        // "Note Off 60 (C)".
        case 0x90: return (byteAt (2) == 0 ? "Note Off " : "Note On ") + noteText();
        default: break;
    }

    // Compares the whole status byte, because the mask above would also take in F1 to FF, which
    // end up as unknown. A sysex under 6 bytes, such as F0 7E F7, counts as no message set.
    if (status == 0xf0)
        return size >= 6 ? "Sysex" : "No Message Set";

    return "Unknown Midi Message";
}
