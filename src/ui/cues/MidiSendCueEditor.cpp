/*
 * Shows a MIDI send cue in one of three forms and carries the user's edits back into it.
 * refreshFromCue copies the cue into the controls and shows the form that matches its message
 * format, while the handlers write the other way. Each handler that writes looks the cue up again
 * through getSendCue and does nothing when that gives null. Choosing a format, learning a message
 * and choosing an output also send the cue's change message, which comes back through
 * changeListenerCallback.
 */
#include "ui/cues/MidiSendCueEditor.h"

#include "base/PromptService.h"
#include "cues/list/CueListLock.h"
#include "cues/actions/MidiSendCue.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiDeviceProcessor.h"
#include "engine/midi/MidiHandler.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "ui/cues/ProcessorCueEditorParts.h"
#include "ui/look/RoutingMenus.h"

namespace
{
// Accepts note off and note on (0x80 to 0x9f), controller and program change (0xb0 to 0xcf), on
// any channel. So 0x93 is standard, while pitch wheel 0xe0 and sysex 0xf0 are not. An empty
// message counts as status 0 and is not standard either.
bool isStandardMessage (const juce::MidiMessage& message)
{
    const auto status = message.getRawDataSize() > 0 ? message.getRawData()[0] : 0;
    return (status >= 0x80 && status <= 0x9f) || (status >= 0xb0 && status <= 0xcf);
}
} // namespace

MidiSendCueEditor::MidiSendCueEditor (Cue& c, DataModule& dm) : CueEditorContentBase (c, dm)
{
    using ProcessorCueEditorParts::setUpLabel;

    addAndMakeVisible (messageEditor);

    setUpLabel (rawLabel);
    addAndMakeVisible (rawLabel);

    midiDataEditor.setComponentID ("midiDataEditor");
    midiDataEditor.setMultiLine (true, true);
    // With this off, Return inserts no line break but reaches textEditorReturnKeyPressed, which
    // applies the text.
    midiDataEditor.setReturnKeyStartsNewLine (false);
    midiDataEditor.setScrollbarsShown (true);
    midiDataEditor.setCaretVisible (true);
    midiDataEditor.setPopupMenuEnabled (true);
    midiDataEditor.setTooltip ("Enter raw midi data in hexadecimals (ex. F7 02 08 7F) This way you can send any "
                               "type of data you want");
    addAndMakeVisible (midiDataEditor);

    setUpLabel (outputTitle, 16.0f);
    addAndMakeVisible (outputTitle);
    setUpLabel (labelMidiOutput);
    labelMidiOutput.setComponentID ("labelMidiOutput");
    addAndMakeVisible (labelMidiOutput);

    learnButton.setComponentID ("learnButton");
    learnButton.setButtonText ("Learn");
    addAndMakeVisible (learnButton);

    comboCommandType.setComponentID ("comboCommandType");
    // The order of the items matters: comboBoxChanged stores the item index (0 to 2, not the id 1
    // to 3) as the cue's message format, and refreshFromCue selects by the same index.
    comboCommandType.addItem ("Standard Midi Message", 1);
    comboCommandType.addItem ("Raw Midi Data (Sysex)", 2);
    comboCommandType.addItem ("Instrument Patch/Bank Change", 3);
    comboCommandType.setTextWhenNothingSelected ("Standard Midi Message");
    comboCommandType.setTextWhenNoChoicesAvailable ("(no choices)");
    comboCommandType.setJustificationType (juce::Justification::centredLeft);
    comboCommandType.setEditableText (false);
    addAndMakeVisible (comboCommandType);

    setUpLabel (formatTitle, 16.0f);
    addAndMakeVisible (formatTitle);
    addAndMakeVisible (patchBankEditor);

    learnButton.addListener (this);
    comboCommandType.addListener (this);
    midiDataEditor.addListener (this);
    // Clicks on the label arrive in this page's own mouseDown, which tells them from clicks on the
    // page by the event's component.
    labelMidiOutput.addMouseListener (this, false);
    // The cast settles which base is registered as the listener. The destructor uses the same
    // cast, so that the removal names the same listener.
    messageEditor.addChangeListener (static_cast<CueEditorContentBase*> (this));

    setSize (600, 400);
    refreshFromCue();
}

MidiSendCueEditor::~MidiSendCueEditor()
{
    stopLearning();
    messageEditor.removeChangeListener (static_cast<CueEditorContentBase*> (this));
    // messageBeingEdited is declared after messageEditor and so is destroyed before it; without
    // this line the editor would for a moment hold a pointer to a dead message.
    messageEditor.editedMessage = nullptr;
    patchBankEditor.setCue (nullptr);
}

MidiSendCue* MidiSendCueEditor::getSendCue() const
{
    return dynamic_cast<MidiSendCue*> (getCue());
}

void MidiSendCueEditor::refreshFromCue()
{
    auto* cue = getSendCue();
    patchBankEditor.setCue (cue);
    if (cue == nullptr)
        return;

    // A stored format outside 0 to 2 is shown as the nearest one, 7 as patch/bank for example; the
    // cue's own value stays as it is.
    const int format = juce::jlimit (0, 2, cue->messageFormat);
    comboCommandType.setSelectedItemIndex (format, juce::dontSendNotification);

    // The editor gets the address of the member, so each refresh replaces the contents of the copy
    // and the pointer stays valid.
    messageBeingEdited = cue->midiData;
    messageEditor.editedMessage = &messageBeingEdited;
    messageEditor.refreshFromMessage();

    // The forms lie over each other in the same area, so exactly one may be visible.
    messageEditor.setVisible (format == MidiSendCue::standardFormat);
    rawLabel.setVisible (format == MidiSendCue::rawFormat);
    midiDataEditor.setVisible (format == MidiSendCue::rawFormat);
    patchBankEditor.setVisible (format == MidiSendCue::patchBankFormat);

    // Filled only in this format, because showing the messages can make the channel box report a
    // change, which rebuilds the cue's messages.
    if (format == MidiSendCue::patchBankFormat)
        patchBankEditor.showCueMessages();

    // The bytes appear in pairs separated by spaces, such as "90 3c 7f", which parseHexBytes reads
    // back unchanged. An empty message gives empty text.
    if (format == MidiSendCue::rawFormat)
        midiDataEditor.setText (cue->midiData.getRawDataSize() > 0
                                    ? juce::String::toHexString (cue->midiData.getRawData(),
                                                                 cue->midiData.getRawDataSize())
                                    : juce::String(),
                                juce::dontSendNotification);

    // Loaded once, so that the test and the name lookup see the same id. Zero stands for no
    // output.
    const int output = cue->outputId.load();
    labelMidiOutput.setText (output != 0 ? AudioCore::getNodeNameOrDeviceNotFound (getDataModule().getRouter(),
                                                                                  (juce::uint32) output)
                                         : juce::String ("No Device Selected"),
                             juce::dontSendNotification);
}

void MidiSendCueEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* cue = getSendCue();
    if (comboBox != &comboCommandType || cue == nullptr)
        return;

    // The index is -1 when no item is selected, which is not a format.
    const int index = comboCommandType.getSelectedItemIndex();
    if (index < 0)
        return;

    cue->messageFormat = index;
    // The patch/bank form keeps the messages until one of its controls
    // rebuilds them.
    if (index != MidiSendCue::patchBankFormat)
        cue->clearExtraMessages();

    cue->sendChangeMessage();
}

std::optional<juce::MemoryBlock> MidiSendCueEditor::parseHexBytes (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        // loadFromHexString skips characters that are not hexadecimal digits, so without this
        // check "9g0" would quietly become the byte 90. Spaces and punctuation pass the check and
        // act as separators. Empty text gives an empty block, not nullopt.
        const auto c = juce::CharacterFunctions::toLowerCase (*p);
        if (c > 'f' && c <= 'z')
            return std::nullopt;
    }

    juce::MemoryBlock bytes;
    bytes.loadFromHexString (text);
    return bytes;
}

void MidiSendCueEditor::applyRawText()
{
    auto* cue = getSendCue();
    if (cue == nullptr || cue->messageFormat != MidiSendCue::rawFormat)
        return;

    // Fewer than three bytes change nothing: "90 3c" is ignored, "90 3c 7f" is stored. The text
    // stays in the box as typed.
    const auto bytes = parseHexBytes (midiDataEditor.getText());
    if (! bytes.has_value() || bytes->getSize() < 3)
        return;

    cue->setMidiData (juce::MidiMessage (bytes->getData(), (int) bytes->getSize()));
}

void MidiSendCueEditor::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &midiDataEditor)
        applyRawText();
}

// Leaving the box applies the text just as Return does, so clicking another control does not drop
// the typed bytes.
void MidiSendCueEditor::textEditorFocusLost (juce::TextEditor& editor)
{
    textEditorReturnKeyPressed (editor);
}

// The override wins even when there is an audio core. With neither, the result is null and a click
// on "Learn" does nothing.
MidiLearnerSender* MidiSendCueEditor::findLearnSource() const
{
    if (learnSourceOverride != nullptr)
        return learnSourceOverride;

    if (auto* core = getDataModule().getAudioCore())
        return &core->getMidiHandler().getLearnSender();

    return nullptr;
}

void MidiSendCueEditor::buttonClicked (juce::Button* button)
{
    if (button != &learnButton)
        return;

    // A second click while learning cancels it.
    if (isLearning())
    {
        stopLearning();
        return;
    }

    if (auto* sender = findLearnSource())
    {
        startLearning (sender, learnTypeMidiSend, &learnButton);
        // Only the program-wide sender has to be attached to the MIDI inputs; an override is left
        // as its owner set it up.
        if (learnSourceOverride == nullptr)
            if (auto* core = getDataModule().getAudioCore())
                core->getMidiHandler().addListenerToAllInputs (sender);
    }
}

void MidiSendCueEditor::midiLearned (const juce::MidiMessage& message, int)
{
    auto* cue = getSendCue();
    if (cue == nullptr)
        return;

    // One edit, so the cue list's pass never sends the new message with the
    // old extra messages.
    const CueListLock::ScopedEdit edit (cue->findCueListLock());
    // The message picks the form: a note with status 0x90 opens the message editor, a pitch wheel
    // message with status 0xe3 the raw bytes. Patch/bank is never chosen here, so extra messages
    // left from that form are dropped.
    cue->messageFormat = isStandardMessage (message) ? MidiSendCue::standardFormat : MidiSendCue::rawFormat;
    cue->clearExtraMessages();
    cue->sendChangeMessage();
    cue->setMidiData (message);
    cue->sendChangeMessage();
}

// Sorts three kinds of source: the message editor, whose edit is stored; the cue, which the page's
// base class handles; and whatever remains, which belongs to the learning base class.
void MidiSendCueEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &messageEditor)
    {
        // The message editor's edits go into the cue under its lock; they
        // send no change message of the cue.
        if (auto* cue = getSendCue())
            cue->setMidiData (messageBeingEdited);
        return;
    }

    if (source == getCue())
    {
        CueEditorContentBase::changeListenerCallback (source);
        return;
    }

    MidiLearnerObject::changeListenerCallback (source);
}

void MidiSendCueEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* cue = getSendCue();
    if (cue == nullptr || event.eventComponent != &labelMidiOutput)
        return;

    juce::PopupMenu menu;
    // "Not Connected" needs an item id of its own, because the menu returns 0 when it is
    // dismissed.
    menu.addItem (Router::notConnectedItemId, "Not Connected");

    if (auto* core = getDataModule().getAudioCore())
    {
        // Disabled devices are left out. The device id serves as the item id, so the menu's result
        // can be stored as the output directly.
        const auto& outputs = core->getMidiHandler().getOutputList();
        for (int i = 0; i < outputs.size(); ++i)
            if (auto* device = outputs.getDeviceProcessor (i); device != nullptr && device->isEnabled())
                menu.addItem ((int) device->getDeviceId(), device->getLabel(), true, false);
    }

    if (auto* router = getDataModule().getRouter())
    {
        PatchContainer nothingConnected;
        RoutingMenus::fillMidiRoutingMenu (menu, *router, 0, false, &nothingConnected);
    }

    // The cue may be deleted while the menu is open, so the plain pointer is used again only after
    // the weak reference proves that it still exists.
    juce::WeakReference<Cue> weakCue (cue);
    const int result = PromptService::get().showMenu (menu);
    if (result == 0 || weakCue == nullptr)
        return;

    // "Not Connected" is stored as 0, which refreshFromCue shows as "No Device Selected".
    cue->outputId = result == Router::notConnectedItemId ? 0 : result;
    cue->sendChangeMessage();
}

void MidiSendCueEditor::paint (juce::Graphics& g)
{
    // A translucent black band behind the left column of controls; the forms start to the right of
    // it, at x = 208.
    g.setColour (juce::Colour (0x25000000));
    g.fillRect (0, 0, 200, getHeight());
}

void MidiSendCueEditor::resized()
{
    formatTitle.setBounds (0, 0, 160, 24);
    comboCommandType.setBounds (0, 24, 171, 24);
    outputTitle.setBounds (0, 57, 176, 24);
    labelMidiOutput.setBounds (0, 78, 152, 24);
    learnButton.setBounds (0, 112, 77, 24);

    messageEditor.setBounds (208, 0, 274, 144);
    rawLabel.setBounds (208, 0, 272, 24);
    // Grows with the page and keeps 10 pixels free on the right: at width 600 it is 375 wide and
    // ends at 590.
    midiDataEditor.setBounds (215, 24, getWidth() - 225, 88);
    patchBankEditor.setBounds (208, 5, 300, 150);
}
