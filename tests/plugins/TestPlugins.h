// Where the test plug-ins are built and how tests load them (through the
// program's own format list).  See CMakeLists.txt beside this file.
#pragma once

#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "support/TestHelpers.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace TestPlugins
{
/** The test plug-ins a host can load, VelarionTestCrash excepted.  Not
    among them: VelarionTestHang (hangingName), which never returns from its
    instantiation. */
inline const juce::StringArray& names()
{
    static const juce::StringArray all { "VelarionTestGain", "VelarionTestTranspose", "VelarionTestLatency",
                                         "VelarionTestSynth", "VelarionTestCrash", "VelarionTestRecorder",
                                         "VelarionTestWideEditor", "VelarionTestNarrowEditor",
                                         "VelarionTestNoEditor", "VelarionTestMidiOnly" };
    return all;
}

inline const juce::String hangingName { "VelarionTestHang" };

/** What the editor variants paint over their whole area: a 600 x 300
    editor (VelarionTestWideEditor) and a 300 x 200 one
    (VelarionTestNarrowEditor). */
inline const juce::Colour wideEditorColour { 0xff20c040 };
inline const juce::Colour narrowEditorColour { 0xffc02080 };

/** The folder of the VST3 bundles, and of the VST2 files. */
inline juce::File vst3Folder() { return TestHelpers::buildFolder().getChildFile ("tests/plugins/vst3"); }
inline juce::File vstFolder() { return TestHelpers::buildFolder().getChildFile ("tests/plugins/vst"); }

/** The file of a test plug-in in one format (PluginFormatList::vstIndex or
    vst3Index): "<name>.so" or the bundle "<name>.vst3". */
inline juce::File file (int formatIndex, const juce::String& name)
{
    return formatIndex == PluginFormatList::vst3Index ? vst3Folder().getChildFile (name + ".vst3")
                                                      : vstFolder().getChildFile (name + ".so");
}

/** The description of a test plug-in as its format reads it (this loads
    the plug-in: never call it for the crashing one in a test process). */
inline std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormatManager& formats,
                                                          int formatIndex, const juce::String& name)
{
    juce::OwnedArray<juce::PluginDescription> found;
    if (auto* format = formats.getFormat (formatIndex))
        format->findAllTypesForFile (found, file (formatIndex, name).getFullPathName());
    if (found.isEmpty())
        return {};
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

/** A new instance of a test plug-in, prepared for nothing yet. */
inline std::unique_ptr<juce::AudioPluginInstance> create (juce::AudioPluginFormatManager& formats, int formatIndex,
                                                          const juce::String& name, double sampleRate,
                                                          int blockSize, juce::String& error)
{
    auto description = describe (formats, formatIndex, name);
    if (description == nullptr)
    {
        error = "no plug-in found in " + file (formatIndex, name).getFullPathName();
        return {};
    }
    return formats.createPluginInstance (*description, sampleRate, blockSize, error);
}

/** Finds a parameter by its name (a hosted VST3 has an extra "Bypass"). */
inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}
/** The gain of a slot holding VelarionTestGain (0..1; -1 without one). */
inline float gainOf (PluginContainer& slot)
{
    auto* parameter = findParameter (*slot.getPlugin(), "Gain");
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

inline void setGain (PluginContainer& slot, float value)
{
    if (auto* parameter = findParameter (*slot.getPlugin(), "Gain"))
        parameter->setValueNotifyingHost (value);
}

/** A MIDI message at a sample position of a whole signal. */
struct MidiAt
{
    int sample;
    juce::MidiMessage message;
};

/** What a processor made of a whole signal: its audio (two channels) and the
    MIDI it sent, positions counted from the start of the signal. */
struct Run
{
    juce::AudioBuffer<float> audio;
    std::vector<MidiAt> midi;
};

/** Two channels of distinct, slowly moving sines. */
inline juce::AudioBuffer<float> testSignal (int length)
{
    juce::AudioBuffer<float> signal (2, length);
    for (int i = 0; i < length; ++i)
    {
        signal.setSample (0, i, 0.8f * std::sin ((float) i * 0.031f));
        signal.setSample (1, i, 0.6f * std::cos ((float) i * 0.017f));
    }
    return signal;
}

/** Runs a whole signal, with MIDI at its positions, through a processor in
    blocks of blockSize samples. */
inline Run processInBlocks (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                            const std::vector<MidiAt>& events = {})
{
    const int length = input.getNumSamples();
    const int channels =
        juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    Run result;
    result.audio.setSize (2, length);
    result.audio.clear();

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
        block.setSize (channels, n, false, false, true);
        block.clear();
        for (int ch = 0; ch < juce::jmin (channels, input.getNumChannels()); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);

        midi.clear();
        for (auto& e : events)
            if (e.sample >= start && e.sample < start + n)
                midi.addEvent (e.message, e.sample - start);

        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            result.audio.copyFrom (ch, start, block, ch, 0, n);
        for (const auto m : midi)
            result.midi.push_back ({ start + m.samplePosition, m.getMessage() });
    }
    return result;
}
/** The gain a processor applies, read at the end of one block of a steady
    0.5 input on every channel. */
inline float gainOfOneBlock (juce::AudioProcessor& processor, int blockSize)
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), blockSize);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer.getSample (0, blockSize - 1) / 0.5f;
}

/** The gain a processor applies once it has settled: blocks played one by
    one for about a quarter of a second, with the message thread running
    between them as in a running engine (a loaded machine may run message
    timers late). */
inline float settledGain (juce::AudioProcessor& processor, int blockSize)
{
    float heard = 0.0f;
    for (int block = 0; block < 10; ++block)
    {
        heard = gainOfOneBlock (processor, blockSize);
        TestHelpers::runMessageLoopFor (25);
    }
    return heard;
}

/** Whether the gain a processor applies settles at the expected one
    (within the tolerance): blocks played one by one, the message thread
    running between them, until one gives the expected gain, then as for
    settledGain, whose last block must still give it.  The wait is for the
    event: a recall that changed a VST3 plug-in's program writes its values
    once more from a message-thread timer, which a loaded machine runs late
    (a quarter of a second allowed on a quiet one). */
inline ::testing::AssertionResult settlesAt (juce::AudioProcessor& processor, int blockSize, float expected,
                                             float tolerance = 1.0e-3f)
{
    const int limitMs = TestHelpers::generousMs (250);
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    float heard = gainOfOneBlock (processor, blockSize);
    while (std::abs (heard - expected) > tolerance && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        TestHelpers::runMessageLoopFor (5);
        heard = gainOfOneBlock (processor, blockSize);
    }
    if (std::abs (heard - expected) > tolerance)
        return ::testing::AssertionFailure() << "waited " << limitMs << " ms for the gain " << expected
                                             << " to be heard; the last block gave " << heard;

    heard = settledGain (processor, blockSize);
    if (std::abs (heard - expected) > tolerance)
        return ::testing::AssertionFailure() << "the gain " << expected << " was heard, then " << heard;
    return ::testing::AssertionSuccess();
}

/** Whether both channels hold what VelarionTestSynth plays for A4 (note
    69, 440 Hz) held from sample noteOn to noteOff: a sine of amplitude 0.5
    from its start at noteOn, silence elsewhere, sample for sample. */
inline ::testing::AssertionResult playsHeldNote (const juce::AudioBuffer<float>& audio, int noteOn, int noteOff,
                                                 double sampleRate)
{
    const double step = juce::MathConstants<double>::twoPi * 440.0 / sampleRate;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double expected = (i >= noteOn && i < noteOff) ? 0.5 * std::sin (step * (i - noteOn)) : 0.0;
            if (std::abs (audio.getSample (ch, i) - expected) > 1.0e-5)
                return ::testing::AssertionFailure() << "channel " << ch << ", sample " << i << ": "
                                                     << audio.getSample (ch, i) << " against " << expected;
        }
    return ::testing::AssertionSuccess();
}
/** While it lives, the test plug-ins of this process record what their
    hosts do to them (see TestPlugin.cpp) in a file of its own. */
class EventLog
{
public:
    /** One recorded call. */
    struct Event
    {
        juce::String plugin; // "<name> <format> <instance>"
        juce::String event;  // created, prepared, released, setState, deleted
        juce::uint64 thread = 0;
    };

    EventLog() { setenv (variable, file.getFile().getFullPathName().toRawUTF8(), 1); }
    ~EventLog() { unsetenv (variable); }

    std::vector<Event> read() const
    {
        std::vector<Event> events;
        juce::StringArray lines;
        lines.addLines (file.getFile().loadFileAsString());
        for (const auto& line : lines)
        {
            auto fields = juce::StringArray::fromTokens (line, " ", "");
            if (fields.size() == 5)
                events.push_back ({ fields[0] + " " + fields[1] + " " + fields[2], fields[3],
                                    (juce::uint64) fields[4].getLargeIntValue() });
        }
        return events;
    }

    /** The message thread as the plug-ins record threads. */
    static juce::uint64 messageThread()
    {
        return (juce::uint64) (juce::pointer_sized_uint) juce::MessageManager::getInstance()->getCurrentMessageThread();
    }

private:
    static constexpr const char* variable = "VELARION_TEST_PLUGIN_EVENTS";
    juce::TemporaryFile file { ".events" };
};
} // namespace TestPlugins
