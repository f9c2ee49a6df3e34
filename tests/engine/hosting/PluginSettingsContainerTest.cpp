// A hosted test plug-in's settings taken off its slot, stored, read back and
// put onto the slot again: whole, and by a global snapshot's recall under
// its filter.  The gain plug-in has a "Gain" parameter and three programs
// ("Unity" 1.0, "Half" 0.5, "Quiet" 0.25); its state chunk holds both.  A
// VST3 takes a program change only in its next block, after the values
// that come with it: a recall that changes its program writes the values
// once more after that block, from the message thread.
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/ids/PluginSnapshotIds.h"
#include "base/ProgramSettings.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/processors/SnapshotFilter.h"
#include "base/AppUndoManager.h"
#include "plugins/TestPlugins.h"
#include "support/TemporaryAppDataFolder.h"
#include "engine/support/ProcessorTestSupport.h"
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
using MidiTest::throughBinaryStream;

constexpr double pluginSettingsContainerSampleRate = 48000.0;
constexpr int pluginSettingsContainerBlockSize = 256;

class HostedSettings : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        PluginFormatList::addFormatsTo (formats);
        slot = load();
        ASSERT_NE (slot, nullptr);
        gain = TestPlugins::findParameter (*slot->getPlugin(), "Gain");
        ASSERT_NE (gain, nullptr);
    }

    // Building a snapshot filter records steps in the application's undo
    // history; each test leaves it empty.
    void TearDown() override { AppUndoManager::get().clearUndoHistory(); }

    std::unique_ptr<PluginContainer> load()
    {
        juce::String error;
        auto plugin = TestPlugins::create (formats, GetParam(), "VelarionTestGain", pluginSettingsContainerSampleRate, pluginSettingsContainerBlockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        if (plugin == nullptr)
            return {};
        auto newSlot = std::make_unique<PluginContainer> (std::move (plugin), nullptr);
        newSlot->setProcessorId (700);
        newSlot->prepareToPlay (pluginSettingsContainerSampleRate, pluginSettingsContainerBlockSize);
        return newSlot;
    }

    /** Program 1 ("Half"), then the gain moved to 0.7 by hand. */
    void setHalfProgramWithGainMoved()
    {
        slot->setCurrentProgram (1);
        gain->setValueNotifyingHost (0.7f);
    }

    static float settledGain (PluginContainer& plugin) { return TestPlugins::settledGain (plugin, pluginSettingsContainerBlockSize); }
    static ::testing::AssertionResult settlesAt (PluginContainer& plugin, float gain)
    {
        return TestPlugins::settlesAt (plugin, pluginSettingsContainerBlockSize, gain);
    }
    static float renderBlock (PluginContainer& plugin) { return TestPlugins::gainOfOneBlock (plugin, pluginSettingsContainerBlockSize); }

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<PluginContainer> slot;
    juce::AudioProcessorParameter* gain = nullptr;
};

struct PluginSettingsOfAMissingPlugin : ::testing::Test
{
    void TearDown() override { AppUndoManager::get().clearUndoHistory(); }
};

} // namespace

TEST_P (HostedSettings, ProjectRoundTripRestoresThePluginAndTheSlot)
{
    setHalfProgramWithGainMoved();
    slot->setProcessorName ("Verb", false);
    slot->setOutputGain (0.5f, false);
    slot->setBypassed (true, false);

    PluginSettingsContainer captured (slot.get());
    captured.snapshotList = juce::ValueTree (PluginSnapshotIds::PluginSnapshotList);
    captured.snapshotList.appendChild (juce::ValueTree (PluginSnapshotIds::PluginSnapshot), nullptr);
    captured.useMinimalView = true;

    juce::ValueTree pluginNode (ProjectIds::Plugin);
    captured.writeToValueTree (pluginNode);
    const auto stored = throughBinaryStream (pluginNode);

    const auto pluginPart = stored.getChildWithName (ProjectIds::Plugin);
    ASSERT_TRUE (pluginPart.isValid());
    const auto state = pluginPart.getChildWithName (PluginSnapshotIds::PluginSnapshot);
    EXPECT_EQ (state.getChildWithName (PluginSnapshotIds::parameters).getNumProperties(),
               slot->getNumParameters());
    EXPECT_TRUE (state[PluginSnapshotIds::chunkData].isBinaryData());
    EXPECT_EQ ((int) state[PluginSnapshotIds::loadedPreset], 1);
    EXPECT_EQ (pluginPart.getChild (1).getType(), PluginSnapshotIds::PluginSnapshotList);
    EXPECT_TRUE (pluginPart[ProjectIds::useMinimalView].isBool());

    PluginSettingsContainer read;
    ASSERT_TRUE (read.readPluginTree (stored).wasOk());
    EXPECT_TRUE (read.useMinimalView);
    EXPECT_EQ (read.snapshotList.getNumChildren(), 1);

    // Another plug-in of the same type takes it all.
    auto other = load();
    ASSERT_NE (other, nullptr);
    read.applyTo (other.get(), true);

    EXPECT_EQ (other->getName(), "Verb");
    EXPECT_EQ (other->getProcessorId(), 700);
    EXPECT_EQ (other->getCurrentProgram(), 1);
    EXPECT_NEAR (TestPlugins::findParameter (*other->getPlugin(), "Gain")->getValue(), 0.7f, 1.0e-4f);
    EXPECT_EQ (other->getOutputGain(), 0.5f);
    EXPECT_TRUE (other->isBypassed());
}

TEST_P (HostedSettings, RecallFollowsTheFilterForThePluginItself)
{
    setHalfProgramWithGainMoved();
    slot->setInputGain (0.5f, false);
    PluginSettingsContainer stored (slot.get());

    struct Case
    {
        const char* what;
        std::vector<const juce::Identifier*> excluded;
        int program;      // after the recall, starting from program 2 and gain 0.1
        float gainValue;
        float inputGain;
    };
    const Case cases[] = {
        { "nothing excluded", {}, 1, 0.7f, 0.5f },
        { "plug-in settings excluded", { { &SnapshotFilterIds::pluginSettings } }, 2, 0.1f, 0.5f },
        { "program and chunk excluded", { { &SnapshotFilterIds::pluginProgramChunk } }, 2, 0.7f, 0.5f },
        { "gains and plug-in excluded",
          { { &SnapshotFilterIds::pluginSettings, &SnapshotFilterIds::pluginGain } }, 2, 0.1f, 1.0f },
    };

    for (const auto& c : cases)
    {
        slot->setCurrentProgram (2);
        settledGain (*slot); // a VST3 takes the program in a block
        gain->setValueNotifyingHost (0.1f);
        slot->setInputGain (1.0f, false);

        SnapshotFilter filter;
        for (auto* aspect : c.excluded)
            filter.setAspectFiltered (*aspect, true);
        stored.recall (slot.get(), filter);

        // A VST3 plug-in carries its current program as one of its
        // parameters, so there the program follows the stored parameters.
        const bool programIsAParameter = GetParam() == PluginFormatList::vst3Index;
        const bool parametersSet = c.gainValue == 0.7f;
        EXPECT_EQ (slot->getCurrentProgram(), programIsAParameter && parametersSet ? 1 : c.program) << c.what;
        EXPECT_NEAR (gain->getValue(), c.gainValue, 1.0e-4f) << c.what;
        EXPECT_EQ (slot->getInputGain(), c.inputGain) << c.what;
        EXPECT_TRUE (settlesAt (*slot, c.gainValue * c.inputGain)) << c.what;
    }
}

TEST_P (HostedSettings, ASlotDeletedWhileItsRecallWaitsForABlockLeavesNothingBehind)
{
    setHalfProgramWithGainMoved();
    PluginSettingsContainer stored (slot.get());

    // A VST3 slot is deleted with the values still to go in once more,
    // before or after the block that delivered the program change.
    for (const int blocksBeforeDelete : { 0, 1, 2 })
    {
        SCOPED_TRACE (blocksBeforeDelete);
        auto doomed = load();
        ASSERT_NE (doomed, nullptr);
        doomed->setCurrentProgram (2);
        settledGain (*doomed);

        stored.recall (doomed.get(), SnapshotFilter());
        for (int block = 0; block < blocksBeforeDelete; ++block)
            renderBlock (*doomed);
        doomed.reset();
        TestHelpers::runMessageLoopFor (50);
    }
}

TEST_P (HostedSettings, RecallLeavesIsolateAndAnIsolatedPluginAlone)
{
    setHalfProgramWithGainMoved();
    PluginSettingsContainer stored (slot.get()); // not isolated

    slot->setIsolated (true, false);
    slot->setCurrentProgram (2);
    gain->setValueNotifyingHost (0.1f);

    stored.recall (slot.get(), SnapshotFilter());
    EXPECT_TRUE (slot->isIsolated());
    EXPECT_EQ (slot->getCurrentProgram(), 2);
    EXPECT_NEAR (gain->getValue(), 0.1f, 1.0e-4f);

    // Restoring the identity lifts the isolate flag first.
    stored.applyTo (slot.get(), true);
    EXPECT_FALSE (slot->isIsolated());
    EXPECT_EQ (slot->getCurrentProgram(), 1);
}

TEST_P (HostedSettings, AnotherPluginTypeIsRecalledOnlyWhileSnapshotsAreForced)
{
    TemporaryAppDataFolder appData; // a settings file of the test's own

    setHalfProgramWithGainMoved();
    PluginSettingsContainer stored (slot.get());
    stored.state.pluginTypeId = "VST3-SomethingElse-1-2";

    for (const bool forced : { false, true })
    {
        ProgramSettings::get().setValue (SettingsKeys::forceSnapshots, forced);
        slot->setCurrentProgram (2);
        gain->setValueNotifyingHost (0.1f);

        stored.recall (slot.get(), SnapshotFilter());
        EXPECT_EQ (slot->getCurrentProgram(), forced ? 1 : 2);
        EXPECT_NEAR (gain->getValue(), forced ? 0.7f : 0.1f, 1.0e-4f);
    }
}

TEST_P (HostedSettings, BadStoredStateIsRefusedOrNeverHandedToThePlugin)
{
    setHalfProgramWithGainMoved();
    PluginSettingsContainer good (slot.get());
    juce::ValueTree node (ProjectIds::Plugin);
    good.writeToValueTree (node);

    // A parameter that is not a number: the whole read is refused.
    {
        auto bad = node.createCopy();
        bad.getChildWithName (ProjectIds::Plugin)
            .getChildWithName (PluginSnapshotIds::PluginSnapshot)
            .getChildWithName (PluginSnapshotIds::parameters)
            .setProperty ("P0", std::numeric_limits<double>::quiet_NaN(), nullptr);

        PluginSettingsContainer read;
        read.name = "Before";
        const auto result = read.readPluginTree (bad);
        EXPECT_TRUE (result.failed());
        EXPECT_EQ (read.name, "Before");
        EXPECT_TRUE (read.state.parameters.isEmpty());
    }

    // A tree of the wrong kind holds no settings.
    {
        PluginSettingsContainer read;
        EXPECT_TRUE (read.readPluginTree (juce::ValueTree (PluginSnapshotIds::PluginSnapshot)).failed());
        EXPECT_TRUE (read.readPluginTree (juce::ValueTree()).failed());
    }

    // A chunk stored as something other than binary data reads as no chunk,
    // and no chunk is ever handed to the plug-in: its state stays.
    {
        auto noChunk = node.createCopy();
        auto state = noChunk.getChildWithName (ProjectIds::Plugin).getChildWithName (PluginSnapshotIds::PluginSnapshot);
        state.setProperty (PluginSnapshotIds::chunkData, "garbage", nullptr);
        state.getChildWithName (PluginSnapshotIds::parameters).removeAllProperties (nullptr);
        state.setProperty (PluginSnapshotIds::loadedPreset, 99, nullptr); // no such program

        PluginSettingsContainer read;
        ASSERT_TRUE (read.readPluginTree (noChunk).wasOk());
        EXPECT_EQ (read.state.chunk.getSize(), 0u);
        EXPECT_FALSE (read.state.hasParameters);

        slot->setCurrentProgram (2);
        gain->setValueNotifyingHost (0.1f);
        read.applyTo (slot.get(), false);
        EXPECT_EQ (slot->getCurrentProgram(), 2);
        EXPECT_NEAR (gain->getValue(), 0.1f, 1.0e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedSettings,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return PluginFormatList::getFormatName (info.param).toStdString(); });

TEST_F (PluginSettingsOfAMissingPlugin, ASlotWithoutItsPluginKeepsTheStoredStateAndTakesTheProcessorPart)
{
    PluginSettingsContainer stored;
    stored.state.parameters = { 0.2f, 0.4f };
    stored.state.chunk = juce::MemoryBlock ("abc", 3);
    stored.inputGain = 0.5f;
    stored.name = "Missing";

    PluginContainer missing (nullptr, nullptr);
    stored.applyTo (&missing, true);
    stored.recall (&missing, SnapshotFilter());
    EXPECT_EQ (missing.getInputGain(), 0.5f);
    EXPECT_EQ (missing.getName(), "Missing");
    EXPECT_EQ (stored.state.parameters, (juce::Array<float> { 0.2f, 0.4f }));

    // Nor does capturing from it wipe what was stored for the plug-in.
    stored.captureFrom (&missing);
    EXPECT_EQ (stored.state.parameters.size(), 2);
    EXPECT_EQ (stored.state.chunk.getSize(), 3u);
}
