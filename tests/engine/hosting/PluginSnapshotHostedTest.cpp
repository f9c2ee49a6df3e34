// Plug-in snapshots of the hosted test plug-ins, in both formats: captured,
// changed and recalled (values, program and the sound the plug-in makes),
// recalled under the rules for filters, isolation and other plug-in types,
// faded block by block, saved to a "*.snp2" file and loaded into a second
// instance, and copied over to it.  The gain plug-in has a "Gain" parameter
// (a VST3 adds "Bypass") and three programs ("Unity" 1.0, "Half" 0.5,
// "Quiet" 0.25); its state chunk holds the program and the gain.  A VST3
// takes a program change only in its next block, after the values that
// come with it: a recall that changes its program writes the values once
// more after that block, from the message thread.
#include "engine/hosting/PluginSnapshotList.h"
#include "base/ProgramSettings.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/SettingsKeys.h"
#include "plugins/TestPlugins.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
constexpr double pluginSnapshotHostedSampleRate = 48000.0;
constexpr int pluginSnapshotHostedBlockSize = 240; // 5 ms: one fade step per block

class HostedSnapshots : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        PluginFormatList::addFormatsTo (formats);
        slot = load ("VelarionTestGain");
        ASSERT_NE (slot, nullptr);
        gainIndex = parameterIndex (*slot, "Gain");
        ASSERT_GE (gainIndex, 0);
    }

    std::unique_ptr<PluginContainer> load (const juce::String& name)
    {
        juce::String error;
        auto plugin = TestPlugins::create (formats, GetParam(), name, pluginSnapshotHostedSampleRate, pluginSnapshotHostedBlockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        if (plugin == nullptr)
            return {};
        auto newSlot = std::make_unique<PluginContainer> (std::move (plugin), nullptr);
        newSlot->prepareToPlay (pluginSnapshotHostedSampleRate, pluginSnapshotHostedBlockSize);
        return newSlot;
    }

    static int parameterIndex (PluginContainer& plugin, const juce::String& name)
    {
        for (int i = 0; i < plugin.getNumParameters(); ++i)
            if (plugin.getParameterName (i) == name)
                return i;
        return -1;
    }

    float gainOf (PluginContainer& plugin) { return plugin.getParameter (parameterIndex (plugin, "Gain")); }
    void setGain (PluginContainer& plugin, float value) { plugin.setParameter (parameterIndex (plugin, "Gain"), value); }

    /** The gain heard in one block, and once the slot has settled (blocks
        played one by one with the message thread running between them). */
    static float renderBlock (PluginContainer& plugin) { return TestPlugins::gainOfOneBlock (plugin, pluginSnapshotHostedBlockSize); }
    static float renderedGain (PluginContainer& plugin) { return TestPlugins::settledGain (plugin, pluginSnapshotHostedBlockSize); }
    static ::testing::AssertionResult settlesAt (PluginContainer& plugin, float gain)
    {
        return TestPlugins::settlesAt (plugin, pluginSnapshotHostedBlockSize, gain);
    }

    /** A program, taken in by the plug-in's processing (a VST3 takes a
        program change in its next block), then the gain moved by hand. */
    void changeTo (PluginContainer& plugin, int program, float gain)
    {
        plugin.setCurrentProgram (program);
        renderedGain (plugin);
        setGain (plugin, gain);
    }

    /** Program 1 ("Half"), then the gain moved to 0.7 by hand. */
    void setHalfProgramWithGainMoved (PluginContainer& plugin) { changeTo (plugin, 1, 0.7f); }

    TemporaryAppDataFolder appData; // settings of the test's own
    ScriptedPrompts prompts;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<PluginContainer> slot;
    int gainIndex = -1;
};
} // namespace

TEST_P (HostedSnapshots, CaptureChangeAndRecallBringBackValuesProgramAndSound)
{
    auto& list = slot->getSnapshotList();
    setHalfProgramWithGainMoved (*slot);

    auto* snapshot = list.addNewSnapshot ("Verse");
    ASSERT_NE (snapshot, nullptr);
    EXPECT_EQ (list.getCurrentSnapshot(), snapshot);
    EXPECT_EQ (snapshot->pluginTypeId, slot->getPluginIdentifier());
    EXPECT_TRUE (snapshot->matchesPlugin);
    EXPECT_EQ (snapshot->parameters.size(), slot->getNumParameters());
    EXPECT_NEAR (snapshot->parameters[gainIndex], 0.7f, 1.0e-4f);
    EXPECT_EQ (snapshot->loadedPreset, 1);
    EXPECT_GT (snapshot->chunk.getSize(), 0u);
    EXPECT_GT (snapshot->updateTime, 0);

    for (const int program : { 1, 2 })
    {
        changeTo (*slot, program, 0.1f);
        EXPECT_TRUE (settlesAt (*slot, 0.1f));

        list.recallSnapshot (0);
        EXPECT_EQ (list.getCurrentSnapshot(), snapshot);
        EXPECT_EQ (slot->getCurrentProgram(), 1);
        EXPECT_NEAR (gainOf (*slot), 0.7f, 1.0e-4f);
        EXPECT_TRUE (settlesAt (*slot, 0.7f));
    }
}

TEST_P (HostedSnapshots, ARecallPlaysTheStoredValuesWhetherOrNotItChangesTheProgram)
{
    // "Verse": program 1 ("Half", 0.5) with the gain at 0.7; "Bridge":
    // program 1 with the gain at 0.3.
    setHalfProgramWithGainMoved (*slot);
    PluginSnapshot verse, bridge;
    ASSERT_TRUE (verse.updateFromPlugin (slot.get(), false, false));
    setGain (*slot, 0.3f);
    ASSERT_TRUE (bridge.updateFromPlugin (slot.get(), false, false));
    juce::HashMap<int, int> gainExcluded;
    gainExcluded.set (gainIndex, 1);

    struct Recall
    {
        PluginSnapshot* snapshot;
        const juce::HashMap<int, int>* filter;
    };
    struct Case
    {
        const char* what;
        int programBefore;             // with the gain at 0.1
        std::vector<Recall> recalls;   // one after the other, before any block
        float gain;                    // read and heard afterwards
        float firstBlock;              // heard in the first block; < 0: not checked
    };
    const Case cases[] {
        // A VST3 hears the program's 0.5 until the values come again.
        { "a program change", 2, { { &verse, nullptr } }, 0.7f, -1.0f },
        // Nothing waits for a block: the values are heard at once.
        { "no program change", 1, { { &verse, nullptr } }, 0.7f, 0.7f },
        { "a second recall before the program change was heard", 2,
          { { &verse, nullptr }, { &bridge, nullptr } }, 0.3f, -1.0f },
        { "a second recall that leaves the gain alone keeps the first one's", 2,
          { { &verse, nullptr }, { &bridge, &gainExcluded } }, 0.7f, -1.0f },
        { "a second recall without a program change of its own", 1,
          { { &verse, nullptr }, { &bridge, nullptr } }, 0.3f, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        changeTo (*slot, c.programBefore, 0.1f);

        for (const auto& recall : c.recalls)
            ASSERT_TRUE (recall.snapshot->recallInto (slot.get(), true, recall.filter));

        EXPECT_NEAR (gainOf (*slot), c.gain, 1.0e-4f);
        if (c.firstBlock >= 0.0f)
        {
            EXPECT_NEAR (renderBlock (*slot), c.firstBlock, 1.0e-3f);
        }
        EXPECT_TRUE (settlesAt (*slot, c.gain));
        EXPECT_EQ (slot->getCurrentProgram(), 1);

        // The values go in once more at most: a later move by hand stays.
        setGain (*slot, 0.2f);
        EXPECT_TRUE (settlesAt (*slot, 0.2f));
    }
}

TEST_P (HostedSnapshots, RecallFollowsItsRules)
{
    setHalfProgramWithGainMoved (*slot);
    PluginSnapshot stored;
    ASSERT_TRUE (stored.updateFromPlugin (slot.get(), false, false));
    const auto ownType = stored.pluginTypeId;
    const auto otherType = juce::String (ownType.upToFirstOccurrenceOf ("-", true, false) + "SomethingElse-1-2");

    // Every parameter but a VST3's "Bypass" excluded (a VST3's program is
    // one of its parameters); the gain alone named but not excluded.
    juce::HashMap<int, int> excluded, gainIncluded;
    for (int i = 0; i < slot->getNumParameters(); ++i)
        if (slot->getParameterName (i) != "Bypass")
            excluded.set (i, 1);
    gainIncluded.set (gainIndex, 0);

    struct Case
    {
        const char* what;
        std::function<void (PluginSnapshot&)> prepare;
        const juce::HashMap<int, int>* filter;
        bool forceSnapshots;
        bool loadChunk;
        int program;      // starting from program 2 and gain 0.1
        float gain;       // the value right after the recall, and the gain heard
        int storedValues; // the snapshot's parameter count afterwards; -1: the plug-in's
    };
    const auto all = -1;
    const Case cases[] {
        { "plain recall", {}, nullptr, true, true, 1, 0.7f, all },
        { "an isolated plug-in is left alone", [this] (PluginSnapshot&) { slot->setIsolated (true, false); },
          nullptr, true, true, 2, 0.1f, all },
        { "excluded parameters keep program and chunk out", {}, &excluded, true, true, 2, 0.1f, all },
        { "a filter entry of 0 excludes nothing", {}, &gainIncluded, true, true, 1, 0.7f, all },
        { "without the chunk only the values", {}, nullptr, true, false, 2, 0.7f, all },
        { "another type while not forced: nothing",
          [otherType] (PluginSnapshot& s) { s.pluginTypeId = otherType; }, nullptr, false, true, 2, 0.1f, all },
        { "another type while forced: recalled, extra values dropped",
          [otherType] (PluginSnapshot& s)
          {
              s.pluginTypeId = otherType;
              s.parameters.addArray (juce::Array<float> { 0.3f, 0.4f, 0.5f });
          },
          nullptr, true, true, 1, 0.7f, all },
        { "no stored values: only program and chunk",
          [] (PluginSnapshot& s) { s.hasParameters = false; }, nullptr, true, true, 1, 0.7f, all },
        { "values the snapshot lacks are not set to 0, nor added (the program sets the gain)",
          [] (PluginSnapshot& s)
          {
              s.parameters.clearQuick();
              s.chunk.reset();
          },
          nullptr, true, true, 1, 0.5f, 0 },
        { "a program the plug-in lacks is not set, the chunk still is",
          [] (PluginSnapshot& s)
          {
              s.loadedPreset = 7;
              s.hasParameters = false;
          },
          nullptr, true, true, 1, 0.7f, all },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        slot->setIsolated (false, false);
        ProgramSettings::get().setValue (SettingsKeys::forceSnapshots, c.forceSnapshots);
        PluginSnapshot snapshot;
        snapshot.copyFrom (stored, false);
        if (c.prepare)
            c.prepare (snapshot);

        changeTo (*slot, 2, 0.1f);
        snapshot.recallInto (slot.get(), c.loadChunk, c.filter);

        // A VST3 plug-in carries its current program as one of its
        // parameters: the program follows the stored values, and a change
        // of it reaches the plug-in in its next block.
        const bool programIsAParameter = GetParam() == PluginFormatList::vst3Index;
        const bool valuesSet = snapshot.hasParameters && snapshot.parameters.size() > gainIndex && c.gain == 0.7f
                               && c.filter != &excluded;
        EXPECT_EQ (slot->getCurrentProgram(), programIsAParameter && valuesSet ? 1 : c.program);
        if (! (programIsAParameter && c.storedValues == 0)) // there the program's gain comes with the block
        {
            EXPECT_NEAR (gainOf (*slot), c.gain, 1.0e-4f);
        }
        EXPECT_TRUE (settlesAt (*slot, c.gain));
        EXPECT_EQ (snapshot.parameters.size(), c.storedValues == all ? slot->getNumParameters() : c.storedValues);
    }
    slot->setIsolated (false, false);
}

TEST_P (HostedSnapshots, AFadeStepsTowardsTheStoredValueBlockByBlockAndStopsOnIt)
{
    setGain (*slot, 1.0f);
    PluginSnapshot target;
    ASSERT_TRUE (target.updateFromPlugin (slot.get(), false, false));

    struct Case
    {
        const char* what;
        juce::int64 fadeTimeMs;
        std::vector<float> heard; // the gain heard in each block, one fade step before each
    };
    const Case cases[] {
        // (1.0 - 0.2) / (20 / 5) per step, then steady on the target.
        { "20 ms", 20, { 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f } },
        // 22 / 5 is 4 in whole steps: the same step, and the fifth would
        // overshoot but stops on the target.
        { "22 ms", 22, { 0.4f, 0.6f, 0.8f, 1.0f, 1.0f } },
        { "7 ms: one whole step", 7, { 1.0f, 1.0f } },
        { "3 ms: no whole step, the first reaches the target", 3, { 1.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setGain (*slot, 0.2f);
        renderedGain (*slot);

        // As a cue computes them when it starts: the division of the fade
        // time is a whole-number one.
        juce::Array<float> steps;
        for (int i = 0; i < slot->getNumParameters(); ++i)
        {
            const double current = slot->getParameter (i), stored = target.parameters[i];
            steps.add (stored == current ? 0.0f : (float) ((stored - current) / (double) (c.fadeTimeMs / 5)));
        }

        for (size_t block = 0; block < c.heard.size(); ++block)
        {
            target.applyFadeStep (slot.get(), steps);
            EXPECT_NEAR (renderBlock (*slot), c.heard[block], 2.0e-3f) << "block " << block;
            EXPECT_LE (gainOf (*slot), 1.0f);
        }
        EXPECT_EQ (gainOf (*slot), target.parameters[gainIndex]);
    }

    // Fading down works the same way, and an excluded parameter stays.
    setGain (*slot, 1.0f);
    target.parameters.set (gainIndex, 0.5f);
    juce::Array<float> down;
    down.insertMultiple (0, 0.0f, slot->getNumParameters());
    down.set (gainIndex, -0.3f);
    juce::HashMap<int, int> excluded;
    excluded.set (gainIndex, 1);
    target.applyFadeStep (slot.get(), down, &excluded);
    EXPECT_EQ (gainOf (*slot), 1.0f);
    for (const float expected : { 0.7f, 0.5f, 0.5f })
    {
        target.applyFadeStep (slot.get(), down);
        EXPECT_NEAR (renderBlock (*slot), expected, 2.0e-3f);
    }
}

TEST_P (HostedSnapshots, ASnapshotFileAndACopyCarryTheStateToASecondInstance)
{
    auto second = load ("VelarionTestGain");
    ASSERT_NE (second, nullptr);
    auto& list = slot->getSnapshotList();
    auto& secondList = second->getSnapshotList();

    setHalfProgramWithGainMoved (*slot);
    auto* original = list.addNewSnapshot ("Chorus");
    ASSERT_NE (original, nullptr);

    // Saved to a file and loaded by the second instance: no question for the
    // same plug-in type; it lands last, not current, with the file's id.
    secondList.addNewSnapshot ("Zzz")->uId = original->uId + 1000; // not the id in the file
    const auto file = appData.getHome().getChildFile ("Chorus.snp2");
    ASSERT_TRUE (list.saveSnapshotToFile (0, file));
    auto* loaded = secondList.loadSnapshotFromFile (file);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (prompts.getAsked().empty());
    EXPECT_EQ (secondList.indexOf (loaded), 1);
    EXPECT_NE (secondList.getCurrentSnapshot(), loaded);
    EXPECT_EQ (loaded->uId, original->uId);
    EXPECT_EQ (loaded->name, "Chorus");
    EXPECT_EQ (loaded->parameters, original->parameters);
    EXPECT_EQ (loaded->chunk, original->chunk);
    EXPECT_EQ (loaded->loadedPreset, 1);
    EXPECT_EQ (loaded->updateTime, original->updateTime);

    changeTo (*second, 1, 0.1f);
    secondList.recallSnapshot (1);
    EXPECT_EQ (second->getCurrentProgram(), 1);
    EXPECT_TRUE (settlesAt (*second, 0.7f));

    // Copied over (as a drop on the plug-in's window does): last, with an
    // id of its own.
    setGain (*second, 0.1f);
    auto* copy = secondList.appendCopy (*original);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (secondList.indexOf (copy), 2);
    EXPECT_NE (copy->uId, original->uId);
    EXPECT_EQ (copy->parameters, original->parameters);
    copy->recallInto (second.get(), true);
    EXPECT_TRUE (settlesAt (*second, 0.7f));

    // Nothing is copied onto the snapshot's own list.
    EXPECT_EQ (list.appendCopy (*original), nullptr);
    EXPECT_EQ (list.getNumSnapshots(), 1);
}

TEST_P (HostedSnapshots, ASnapshotOfAnotherPluginTypeIsLoadedOnlyWhenTheUserAgrees)
{
    auto transpose = load ("VelarionTestTranspose");
    ASSERT_NE (transpose, nullptr);
    auto& list = transpose->getSnapshotList();

    setHalfProgramWithGainMoved (*slot);
    slot->getSnapshotList().addNewSnapshot ("Gain settings");
    const auto file = appData.getHome().getChildFile ("gain.snp2");
    ASSERT_TRUE (slot->getSnapshotList().saveSnapshotToFile (0, file));

    prompts.replyAlert (0); // Cancel
    EXPECT_EQ (list.loadSnapshotFromFile (file), nullptr);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Wrong snapshot type");
    EXPECT_EQ (prompts.getAsked()[0].message,
               "The snapshot was created with a different kind of plugin and may not loaded ok to "
                   + transpose->getName() + ". Do you want to load anyway?");
    EXPECT_EQ (list.getNumSnapshots(), 0);

    prompts.replyAlert (1); // OK
    auto* loaded = list.loadSnapshotFromFile (file);
    ASSERT_NE (loaded, nullptr);
    EXPECT_FALSE (loaded->matchesPlugin);

    // A drop of another plug-in type's snapshot copies nothing.
    EXPECT_EQ (list.appendCopy (*slot->getSnapshotList().getSnapshot (0)), nullptr);
    EXPECT_EQ (list.getNumSnapshots(), 1);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedSnapshots,
                          ::testing::Values ((int) PluginFormatList::vstIndex, (int) PluginFormatList::vst3Index),
                          [] (const auto& info) { return PluginFormatList::getFormatName (info.param).toStdString(); });
