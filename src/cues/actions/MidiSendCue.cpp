/*
 * Holds a main MIDI message and a list of extra ones, and pushes them in that order into the queue
 * of one graph node when the cue fires. The editing calls take the cue list's edit lock, because
 * the firing step reads the same messages on another thread. The firing step itself takes no
 * message-thread lock: a counted reference keeps the node alive while it pushes. It finishes in a
 * single step, whether or not there was a node to send to.
 */
#include "cues/actions/MidiSendCue.h"
#include "cues/list/CueListLock.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"

namespace
{
const juce::Identifier messageFormatKey ("MessageFormat"), outputIdKey ("outputId"), midiDataKey ("MidiData"),
    extraMessagesKey ("ExtraMessages");

juce::Identifier extraKey (int index)
{
    // Index 0 gives "Extra0". Saving and loading both build their names here, so a change of the
    // form would lose the extras of cues already saved.
    return juce::Identifier ("Extra" + juce::String (index));
}

juce::MidiMessage emptySysEx()
{
    return juce::MidiMessage::createSysExMessage (nullptr, 0);
}

juce::MemoryBlock rawBytes (const juce::MidiMessage& message)
{
    return { message.getRawData(), (size_t) message.getRawDataSize() };
}
} // namespace

MidiSendCue::MidiSendCue() : CueAction (typeId), midiData (emptySysEx())
{
    updateDefaultName();
}

Cue* MidiSendCue::createCopy() const
{
    return createCopyAs<MidiSendCue>();
}

void MidiSendCue::saveToTree (juce::ValueTree& tree) const
{
    CueAction::saveToTree (tree);
    tree.setProperty (messageFormatKey, messageFormat, nullptr);
    tree.setProperty (outputIdKey, (juce::int64) outputId.load(), nullptr);
    tree.setProperty (midiDataKey, rawBytes (midiData), nullptr);

    juce::ValueTree extras (extraMessagesKey);
    for (int i = 0; i < extraMessages.size(); ++i)
        extras.setProperty (extraKey (i), rawBytes (*extraMessages.getUnchecked (i)), nullptr);
    tree.appendChild (extras, nullptr);
}

void MidiSendCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueAction::loadFromTree (tree, asNewCue);
    messageFormat = tree.getProperty (messageFormatKey, 0);
    outputId = (int) (juce::int64) tree.getProperty (outputIdKey, 0);

    // Missing data leaves midiData as it is; a block of 0 or 1 byte becomes the empty system
    // exclusive message.
    if (const auto* data = tree.getProperty (midiDataKey).getBinaryData())
        midiData = data->getSize() < 2 ? emptySysEx() : juce::MidiMessage (data->getData(), (int) data->getSize());

    extraMessages.clear();
    const auto extras = tree.getChildWithName (extraMessagesKey);

    // Looked up by name, so the order of the properties does not matter. Blocks under 2 bytes are
    // dropped and later ones move up: if Extra1 of three is too short, Extra2 loads at index 1.
    for (int i = 0; i < extras.getNumProperties(); ++i)
        if (const auto* data = extras.getProperty (extraKey (i)).getBinaryData(); data != nullptr && data->getSize() >= 2)
            extraMessages.add (new juce::MidiMessage (data->getData(), (int) data->getSize()));
}

void MidiSendCue::updateDefaultName()
{
    setDefaultName ("Send Midi Data");
}

void MidiSendCue::setExtraMessage (std::unique_ptr<juce::MidiMessage> message, int index)
{
    if (message == nullptr || index < 0)
        return;

    const CueListLock::ScopedEdit edit (findCueListLock());
    // The array takes ownership through release(), and set deletes the message it replaces. An
    // index past the end leaves no gap: with 2 extras, index 7 is added at index 2.
    if (index >= extraMessages.size())
        extraMessages.add (message.release());
    else
        extraMessages.set (index, message.release(), true);
}

void MidiSendCue::setMidiData (const juce::MidiMessage& message)
{
    const CueListLock::ScopedEdit edit (findCueListLock());
    midiData = message;
}

void MidiSendCue::clearExtraMessages()
{
    const CueListLock::ScopedEdit edit (findCueListLock());
    extraMessages.clear();
}

bool MidiSendCue::perform (CueListHost&, DataModule& dataModule)
{
    setChanged();
    auto* router = dataModule.getRouter();

    // Read once, so the test and the lookup use the same id even if an editor changes it in
    // between.
    const int destination = outputId.load();
    // With nowhere to send to, the cue finishes at once instead of trying again; the same goes for
    // a node that is not found below.
    if (router == nullptr || destination <= 0)
        return true;

    // The counted reference is taken while the graph's node list, which
    // holds one too, cannot change: the message thread may remove the node
    // at any moment after that, and it then lives on until it is let go
    // here.
    AudioProcessorGraphMultiThreaded::Node::Ptr node;
    {
        const juce::ScopedLock nodeList (router->getListLock());
        node = router->getNodeForId ((juce::uint32) destination);
    }

    if (node == nullptr)
        return true;

    auto& queue = node->getMidiQueue();
    // The main message is pushed even when it is still the empty default.
    queue.push (midiData);
    for (auto* message : extraMessages)
        queue.push (*message);

    // A node removed meanwhile is deleted, with its device, on the message
    // thread, as every other node.
    if (node->getReferenceCount() == 1)
        juce::MessageManager::callAsync ([removed = std::move (node)] {});

    return true;
}
