// The test plug-in: one binary whose behaviour is chosen by the name of the
// file it was loaded from, so that one build gives several plug-ins:
//
//   VelarionTestGain       stereo gain: one parameter "Gain" (linear, 0..1,
//                          default 1), an editor, three programs
//                          ("Unity" 1.0, "Half" 0.5, "Quiet" 0.25); for
//                          tests a second parameter "Reset on prepare"
//                          (off by default): while on, every preparation
//                          sets the plug-in back to its first program and
//                          a gain of 1, as some plug-ins do
//   VelarionTestTranspose  passes audio; moves every note up 12 semitones
//   VelarionTestLatency    delays audio by 441 samples and reports it
//   VelarionTestSynth      no audio input; a sine tone of the last note held
//                          (amplitude velocity / 127 * 0.5, phase 0 at the
//                          note-on sample), silence when it is released
//   VelarionTestCrash      crashes the process when it is instantiated
//   VelarionTestHang       never returns when it is instantiated (it
//                          sleeps until the process is ended)
//   VelarionTestRecorder   passes audio; records the rate and block size it
//                          was last prepared with and counts the blocks it
//                          processed and those larger than that block size;
//                          its state reports them (see recorderState)
//   VelarionTestWideEditor   passes audio; a 600 x 300 editor filled with
//                            wideEditorColour and nothing else
//   VelarionTestNarrowEditor passes audio; a 300 x 200 editor filled with
//                            narrowEditorColour
//   VelarionTestNoEditor     passes audio; says it has no editor
//   VelarionTestMidiOnly     no audio buses at all (0 in, 0 out); passes
//                            MIDI through unchanged; a MIDI effect (the
//                            VST2 copy shows hosts 2 in, 2 out: that
//                            format has no plug-in without audio)
//
// A VST3 copy is the bundle <Name>.vst3 with <Name>.so inside, a VST2 copy
// the file <Name>.so; any other name behaves as the gain plug-in.
//
// Every variant appends what its host does to it to the file named by the
// environment variable VELARION_TEST_PLUGIN_EVENTS (when set), one line per
// call: "<name> <format> <instance> <event> <thread>": the plug-in's name,
// "vst3" or "vst", the instance (counted from 1 per file and process), the
// event ("created", "prepared", "released", "setState" or "deleted") and
// the thread the call came on (pthread_self, in decimal).  JUCE's VST2
// wrapper passes each switch-off of the host on as a release; its VST3
// wrapper releases the plug-in once more when the host terminates it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <dlfcn.h>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace
{
enum class Variant
{
    gain,
    transpose,
    latency,
    synth,
    crash,
    hang,
    recorder,
    wideEditor,
    narrowEditor,
    noEditor,
    midiOnly
};

// The colours the editor variants paint over their whole area.
constexpr juce::uint32 wideEditorColour = 0xff20c040;
constexpr juce::uint32 narrowEditorColour = 0xffc02080;

constexpr int fourCharCode (const char (&code)[5])
{
    return (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
}

struct Identity
{
    Variant variant = Variant::gain;
    std::string name = "VelarionTestPlugin";
    int code = fourCharCode ("VtPl");
};

const Identity& identity()
{
    static const Identity result = []
    {
        Identity id;
        Dl_info info {};
        if (dladdr (reinterpret_cast<void*> (&velarionTestPluginName), &info) == 0 || info.dli_fname == nullptr)
            return id;

        std::string stem = info.dli_fname;
        if (auto slash = stem.find_last_of ('/'); slash != std::string::npos)
            stem = stem.substr (slash + 1);
        if (auto dot = stem.find_last_of ('.'); dot != std::string::npos)
            stem = stem.substr (0, dot);

        struct Known
        {
            const char* name;
            Variant variant;
            int code;
        };
        static const Known known[] = {
            { "VelarionTestGain", Variant::gain, fourCharCode ("VtGn") },
            { "VelarionTestTranspose", Variant::transpose, fourCharCode ("VtTr") },
            { "VelarionTestLatency", Variant::latency, fourCharCode ("VtLt") },
            { "VelarionTestSynth", Variant::synth, fourCharCode ("VtSy") },
            { "VelarionTestCrash", Variant::crash, fourCharCode ("VtCr") },
            { "VelarionTestHang", Variant::hang, fourCharCode ("VtHg") },
            { "VelarionTestRecorder", Variant::recorder, fourCharCode ("VtRc") },
            { "VelarionTestWideEditor", Variant::wideEditor, fourCharCode ("VtWe") },
            { "VelarionTestNarrowEditor", Variant::narrowEditor, fourCharCode ("VtNe") },
            { "VelarionTestNoEditor", Variant::noEditor, fourCharCode ("VtNo") },
            { "VelarionTestMidiOnly", Variant::midiOnly, fourCharCode ("VtMo") },
        };
        for (auto& k : known)
            if (stem == k.name)
                return Identity { k.variant, k.name, k.code };
        return id;
    }();
    return result;
}

/** One line of the event file (see the top of this file); who is
    "<name> <format> <instance>". */
void recordEvent (const std::string& who, const char* event)
{
    const char* path = std::getenv ("VELARION_TEST_PLUGIN_EVENTS");
    if (path == nullptr || *path == 0)
        return;

    static std::mutex fileLock;
    const std::lock_guard<std::mutex> guard (fileLock);
    if (auto* file = std::fopen (path, "a"))
    {
        std::fprintf (file, "%s %s %llu\n", who.c_str(), event, (unsigned long long) pthread_self());
        std::fclose (file);
    }
}

int nextInstanceNumber()
{
    static std::atomic<int> count { 0 };
    return ++count;
}

constexpr int transposeSemitones = 12;
constexpr int fixedLatency = 441;

struct GainProgram
{
    const char* name;
    float gain;
};
constexpr GainProgram gainPrograms[] = { { "Unity", 1.0f }, { "Half", 0.5f }, { "Quiet", 0.25f } };

//==============================================================================
class TestPluginEditor : public juce::AudioProcessorEditor
{
public:
    TestPluginEditor (juce::AudioProcessor& processor, juce::RangedAudioParameter& gain)
        : AudioProcessorEditor (processor), attachment (gain, slider)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setComponentID ("gainSlider");
        addAndMakeVisible (slider);
        setSize (320, 120);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2a6f97));
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        g.drawText (processor.getName(), getLocalBounds().removeFromTop (40), juce::Justification::centred);
    }

    void resized() override { slider.setBounds (getLocalBounds().reduced (20).withTrimmedTop (30)); }

private:
    juce::Slider slider;
    juce::SliderParameterAttachment attachment;
};

//==============================================================================
/** An editor of a fixed size painted in one colour, so that a screen grab
    shows where it stands. */
class PlainColourEditor : public juce::AudioProcessorEditor
{
public:
    PlainColourEditor (juce::AudioProcessor& processor, juce::Colour colourToUse, int width, int height)
        : AudioProcessorEditor (processor), colour (colourToUse)
    {
        setOpaque (true);
        setSize (width, height);
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

private:
    juce::Colour colour;
};

//==============================================================================
class TestPluginProcessor : public juce::AudioProcessor
{
public:
    explicit TestPluginProcessor (Variant v)
        : AudioProcessor (busesFor (v)), variant (v)
    {
        if (variant == Variant::gain)
        {
            gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain",
                                                  juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f);
            addParameter (gain);
            resetOnPrepare = new juce::AudioParameterBool (juce::ParameterID { "resetOnPrepare", 1 },
                                                           "Reset on prepare", false);
            addParameter (resetOnPrepare);
        }
        if (variant == Variant::latency)
            setLatencySamples (fixedLatency);
        recordEvent (who, "created");
    }

    ~TestPluginProcessor() override { recordEvent (who, "deleted"); }

    static BusesProperties busesFor (Variant v)
    {
        if (v == Variant::synth)
            return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
        if (v == Variant::midiOnly)
            return BusesProperties();
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

    const juce::String getName() const override { return identity().name; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        if (variant == Variant::midiOnly)
            return layouts.inputBuses.isEmpty() && layouts.outputBuses.isEmpty();
        if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
            return false;
        if (variant == Variant::synth)
            return layouts.getMainInputChannelSet().isDisabled();
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double rate, int maxBlock) override
    {
        preparedRate.store (rate);
        preparedBlockSize.store (maxBlock);
        prepareCalls.fetch_add (1);
        sampleRate = rate;
        delayLine.setSize (2, fixedLatency);
        delayLine.clear();
        delayPosition = 0;
        midiScratch.ensureSize ((size_t) juce::jmax (256, maxBlock) * 8);
        noteHeld = -1;
        phase = 0.0;
        if (resetOnPrepare != nullptr && resetOnPrepare->get())
        {
            currentProgram = 0;
            gain->setValueNotifyingHost (gain->convertTo0to1 (1.0f));
        }
        recordEvent (who, "prepared");
    }

    void releaseResources() override { recordEvent (who, "released"); }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        blocks.fetch_add (1);
        if (buffer.getNumSamples() > preparedBlockSize.load())
            oversizedBlocks.fetch_add (1);

        switch (variant)
        {
            case Variant::gain:      buffer.applyGain (gain->get()); break;
            case Variant::transpose: transpose (midi); break;
            case Variant::latency:   delay (buffer); break;
            case Variant::synth:     synthesise (buffer, midi); break;
            case Variant::crash:
            case Variant::hang:      break;
            case Variant::recorder:  break;
            case Variant::wideEditor:
            case Variant::narrowEditor:
            case Variant::noEditor:
            case Variant::midiOnly:  break;
        }
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return variant == Variant::midiOnly; }

    bool hasEditor() const override
    {
        return variant == Variant::gain || variant == Variant::wideEditor || variant == Variant::narrowEditor;
    }
    juce::AudioProcessorEditor* createEditor() override
    {
        if (variant == Variant::wideEditor)
            return new PlainColourEditor (*this, juce::Colour (wideEditorColour), 600, 300);
        if (variant == Variant::narrowEditor)
            return new PlainColourEditor (*this, juce::Colour (narrowEditorColour), 300, 200);
        return gain != nullptr ? new TestPluginEditor (*this, *gain) : nullptr;
    }

    int getNumPrograms() override { return variant == Variant::gain ? (int) std::size (gainPrograms) : 1; }
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override
    {
        if (variant != Variant::gain || index < 0 || index >= (int) std::size (gainPrograms))
            return;
        currentProgram = index;
        gain->setValueNotifyingHost (gain->convertTo0to1 (gainPrograms[index].gain));
    }
    const juce::String getProgramName (int index) override
    {
        if (variant != Variant::gain)
            return "Default";
        return juce::isPositiveAndBelow (index, (int) std::size (gainPrograms)) ? gainPrograms[index].name : "";
    }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& data) override
    {
        if (variant == Variant::recorder)
        {
            copyXmlToBinary (recorderState(), data);
            return;
        }

        juce::XmlElement state ("VelarionTestPluginState");
        state.setAttribute ("program", currentProgram);
        if (gain != nullptr)
            state.setAttribute ("gain", (double) gain->get());
        copyXmlToBinary (state, data);
    }

    void setStateInformation (const void* data, int size) override
    {
        recordEvent (who, "setState");
        auto state = getXmlFromBinary (data, size);
        if (state == nullptr || ! state->hasTagName ("VelarionTestPluginState"))
            return;
        currentProgram = juce::jlimit (0, getNumPrograms() - 1, state->getIntAttribute ("program"));
        if (gain != nullptr)
            gain->setValueNotifyingHost (gain->convertTo0to1 ((float) state->getDoubleAttribute ("gain", 1.0)));
    }

private:
    /** What the recorder saw: "preparedRate", "preparedBlockSize" (0 before
        the first preparation), "prepareCalls", "blocks" and
        "oversizedBlocks" (blocks larger than the prepared size). */
    juce::XmlElement recorderState() const
    {
        juce::XmlElement state ("VelarionTestRecorderState");
        state.setAttribute ("preparedRate", preparedRate.load());
        state.setAttribute ("preparedBlockSize", preparedBlockSize.load());
        state.setAttribute ("prepareCalls", prepareCalls.load());
        state.setAttribute ("blocks", blocks.load());
        state.setAttribute ("oversizedBlocks", oversizedBlocks.load());
        return state;
    }

    void transpose (juce::MidiBuffer& midi)
    {
        midiScratch.clear();
        for (const auto metadata : midi)
        {
            auto message = metadata.getMessage();
            if (message.isNoteOnOrOff() || message.isAftertouch())
            {
                const int note = message.getNoteNumber() + transposeSemitones;
                if (note > 127)
                    continue;
                message.setNoteNumber (note);
            }
            midiScratch.addEvent (message, metadata.samplePosition);
        }
        midi.swapWith (midiScratch);
    }

    void delay (juce::AudioBuffer<float>& buffer)
    {
        const int channels = juce::jmin (buffer.getNumChannels(), delayLine.getNumChannels());
        int position = delayPosition;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                auto* line = delayLine.getWritePointer (ch);
                auto* samples = buffer.getWritePointer (ch);
                const float delayed = line[position];
                line[position] = samples[i];
                samples[i] = delayed;
            }
            position = (position + 1) % fixedLatency;
        }
        delayPosition = position;
    }

    void synthesise (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
    {
        buffer.clear();
        int start = 0;
        for (const auto metadata : midi)
        {
            const int position = juce::jlimit (0, buffer.getNumSamples(), metadata.samplePosition);
            render (buffer, start, position);
            start = position;

            const auto message = metadata.getMessage();
            if (message.isNoteOn())
            {
                noteHeld = message.getNoteNumber();
                amplitude = message.getFloatVelocity() * 0.5;
                phase = 0.0;
                phaseStep = juce::MathConstants<double>::twoPi
                            * juce::MidiMessage::getMidiNoteInHertz (noteHeld) / sampleRate;
            }
            else if (message.isNoteOff() && message.getNoteNumber() == noteHeld)
            {
                noteHeld = -1;
            }
            else if (message.isAllNotesOff() || message.isAllSoundOff())
            {
                noteHeld = -1;
            }
        }
        render (buffer, start, buffer.getNumSamples());
    }

    void render (juce::AudioBuffer<float>& buffer, int from, int to)
    {
        if (noteHeld < 0)
            return;
        for (int i = from; i < to; ++i)
        {
            const auto value = (float) (amplitude * std::sin (phase));
            phase += phaseStep;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, value);
        }
    }

    const Variant variant;
    // The wrapper names its format before it makes the plug-in.
    const std::string who = identity().name + (wrapperType == wrapperType_VST3 ? " vst3 " : " vst ")
                            + std::to_string (nextInstanceNumber());
    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterBool* resetOnPrepare = nullptr;
    int currentProgram = 0;

    double sampleRate = 44100.0;
    juce::AudioBuffer<float> delayLine;
    int delayPosition = 0;
    juce::MidiBuffer midiScratch;

    int noteHeld = -1;
    double amplitude = 0.0, phase = 0.0, phaseStep = 0.0;

    // Written by the host's threads, read by getStateInformation.
    std::atomic<double> preparedRate { 0.0 };
    std::atomic<int> preparedBlockSize { 0 }, prepareCalls { 0 }, blocks { 0 }, oversizedBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestPluginProcessor)
};
} // namespace

const char* velarionTestPluginName() { return identity().name.c_str(); }

int velarionTestPluginCode() { return identity().code; }

void velarionTestPluginAssertion (const char* file, int line) noexcept
{
    std::cerr << identity().name << ": JUCE Assertion failure in "
              << juce::File::createFileWithoutCheckingPath (file).getFileName() << ':' << line << std::endl;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    if (identity().variant == Variant::crash)
    {
        std::raise (SIGSEGV);
        std::abort();
    }
    if (identity().variant == Variant::hang)
        for (;;)
            ::pause();
    return new TestPluginProcessor (identity().variant);
}
