// Slots prepared again at other rates and block sizes without being released
// in between, as chains and the graph do: the hosted plug-in (VST2 and VST3)
// must be set up again each time, so that it runs at the new rate and never
// gets a block larger than the one it was set up for.  The recording test
// plug-in reports what it was prepared with and how many blocks were larger.
// The chain and graph cases also run under valgrind.
#include "engine/support/ChainManagerTestSupport.h"
#include "engine/support/JackDummyServer.h"
#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include "library/plugins/PluginSlots.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>
#include <cstring>
#include <ostream>

namespace
{
const juce::String recorderName ("VelarionTestRecorder");

struct Recorded
{
    double rate = 0.0;
    int blockSize = 0, prepareCalls = 0, blocks = 0, oversizedBlocks = 0;

    friend std::ostream& operator<< (std::ostream& out, const Recorded& r)
    {
        return out << "prepared at " << r.rate << " Hz / " << r.blockSize << " (" << r.prepareCalls
                   << " preparations), " << r.blocks << " blocks, " << r.oversizedBlocks << " too large";
    }
};

/** The recorder's XML in a block of state: a VST2 host wraps the plug-in's
    chunk in a bank, so it is found by the header that the plug-in writes in
    front of it ("VC2!", a size, the text); a VST3 host's state is XML that
    holds the component's state in base 64, behind the same header. */
std::unique_ptr<juce::XmlElement> findRecorderState (const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const char*> (state.getData());
    const auto size = state.getSize();
    for (size_t i = 0; i + 8 < size; ++i)
    {
        if (std::memcmp (bytes + i, "VC2!", 4) != 0)
            continue;

        const auto* text = bytes + i + 8;
        auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) strnlen (text, size - i - 8)));
        if (xml == nullptr)
            continue;
        if (xml->hasTagName ("VelarionTestRecorderState"))
            return xml;

        for (auto* part : xml->getChildIterator())
        {
            juce::MemoryBlock decoded;
            if (decoded.fromBase64Encoding (part->getAllSubText().trim()))
                if (auto found = findRecorderState (decoded))
                    return found;
        }
    }
    return {};
}

/** What the recorder reports through its state. */
Recorded recordedBy (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);

    Recorded result;
    if (auto xml = findRecorderState (state))
    {
        result.rate = xml->getDoubleAttribute ("preparedRate");
        result.blockSize = xml->getIntAttribute ("preparedBlockSize");
        result.prepareCalls = xml->getIntAttribute ("prepareCalls");
        result.blocks = xml->getIntAttribute ("blocks");
        result.oversizedBlocks = xml->getIntAttribute ("oversizedBlocks");
    }
    return result;
}

Recorded recordedBy (PluginContainer& slot) { return recordedBy (*slot.getPlugin()); }

struct Setting
{
    double rate;
    int blockSize;
};

/** Small first, then larger: a plug-in left at its first set-up gets blocks
    larger than it was prepared for, and the other rates. */
const Setting settings[] = { { 48000.0, 64 }, { 44100.0, 512 }, { 96000.0, 1024 }, { 48000.0, 256 } };

class RePreparedSlot : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { rig.know (GetParam(), recorderName); }

    /** A recording slot standing alone as a node of the rig's graph, between
        the hardware input and output. */
    PluginContainer* addGraphSlot (juce::uint32 nodeId)
    {
        auto& formats = rig.dataModule->getPluginManager().getFormatManager();
        auto description = TestPlugins::describe (formats, GetParam(), recorderName);
        EXPECT_NE (description, nullptr);
        if (description == nullptr)
            return nullptr;

        auto* slot = rig.dataModule->getPluginSlots().loadPlugin (*description, 0, false, nullptr);
        EXPECT_NE (slot, nullptr);
        if (slot == nullptr)
            return nullptr;

        rig.router.addNode (slot, nodeId);
        for (int ch = 0; ch < 2; ++ch)
        {
            rig.router.addConnection (Router::hardwareInputNodeId, nodeId, ch, ch, 0);
            rig.router.addConnection (nodeId, Router::hardwareOutputNodeId, ch, ch, 0);
        }
        return slot;
    }

    ChainRig rig;
};

void expectSetUpFor (PluginContainer& slot, const Setting& setting, const char* where)
{
    const auto recorded = recordedBy (slot);
    EXPECT_EQ (recorded.rate, setting.rate) << where << ": " << recorded;
    EXPECT_EQ (recorded.blockSize, setting.blockSize) << where << ": " << recorded;
    EXPECT_EQ (recorded.oversizedBlocks, 0) << where << ": " << recorded;
}
} // namespace

TEST_P (RePreparedSlot, AChainSetsItsPluginsUpAgainAtEveryNewRateAndSize)
{
    auto* chain = rig.chain ("Recorded");
    auto* slot = rig.addSlot (*chain, GetParam(), recorderName);
    ASSERT_NE (slot, nullptr);

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (juce::String (setting.rate) + " Hz, " + juce::String (setting.blockSize));
        chain->prepareToPlay (setting.rate, setting.blockSize);

        const int blocksBefore = recordedBy (*slot).blocks;
        juce::AudioBuffer<float> buffer (juce::jmax (2, chain->getTotalNumInputChannels(),
                                                     chain->getTotalNumOutputChannels()),
                                         setting.blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            chain->processBlock (buffer, midi);
        }

        expectSetUpFor (*slot, setting, "chain");
        EXPECT_EQ (recordedBy (*slot).blocks, blocksBefore + 4) << "the chain played the slot";
    }
}

TEST_P (RePreparedSlot, TheGraphSetsItsNodesUpAgainAtEveryNewRateAndSize)
{
    auto* slot = addGraphSlot (900);
    ASSERT_NE (slot, nullptr);
    rig.router.startWorkers();

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (juce::String (setting.rate) + " Hz, " + juce::String (setting.blockSize));
        rig.router.prepareToPlay (setting.rate, setting.blockSize);

        const int blocksBefore = recordedBy (*slot).blocks;
        juce::AudioBuffer<float> buffer (rig.router.getTotalNumOutputChannels(), setting.blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            rig.router.processBlock (buffer, midi);
        }

        expectSetUpFor (*slot, setting, "graph");
        EXPECT_GE (recordedBy (*slot).blocks, blocksBefore + 4) << "the graph played the slot";
    }

    rig.router.stopWorkers();
}

// The rig set up at 64 frames before the device starts with larger blocks
// (the device start prepares the graph again, without releasing it), then
// prepared again at other rates and sizes while the device plays.
TEST_P (RePreparedSlot, SlotsInTheGraphAndInAChainFollowWhileADevicePlays)
{
    JackDummyServer server;
    ASSERT_TRUE (server.start (48000, 256)) << server.getError();

    auto* standAlone = addGraphSlot (900);
    auto* chain = rig.chain ("Recorded");
    auto* chained = rig.addSlot (*chain, GetParam(), recorderName);
    ASSERT_NE (standAlone, nullptr);
    ASSERT_NE (chained, nullptr);
    for (int ch = 0; ch < 2; ++ch)
    {
        rig.router.addConnection (Router::hardwareInputNodeId, (juce::uint32) chain->getProcessorId(), ch, ch, 0);
        rig.router.addConnection ((juce::uint32) chain->getProcessorId(), Router::hardwareOutputNodeId, ch, ch, 0);
    }

    rig.router.prepareToPlay (48000.0, 64);
    for (auto* slot : { standAlone, chained })
        ASSERT_EQ (recordedBy (*slot).blockSize, 64);

    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
    player.setProcessor (&rig.router);
    auto* device = server.openDevice (devices, 2, 2);
    ASSERT_NE (device, nullptr) << server.getError();
    devices.addAudioCallback (&player);
    rig.router.startWorkers();

    auto playSomeBlocks = [&]
    {
        for (auto* slot : { standAlone, chained })
        {
            const int target = recordedBy (*slot).blocks + 20;
            if (! TestHelpers::runMessageLoopUntil ([&] { return recordedBy (*slot).blocks >= target; }, 5000))
                return false;
        }
        return true;
    };

    ASSERT_TRUE (playSomeBlocks()) << "the device does not play the slots";
    for (auto* slot : { standAlone, chained })
        expectSetUpFor (*slot, { 48000.0, 256 }, slot == chained ? "chain, device start" : "graph, device start");

    // While it plays.
    for (const auto& setting : { Setting { 48000.0, 64 }, Setting { 96000.0, 256 }, Setting { 44100.0, 256 } })
    {
        SCOPED_TRACE (juce::String (setting.rate) + " Hz, " + juce::String (setting.blockSize));
        rig.router.prepareToPlay (setting.rate, setting.blockSize);
        ASSERT_TRUE (playSomeBlocks()) << "the device stopped playing the slots";
        for (auto* slot : { standAlone, chained })
            expectSetUpFor (*slot, setting, slot == chained ? "chain" : "graph");
    }

    devices.removeAudioCallback (&player);
    player.setProcessor (nullptr);
    rig.router.stopWorkers();
    devices.closeAudioDevice();
    server.stop();
}

INSTANTIATE_TEST_SUITE_P (Formats, RePreparedSlot,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return PluginFormatList::getFormatName (info.param).toStdString(); });

// The chain and graph cases under valgrind: a plug-in that keeps the buffers
// of its first set-up writes past them when a larger block comes.
TEST (RePreparedSlotMemory, ChainAndGraphCasesRunCleanUnderValgrind)
{
    const auto valgrind = juce::File ("/usr/bin/valgrind");
    ASSERT_TRUE (valgrind.existsAsFile()) << "valgrind is needed (scripts/install-packages installs it)";

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    TimedProcess valgrindRun;
    ASSERT_TRUE (TimedProcess::run (valgrindRun,
                                    { valgrind.getFullPathName(), "--error-exitcode=99", "-q",
                                      self.getFullPathName(),
                                      "--gtest_filter=Formats/RePreparedSlot.AChain*:Formats/RePreparedSlot.TheGraph*" },
                                    280000))
        << valgrindRun.describe();
    const auto output = valgrindRun.describe();
    EXPECT_TRUE (valgrindRun.exitedWith (0)) << output;
    EXPECT_FALSE (output.contains ("Invalid write")) << output;
    EXPECT_FALSE (output.contains ("Invalid read")) << output;
    EXPECT_TRUE (valgrindRun.getStdOut().contains ("[  PASSED  ] 4 tests")) << output;
}
