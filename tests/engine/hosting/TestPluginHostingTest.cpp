// The test plug-ins hosted through the program's format list, in both
// formats, checked sample for sample.
#include "plugins/TestPlugins.h"
#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace
{
// The loader, the block runner's callers and the tone check all take this rate, so a plug-in is
// created, prepared and judged at the same one.
constexpr double testPluginHostingSampleRate = 48000.0;
constexpr int testPluginHostingBlockSize = 256;

using TestPlugins::MidiAt;
using TestPlugins::testSignal;

// Feeds the input on in blocks of 256 samples, so inputs longer than one block also test what a
// plug-in carries from one block to the next.
TestPlugins::Run testPluginHostingProcess (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                          const std::vector<MidiAt>& events = {})
{
    return TestPlugins::processInBlocks (processor, input, testPluginHostingBlockSize, events);
}

juce::String testPluginHostingFormatName (int index) { return PluginFormatList::getFormatName (index); }

// The test parameter is a format index, and each TEST_P below runs once for each index given in
// the instantiation. GoogleTest builds a fresh fixture for each run, so no format list or plug-in
// is shared between tests.
class TestPluginHosting : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { PluginFormatList::addFormatsTo (formats); }

    // A failed load is recorded here with the format's error text and null is returned.
    // GoogleTest's fatal assertions need a void function, so callers must do their own ASSERT_NE
    // before using the pointer.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& name)
    {
        juce::String error;
        auto plugin = TestPlugins::create (formats, GetParam(), name, testPluginHostingSampleRate, testPluginHostingBlockSize, error);
        EXPECT_NE (plugin, nullptr) << name << " (" << testPluginHostingFormatName (GetParam()) << "): " << error;
        if (plugin != nullptr)
        {
            // The bus layout has to be settled before prepareToPlay, since a plug-in sizes its
            // processing for the layout it has then.
            plugin->enableAllBuses();
            plugin->prepareToPlay (testPluginHostingSampleRate, testPluginHostingBlockSize);
        }
        return plugin;
    }

    // Plug-ins are locals of the test bodies, so they are destroyed before this manager is.
    juce::AudioPluginFormatManager formats;
};
} // namespace

TEST_P (TestPluginHosting, EachCopyIsAPluginOfItsOwn)
{
    // Sets swallow duplicates: if two plug-ins shared an id, the set would end up smaller than the
    // number of plug-ins described, and the size checks at the end would fail.
    std::set<int> ids;
    std::set<juce::String> identifiers;
    for (auto& name : TestPlugins::names())
    {
        if (name == "VelarionTestCrash") // loading it would take this test down
            continue;
        auto description = TestPlugins::describe (formats, GetParam(), name);
        ASSERT_NE (description, nullptr) << name;
        EXPECT_EQ (description->pluginFormatName, testPluginHostingFormatName (GetParam()));
        EXPECT_EQ (description->name, name);
        // An empty descriptive name is accepted by putting the plain name in its place; one that
        // is filled in must match exactly.
        EXPECT_EQ (description->descriptiveName.isEmpty() ? name : description->descriptiveName, name);
        EXPECT_EQ (description->manufacturerName, "Velarion Tests");
        ids.insert (description->uniqueId);
        identifiers.insert (description->createIdentifierString());
    }
    // One is taken off for the crash plug-in skipped in the loop, so the list of names must hold
    // it exactly once.
    const auto loadable = (size_t) TestPlugins::names().size() - 1;
    EXPECT_EQ (ids.size(), loadable);
    EXPECT_EQ (identifiers.size(), loadable);
}

TEST_P (TestPluginHosting, GainScalesBothChannelsByItsParameterAndPrograms)
{
    auto plugin = load ("VelarionTestGain");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "VelarionTestGain");
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    auto* gain = TestPlugins::findParameter (*plugin, "Gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_FLOAT_EQ (gain->getValue(), 1.0f);

    // 3 * 256 + 17 = 785 samples, so the length is not a whole number of blocks.
    const auto input = testSignal (3 * testPluginHostingBlockSize + 17);
    // The fatal assertion in here leaves only the lambda, so after a mismatch the test still goes
    // on to its next step. Each call runs the same instance, which keeps the gain set before the
    // call.
    auto check = [&] (float expectedGain, const char* what)
    {
        auto out = testPluginHostingProcess (*plugin, input, {});
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (out.audio.getSample (ch, i), expectedGain * input.getSample (ch, i), 1.0e-6f)
                    << what << ", channel " << ch << ", sample " << i;
    };

    check (1.0f, "default");
    // Parameter values are normalised from 0 to 1, and this one is used directly as the factor:
    // 0.3 must scale each sample by 0.3.
    gain->setValueNotifyingHost (0.3f);
    check (0.3f, "parameter at 0.3");

    ASSERT_EQ (plugin->getNumPrograms(), 3);
    EXPECT_EQ (plugin->getProgramName (0), "Unity");
    EXPECT_EQ (plugin->getProgramName (1), "Half");
    EXPECT_EQ (plugin->getProgramName (2), "Quiet");
    // The gain still stands at 0.3 from the step before, so an output at 0.25 shows that choosing
    // a program replaces the parameter's value.
    plugin->setCurrentProgram (2);
    EXPECT_EQ (plugin->getCurrentProgram(), 2);
    check (0.25f, "program Quiet");

    // Its state carries the gain into a new instance.
    plugin->setCurrentProgram (1);
    // The state is taken while program 1 holds the gain at 0.5. A new instance starts at 1.0, as
    // checked above, so 0.5 in the copy can only have come from the restored state.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    auto copy = load ("VelarionTestGain");
    ASSERT_NE (copy, nullptr);
    copy->setStateInformation (state.getData(), (int) state.getSize());
    auto* copiedGain = TestPlugins::findParameter (*copy, "Gain");
    ASSERT_NE (copiedGain, nullptr);
    EXPECT_NEAR (copiedGain->getValue(), 0.5f, 1.0e-6f);
}

TEST_P (TestPluginHosting, GainHasAnEditor)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "no display";

    auto plugin = load ("VelarionTestGain");
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->hasEditor());
    // The caller owns the editor, and it must go before its processor does. Declared after the
    // plug-in, it is destroyed first even when an assertion leaves the test early.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);
    editor.reset();

    auto other = load ("VelarionTestLatency");
    ASSERT_NE (other, nullptr);
    EXPECT_FALSE (other->hasEditor());
}

TEST_P (TestPluginHosting, WindowTestVariantsHaveTheirEditorsAndChannels)
{
    // One row for each variant; the editor width also decides whether hasEditor must be true.
    struct Case
    {
        const char* name;
        int editorWidth, editorHeight; // 0: no editor
        int inputs, outputs;
    };
    const Case cases[] = {
        { "VelarionTestWideEditor", 600, 300, 2, 2 },
        { "VelarionTestNarrowEditor", 300, 200, 2, 2 },
        { "VelarionTestNoEditor", 0, 0, 2, 2 },
        { "VelarionTestMidiOnly", 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto plugin = load (c.name);
        ASSERT_NE (plugin, nullptr);
        // The VST2 wrapper describes no plug-in without audio: its copy of
        // the MIDI-only plug-in shows the host two channels each way.
        const bool noAudio = c.inputs == 0 && c.outputs == 0;
        // With no channels expected, the counts are compared for VST3 only; rows with audio are
        // compared in both formats.
        if (! noAudio || GetParam() == PluginFormatList::vst3Index)
        {
            EXPECT_EQ (plugin->getTotalNumInputChannels(), c.inputs);
            EXPECT_EQ (plugin->getTotalNumOutputChannels(), c.outputs);
        }
        EXPECT_TRUE (plugin->acceptsMidi());
        // Checked ahead of the display test, so it also runs on a machine without a display, where
        // only the editor's size goes unchecked.
        EXPECT_EQ (plugin->hasEditor(), c.editorWidth > 0);
        if (c.editorWidth == 0 || ! TestHelpers::hasDisplay())
            continue;
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), c.editorWidth);
        EXPECT_EQ (editor->getHeight(), c.editorHeight);
    }

    // The MIDI-only plug-in passes MIDI through.
    auto midiOnly = load ("VelarionTestMidiOnly");
    ASSERT_NE (midiOnly, nullptr);
    // The buffer takes its channel count from the plug-in itself, because that differs between the
    // formats for this plug-in.
    juce::AudioBuffer<float> none (midiOnly->getTotalNumOutputChannels(), testPluginHostingBlockSize);
    // A new AudioBuffer holds undefined samples until it is cleared.
    none.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    // The MIDI buffer is input and output at once: whatever it holds after the call is what the
    // plug-in sent. One event with note 60 means the note was neither lost, doubled nor
    // transposed.
    midiOnly->processBlock (none, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 60);
}

TEST_P (TestPluginHosting, TransposeMovesNotesUpAnOctaveAndPassesTheRest)
{
    auto plugin = load ("VelarionTestTranspose");
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());

    const auto input = testSignal (2 * testPluginHostingBlockSize);
    // Samples 10 and 40 fall in the first block and 300 in the second, at offset 44. An octave is
    // 12 notes, so 60 must come out as 72, while 120 would become 132, above the MIDI limit of
    // 127.
    const std::vector<MidiAt> events {
        { 10, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
        { 40, juce::MidiMessage::controllerEvent (1, 7, 90) },
        { 300, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64) },
        { 301, juce::MidiMessage::noteOn (3, 120, (juce::uint8) 80) }, // would leave the MIDI range: dropped
    };
    auto out = testPluginHostingProcess (*plugin, input, events);

    // Everything that is not a note goes into the second list, so an unexpected message of another
    // kind breaks its size check.
    std::vector<MidiAt> notes, controllers;
    for (auto& m : out.midi)
        (m.message.isNoteOnOrOff() ? notes : controllers).push_back (m);

    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].sample, 10);
    EXPECT_TRUE (notes[0].message.isNoteOn());
    EXPECT_EQ (notes[0].message.getNoteNumber(), 72);
    EXPECT_EQ (notes[0].message.getVelocity(), 100);
    EXPECT_EQ (notes[1].sample, 300);
    EXPECT_TRUE (notes[1].message.isNoteOff());
    EXPECT_EQ (notes[1].message.getNoteNumber(), 72);

    // VST3 carries controllers as parameter changes, which keep their block
    // but not always their sample.
    ASSERT_EQ (controllers.size(), 1u);
    EXPECT_TRUE (controllers[0].message.isControllerOfType (7));
    EXPECT_EQ (controllers[0].message.getControllerValue(), 90);
    EXPECT_LT (controllers[0].sample, testPluginHostingBlockSize);
    // Only VST2 is held to the exact sample; for VST3 the bound above, the first block, is all
    // that is required.
    if (GetParam() == PluginFormatList::vstIndex)
    {
        EXPECT_EQ (controllers[0].sample, 40);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.audio.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST_P (TestPluginHosting, LatencyReports441SamplesAndDelaysByThem)
{
    auto plugin = load ("VelarionTestLatency");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), 441);

    // 1024 samples make four blocks. The delay of 441 is longer than one block, so input sample 0
    // comes out in the second block, at offset 185, and the delayed audio has to survive block
    // borders.
    const auto input = testSignal (4 * testPluginHostingBlockSize);
    auto out = testPluginHostingProcess (*plugin, input, {});
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.audio.getSample (ch, i), i < 441 ? 0.0f : input.getSample (ch, i - 441))
                << "channel " << ch << ", sample " << i;
}

TEST_P (TestPluginHosting, SynthPlaysASineOfTheHeldNote)
{
    auto plugin = load ("VelarionTestSynth");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // The note starts in the first block and ends in the third, at offset 188, so it has to sound
    // on through the whole second block.
    const int noteOn = 100, noteOff = 700, length = 4 * testPluginHostingBlockSize;
    // Note 69 is 440 Hz in standard tuning, about 109 samples a period at 48 kHz, so the 600 held
    // samples give some five and a half periods.
    auto out = testPluginHostingProcess (*plugin, juce::AudioBuffer<float> (2, length),
                        { { noteOn, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) },
                          { noteOff, juce::MidiMessage::noteOff (1, 69) } });

    EXPECT_TRUE (TestPlugins::playsHeldNote (out.audio, noteOn, noteOff, testPluginHostingSampleRate));
}

// The last argument names each run after its format. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ from each other.
INSTANTIATE_TEST_SUITE_P (Formats, TestPluginHosting,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return testPluginHostingFormatName (info.param).toStdString(); });

// A hosted VST2 plug-in runs under valgrind without a memory error (JUCE
// writes 8 speakers into the VST2 speaker arrangement while preparing it).
TEST (TestPluginMemory, HostedVst2PluginRunsCleanUnderValgrind)
{
    // A missing valgrind fails the test rather than skipping it, so the memory check can't drop
    // out unnoticed.
    const auto valgrind = juce::File ("/usr/bin/valgrind");
    ASSERT_TRUE (valgrind.existsAsFile()) << "valgrind is needed (scripts/install-packages installs it)";

    // Valgrind has to start the process it watches, so the plug-in is hosted by a separate program
    // and not by this test.
    const auto host = TestHelpers::buildFolder().getChildFile ("tests/plugins/velarion_plugin_host_check");
    ASSERT_TRUE (host.existsAsFile());
    const auto plugin = TestPlugins::file (PluginFormatList::vstIndex, "VelarionTestLatency");
    ASSERT_TRUE (plugin.existsAsFile());

    TimedProcess valgrindRun;
    // With --error-exitcode, valgrind exits with 99 if it found errors and otherwise passes on the
    // host's own code. Exit code 0 therefore stands for both: no reported errors and a host that
    // succeeded.
    ASSERT_TRUE (TimedProcess::run (valgrindRun,
                                    { valgrind.getFullPathName(), "--error-exitcode=99", "-q",
                                      host.getFullPathName(), "VST", plugin.getFullPathName() },
                                    240000)) // seconds on a quiet machine, minutes on a loaded one
        << valgrindRun.describe();
    const auto output = valgrindRun.describe();
    EXPECT_TRUE (valgrindRun.exitedWith (0)) << output;
    EXPECT_FALSE (output.contains ("Invalid write")) << output;
    EXPECT_FALSE (output.contains ("Invalid read")) << output;
    // The host's own line shows that the plug-in really was loaded and run; without it, a host
    // that stopped early with code 0 would pass.
    EXPECT_TRUE (valgrindRun.getStdOut().contains ("VelarionTestLatency ran; latency 441")) << output;
}
