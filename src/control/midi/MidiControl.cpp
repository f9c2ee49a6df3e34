/*
 * Turns incoming MIDI into input values and output values back into MIDI, with one learned message
 * as the pattern for both directions. Learning replaces that pattern while the learn flag is set,
 * matching compares later messages with it, and feedback borrows its kind, channel and number.
 * Saving and loading carry its raw bytes, and F0 F7 stands for nothing learned.
 */
#include "control/midi/MidiControl.h"
#include "control/VrController.h"
#include "engine/ids/ControllableIds.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/midi/MidiLearnerSender.h"
#include "engine/midi/MidiTriggerMatch.h"

namespace
{
/** value in 0..1 (anything else limited to it, NaN as 0) as 0..127. */
int to7Bits (float value)
{
    // Infinities become 0 here too, not the nearer limit, because this test runs before the
    // limiting.
    if (! std::isfinite (value))
        value = 0.0f;
    // For example 0.25 gives 31.75, which rounds to 32.
    return juce::jlimit (0, 127, juce::roundToInt (juce::jlimit (0.0f, 1.0f, value) * 127.0f));
}
} // namespace

MidiControl::MidiControl (VrController* ownerController)
    : VrControl (ownerController), learnedMessage (emptyMessage())
{
}

MidiControl::~MidiControl() = default;

juce::MidiMessage MidiControl::emptyMessage()
{
    return juce::MidiMessage::createSysExMessage (nullptr, 0);
}

bool MidiControl::isEmptyMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    // The size is compared first, so a shorter message is never read at data[1].
    return message.getRawDataSize() == 2 && data[0] == 0xf0 && data[1] == 0xf7;
}

//==============================================================================
void MidiControl::saveToTree (juce::ValueTree& tree)
{
    VrControl::saveToTree (tree);
    // The bytes go in as a binary var, the only type that loadFromTree accepts for this property.
    tree.setProperty (ControllableIds::MidiData,
                      juce::var (learnedMessage.getRawData(), (size_t) learnedMessage.getRawDataSize()), nullptr);
}

void MidiControl::loadFromTree (const juce::ValueTree& tree)
{
    VrControl::loadFromTree (tree);

    if (! tree.isValid())
        return;

    if (const auto* bytes = tree.getProperty (ControllableIds::MidiData).getBinaryData())
    {
        const auto* data = static_cast<const juce::uint8*> (bytes->getData());
        const auto size = (int) bytes->getSize();

        // A damaged file must not give a message that the matching or the
        // feedback would read past.
        if (size >= 2 && MidiInputDevice::isWellFormed (data, size))
            learnedMessage = juce::MidiMessage (data, size);
        else
            learnedMessage = emptyMessage();
    }
}

//==============================================================================
bool MidiControl::learnFrom (const juce::MidiMessage& incoming)
{
    if (! isLearning() || MidiLearnerSender::isTimingOrSystemNoise (incoming.getRawData(), incoming.getRawDataSize()))
        return false;

    // The flag is cleared along with the assignment, so the next message in the same queue run
    // cannot replace what was just learned.
    learnedMessage = incoming;
    setLearning (false);

    if (getControlStyle() == button)
    {
        // A program change has no release message, so the button has to toggle. For notes,
        // isNoteOn (false) leaves out velocity 0, which keeps the top of the input range above 0:
        // velocity 100 sets it to about 0.787.
        if (incoming.isProgramChange())
            getTransform().toggle = true;
        else if (incoming.isNoteOn (false))
            getTransform().maxInpValue = juce::jmin (1.0f, (float) incoming.getVelocity() / 127.0f);
    }

    markEdited();
    sendChangeMessage();
    return true;
}

std::optional<float> MidiControl::inputValueFor (const juce::MidiMessage& incoming)
{
    if (! midiMessageMatchesTrigger (incoming, learnedMessage, true, false))
        return std::nullopt;

    const auto* data = incoming.getRawData();
    const int size = incoming.getRawDataSize();
    const int kind = data[0] & 0xf0;
    // Data bytes that a short message lacks count as 0.
    const int data1 = size > 1 ? data[1] : 0;
    const int data2 = size > 2 ? data[2] : 0;

    switch (data[0] < 0xf0 ? kind : 0)
    {
        case 0xc0:
            // Other styles use the program number itself as the value, so program 64 gives about
            // 0.504; a button answers only to the program it learned.
            if (getControlStyle() != button)
                return (float) data1 / 127.0f;
            if (learnedMessage.getRawDataSize() > 1 && learnedMessage.getRawData()[1] == data1)
                return getTransform().maxOpValue;
            return std::nullopt;

        case 0x80:
            return 0.0f;

        case 0x90:
            return (float) data2 / 127.0f; // a note-on with velocity 0 is a note-off: 0

        case 0xb0:
            return (float) data2 / 127.0f;

        case 0xe0:
            // The first data byte holds the low 7 bits: bytes 0 and 64 make 8192, the wheel's
            // centre, or about 0.5.
            return (float) (data2 * 128 + data1) / 16383.0f;

        default:
            return 0.0f;
    }
}

juce::MidiMessage MidiControl::createOutputMessage (float value) const
{
    const auto* learned = learnedMessage.getRawData();
    const int size = learnedMessage.getRawDataSize();

    // System messages carry no channel or number to send feedback on.
    if (size < 2 || learned[0] >= 0xf0)
        return emptyMessage();

    // The status byte holds channels as 0..15, while JUCE counts them 1..16: B2 is channel 3.
    const int channel = (learned[0] & 0x0f) + 1;
    const int a = to7Bits (value);

    switch (learned[0] & 0xf0)
    {
        case 0xb0:
            return juce::MidiMessage::controllerEvent (channel, learned[1], a);

        case 0x80:
        case 0x90:
            if (size >= 3)
                return juce::MidiMessage (learned[0], learned[1], a);
            break;

        case 0xc0:
            return juce::MidiMessage::programChange (channel, a);

        case 0xe0:
        {
            const float v = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
            // Pitch bend keeps 14 bits instead of the 7 of to7Bits: 0.5 gives 8191.5, rounded to
            // 8192, the centre.
            const int b = juce::jlimit (0, 16383, juce::roundToInt (v * 16383.0f));
            return juce::MidiMessage::pitchWheel (channel, b);
        }

        default:
            break;
    }

    return emptyMessage();
}
