#pragma once

// Stand-ins for the processor tests: a concrete processor whose processing
// follows the documented order of the base's audio helpers, a listener that
// writes what it hears into a shared log, helpers to build and read MIDI
// blocks, and a chain ready to play.

#include "engine/ProcessorHost.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TestProcessor : public VrProcessorBase
{
public:
    explicit TestProcessor (ProcessorHost* owner = nullptr, int id = 1234)
        : VrProcessorBase (owner, BusesProperties()
                                      .withInput ("Input", juce::AudioChannelSet::stereo())
                                      .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
        setProcessorId (id);
    }

    bool hasRoutableAudioInputs() override { return true; }
    bool hasRoutableAudioOutputs() override { return true; }
    bool hasRoutableMidiInput() override { return true; }
    bool hasRoutableMidiOutput() override { return true; }
    void nameChanged() override { ++nameChanges; }

    juce::String getControllableTypeId() override { return "TestProcessor"; }

    // A minimal processor: gains and meters while enabled (or changing),
    // silence while off, MIDI through the rules.  What it would produce of
    // its own MIDI is `produced`.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        pushMidiActivity (midi);
        auto& rules = getMidiProperties();
        rules.processIncomingMidi (midi);
        lastState = takeProcessingState();

        if (lastState.enabled || lastState.stateChanged)
        {
            pushInputLevels (buffer, buffer.getNumChannels(), getInputGain());
            applyInputGainRamp (buffer);
            applyOutputGainRamp (buffer);
            pushOutputLevels (buffer, buffer.getNumChannels());
        }

        if ((! lastState.enabled && ! lastState.bypassed) || lastState.audioMuted)
            buffer.clear();

        if (! produced.isEmpty())
        {
            midi.clear();
            midi.addEvents (produced, 0, -1, 0);
        }

        rules.finishOutgoingMidi (midi);
    }

    void releaseResources() override {}
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    ProcessingState lastState;
    juce::MidiBuffer produced;
    int nameChanges = 0;
};

/** Writes every notification into a shared log as "<who>:<what>". */
class LoggingListener : public vrProcessorListener
{
public:
    LoggingListener (std::string who, std::vector<std::string>& log) : who (std::move (who)), log (log) {}

    void processorChanged (VrProcessorBase*) override { write ("changed"); }
    void processorContentChanged (VrProcessorBase*, int type) override { write ("content" + std::to_string (type)); }
    void processorChannelsChanged (VrProcessorBase*) override { write ("channels"); }
    void processorRenamed (VrProcessorBase*) override { write ("renamed"); }
    void processorStateChanged (VrProcessorBase*) override { write ("state"); }

    std::string who;
    std::vector<std::string>& log;

private:
    void write (const std::string& what) { log.push_back (who + ":" + what); }
};

/** A chain of no data module, with that id and the name "Chain <id>",
    prepared to play. */
inline std::unique_ptr<ProcessorChain> makePreparedChain (int id, double sampleRate, int blockSize)
{
    auto chain = std::make_unique<ProcessorChain> (nullptr);
    chain->setProcessorId (id);
    chain->setProcessorName ("Chain " + juce::String (id), false);
    chain->prepareToPlay (sampleRate, blockSize);
    return chain;
}

namespace MidiTest
{
/** One event of a block: its bytes and sample position. */
struct Event
{
    std::vector<int> bytes;
    int time = 0;

    bool operator== (const Event& other) const { return bytes == other.bytes && time == other.time; }
};

inline std::string describe (const std::vector<Event>& events);

inline void PrintTo (const Event& event, std::ostream* os) { *os << describe ({ event }); }

/** A block holding one value in every sample of every channel. */
inline juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}

/** The tree as it comes back from the binary stream that project files and
    snapshots use. */
inline juce::ValueTree throughBinaryStream (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return juce::ValueTree::readFromData (out.getData(), out.getDataSize());
}

inline juce::MidiBuffer makeBlock (const std::vector<Event>& events)
{
    juce::MidiBuffer buffer;
    for (const auto& e : events)
    {
        std::vector<juce::uint8> raw (e.bytes.begin(), e.bytes.end());
        buffer.addEvent (raw.data(), (int) raw.size(), e.time);
    }
    return buffer;
}

inline std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto m : buffer)
        events.push_back ({ std::vector<int> (m.data, m.data + m.numBytes), m.samplePosition });
    return events;
}

inline std::string describe (const std::vector<Event>& events)
{
    std::string text;
    for (const auto& e : events)
    {
        text += "[";
        for (auto b : e.bytes)
            text += juce::String::toHexString (b).paddedLeft ('0', 2).toStdString() + " ";
        text += "@" + std::to_string (e.time) + "] ";
    }
    return text;
}

/** Runs the rules over the block and returns what left them. */
inline std::vector<Event> run (VrProcessorBase::MidiProperties& rules, const std::vector<Event>& events)
{
    auto buffer = makeBlock (events);
    rules.processMidiBuffer (buffer);
    return eventsOf (buffer);
}

inline Event noteOn (int channel, int note, int velocity = 100, int time = 0)
{
    return { { 0x90 | (channel - 1), note, velocity }, time };
}

inline Event noteOff (int channel, int note, int time = 0) { return { { 0x80 | (channel - 1), note, 0 }, time }; }

inline Event cc (int channel, int number, int value, int time = 0)
{
    return { { 0xb0 | (channel - 1), number, value }, time };
}

/** What became of a note played through a processor whose MIDI rules
    changed while it sounded (see playNoteAcrossARuleChange). */
struct NoteAcrossARuleChange
{
    float levelWhileHeld = 0.0f, levelAfterChange = 0.0f, levelAfterRelease = 0.0f;
    /** The (channel, note) of every note on that left the processor with no
        later note off (or zero-velocity note on) for it. */
    std::vector<std::pair<int, int>> unreleased;
    int noteOns = 0;
};

/** Plays note 60 on channel 1 through the processor, block by block: the
    note on, then `change`, a block, the note off, a block.  Levels are the
    peaks of the first output channel in those blocks.  The MIDI that leaves
    the processor is checked for note ons that were never released. */
inline NoteAcrossARuleChange playNoteAcrossARuleChange (juce::AudioProcessor& processor, int blockSize,
                                                        const std::function<void()>& change)
{
    std::vector<juce::MidiMessage> sent;
    const auto block = [&] (const std::vector<juce::MidiMessage>& in)
    {
        juce::MidiBuffer midi;
        for (const auto& message : in)
            midi.addEvent (message, 0);
        juce::AudioBuffer<float> audio (juce::jmax (2, processor.getTotalNumOutputChannels()), blockSize);
        audio.clear();
        processor.processBlock (audio, midi);
        for (const auto meta : midi)
            sent.push_back (meta.getMessage());
        return audio.getMagnitude (0, 0, blockSize);
    };

    NoteAcrossARuleChange result;
    result.levelWhileHeld = block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) });
    change();
    result.levelAfterChange = block ({});
    block ({ juce::MidiMessage::noteOff (1, 60) });
    result.levelAfterRelease = block ({});

    std::vector<std::pair<int, int>> held;
    for (const auto& message : sent)
    {
        const std::pair<int, int> key { message.getChannel(), message.getNoteNumber() };
        if (message.isNoteOn())
        {
            held.push_back (key);
            ++result.noteOns;
        }
        else if (message.isNoteOff())
        {
            if (auto it = std::find (held.begin(), held.end(), key); it != held.end())
                held.erase (it);
        }
    }
    result.unreleased = held;
    return result;
}
} // namespace MidiTest
