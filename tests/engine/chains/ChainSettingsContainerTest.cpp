// A chain's settings taken off a live chain with hosted test plug-ins,
// stored, read back and put onto a chain again: whole (project load) and by
// a global snapshot's recall under its filter.
#include "engine/chains/ChainSettingsContainer.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/chains/ProcessorChain.h"
#include "base/ProgramSettings.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/processors/SnapshotFilter.h"
#include "base/AppUndoManager.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/support/ProcessorTestSupport.h"
#include "plugins/TestPlugins.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 64;

// Each test gets a fresh fixture, so the format list is rebuilt every time. Chains are locals of
// the test body and are therefore destroyed before TearDown runs and before the fixture's format
// manager goes away.
class ChainSettingsContainerTest : public ::testing::Test
{
protected:
    void SetUp() override { PluginFormatList::addFormatsTo (formats); }

    // Building a snapshot filter records steps in the application's undo
    // history; each test leaves it empty.
    void TearDown() override { AppUndoManager::get().clearUndoHistory(); }

    static std::unique_ptr<ProcessorChain> makeChain (int id) { return makePreparedChain (id, rate, blockSize); }

    // Appends a hosted gain plug-in under a fixed id, so tests can name slots and compare their
    // order. The returned pointer is not an owner: the slot is handed to the chain, and the
    // pointer is good only while the chain keeps it.
    PluginContainer* addSlot (ProcessorChain& chain, int id)
    {
        juce::String error;
        auto plugin = TestPlugins::create (formats, PluginFormatList::vst3Index, "VelarionTestGain", rate, blockSize, error);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns void and cannot be used in a
        // function that returns a pointer. A failed load is reported with the loader's message and
        // execution carries on.
        EXPECT_NE (plugin, nullptr) << error;
        auto* slot = new PluginContainer (std::move (plugin), nullptr);
        slot->setProcessorId (id);
        // Index -1 appends, so slots stand in the order of the calls: adding 13, 11, 12 gives
        // idsOf 13, 11, 12.
        chain.addPlugin (slot, -1);
        return slot;
    }

    static std::vector<int> idsOf (const ProcessorChain& chain)
    {
        std::vector<int> ids;
        for (int i = 0; i < chain.getNumPlugins(); ++i)
            ids.push_back (chain.getPlugin (i)->getProcessorId());
        return ids;
    }

    /** A chain in manual delay mode with a side-chain, an auxiliary output,
        an odd colour and three plug-ins 11, 12, 13. */
    std::unique_ptr<ProcessorChain> makeConfiguredChain (int id)
    {
        auto chain = makeChain (id);
        for (int slotId : { 11, 12, 13 })
            addSlot (*chain, slotId);

        ChainSettingsData settings;
        // Starts from the chain's present settings, so fields not assigned below keep their values
        // when the whole struct is applied.
        chain->getChainSettings (settings);
        settings.colour = 0x00a1b2c3; // zero alpha: fewer than eight hex digits
        // The first bus is the main one and the second the side-chain or auxiliary. Inputs add up
        // to 2 + 1 = 3 channels and outputs to 2 + 2 = 4, the totals tests look for after an
        // apply.
        settings.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() };
        settings.outputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
        settings.delayMode = ProcessorChain::manualDelay;
        settings.timeAlignGroup = 3;
        settings.manualDelayMs = 12.5f;
        chain->applyChainSettings (settings, false, false);
        // The gain is set separately because it belongs to the processor state, not to the chain
        // settings struct. A value of 0.5 later shows whether that nested part was restored.
        chain->setOutputGain (0.5f, false);
        return chain;
    }

    static juce::ValueTree written (const ChainSettingsContainer& container)
    {
        juce::ValueTree node (ProjectIds::ChainSettings);
        container.writeToValueTree (node);
        return node;
    }

    juce::AudioPluginFormatManager formats;
};

juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    // XML attributes are text, so numbers in the tree come back as strings. Reading the result
    // exercises the parsing of text, which passing the in-memory tree straight on would not.
    return juce::ValueTree::fromXml (tree.toXmlString());
}
} // namespace

// Follows one configuration through capture, write, XML, read and apply. The target starts with
// another id, another plug-in order and default delay settings, so each restored or deliberately
// untouched value can be told apart.
TEST_F (ChainSettingsContainerTest, CaptureWriteReadAndApplyRestoresTheChain)
{
    auto source = makeConfiguredChain (500);
    ChainSettingsContainer captured;
    captured.captureFrom (source.get());

    const auto node = written (captured);
    // The colour is written as hexadecimal without leading zeros: 0x00a1b2c3 becomes six digits,
    // and the reader has to take the absent digits as zero alpha.
    EXPECT_EQ (node[ProjectIds::ChainColour].toString(), "a1b2c3");
    EXPECT_EQ ((int) node[ProjectIds::ChainInputCount], 2);
    EXPECT_EQ ((int) node[ProjectIds::SideChainCount], 1);
    EXPECT_EQ ((int) node[ProjectIds::AuxCount], 2);
    EXPECT_TRUE (node.getChildWithName (ProjectIds::ProcessorSettingsContainer).isValid());
    ASSERT_EQ (node.getChildWithName (ProjectIds::ProcessorOrder).getNumChildren(), 3);
    EXPECT_FALSE (node.hasProperty (ProjectIds::name)) << "the chain's name is not stored here";
    // Value types are checked on the node in memory, since the trip through XML turns them into
    // strings.
    EXPECT_TRUE (node.getChildWithName (ProjectIds::ProcessorOrder).getChild (0)[ProjectIds::id].isInt64());
    EXPECT_TRUE (node[ProjectIds::ManualDelayMs].isDouble());

    ChainSettingsContainer read;
    ASSERT_TRUE (read.readFromValueTree (throughXml (node)).wasOk());
    EXPECT_EQ (read.colour.getARGB(), 0x00a1b2c3u);
    EXPECT_EQ (read.inputBuses, source->getBusesLayout().inputBuses);
    EXPECT_EQ (read.outputBuses, source->getBusesLayout().outputBuses);
    EXPECT_EQ (read.delayMode, ProcessorChain::manualDelay);
    EXPECT_EQ (read.timeAlignGroup, 3);
    EXPECT_FLOAT_EQ (read.manualDelayMs, 12.5f);
    // Order entries pair a processor id with a plug-in type id, and both have to survive. The
    // middle entry is then checked against the live plug-in, so two equally wrong lists could not
    // pass.
    EXPECT_EQ (read.processorOrder, captured.processorOrder);
    EXPECT_EQ (read.processorOrder[1].processorId, 12);
    EXPECT_EQ (read.processorOrder[1].pluginTypeId, source->getPlugin (1)->getPluginIdentifier());
    EXPECT_TRUE (read.containsProcessor (13));
    EXPECT_FALSE (read.containsProcessor (14));
    // The values in this container came from text, yet they have to be written exactly as the
    // captured ones were.
    EXPECT_EQ (written (read).toXmlString(), node.toXmlString()) << "a second round trip changes nothing";

    // Whole apply: colour, layout and manual delay; never delay mode, group or order.
    auto target = makeChain (600);
    // Same three ids as in the stored order but arranged differently, so an apply that also
    // reordered the plug-ins would be noticed.
    for (int slotId : { 13, 11, 12 })
        addSlot (*target, slotId);
    read.applyTo (target.get(), true);
    // The id comes from the stored processor part, so the target takes over 500 in place of its
    // own 600.
    EXPECT_EQ (target->getProcessorId(), 500);
    EXPECT_EQ (target->getColour().getARGB(), 0x00a1b2c3u);
    EXPECT_EQ (target->getTotalNumInputChannels(), 3);
    EXPECT_EQ (target->getTotalNumOutputChannels(), 4);
    EXPECT_FLOAT_EQ (target->getManualDelayMs(), 12.5f);
    EXPECT_FLOAT_EQ (target->getOutputGain(), 0.5f);
    // The source had manual delay and group 3. These are still the target's starting values, which
    // shows that a whole apply carries the delay time over without the mode or the group.
    EXPECT_EQ (target->getDelayMode(), ProcessorChain::noDelay);
    EXPECT_EQ (target->getTimeAlignGroup(), 0);
    EXPECT_EQ (idsOf (*target), (std::vector<int> { 13, 11, 12 }));

    // A container that never held a layout leaves the chain's buses alone.
    ChainSettingsContainer fresh;
    fresh.applyTo (target.get(), false);
    EXPECT_EQ (target->getTotalNumInputChannels(), 3);
}

// Table of stored channel counts and the bus sizes they have to give. The first number in each
// list is the main bus, the second the side-chain or auxiliary bus; a count of zero makes no bus
// at all.
TEST_F (ChainSettingsContainerTest, BusLayoutsReadFromStoredCounts)
{
    // A container that has captured nothing writes all four counts as zero, as the end of this
    // test confirms. The cases edit copies of that node, so a count they leave alone is zero, not
    // absent.
    ChainSettingsContainer base;
    const auto stored = written (base);

    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> edit;
        std::vector<int> inputs, outputs;
    };
    const std::vector<Case> cases {
        { "older single count", [] (juce::ValueTree& n) {
              // The four counts have to be removed to resemble a node that has just the single
              // one. That count then serves both directions: 2 gives one stereo input bus and one
              // stereo output bus, with no side-chain or auxiliary.
              for (auto* id : { &ProjectIds::ChainInputCount, &ProjectIds::ChainOutputCount, &ProjectIds::SideChainCount, &ProjectIds::AuxCount })
                  n.removeProperty (*id, nullptr);
              n.setProperty (ProjectIds::ChainIOcount, 2, nullptr); }, { 2 }, { 2 } },
        { "no counts at all: defaults of one", [] (juce::ValueTree& n) {
              // An absent count is not the same as a stored zero: absent means one channel, so
              // both directions get a second bus of one channel here.
              for (auto* id : { &ProjectIds::ChainInputCount, &ProjectIds::ChainOutputCount, &ProjectIds::SideChainCount, &ProjectIds::AuxCount })
                  n.removeProperty (*id, nullptr); }, { 1, 1 }, { 1, 1 } },
        { "older count of zero falls back to the four", [] (juce::ValueTree& n) {
              // Zero in the single count means it is not in use. The other counts then decide,
              // giving 6 in and 2 out without extra buses.
              n.setProperty (ProjectIds::ChainIOcount, 0, nullptr);
              n.setProperty (ProjectIds::ChainInputCount, 6, nullptr);
              n.setProperty (ProjectIds::ChainOutputCount, 2, nullptr);
              n.setProperty (ProjectIds::SideChainCount, 0, nullptr);
              n.setProperty (ProjectIds::AuxCount, 0, nullptr); }, { 6 }, { 2 } },
        { "huge counts are limited", [] (juce::ValueTree& n) {
              // Limiting has to come before narrowing to int. 1 << 40 has 32 zero low bits, so a
              // plain cast would turn it into 0 and the auxiliary bus would vanish instead of
              // getting the maximum size.
              n.setProperty (ProjectIds::ChainInputCount, 100000, nullptr);
              n.setProperty (ProjectIds::ChainOutputCount, 2, nullptr);
              n.setProperty (ProjectIds::SideChainCount, 0, nullptr);
              n.setProperty (ProjectIds::AuxCount, (juce::int64) 1 << 40, nullptr); },
          { ChainSettingsData::maxBusChannels }, { 2, ChainSettingsData::maxBusChannels } },
        { "counts as text, as chain files hold them", [] (juce::ValueTree& n) {
              // Text may have surrounding blanks and an exponent. 9.2e18 still fits a 64-bit
              // integer and is limited to the maximum; -3 is limited to 0, which leaves the output
              // without an auxiliary bus.
              n.setProperty (ProjectIds::ChainInputCount, "2", nullptr);
              n.setProperty (ProjectIds::ChainOutputCount, " 9.2e18 ", nullptr);
              n.setProperty (ProjectIds::SideChainCount, "0", nullptr);
              n.setProperty (ProjectIds::AuxCount, "-3", nullptr); },
          { 2 }, { ChainSettingsData::maxBusChannels } },
    };

    for (const auto& c : cases)
    {
        // A ValueTree is a handle to shared data, so a plain assignment would let one case's edits
        // leak into the next.
        auto node = stored.createCopy();
        c.edit (node);
        ChainSettingsContainer read;
        ASSERT_TRUE (read.readFromValueTree (node).wasOk()) << c.what;

        // Channel counts are compared rather than channel sets, which keeps the table independent
        // of speaker layouts; the stereo set is checked separately below.
        std::vector<int> inputs, outputs;
        for (const auto& set : read.inputBuses)
            inputs.push_back (set.size());
        for (const auto& set : read.outputBuses)
            outputs.push_back (set.size());
        EXPECT_EQ (inputs, c.inputs) << c.what;
        EXPECT_EQ (outputs, c.outputs) << c.what;
    }

    // The canonical set for the count: two channels are stereo.
    auto node = stored.createCopy();
    // The four zero counts are still present here, so this also shows that a single count above
    // zero takes precedence over them.
    node.setProperty (ProjectIds::ChainIOcount, 2, nullptr);
    ChainSettingsContainer read;
    ASSERT_TRUE (read.readFromValueTree (node).wasOk());
    EXPECT_EQ (read.inputBuses[0], juce::AudioChannelSet::stereo());

    // A written node always carries all four counts, none when there is no bus.
    for (auto* id : { &ProjectIds::ChainInputCount, &ProjectIds::ChainOutputCount, &ProjectIds::SideChainCount, &ProjectIds::AuxCount })
    {
        ASSERT_TRUE (stored.hasProperty (*id)) << id->toString();
        EXPECT_EQ ((int) stored[*id], 0);
    }
}

// Reading is all or nothing: one unusable value anywhere in the tree, nested parts included, fails
// the read and leaves the container as it was. The comparison is made on the written XML, which
// covers the stored fields together.
TEST_F (ChainSettingsContainerTest, UnusableTreesFailAndChangeNothing)
{
    auto chain = makeConfiguredChain (500);
    ChainSettingsContainer container;
    container.captureFrom (chain.get());
    const auto good = written (container);
    const auto before = good.toXmlString();

    // NaN can be stored as a perfectly valid double, so a reader that checks just the value's type
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each edit spoils one value of an otherwise good tree. Several are texts a lenient parser
    // would accept: "3x" as 3, "2.5" as 2, a blank as 0. "1ffffffff" needs 33 bits, so keeping the
    // low 32 would quietly give ffffffff.
    const std::vector<std::pair<const char*, std::function<void (juce::ValueTree&)>>> cases {
        { "colour not hexadecimal", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::ChainColour, "ff00zz00", nullptr); } },
        { "colour wider than 32 bits", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::ChainColour, "1ffffffff", nullptr); } },
        { "channel count that is not a number", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::AuxCount, "two", nullptr); } },
        { "unknown delay mode", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::DelayMode, 7, nullptr); } },
        { "delay that is not a number", [nan] (juce::ValueTree& n) { n.setProperty (ProjectIds::ManualDelayMs, nan, nullptr); } },
        { "channel count that is not whole", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::AuxCount, "2.5", nullptr); } },
        { "delay mode blank", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::DelayMode, " ", nullptr); } },
        { "group with trailing text", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::ChainADCgroup, "3x", nullptr); } },
        { "gain that is only a sign", [] (juce::ValueTree& n) {
              // The gain sits two levels down in the processor part, so a failure there has to
              // stop the chain's own values from being taken over as well.
              n.getChildWithName (ProjectIds::ProcessorSettingsContainer).getChildWithName (ProjectIds::processorState)
                  .setProperty (ProjectIds::inputGain, "+", nullptr); } },
        { "group outside int", [] (juce::ValueTree& n) { n.setProperty (ProjectIds::ChainADCgroup, (juce::int64) 1 << 40, nullptr); } },
        { "plug-in id outside int", [] (juce::ValueTree& n) {
              // Spoils the second order entry, after a good first one, so an order list filled in
              // place would be left half replaced.
              n.getChildWithName (ProjectIds::ProcessorOrder).getChild (1).setProperty (ProjectIds::id, (juce::int64) 1 << 40, nullptr); } },
        { "processor part with a gain that is not a number", [nan] (juce::ValueTree& n) {
              n.getChildWithName (ProjectIds::ProcessorSettingsContainer).getChildWithName (ProjectIds::processorState)
                  .setProperty (ProjectIds::inputGain, nan, nullptr); } },
    };

    for (const auto& [what, edit] : cases)
    {
        auto node = good.createCopy();
        // The good tree holds group 3, so a 9 in the output means values were stored before the
        // whole tree had been checked. The two group cases overwrite this mark with their own bad
        // value.
        node.setProperty (ProjectIds::ChainADCgroup, 9, nullptr); // would show a partial read
        edit (node);

        ChainSettingsContainer read;
        // Loads the good tree first, so the failed read has known contents to preserve rather than
        // defaults.
        ASSERT_TRUE (read.readFromValueTree (good).wasOk());
        EXPECT_TRUE (read.readFromValueTree (node).failed()) << what;
        EXPECT_EQ (written (read).toXmlString(), before) << what;
    }

    // An invalid tree, such as a lookup of an absent child returns, is refused too and the
    // captured settings stay.
    EXPECT_TRUE (container.readFromValueTree (juce::ValueTree()).failed());
    EXPECT_EQ (written (container).toXmlString(), before);

    // Without a "ProcessorOrder" child the order held stays.
    auto withoutOrder = good.createCopy();
    // An absent order differs from an unusable one: the read succeeds and the three entries from
    // the capture remain.
    withoutOrder.removeChild (withoutOrder.getChildWithName (ProjectIds::ProcessorOrder), nullptr);
    ASSERT_TRUE (container.readFromValueTree (withoutOrder).wasOk());
    EXPECT_EQ (container.processorOrder.size(), 3);
}

// Settings written without the processor part (older or hand-made files):
// the chain's own part is read all the same, and applying them leaves the
// chain's id, name and processor state as they were.
TEST_F (ChainSettingsContainerTest, WithoutTheProcessorPartTheChainsOwnPartIsReadAndApplied)
{
    // Built by hand rather than with writeToValueTree, which would add the processor part and the
    // four separate counts. The single count of 2 stands for one stereo bus each way.
    juce::ValueTree node (ProjectIds::ChainSettings);
    node.setProperty (ProjectIds::ChainIOcount, 2, nullptr);
    node.setProperty (ProjectIds::ChainColour, "ff336699", nullptr);
    node.setProperty (ProjectIds::DelayMode, ProcessorChain::manualDelay, nullptr);
    node.setProperty (ProjectIds::ChainADCgroup, 4, nullptr);
    node.setProperty (ProjectIds::ManualDelayMs, 7.5, nullptr);
    juce::ValueTree order (ProjectIds::ProcessorOrder), plug (ProjectIds::plug);
    // No plug-in with this id or type exists in the test. Reading just records the entry, and a
    // whole apply does not touch the order, so nothing has to be loaded.
    plug.setProperty (ProjectIds::id, 21, nullptr);
    plug.setProperty (ProjectIds::type, "VST3-Some-1-2", nullptr);
    order.appendChild (plug, nullptr);
    node.appendChild (order, nullptr);

    ChainSettingsContainer read;
    ASSERT_TRUE (read.readFromValueTree (node).wasOk());
    // This flag tells an apply whether there is an id, name and processor state to restore.
    // Without it, default values could overwrite those of the chain.
    EXPECT_FALSE (read.holdsProcessorPart());
    EXPECT_EQ (read.inputBuses, juce::Array<juce::AudioChannelSet> { juce::AudioChannelSet::stereo() });
    EXPECT_EQ (read.outputBuses, juce::Array<juce::AudioChannelSet> { juce::AudioChannelSet::stereo() });
    EXPECT_EQ (read.colour, juce::Colour (0xff336699));
    EXPECT_EQ (read.delayMode, ProcessorChain::manualDelay);
    EXPECT_EQ (read.timeAlignGroup, 4);
    EXPECT_FLOAT_EQ (read.manualDelayMs, 7.5f);
    EXPECT_TRUE (read.containsProcessor (21));

    auto target = makeChain (600);
    // Gain and mute are moved to distinctive values beforehand, so a reset by the apply would
    // show.
    target->setOutputGain (0.25f);
    target->setAudioMuted (true, false);
    read.applyTo (target.get(), true);
    EXPECT_EQ (target->getProcessorId(), 600) << "no stored id to restore";
    EXPECT_EQ (target->getName(), "Chain 600");
    EXPECT_FLOAT_EQ (target->getOutputGain(), 0.25f);
    EXPECT_TRUE (target->isAudioMuted());
    EXPECT_EQ (target->getColour(), juce::Colour (0xff336699));
    EXPECT_EQ (target->getTotalNumInputChannels(), 2);
    EXPECT_EQ (target->getTotalNumOutputChannels(), 2);
    EXPECT_FLOAT_EQ (target->getManualDelayMs(), 7.5f);

    // A later read with the processor part holds one again.
    ChainSettingsContainer full;
    // The temporary chain is destroyed at the end of this statement. What is written on the next
    // line therefore has to come from the container's own copies.
    full.captureFrom (makeConfiguredChain (500).get());
    ASSERT_TRUE (read.readFromValueTree (written (full)).wasOk());
    EXPECT_TRUE (read.holdsProcessorPart());
    // Same target as before, but now a processor part is held, so the id changes from 600 to 500.
    read.applyTo (target.get(), true);
    EXPECT_EQ (target->getProcessorId(), 500);
}

// Recalls one snapshot twice onto a changed chain, first with two aspects left out and then with
// none. Unlike a whole apply, a recall brings back delay mode, group and plug-in order but leaves
// colour and bus layout alone.
TEST_F (ChainSettingsContainerTest, RecallUnderFilterRestoresDelayAndOrderButNotColourOrLayout)
{
    TemporaryAppDataFolder appData;
    auto chain = makeConfiguredChain (500);
    ChainSettingsContainer snapshot;
    snapshot.captureFrom (chain.get());

    // Later: a plug-in removed, the order changed, settings moved.
    const auto changeChain = [&]
    {
        chain->removePlugin (chain->getPlugin (1)); // 12 gone; 11, 13 left
        // The first argument is the new position: plug-in 13, now at index 1, moves to index 0.
        chain->movePlugin (0, chain->getPlugin (1)); // 13, 11
        ChainSettingsData settings;
        chain->getChainSettings (settings);
        // Each value differs from the captured one, so a value that was recalled and one that was
        // left alone cannot be confused.
        settings.colour = 0xff102030;
        settings.inputBuses = { juce::AudioChannelSet::mono() };
        settings.outputBuses = { juce::AudioChannelSet::mono() };
        settings.delayMode = ProcessorChain::noDelay;
        settings.timeAlignGroup = 0;
        settings.manualDelayMs = 1.0f;
        chain->applyChainSettings (settings, false, false);
        chain->setOutputGain (1.0f, false);
    };
    changeChain();

    {
        SnapshotFilter excluding;
        // Marking an aspect as filtered takes it out of the recall. Delay and order therefore keep
        // their changed values while the output gain returns from 1.0 to 0.5.
        excluding.setAspectFiltered (SnapshotFilterIds::chainSettings, true);
        excluding.setAspectFiltered (SnapshotFilterIds::chainOrder, true);
        snapshot.recall (chain.get(), excluding);
        EXPECT_EQ (idsOf (*chain), (std::vector<int> { 13, 11 }));
        EXPECT_EQ (chain->getDelayMode(), ProcessorChain::noDelay);
        EXPECT_FLOAT_EQ (chain->getManualDelayMs(), 1.0f);
        EXPECT_FLOAT_EQ (chain->getOutputGain(), 0.5f) << "the gains are a separate aspect";
    }

    SnapshotFilter everything;
    // A filter with nothing marked recalls each aspect it covers. The stored order 11, 12, 13 is
    // applied to the plug-ins still present, which gives 11, 13; the removed 12 is not recreated.
    snapshot.recall (chain.get(), everything);
    EXPECT_EQ (idsOf (*chain), (std::vector<int> { 11, 13 })) << "the missing plug-in is skipped";
    EXPECT_EQ (chain->getDelayMode(), ProcessorChain::manualDelay);
    EXPECT_EQ (chain->getTimeAlignGroup(), 3);
    EXPECT_FLOAT_EQ (chain->getManualDelayMs(), 12.5f);
    EXPECT_EQ (chain->getColour().getARGB(), 0xff102030u) << "colour is not recalled";
    EXPECT_EQ (chain->getTotalNumInputChannels(), 1) << "bus layout is not recalled";

    // A non-chain is ignored.
    snapshot.recall (nullptr, everything);
}

// A snapshot has no data for a plug-in added after it was taken. The program setting decides
// whether a recall bypasses such a plug-in and stops its processing or leaves it running; the
// plug-in the snapshot knows stays active either way.
TEST_F (ChainSettingsContainerTest, PluginsAddedAfterTheSnapshotFollowTheBypassSetting)
{
    TemporaryAppDataFolder appData;

    for (const bool bypassWhenNoData : { false, true })
    {
        // Set before the recall, which is where the choice takes effect, and set on both passes
        // because the settings object is shared by the whole program.
        ProgramSettings::get().setValue (SettingsKeys::gsDoBypassWhenNoData, bypassWhenNoData);
        auto chain = makeChain (500);
        auto* known = addSlot (*chain, 11);
        ChainSettingsContainer snapshot;
        snapshot.captureFrom (chain.get());

        // Added after the capture, so the snapshot holds an entry for 11 and none for 12.
        auto* added = addSlot (*chain, 12);
        SnapshotFilter everything;
        snapshot.recall (chain.get(), everything);

        EXPECT_EQ (added->isBypassed(), bypassWhenNoData) << bypassWhenNoData;
        EXPECT_EQ (added->isProcessingEnabled(), ! bypassWhenNoData) << bypassWhenNoData;
        EXPECT_FALSE (known->isBypassed());
        EXPECT_TRUE (known->isProcessingEnabled());
    }
}

// A note held while a settings recall or a global snapshot puts other MIDI
// modifiers onto the chain still ends: the hosted synth falls silent and the
// MIDI it received (the chain's thru) pairs every note on with a note off.
// With the MIDI patch aspect recalled as well, the recall itself releases the
// held notes; without it the note sounds on until its own release.
TEST_F (ChainSettingsContainerTest, ANoteHeldAcrossARecallStillEnds)
{
    TemporaryAppDataFolder appData;
    SnapshotFilter everything, withoutMidiPatch;
    // With this aspect left out the recall does not release held notes, yet the modifiers still
    // change. That is the combination in which a note off could miss its note on.
    withoutMidiPatch.setAspectFiltered (SnapshotFilterIds::midiPatch, true);

    struct Case
    {
        const char* what;
        std::function<void (ChainSettingsContainer&, ProcessorChain&)> recall;
        bool keepsSounding;
    };
    // The middle case names the base class explicitly, so it runs the plain settings recall and
    // not the chain snapshot's own path. The lambdas refer to the filters above, which outlive the
    // table.
    const Case cases[] = {
        { "snapshot recall without the MIDI patch",
          [&] (ChainSettingsContainer& s, ProcessorChain& c) { s.recall (&c, withoutMidiPatch); }, true },
        { "settings recall without the MIDI patch",
          [&] (ChainSettingsContainer& s, ProcessorChain& c) { s.processorSettingsContainer::applyStateTo (&c, withoutMidiPatch, false); },
          true },
        { "snapshot recall of everything",
          [&] (ChainSettingsContainer& s, ProcessorChain& c) { s.recall (&c, everything); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto chain = makeChain (500);
        juce::String error;
        auto synth = TestPlugins::create (formats, PluginFormatList::vst3Index, "VelarionTestSynth", rate, blockSize, error);
        ASSERT_NE (synth, nullptr) << error;
        chain->addPlugin (new PluginContainer (std::move (synth), nullptr), -1);

        // A reference to the chain's live rules: the changes below act on the chain at once, and
        // the recalled values can be read back through it.
        auto& rules = chain->getMidiProperties();
        rules.midiThru = true;
        rules.modifiers.modifiersEnabled = true;
        rules.modifiers.transpose = -3;
        rules.modifiers.channelChange = 6;
        ChainSettingsContainer snapshot;
        snapshot.captureFrom (chain.get());

        // The note starts under these rules, not the captured ones. Note 60 would go out as 72 on
        // channel value 2; after the recall the same key maps to 57 on channel value 6, so a note
        // off translated by the new rules would leave 72 sounding.
        rules.modifiers.transpose = 12;
        rules.modifiers.channelChange = 2;

        // The recall runs as a callback while the note is down, between the block levels measured
        // before and after it.
        const auto played = MidiTest::playNoteAcrossARuleChange (*chain, blockSize, [&] { c.recall (snapshot, *chain); });
        EXPECT_EQ (rules.modifiers.transpose.load(), -3) << "recalled";
        EXPECT_EQ (rules.modifiers.channelChange.load(), 6) << "recalled";
        EXPECT_GT (played.levelWhileHeld, 0.1f);
        // The full recall ends the note itself, so no level is expected for it here; the checks
        // after release apply to each case.
        if (c.keepsSounding)
            EXPECT_GT (played.levelAfterChange, 0.1f) << "still sounding";
        EXPECT_EQ (played.levelAfterRelease, 0.0f) << "silent once released";
        // Exactly one note on: the recall must not start the held note again under the new rules.
        EXPECT_EQ (played.noteOns, 1);
        EXPECT_TRUE (played.unreleased.empty());
    }
}

// Values beyond their range are limited to it and listed, not refused.
TEST_F (ChainSettingsContainerTest, OutOfRangeValuesAreLimitedAndListed)
{
    auto chain = makeConfiguredChain (500);
    ChainSettingsContainer container;
    container.captureFrom (chain.get());
    auto node = written (container);

    node.setProperty (ProjectIds::ManualDelayMs, -5.0, nullptr);
    node.setProperty (ProjectIds::AuxCount, (juce::int64) 1 << 40, nullptr);
    // Given as text, so the limit has to hold for parsed strings as well as for stored numbers.
    node.getChildWithName (ProjectIds::ProcessorSettingsContainer).getChildWithName (ProjectIds::processorState)
        .setProperty (ProjectIds::inputGain, "9", nullptr);

    ChainSettingsContainer read;
    ASSERT_TRUE (read.readFromValueTree (node).wasOk());
    EXPECT_EQ (read.manualDelayMs, 0.0f);
    EXPECT_EQ (read.inputGain, 4.0f);
    // The list follows the order of reading, not the order of the edits above: the processor part
    // comes first, then the delay, then the counts. Texts are compared exactly, with whole numbers
    // shown without decimals, and 1 << 40 appears in full as it was before limiting.
    EXPECT_EQ (read.getCorrections(), juce::StringArray ({ "inputGain 9 was limited to 4", "ManualDelayMs -5 was limited to 0",
                                                           "AuxCount 1099511627776 was limited to 64" }));

    // Reuses the same container on purpose: the corrections describe the latest read and must not
    // pile up from earlier ones.
    ASSERT_TRUE (read.readFromValueTree (written (container)).wasOk());
    EXPECT_TRUE (read.getCorrections().isEmpty());
}
