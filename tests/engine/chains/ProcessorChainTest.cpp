/*
 * Plays hosted test plug-ins and one plug-in defined below through processor chains, block by
 * block, and checks the samples, delays, latencies, MIDI and bus layouts that come out. A typical
 * test makes a prepared chain, wraps plug-ins in containers, hands those to the chain, changes a
 * setting and renders again. The render helpers read the end of the last block or look for the
 * first non-zero sample, so they must be given enough blocks for gain changes and delays to pass.
 * The tests on threads hold a chain's locks, or render from inside a plug-in's set-up and
 * deletion, to show that the rendering side does not wait. The bus count tests work on settings
 * read from value trees as well as on a live chain.
 */
#include "engine/chains/ChainSettingsData.h"
#include "engine/processors/ControllerTransformOptions.h"
#include "engine/ids/ControllableIds.h"
#include "engine/graph/PlainAudioProcessor.h"
#include "engine/processors/ProcessorParameterId.h"
#include "control/ControllerManager.h"
#include "library/DataModule.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/ids/ProjectIds.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/processors/processorSettingsContainer.h"
#include "engine/support/ProcessorTestSupport.h"
#include "plugins/TestPlugins.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <condition_variable>
#include <functional>
#include <map>
#include <thread>

namespace
{
// The expected sample counts below follow from these two values. One millisecond is 48 samples, so
// a delay of 10 ms is 480 samples, which is 7 blocks of 64 plus 32 samples.
constexpr double chainRate = 48000.0;
constexpr int processorChainBlockSize = 64;

/** Chains with real hosted test plug-ins, rendered block by block. */
class ProcessorChainTest : public ::testing::Test
{
protected:
    // slot() creates its plug-ins through this list, so the formats have to be there before a test
    // body runs.
    void SetUp() override { PluginFormatList::addFormatsTo (formats); }

    static std::unique_ptr<ProcessorChain> makeChain (int id) { return makePreparedChain (id, chainRate, processorChainBlockSize); }

    // Creates the named test plug-in at the chain's rate and block size and wraps it in a new
    // container. The pointer comes back bare because the chain takes the container over in
    // addPlugin and deletes it on removal; a test must not delete it or use it after that. A
    // plug-in that cannot be created is reported with its error text but does not end the test
    // here.
    PluginContainer* slot (const juce::String& name)
    {
        juce::String error;
        auto plugin = TestPlugins::create (formats, PluginFormatList::vst3Index, name, chainRate, processorChainBlockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return new PluginContainer (std::move (plugin), nullptr);
    }

    /** Renders the impulse at sample 0 of block 0 through blocks of the
        chain and returns the index of the first non-zero output sample. */
    static int firstSoundAt (ProcessorChain& chain, int numBlocks)
    {
        juce::MidiBuffer midi;
        for (int b = 0; b < numBlocks; ++b)
        {
            // The chain writes its output into the buffer it is given, so each block starts from a
            // fresh, cleared one. Otherwise output of the block before would be fed back in as
            // input.
            juce::AudioBuffer<float> buffer (2, processorChainBlockSize);
            buffer.clear();
            if (b == 0)
                buffer.setSample (0, 0, 1.0f), buffer.setSample (1, 0, 1.0f);
            chain.processBlock (buffer, midi);
            // Channel 0 alone is searched, and the block's offset is added to the position in it.
            // A latency of 441 samples shows up in block 6 at sample 57: 6 * 64 + 57 = 441.
            for (int i = 0; i < processorChainBlockSize; ++i)
                if (std::abs (buffer.getSample (0, i)) > 1.0e-6f)
                    return b * processorChainBlockSize + i;
        }
        // Nothing was heard within numBlocks * 64 samples. The 10 blocks the tests use cover 640
        // samples, enough for delays of 441 and 480.
        return -1;
    }

    // Feeds a constant level and returns the very last sample rendered, when gain changes have
    // settled. The number of blocks must be at least 1, as the buffer has no channels before the
    // first pass. It must also outlast the chain's latency: with 441 samples of latency, 2 blocks
    // end at sample 127 and would still be silent, while 12 blocks end at sample 767.
    static float render (ProcessorChain& chain, float value, int blocks = 2)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer;
        for (int b = 0; b < blocks; ++b)
        {
            buffer = MidiTest::constantBlock (2, processorChainBlockSize, value);
            chain.processBlock (buffer, midi);
        }
        return buffer.getSample (0, processorChainBlockSize - 1);
    }

    juce::AudioPluginFormatManager formats;
};
} // namespace

TEST_F (ProcessorChainTest, EmptyChainPassesItsInputThroughGainsAndDelay)
{
    auto chain = makeChain (500);
    chain->setInputGain (0.5f);
    chain->setOutputGain (0.5f);
    // Both gains apply in turn: 1.0 * 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ (render (*chain, 1.0f), 0.25f);

    chain->setInputGain (1.0f);
    chain->setOutputGain (1.0f);
    chain->setManualDelayMs (10.0f);
    chain->setDelayMode (ProcessorChain::manualDelay);
    EXPECT_EQ (chain->getDelaySamples(), 480);
    EXPECT_EQ (chain->getLatencySamples(), 480);
    // The render above has already sent ones through this chain. Finding the first sound at
    // exactly 480 also requires that none of them come out of the delay once it is switched on.
    EXPECT_EQ (firstSoundAt (*chain, 10), 480);

    // Limited to one second of samples.
    chain->setManualDelayMs (2000.0f);
    EXPECT_EQ (chain->getDelaySamples(), 48000);

    // The 2000 ms setting stays in place, but without a delay mode it no longer counts towards the
    // latency.
    chain->setDelayMode (ProcessorChain::noDelay);
    EXPECT_EQ (chain->getLatencySamples(), 0);
}

TEST_F (ProcessorChainTest, HostedPluginsRunInSeriesAndTheirLatencyAddsUp)
{
    auto chain = makeChain (501);
    auto* latency = slot ("VelarionTestLatency");
    auto* gain = slot ("VelarionTestGain");
    // An index of -1 appends, so the latency plug-in ends up at 0 and the gain at 1.
    chain->addPlugin (latency, -1);
    chain->addPlugin (gain, -1);
    chain->addPlugin (gain, 0); // already there: stays where it is
    ASSERT_EQ (chain->getNumPlugins(), 2);
    EXPECT_EQ (chain->getPlugin (1), gain);
    EXPECT_TRUE (gain->isInsideChain());
    EXPECT_EQ (chain->getPluginLatency(), 441);
    EXPECT_EQ (chain->getLatencySamples(), 441);

    TestPlugins::findParameter (*gain->getPlugin(), "Gain")->setValueNotifyingHost (0.5f);
    EXPECT_EQ (firstSoundAt (*chain, 10), 441);
    // Twelve blocks are needed here because the sound arrives 441 samples late; the default of two
    // would return silence.
    EXPECT_NEAR (render (*chain, 1.0f, 12), 0.5f, 1.0e-6f);

    // A bypassed or disabled slot no longer counts; a disabled one is skipped at once.
    latency->setBypassed (true, false);
    EXPECT_EQ (chain->getLatencySamples(), 0);
    latency->setBypassed (false, false);
    EXPECT_EQ (chain->getLatencySamples(), 441);
    // The latency slot is active again at this point, so the render still needs its 12 blocks.
    // With the gain slot left out, the input of 1 arrives unchanged instead of at 0.5.
    gain->setProcessingEnabled (false, false);
    EXPECT_NEAR (render (*chain, 1.0f, 12), 1.0f, 1.0e-6f) << "the disabled gain slot is not run, not faded";

    // Plug-in latency plus the manual delay.
    chain->setManualDelayMs (10.0f);
    chain->setDelayMode (ProcessorChain::manualDelay);
    EXPECT_EQ (chain->getLatencySamples(), 441 + 480);

    // Index 5 lies past the end of a chain with two slots, so the plug-in lands in the last place,
    // index 1, and the gain moves up to 0.
    chain->movePlugin (5, latency);
    EXPECT_EQ (chain->getPlugin (1), latency);
    chain->removePlugin (latency);
    EXPECT_EQ (chain->getNumPlugins(), 1);
    // The removed slot's 441 samples leave the sum, and the 480 of the manual delay remain.
    EXPECT_EQ (chain->getLatencySamples(), 480);
}

// A plug-in that has played in one chain and is moved into another one:
// the host must not lay out a plug-in that is still active (a VST3 plug-in
// refuses that), so the move leaves it playing in its new chain.
TEST_F (ProcessorChainTest, APluginMovedIntoAnotherChainPlaysThere)
{
    auto vocals = makeChain (503), keys = makeChain (504);
    // One channel in and out, as a chain made with the chain settings'
    // default counts; the stereo plug-ins keep their own layout.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    for (auto* chain : { vocals.get(), keys.get() })
        chain->setBusesLayoutAndRebuild (mono);
    auto* gain = slot ("VelarionTestGain");
    auto* wide = slot ("VelarionTestWideEditor");
    vocals->addPlugin (gain, -1);
    keys->addPlugin (wide, -1);
    TestPlugins::findParameter (*gain->getPlugin(), "Gain")->setValueNotifyingHost (0.5f);
    // Both chains render before the move so that the plug-ins are active when it happens. Without
    // these blocks the move would only meet plug-ins that have never played.
    EXPECT_NEAR (render (*vocals, 1.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (render (*keys, 1.0f), 1.0f, 1.0e-6f);

    // The call goes to the chain that gives the plug-in up; the target chain and the place in it
    // follow, with -1 again meaning the end.
    keys->movePluginToChain (wide, vocals.get(), -1);
    ASSERT_EQ (vocals->getNumPlugins(), 2);
    EXPECT_EQ (vocals->getPlugin (1), wide);
    EXPECT_EQ (keys->getNumPlugins(), 0);
    EXPECT_NEAR (render (*vocals, 1.0f, 3), 0.5f, 1.0e-6f) << "the moved plug-in passes the gain's sound on";
    EXPECT_NEAR (render (*keys, 1.0f), 1.0f, 1.0e-6f) << "the emptied chain passes its input";
}

TEST_F (ProcessorChainTest, StatesOfTheChainItself)
{
    struct Case
    {
        const char* what;
        bool enabled, bypassed, muted, soloMuted;
        float expected; // input 1, gain plug-in at 0.5, chain output gain 0.5
    };
    // An input of 1 meets a gain slot at 0.5 and an output gain of 0.5. Enabled, both apply: 0.25.
    // Bypassed while enabled skips the slot but keeps the output gain: 0.5. Bypassed while
    // disabled skips both: 1.0. Disabled without bypass, and either kind of mute, gives silence.
    // Bypass therefore decides whether a disabled chain passes its input or stops it.
    const Case cases[] = {
        { "enabled", true, false, false, false, 0.25f },
        { "bypassed and enabled: only the output gain", true, true, false, false, 0.5f },
        { "bypassed and disabled: passes unchanged", false, true, false, false, 1.0f },
        { "disabled", false, false, false, false, 0.0f },
        { "muted", true, false, true, false, 0.0f },
        { "solo muted", true, false, false, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto chain = makeChain (502);
        auto* gain = slot ("VelarionTestGain");
        chain->addPlugin (gain, -1);
        TestPlugins::findParameter (*gain->getPlugin(), "Gain")->setValueNotifyingHost (0.5f);
        chain->setOutputGain (0.5f);
        // The chain plays once in its normal state first, so the states below are switched on a
        // running chain with settled gains. The three blocks rendered afterwards leave time for
        // the switch itself.
        render (*chain, 1.0f);

        chain->setProcessingEnabled (c.enabled, false);
        chain->setBypassed (c.bypassed, false);
        chain->setAudioMuted (c.muted, false);
        chain->setSoloMuted (c.soloMuted);
        EXPECT_NEAR (render (*chain, 1.0f, 3), c.expected, 1.0e-6f) << c.what;
    }
}

TEST_F (ProcessorChainTest, TimeAlignGroupDelaysTheShorterChain)
{
    auto a = makeChain (503);
    auto b = makeChain (504);
    auto c = makeChain (505);
    a->addPlugin (slot ("VelarionTestLatency"), -1);
    c->addPlugin (slot ("VelarionTestLatency"), -1);

    // The chains a and c have 441 samples of plug-in latency and b has none. The unique pointers
    // above keep ownership; this list and the copies of it inside the aligner callbacks hold bare
    // pointers.
    juce::Array<ProcessorChain*> all { a.get(), b.get(), c.get() };
    for (auto* chain : all)
        chain->setGroupAligner ([all] (int group) { ProcessorChain::alignGroup (all, group); });

    for (auto* chain : { a.get(), b.get() })
    {
        // The aligner callbacks must be in place before this point, since it is through them that
        // a change of group or mode reaches the other chains. The chain c is left out on purpose,
        // to show that being in the list is not enough to be delayed.
        chain->setTimeAlignGroup (3);
        chain->setDelayMode (ProcessorChain::groupAlignedDelay);
    }

    // The longest latency in the group sets the target of 441. The chain a gets 441 - 441 = 0 and
    // b gets 441 - 0 = 441, so both report the same total.
    EXPECT_EQ (a->getDelaySamples(), 0);
    EXPECT_EQ (b->getDelaySamples(), 441);
    EXPECT_EQ (a->getLatencySamples(), 441);
    EXPECT_EQ (b->getLatencySamples(), 441);
    EXPECT_EQ (c->getDelaySamples(), 0) << "not in the group's mode";
    EXPECT_EQ (firstSoundAt (*b, 10), 441);

    // The longer chain's latency goes: the group lines up again.
    a->getPlugin (0)->setBypassed (true, false);
    // The test does not call alignGroup itself: the bypass in a changes a's latency to 0, and that
    // change alone has to bring b's delay down.
    EXPECT_EQ (b->getDelaySamples(), 0);
    EXPECT_EQ (b->getLatencySamples(), 0);

    a->getPlugin (0)->setBypassed (false, false);
    // The chain a is back at 441 samples here. If b were still compared with group 3 its delay
    // would be 441 again, so a result of 0 shows that the new group number is used.
    b->setTimeAlignGroup (4);
    EXPECT_EQ (b->getDelaySamples(), 0) << "alone in its new group";
}

TEST_F (ProcessorChainTest, ManualDelayFollowsTheSampleRate)
{
    auto chain = makeChain (506);
    chain->setManualDelayMs (10.0f);
    chain->setDelayMode (ProcessorChain::manualDelay);
    EXPECT_EQ (chain->getDelaySamples(), 480);

    // The delay is kept in milliseconds and converted again for the new rate: 10 ms is 480 samples
    // at 48000 and 960 at 96000.
    chain->prepareToPlay (96000.0, processorChainBlockSize);
    EXPECT_EQ (chain->getDelaySamples(), 960);
    EXPECT_EQ (chain->getLatencySamples(), 960);

    // A group delay kept across a rate change is limited to the new capacity.
    chain->setDelayMode (ProcessorChain::groupAlignedDelay);
    // An alignment delay is given in samples, not in milliseconds, so a new rate does not scale
    // it. At 96000 the one-second limit leaves 90000 untouched; at 44100 the same limit cuts it to
    // 44100.
    chain->setAlignmentDelay (90000);
    EXPECT_EQ (chain->getDelaySamples(), 90000);
    chain->prepareToPlay (44100.0, processorChainBlockSize);
    EXPECT_EQ (chain->getDelaySamples(), 44100);
}

TEST_F (ProcessorChainTest, BusyLocksCostOneSilentBlockAndMidiStillPassesTheRules)
{
    auto chain = makeChain (507);
    chain->getMidiProperties().modifiers.transpose = 12;
    chain->getMidiProperties().modifiers.modifiersEnabled = true;

    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;

    // The two locks are held in turn, as a block must give up at once on either of them.
    for (auto* lock : { &chain->getListLock(), &chain->getRemovalLock() })
    {
        // The flags are reset before the thread starts. A value left from the first pass would let
        // the wait below return before the second lock is held.
        held = release = false;
        std::thread holder ([&]
                            {
                                // The chain's lock stays held for the whole life of this thread.
                                // Waiting on the condition variable gives back the mutex m, not
                                // the chain's lock.
                                const ChainEditLock::ScopedLockType sl (*lock);
                                std::unique_lock<std::mutex> lk (m);
                                held = true;
                                cv.notify_all();
                                cv.wait (lk, [&] { return release; });
                            });
        {
            // The block must not start until the lock is surely held, or it could get the lock
            // first and play normally.
            std::unique_lock<std::mutex> lk (m);
            cv.wait (lk, [&] { return held; });
        }

        auto buffer = MidiTest::constantBlock (2, processorChainBlockSize, 1.0f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // The holder lets go only after release is set further down, on this same thread. A
        // processBlock that waited for the lock would therefore hang the test here, not merely be
        // slow.
        chain->processBlock (buffer, midi);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, (double) TestHelpers::generousMs (50)) << "no wait";
        EXPECT_EQ (buffer.getMagnitude (0, processorChainBlockSize), 0.0f);

        ASSERT_EQ (midi.getNumEvents(), 1);
        for (const auto meta : midi)
            EXPECT_EQ (meta.getMessage().getNoteNumber(), 72) << "transposed as in any other block";

        {
            // The flag changes under m so that the holder cannot check it, miss the notification
            // and then wait for ever.
            std::lock_guard<std::mutex> lk (m);
            release = true;
        }
        cv.notify_all();
        // Joining makes sure the chain's lock is free before the next block, which has to be
        // audible again.
        holder.join();

        // The note off of a later block is transposed the same way: nothing hangs.
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        buffer = MidiTest::constantBlock (2, processorChainBlockSize, 1.0f);
        chain->processBlock (buffer, off);
        ASSERT_EQ (off.getNumEvents(), 1);
        for (const auto meta : off)
            EXPECT_EQ (meta.getMessage().getNoteNumber(), 72);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f) << "free again";
    }

    // A muted chain's MIDI stays muted while busy.
    chain->getMidiProperties().midiMute = true;
    const ChainEditLock::ScopedLockType sl (chain->getListLock()); // held here, tried by the block on another thread
    std::thread busy ([&] {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        auto buffer = MidiTest::constantBlock (2, processorChainBlockSize, 1.0f);
        chain->processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
    });
    // The join comes before sl leaves its scope, so the lock is held for the whole of the other
    // thread's block.
    busy.join();
}

// A note held while the chain's transpose or channel change is altered
// still ends (tests/library/snapshots checks settings and snapshot recalls): the hosted synth falls
// silent, and the MIDI the synth received (the chain's thru) pairs every
// note on with a note off.
TEST_F (ProcessorChainTest, ANoteHeldWhileTheMidiRulesChangeStillEnds)
{
    struct Case
    {
        const char* what;
        std::function<void (ProcessorChain&)> change;
    };

    // The chain starts out with transpose 12. A note 60 then reaches the synth as 72, and after a
    // change to transpose 5 a note off worked out afresh would be 65 and leave 72 sounding. The
    // same happens with a new channel, or with the modifiers switched off, when the note off would
    // be 60. So a note off has to follow the rules its note on was played with.
    const Case cases[] = {
        { "transpose", [] (ProcessorChain& c) { c.getMidiProperties().modifiers.transpose = 5; } },
        { "channel change", [] (ProcessorChain& c) { c.getMidiProperties().modifiers.channelChange = 9; } },
        { "modifiers off", [] (ProcessorChain& c) { c.getMidiProperties().modifiers.modifiersEnabled = false; } },
        { "rules copied",
          [] (ProcessorChain& c)
          {
              processorSettingsContainer settings;
              // The chain's own settings are captured first, so the copy back differs from them in
              // the two modifiers set below. This takes the path through copyFrom instead of
              // writing to the rules directly.
              settings.captureFrom (&c);
              settings.getMidi().modifiers.transpose = -7;
              settings.getMidi().modifiers.channelChange = 4;
              c.getMidiProperties().copyFrom (settings.getMidi(), true);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto chain = makeChain (510);
        chain->addPlugin (slot ("VelarionTestSynth"), -1);
        auto& rules = chain->getMidiProperties();
        rules.midiThru = true;
        rules.modifiers.modifiersEnabled = true;
        rules.modifiers.transpose = 12;
        rules.modifiers.channelChange = 2;

        const auto played = MidiTest::playNoteAcrossARuleChange (*chain, processorChainBlockSize, [&] { c.change (*chain); });
        EXPECT_GT (played.levelWhileHeld, 0.1f);
        EXPECT_GT (played.levelAfterChange, 0.1f) << "still sounding";
        EXPECT_EQ (played.levelAfterRelease, 0.0f) << "silent once released";
        // Exactly one note on: the change must not stop the held note and start it again under the
        // new rules.
        EXPECT_EQ (played.noteOns, 1);
        EXPECT_TRUE (played.unreleased.empty());
    }
}

TEST_F (ProcessorChainTest, BusLayoutsWithSideChainAuxAndCappedCounts)
{
    auto chain = makeChain (508);
    auto* gain = slot ("VelarionTestGain");
    chain->addPlugin (gain, -1);

    ChainSettingsData settings;
    chain->getChainSettings (settings);
    settings.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() };
    settings.outputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    settings.name = "Vocals";
    chain->applyChainSettings (settings, true, true);

    EXPECT_EQ (chain->getName(), "Vocals");
    ASSERT_EQ (chain->getBusCount (true), 2);
    EXPECT_EQ (chain->getBus (true, 1)->getName(), "Side Chain");
    // Two main channels plus one of the side chain make 3 inputs; two main plus two aux channels
    // make 4 outputs.
    EXPECT_EQ (chain->getTotalNumInputChannels(), 3);
    EXPECT_EQ (chain->getTotalNumOutputChannels(), 4);
    EXPECT_TRUE (gain->isLayoutRefused()) << "a stereo plug-in keeps its own layout";

    // The main buses still run through the plug-in, the rest passes.
    TestPlugins::findParameter (*gain->getPlugin(), "Gain")->setValueNotifyingHost (0.5f);
    // One buffer serves for input and output, so it is as wide as the larger count, 4.
    juce::AudioBuffer<float> buffer (4, processorChainBlockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 2; ++b)
    {
        for (int c = 0; c < 4; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, processorChainBlockSize);
        chain->processBlock (buffer, midi);
    }
    // Channel 0 belongs to the main bus and passes the gain slot: 1.0 * 0.5. Channel 2 lies beyond
    // the main pair and keeps its level of 1.
    EXPECT_NEAR (buffer.getSample (0, 10), 0.5f, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (2, 10), 1.0f, 1.0e-6f);

    // Back to stereo: the plug-in takes the layout again.
    settings.inputBuses = { juce::AudioChannelSet::stereo() };
    settings.outputBuses = { juce::AudioChannelSet::stereo() };
    chain->applyChainSettings (settings, false, true);
    EXPECT_EQ (chain->getBusCount (true), 1);
    EXPECT_FALSE (gain->isLayoutRefused());

    // Counts from a tree, however large, are limited.
    juce::ValueTree tree (ProjectIds::ChainSettings);
    tree.setProperty (ProjectIds::ChainInputCount, 1000000, nullptr);
    tree.setProperty (ProjectIds::ChainOutputCount, 2, nullptr);
    tree.setProperty (ProjectIds::SideChainCount, 0, nullptr);
    // This count does not fit into 32 bits, and its low 32 bits are all zero. Narrowed to an int
    // before the limit is applied it would become 0 and the aux bus would vanish; the test expects
    // a second bus of 64 channels.
    tree.setProperty (ProjectIds::AuxCount, (juce::int64) 1 << 40, nullptr);
    ChainSettingsData read;
    read.readBusCounts (tree);
    ASSERT_EQ (read.inputBuses.size(), 1);
    EXPECT_EQ (read.inputBuses[0].size(), 64);
    ASSERT_EQ (read.outputBuses.size(), 2);
    EXPECT_EQ (read.outputBuses[1].size(), 64);

    juce::AudioProcessor::BusesLayout huge;
    // The limit of 64 holds for a layout set directly on the chain as well, not just for counts
    // read from a tree.
    huge.inputBuses.add (juce::AudioChannelSet::discreteChannels (5000));
    huge.outputBuses.add (juce::AudioChannelSet::stereo());
    chain->setBusesLayoutAndRebuild (huge);
    EXPECT_EQ (chain->getTotalNumInputChannels(), 64);

    juce::ValueTree legacy (ProjectIds::ChainSettings);
    legacy.setProperty (ProjectIds::ChainIOcount, 2, nullptr);
    // The single count of 2 supplies both the inputs and the outputs. As read still holds the
    // 64-channel buses from above, this also shows that reading replaces the old buses and does
    // not add to them.
    read.readBusCounts (legacy);
    EXPECT_EQ (read.inputBuses, juce::Array<juce::AudioChannelSet> { juce::AudioChannelSet::stereo() });
    EXPECT_EQ (read.outputBuses.size(), 1);
}

// A controller can put a chain on the listen bus: "PFL/Solo" sits in the
// chain's "Processing State" group and switches the exclusive listening.
TEST_F (ProcessorChainTest, PflSoloIsAControllableParameterOfChains)
{
    // Declared before the chains, so it is destroyed after them; they are given its bare pointer.
    DataModule::Ptr dataModule (DataModule::createWithoutAudioCore());
    ProcessorChain first (dataModule.get()), second (dataModule.get());
    first.setProcessorId (3001);
    second.setProcessorId (3002);

    juce::ValueTree parent ("Parameters");
    first.getParameterTree (parent);
    auto group = parent.getChild (0);
    ASSERT_EQ (group.getProperty (ControllableIds::ctrl_ParameterName).toString(), "Processing State");
    // The lookup goes by position: the first group in the tree, then the last parameter in that
    // group. Adding a parameter after this one would break the test.
    auto last = group.getChild (group.getNumChildren() - 1);
    EXPECT_EQ (last.getProperty (ControllableIds::ctrl_ParameterName).toString(), "PFL/Solo");
    EXPECT_EQ ((int) last.getProperty (ControllableIds::ctrl_ParameterId), ProcessorParameterId::pflSolo);

    ControllerTransformOptions transform;
    EXPECT_EQ (first.getParameterValue (ProcessorParameterId::pflSolo), 0.0f);
    EXPECT_TRUE (first.setParameterFromControl (ProcessorParameterId::pflSolo, transform, nullptr, 1.0f));
    EXPECT_TRUE (first.isListening());
    EXPECT_EQ (first.getParameterValue (ProcessorParameterId::pflSolo), 1.0f);

    // Listening is exclusive: the second chain takes it over.
    EXPECT_TRUE (second.setParameterFromControl (ProcessorParameterId::pflSolo, transform, nullptr, 1.0f));
    EXPECT_TRUE (second.isListening());
    EXPECT_FALSE (first.isListening());

    EXPECT_TRUE (second.setParameterFromControl (ProcessorParameterId::pflSolo, transform, nullptr, 0.0f));
    EXPECT_FALSE (second.isListening());
    // An id the chain does not take is refused by the setter and read as -1, a value that the
    // switch, with its 0 and 1, does not return.
    EXPECT_FALSE (second.setParameterFromControl (0x3009, transform, nullptr, 1.0f));
    EXPECT_EQ (second.getParameterValue (0x3009), -1.0f);
}

// Counts read back from an XML chain file arrive as text.
TEST_F (ProcessorChainTest, BusCountsReadAsTextFromXml)
{
    juce::ValueTree stored (ProjectIds::ChainSettings);
    stored.setProperty (ProjectIds::ChainInputCount, 2, nullptr);
    stored.setProperty (ProjectIds::ChainOutputCount, 6, nullptr);
    stored.setProperty (ProjectIds::SideChainCount, 0, nullptr);
    stored.setProperty (ProjectIds::AuxCount, 2, nullptr);
    // The round trip turns the integers into strings, since XML attributes are text. The counts
    // must come out as they would from the integers, and the zero must still mean no side chain
    // bus.
    auto reread = juce::ValueTree::fromXml (stored.toXmlString());

    ChainSettingsData fromText;
    fromText.readBusCounts (reread);
    ASSERT_EQ (fromText.inputBuses.size(), 1);
    ASSERT_EQ (fromText.outputBuses.size(), 2);
    EXPECT_EQ (fromText.inputBuses[0].size(), 2);
    EXPECT_EQ (fromText.outputBuses[0].size(), 6);
    EXPECT_EQ (fromText.outputBuses[1].size(), 2);

    reread.setProperty (ProjectIds::ChainInputCount, "two", nullptr); // not a number: the default
    fromText.readBusCounts (reread);
    // The default is one channel; the 2 read into the same object before must not survive.
    EXPECT_EQ (fromText.inputBuses[0].size(), 1);
}

namespace
{
/** A plug-in that, while it is prepared, released and deleted, has the
    chain render a block on another thread (as the audio thread would) and
    keeps how loud that block came out. */
class RenderWhileSetUpPlugin : public PlainAudioProcessor<juce::AudioPluginInstance>
{
public:
    RenderWhileSetUpPlugin (ProcessorChain& c, std::vector<float>& levels) : chain (c), heard (levels)
    {
        // Two channels in and out, the same as the chain it joins.
        setPlayConfigDetails (2, 2, chainRate, processorChainBlockSize);
    }

    ~RenderWhileSetUpPlugin() override { renderElsewhere(); }

    void prepareToPlay (double, int) override { renderElsewhere(); }
    void releaseResources() override { renderElsewhere(); }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = getName(); }
    const juce::String getName() const override { return "RenderWhileSetUp"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

private:
    // Renders one block of ones through the chain on a second thread and waits for it to finish.
    // If the caller holds one of the chain's locks during set-up or deletion, the block cannot get
    // it and comes out silent, which the stored level reveals. Because of the join, one thread at
    // a time touches the list of levels, so it needs no lock.
    void renderElsewhere()
    {
        std::thread audio ([this] {
            juce::AudioBuffer<float> buffer (2, processorChainBlockSize);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, processorChainBlockSize);
            juce::MidiBuffer midi;
            chain.processBlock (buffer, midi);
            heard.push_back (buffer.getSample (0, processorChainBlockSize - 1));
        });
        audio.join();
    }

    // Both references are used in the destructor too, so the chain and the list of levels must
    // outlive the plug-in.
    ProcessorChain& chain;
    std::vector<float>& heard;
};
} // namespace

// Preparing a plug-in that joins the chain and releasing and deleting one
// that leaves it can take long: the chain keeps playing meanwhile instead of
// skipping blocks.
TEST_F (ProcessorChainTest, ASlotIsSetUpAndDeletedWhileTheChainKeepsPlaying)
{
    auto chain = makeChain (520);
    auto* gain = slot ("VelarionTestGain");
    chain->addPlugin (gain, -1);
    TestPlugins::findParameter (*gain->getPlugin(), "Gain")->setValueNotifyingHost (0.5f);
    // Lets the gain settle, so that a block rendered from now on gives exactly 0.5 and a skipped
    // one gives 0.
    render (*chain, 1.0f, 4);

    std::vector<float> heard;
    auto* joining = new PluginContainer (std::make_unique<RenderWhileSetUpPlugin> (*chain, heard), nullptr);
    joining->setProcessingEnabled (false, false); // only its set-up matters here
    chain->addPlugin (joining, -1);
    ASSERT_FALSE (heard.empty()) << "the slot was prepared";
    for (auto level : heard)
        EXPECT_FLOAT_EQ (level, 0.5f) << "the chain played on while the slot was prepared";

    // Drops the levels from the set-up, so that the checks below see those of the release and the
    // deletion. After the removal the joining pointer must not be used.
    heard.clear();
    chain->removePlugin (joining);
    ASSERT_FALSE (heard.empty()) << "the slot was released and deleted";
    for (auto level : heard)
        EXPECT_FLOAT_EQ (level, 0.5f) << "the chain played on while the slot was released and deleted";
    EXPECT_EQ (chain->getNumPlugins(), 1);
}

// The chain works on a buffer as wide as itself in place, and copies a
// narrower one into its own work buffer: every width of buffer the graph may
// hand it plays the same samples through gain ramps, bypass, mute, a slot
// and the delay, and the channels past the chain's are silent.
TEST_F (ProcessorChainTest, EveryBufferWidthPlaysTheSameSamples)
{
    constexpr int numBlocks = 12;
    std::map<int, std::vector<juce::AudioBuffer<float>>> outputs;

    // Against a chain of two channels these widths are narrower, equal and wider. Each gets a
    // chain of its own, so the three runs begin in the same state.
    for (const int width : { 1, 2, 4 })
    {
        auto chain = makeChain (560 + width);
        auto* gain = slot ("VelarionTestGain");
        chain->addPlugin (gain, -1);
        TestPlugins::findParameter (*gain->getPlugin(), "Gain")->setValueNotifyingHost (0.5f);
        // One millisecond is 48 samples, less than a block. The first 48 samples of a block thus
        // come from the block before, and an error in what the delay keeps between blocks shows
        // up.
        chain->setManualDelayMs (1.0f);
        chain->setDelayMode (ProcessorChain::manualDelay);

        juce::MidiBuffer midi;
        for (int b = 0; b < numBlocks; ++b)
        {
            // Each change falls on a block boundary and at the same block for every width. The
            // unchanged blocks in between, such as 4 and 7, show the settled state after a
            // transition.
            switch (b)
            {
                case 2:  chain->setInputGain (0.25f); break;
                case 3:  chain->setOutputGain (2.0f); break;
                case 5:  chain->setBypassed (true, false); break;
                case 6:  chain->setBypassed (false, false); break;
                case 8:  chain->setAudioMuted (true, false); break;
                case 9:  chain->setAudioMuted (false, false); break;
                case 10: gain->setBypassed (true, false); break;
                default: break;
            }

            juce::AudioBuffer<float> buffer (width, processorChainBlockSize);
            // The pattern does not depend on the width, so shared channels get identical input.
            // Its values run from -0.5 to 31/64 in steps of 1/64, which a float holds exactly. As
            // 7 and 64 share no factor, the 64 samples of a block all differ, and the offset of 5
            // per channel tells swapped channels apart.
            for (int c = 0; c < width; ++c)
                for (int i = 0; i < processorChainBlockSize; ++i)
                    buffer.setSample (c, i, (float) ((i * 7 + b * 13 + c * 5) % 64 - 32) / 64.0f);
            chain->processBlock (buffer, midi);
            outputs[width].push_back (buffer);
        }
    }

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto& narrow = outputs[1][(size_t) b];
        const auto& exact = outputs[2][(size_t) b];
        const auto& wide = outputs[4][(size_t) b];
        // The values are compared for equality, without a tolerance: working in place and working
        // on a copy must do the same arithmetic. The narrow buffer has just channel 0 to compare.
        for (int i = 0; i < processorChainBlockSize; ++i)
        {
            EXPECT_EQ (narrow.getSample (0, i), exact.getSample (0, i)) << "block " << b << ", sample " << i;
            EXPECT_EQ (wide.getSample (0, i), exact.getSample (0, i)) << "block " << b << ", sample " << i;
            EXPECT_EQ (wide.getSample (1, i), exact.getSample (1, i)) << "block " << b << ", sample " << i;
        }
        // Channels 2 and 3 were filled with the pattern as well, so the chain itself has to clear
        // them.
        EXPECT_EQ (wide.getMagnitude (2, 0, processorChainBlockSize), 0.0f) << "block " << b;
        EXPECT_EQ (wide.getMagnitude (3, 0, processorChainBlockSize), 0.0f) << "block " << b;
    }
    // If nothing played at all, the comparisons above would still hold, as silence equals silence.
    // This check rules that out.
    EXPECT_GT (outputs[2].back().getMagnitude (0, 0, processorChainBlockSize), 0.0f) << "the last block is heard";
}
