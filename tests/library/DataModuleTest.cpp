// The data module end to end: the known list is filled by the real Tamblin
// scanning the test plug-ins, and plug-ins are loaded, inserted, replaced,
// duplicated and removed in the data module's own engine.
#include "base/ProgramSettings.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/player/GraphProcessor.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/routing/Router.h"
#include "engine/support/FakeAudioDevice.h"
#include "library/DataModule.h"
#include "engine/ListenSoloMute.h"
#include "library/plugins/PluginSlots.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "library/plugins/PluginManager.h"
#include "plugins/TestPlugins.h"
#include "look/ReplyFilePrompts.h"
#include "scanner/ScannerTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include "ui/look/RoutingMenus.h"
#include <gtest/gtest.h>
#include <atomic>
#include <set>
#include <thread>

namespace
{
/** Records every call, in order, with the listener's name. */
struct Recorder : ProcessorAddRemoveListener
{
    Recorder (const juce::String& n, juce::StringArray& l) : name (n), log (l) {}
    void processorAdded (VrProcessorBase* p) override { log.add (name + " added " + p->getName()); }
    // A null processor is tolerated here and logged as "null", whereas the other callbacks call
    // getName() on their pointer at once.
    void processorRemoved (VrProcessorBase* p) override
    {
        log.add (name + " removed " + (p != nullptr ? p->getName() : juce::String ("null")));
        // The router is asked at the moment of the call, so the flag records whether the node was
        // still there when the removal was announced. Each removal with a processor overwrites it,
        // so a test reads the result of the latest one.
        if (p != nullptr)
            stillInGraphWhenRemoved = router != nullptr && router->getNodeForId ((juce::uint32) p->getProcessorId()) != nullptr;
    }
    void processorAddedByUser (VrProcessorBase* p) override { log.add (name + " added by user " + p->getName()); }
    void processorReplaced (VrProcessorBase* p) override { log.add (name + " replaced by " + p->getName()); }
    void chainAdded (ProcessorChain* c) override { log.add (name + " chain added " + c->getName()); }

    juce::String name;
    // Held by reference: both recorders of the fixture write into one array, so the order of the
    // entries also shows which listener was told before the other.
    juce::StringArray& log;
    // Stays null unless a test or the fixture sets it. Without a router the flag below stays false
    // whatever the graph holds.
    Router* router = nullptr;
    bool stillInGraphWhenRemoved = false;
};

// The scan runs once for the whole suite and its result is kept as text. SetUp writes that text
// back for each test and builds a new data module on it, so what one test loads or removes does
// not reach the next.
class DataModuleTest : public ::testing::Test
{
protected:
    /** Tamblin scans a folder of the good VST3 test plug-ins once; each test
        starts from the "Plugins.xml" it wrote. */
    static void SetUpTestSuite()
    {
        // Leaves the scan result and the fault text empty; SetUp makes the same display check
        // first and skips, so the empty list is not used.
        if (! TestHelpers::hasDisplay())
            return;

        pluginHome = TestHelpers::unusedTemporaryFile ("VelarionDataModuleTest");
        pluginHome.createDirectory();
        const auto folder = ScannerTestSupport::pluginFolder (pluginHome, PluginFormatList::vst3Index, false);

        // Lives only until this function returns, which is why the scan result is read into a
        // string at the end rather than remembered as a file.
        TemporaryAppDataFolder scanHome;
        const auto replies = scanHome.getHome().getChildFile ("replies.xml");
        // The scan runs in a process of its own, where a test cannot click a prompt. The answer,
        // result 1 with the plug-in folder as the chosen folder, goes into a file whose path is
        // handed over in the environment.
        replies.replaceWithText ("<PromptReplies><Reply result=\"1\" folders=\"" + folder.getFullPathName()
                                 + "\"/></PromptReplies>");

        const auto tamblin = TestHelpers::buildFolder().getChildFile ("bin/Tamblin");
        juce::StringPairArray environment;
        environment.set (ReplyFilePrompts::environmentVariable, replies.getFullPathName());

        TimedProcess scan;
        // The three conditions are checked in turn: the process starts, ends within 60000 ms, and
        // exits with 0. A failure is kept in scanFault instead of being raised here, so that SetUp
        // can fail each test with the description.
        if (! scan.start ({ tamblin.getFullPathName(), "childProcessMode", "scanVST3", "quitOnceScanned" }, environment)
            || ! scan.waitForExit (60000) || ! scan.exitedWith (0))
        {
            scanFault = "Tamblin did not scan: " + scan.describe();
            return;
        }

        scannedPluginsFile = ScannerTestSupport::pluginsFile().loadFileAsString();
    }

    static void TearDownTestSuite()
    {
        // The folder has to stay until the last test has run, because the scanned types refer to
        // the plug-in files in it. When the suite was skipped no folder was set, and nothing is
        // deleted.
        if (pluginHome.isDirectory())
            pluginHome.deleteRecursively (false);
    }

    void SetUp() override
    {
        // Skipping leaves SetUp at once and the test body does not run, but GoogleTest still calls
        // TearDown, which therefore has to cope with a null dataModule.
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "Tamblin needs a display";
        ASSERT_TRUE (scanFault.isEmpty()) << scanFault;
        // The list is written before the plug-in manager is made below; tests look types up right
        // after SetUp, and nothing here loads the list again later.
        ASSERT_TRUE (KnownPluginsFile::getDefaultFile().replaceWithText (scannedPluginsFile));

        dataModule = new DataModule (std::make_unique<PluginManager>());
        router = dataModule->getRouter();
        ASSERT_NE (router, nullptr);

        // The engine as a two-in, two-out device prepares it; blocks are
        // played only where a test plays them.
        dataModule->getAudioCore()->getGraphProcessor().audioDeviceAboutToStart (&device);
        // The order of these two calls matters to the expected logs: listeners are told from last
        // to first, so "second" comes before "first" in them.
        dataModule->addProcessorAddRemoveListener (&first);
        dataModule->addProcessorAddRemoveListener (&second);
        // Only the second recorder looks into the graph, so stillInGraphWhenRemoved is meaningful
        // on that one alone.
        second.router = router;
    }

    void TearDown() override
    {
        // Null when SetUp skipped or failed early, and also on the second run after a test has
        // called TearDown itself.
        if (dataModule != nullptr)
        {
            // Undoes what SetUp did, while the device and the recorders, which are members of the
            // fixture, still exist.
            dataModule->getAudioCore()->getGraphProcessor().audioDeviceStopped();
            dataModule->removeProcessorAddRemoveListener (&first);
            dataModule->removeProcessorAddRemoveListener (&second);
        }
        dataModule = nullptr;
    }

    // Looks a type up by its exact name and hands out a copy, so the caller's description does not
    // depend on the list. An unknown name marks the test as failed but does not stop it; the
    // caller then gets null.
    std::unique_ptr<juce::PluginDescription> known (const juce::String& name) const
    {
        for (auto& type : dataModule->getPluginManager().getKnownList().getTypes())
            if (type.name == name)
                return std::make_unique<juce::PluginDescription> (type);
        ADD_FAILURE() << name << " is not known";
        return {};
    }

    // With addToGraph the plug-in becomes a node of its own. For a slot the tests pass false
    // together with the chain, and then put the result in place themselves with
    // chain->addPlugin().
    PluginContainer* load (const juce::String& name, bool addToGraph = true, ProcessorChain* chain = nullptr)
    {
        auto type = known (name);
        return type != nullptr ? dataModule->getPluginSlots().loadPlugin (*type, 0, addToGraph, chain) : nullptr;
    }

    /** The user interface's plug-in chooser, as a test: answers the next
        choice with the known type at that index (nothing outside the list),
        and counts the choices asked for. */
    void chooseKnownType (int index)
    {
        // The chooser stays installed until another one is set, and answers with the same index
        // each time. The index is captured by value because the lambda outlives this call.
        dataModule->getPluginSlots().setPluginChooser (
            [this, index] (juce::Rectangle<int>, juce::Point<int>) -> std::unique_ptr<juce::PluginDescription> {
                // Counted before the range check, so a dismissed choice, such as index -1, counts
                // as asked too.
                ++choicesAsked;
                const auto types = dataModule->getPluginManager().getKnownList().getTypes();
                if (! juce::isPositiveAndBelow (index, types.size()))
                    return {};
                return std::make_unique<juce::PluginDescription> (types.getReference (index));
            });
    }

    ProcessorChain* makeChain (const juce::String& name)
    {
        return dataModule->getAudioCore()->getChainManager().createChain (name, {}, false, {}, false);
    }

    // Looks for one exact connection, channel by channel. The arguments go source, source channel,
    // destination, destination channel, which is not the order router->addConnection() takes.
    bool connected (juce::uint32 src, int srcChannel, juce::uint32 dst, int dstChannel) const
    {
        return router->getConnectionBetween (src, srcChannel, dst, dstChannel) != nullptr;
    }

    static juce::uint32 idOf (VrProcessorBase* p) { return (juce::uint32) p->getProcessorId(); }

    // Shared by the whole suite: SetUpTestSuite writes these before the first test, and GoogleTest
    // makes a new fixture object for each test after that.
    static inline juce::File pluginHome;
    static inline juce::String scannedPluginsFile, scanFault;

    // The order of the members is part of the set-up. They are destroyed from last to first, so
    // the data folder outlives the rest, the log outlives the recorders that refer to it, and the
    // device and recorders outlive the data module pointer.
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    // 48000 Hz, blocks of 256 samples, two inputs and two outputs. The routing test counts on
    // there being no third output.
    FakeAudioDevice device { 48000.0, 256, 2, 2 };
    juce::StringArray log;
    Recorder first { "first", log }, second { "second", log };
    DataModule::Ptr dataModule;
    Router* router = nullptr;
    int choicesAsked = 0;
};
} // namespace

TEST_F (DataModuleTest, LoadsFromTheListTamblinFilledAndRemembersRecentTypes)
{
    auto& plugins = dataModule->getPluginManager();
    EXPECT_EQ (ScannerTestSupport::knownNames (plugins.getKnownList(), "VST3"), ScannerTestSupport::goodNames());

    auto* gain = load ("VelarionTestGain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (router->getNodeForId (idOf (gain))->getProcessor(), gain);
    EXPECT_GE (gain->getProcessorId(), ProcessorIdAllocator::firstProcessorId);
    EXPECT_EQ (gain->getListenBus(), dataModule->getListenProcessor());
    EXPECT_EQ (plugins.getLoadedPlugins(), juce::Array<PluginContainer*> ({ gain }));
    EXPECT_EQ (dataModule->findProcessorById (gain->getProcessorId()), gain);
    // Listeners are told from the last registered to the first.
    EXPECT_EQ (log, juce::StringArray ({ "second added VelarionTestGain", "first added VelarionTestGain" }));

    // Recent types are kept by identifier string, not by name, so the expected entry is built from
    // the description of the loaded plug-in.
    const auto gainId = gain->getPluginDescription().createIdentifierString();
    EXPECT_EQ (plugins.getRecentPlugins(), juce::StringArray ({ gainId }));
    EXPECT_EQ (ScannerTestSupport::textValue ("RecentPlugin0"), gainId);

    // The same type again changes nothing; a new one goes in front.
    ASSERT_NE (load ("VelarionTestGain"), nullptr);
    ASSERT_NE (load ("VelarionTestSynth"), nullptr);
    // Three loads but two types: the list goes from gain, to gain again, to synth and gain. Hence
    // the size of 2, with the gain at index 1.
    EXPECT_EQ (plugins.getRecentPlugins().size(), 2);
    EXPECT_EQ (plugins.getRecentPlugins()[1], gainId);
    EXPECT_EQ (ScannerTestSupport::textValue ("RecentPlugin1"), gainId);
    // Tamblin's keys are still there.
    EXPECT_TRUE (ScannerTestSupport::hasKey ("lastPluginScanPath_VST3"));
}

// Ids are drawn from one allocator that sees every node and every slot in a
// chain: plug-ins made in one pass (before any joins its place) and chains
// never share one, whatever the millisecond counter says.
TEST_F (DataModuleTest, PluginsAndChainsMadeInOnePassGetDistinctIds)
{
    // A set drops duplicates, so one shared id anywhere makes it smaller than the number of
    // processors made.
    std::set<int> ids;
    auto* chain = makeChain ("Drums");
    ids.insert (chain->getProcessorId());

    juce::Array<PluginContainer*> loose;
    for (int i = 0; i < 6; ++i)
    {
        // Even rounds (0, 2, 4) make slots that join the chain at once; odd rounds (1, 3, 5) make
        // plug-ins that stay outside both chain and graph until the end, where an id is easiest to
        // give out twice.
        auto* slot = load ("VelarionTestGain", false, i % 2 == 0 ? chain : nullptr);
        ASSERT_NE (slot, nullptr);
        ids.insert (slot->getProcessorId());
        if (i % 2 == 0)
            chain->addPlugin (slot, -1);
        else
            loose.add (slot);
        ids.insert (makeChain ("C" + juce::String (i))->getProcessorId());
    }
    // One chain before the loop, then six plug-ins and six chains in it: 1 + 6 + 6 = 13 different
    // ids.
    EXPECT_EQ (ids.size(), 13u);

    for (auto id : ids)
        EXPECT_GE (id, ProcessorIdAllocator::firstProcessorId);

    // A slot joined late still gets its own id as a node.
    for (auto* slot : loose)
        ASSERT_NE (router->addNode (slot, idOf (slot)), nullptr);
}

TEST_F (DataModuleTest, AddingIntoAChainKeepsItUnroutedAndTellsTheListeners)
{
    // With a default output set, a stand-alone plug-in would have something to be wired to. That
    // gives the check for zero connections below its meaning.
    ProgramSettings::get().setValue (SettingsKeys::defaultOutputPatchCh, 0);
    auto* chain = makeChain ("Keys");
    log.clear();

    // Chosen from the known list through the user interface's chooser.
    chooseKnownType (0);
    // Unlike loading with load(), this call also puts the plug-in into the chain, so no
    // chain->addPlugin() follows.
    auto* slot = dataModule->getPluginSlots().chooseAndAddPlugin ({}, chain);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (chain->getNumPlugins(), 1);
    EXPECT_EQ (chain->getPlugin (0), slot);
    EXPECT_TRUE (slot->isInsideChain());
    EXPECT_EQ (router->getNodeForId (idOf (slot)), nullptr);
    EXPECT_EQ (router->getNumConnections(), 0);
    // Two rounds of two listeners: first both are told "added", then both "added by user". Entries
    // 0 and 2 are therefore the start of each round.
    ASSERT_EQ (log.size(), 4);
    EXPECT_TRUE (log[0].startsWith ("second added "));
    EXPECT_TRUE (log[2].startsWith ("second added by user "));

    // A dismissed chooser adds nothing, and so does a choice without one.
    chooseKnownType (-1);
    EXPECT_EQ (dataModule->getPluginSlots().chooseAndAddPlugin ({}, chain), nullptr);
    // One choice for index 0 and one for -1. The call after the chooser is taken away cannot raise
    // the count, as there is nothing left to ask.
    EXPECT_EQ (choicesAsked, 2);
    dataModule->getPluginSlots().setPluginChooser ({});
    EXPECT_EQ (dataModule->getPluginSlots().chooseAndAddPlugin ({}, chain), nullptr);
    EXPECT_EQ (chain->getNumPlugins(), 1);
}

// A stand-alone plug-in the user adds is wired to the hardware from the
// default channels of the settings, as far as the device has channels.
TEST_F (DataModuleTest, AddedPluginsGetTheDefaultRouting)
{
    auto& settings = ProgramSettings::get();
    settings.setValue (SettingsKeys::defaultInputPatchCh, 0);
    // The patch settings are first channels, and the plug-in's channels are laid on from there.
    // Input 0 gives 0 to 0 and 1 to 1; output 1 gives 0 to 1, while plug-in channel 1 would need
    // output 2 on a device that has 0 and 1.
    settings.setValue (SettingsKeys::defaultOutputPatchCh, 1);
    settings.setValue (SettingsKeys::defaultMidiPatchCh, 0);

    auto* gain = dataModule->getPluginSlots().addPlugin (*known ("VelarionTestGain"), true, nullptr);
    ASSERT_NE (gain, nullptr);
    const auto id = idOf (gain);
    EXPECT_TRUE (connected (Router::hardwareInputNodeId, 0, id, 0));
    EXPECT_TRUE (connected (Router::hardwareInputNodeId, 1, id, 1));
    EXPECT_TRUE (connected (id, 0, Router::hardwareOutputNodeId, 1));
    EXPECT_EQ (router->getNumConnections(), 3) << "output 2 has no third device channel; MIDI 0 is none";

    // Not for one that is not a node of its own.
    auto* chain = makeChain ("Quiet");
    // The same call as above except for the chain. Passing it is enough to suppress the default
    // routing, even before the slot has been put into the chain.
    auto* inChain = dataModule->getPluginSlots().addPlugin (*known ("VelarionTestGain"), true, chain);
    ASSERT_NE (inChain, nullptr);
    chain->addPlugin (inChain, -1);
    EXPECT_EQ (router->getNumConnections(), 3);
    EXPECT_EQ (router->getNodeForId (idOf (inChain)), nullptr);

    juce::PopupMenu menu;
    RoutingMenus::addMidiInputsToMenu (menu, *dataModule, (int) id, true);
    ASSERT_EQ (menu.getNumItems(), 1) << "no MIDI devices here";
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, Router::notConnectedItemId);
    EXPECT_EQ (items.getItem().text, "Not Connected");
}

// Chain events of the chain manager reach the data module's listeners, last
// to first; removing a chain is told while the chain is whole, then its
// slots are removed through the data module.
TEST_F (DataModuleTest, ChainEventsReachTheDataModulesListeners)
{
    auto* chain = makeChain ("Bass");
    auto* slot = load ("VelarionTestGain", false, chain);
    chain->addPlugin (slot, -1);
    // The whole log is compared, so it also shows what is not told: a new chain arrives through
    // processorAdded, without a "chain added" entry, and putting the loaded slot into the chain
    // adds no further entry.
    EXPECT_EQ (log, juce::StringArray ({ "second added Bass", "first added Bass", "second added VelarionTestGain",
                                         "first added VelarionTestGain" }));
    log.clear();

    dataModule->getAudioCore()->getChainManager().removeChain (chain, false);
    EXPECT_EQ (log, juce::StringArray ({ "second removed Bass", "first removed Bass", "second removed VelarionTestGain",
                                         "first removed VelarionTestGain" }));
    // The chain's slot has also left the list of loaded plug-ins, so removing a chain does not
    // leave its plug-ins behind there.
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().isEmpty());
}

TEST_F (DataModuleTest, ReplacingAGraphNodeKeepsItsIdNameAndRouting)
{
    auto* gain = load ("VelarionTestGain");
    ASSERT_NE (gain, nullptr);
    const auto id = idOf (gain);
    // Name, gain and connections are set to recognisable values first, so that finding them on the
    // replacement shows they were carried over.
    gain->setProcessorName ("Lead Vocal", false);
    gain->setOutputGain (0.5f, false);
    // Arguments go source, destination, source channel, destination channel. This joins hardware
    // input 0 to plug-in channel 0, and the next call plug-in channel 1 to hardware output 1.
    ASSERT_TRUE (router->addConnection (Router::hardwareInputNodeId, id, 0, 0, 0));
    ASSERT_TRUE (router->addConnection (id, Router::hardwareOutputNodeId, 1, 1, 0));
    auto* synth = load ("VelarionTestSynth");
    router->connectMidi (idOf (synth), id, false, 0);
    log.clear();

    // The answer has to be queued before the call, because the question is asked and answered
    // inside replacePlugin().
    prompts.replyAlert (1); // "Yes"
    auto latency = known ("VelarionTestLatency");
    dataModule->getPluginSlots().replacePlugin (gain, latency.get());
    EXPECT_EQ (prompts.getAsked().back().title, "Do you want to replace the selected plugin?");

    // The old container must not be used from here on. The new one is found through the id, which
    // is what stays the same across a replacement.
    auto* replacement = dynamic_cast<PluginContainer*> (router->getNodeForId (id)->getProcessor());
    ASSERT_NE (replacement, nullptr);
    EXPECT_EQ (replacement->getPluginDescription().name, "VelarionTestLatency");
    EXPECT_EQ (replacement->getName(), "Lead Vocal");
    EXPECT_EQ (replacement->getOutputGain(), 0.5f);
    EXPECT_TRUE (connected (Router::hardwareInputNodeId, 0, id, 0));
    EXPECT_TRUE (connected (id, 1, Router::hardwareOutputNodeId, 1));
    EXPECT_TRUE (connected (idOf (synth), Router::midiChannelIndex, id, Router::midiChannelIndex));
    // Only the pointer value is compared here; the replaced plug-in itself is not touched.
    EXPECT_FALSE (dataModule->getPluginManager().getLoadedPlugins().contains (gain));
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().contains (replacement));
    // The last entry belongs to "first" because that listener is told last. It shows "Lead Vocal",
    // so the name had already been carried over when the replacement was announced.
    EXPECT_EQ (log[log.size() - 1], "first replaced by Lead Vocal");
    EXPECT_TRUE (second.stillInGraphWhenRemoved) << "removal is announced while the node is there";

    // "No" keeps the plug-in.
    prompts.replyAlert (0);
    // The description from known() is a temporary that lives until the end of this statement,
    // which is long enough for the call.
    dataModule->getPluginSlots().replacePlugin (replacement, known ("VelarionTestGain").get());
    EXPECT_EQ (router->getNodeForId (id)->getProcessor(), replacement);
}

TEST_F (DataModuleTest, ReplacingInAChainKeepsThePosition)
{
    // Switches the question off. No answer is queued in this test, and the last check makes sure
    // that none was asked for.
    ProgramSettings::get().setValue (SettingsKeys::PluginReplacementConfirm, false);
    auto* chain = makeChain ("Guitar");
    for (auto name : { "VelarionTestGain", "VelarionTestTranspose", "VelarionTestLatency" })
        chain->addPlugin (load (name, false, chain), -1);
    // Position 1 of 0 to 2, so a replacement wrongly put at the front or the end would show. The
    // id is read now, because the container is not to be used after it has been replaced.
    auto* middle = chain->getPlugin (1);
    const int id = middle->getProcessorId();

    dataModule->getPluginSlots().replacePlugin (middle, known ("VelarionTestSynth").get());
    ASSERT_EQ (chain->getNumPlugins(), 3);
    EXPECT_EQ (chain->getPlugin (1)->getPluginDescription().name, "VelarionTestSynth");
    EXPECT_EQ (chain->getPlugin (1)->getProcessorId(), id);
    EXPECT_TRUE (prompts.getAsked().empty());
}

TEST_F (DataModuleTest, DuplicatesGetNewIdsAndTheSourcesSettings)
{
    auto* gain = load ("VelarionTestGain");
    ASSERT_NE (gain, nullptr);
    // Two kinds of state are changed: a parameter inside the plug-in and the input gain of the
    // container around it. The copy has to carry both.
    TestPlugins::findParameter (*gain->getPlugin(), "Gain")->setValueNotifyingHost (0.25f);
    gain->setInputGain (2.0f, false);

    auto* copy = dataModule->getPluginSlots().duplicatePluginInPlace (gain);
    ASSERT_NE (copy, nullptr);
    EXPECT_NE (copy->getProcessorId(), gain->getProcessorId());
    EXPECT_EQ (router->getNodeForId (idOf (copy))->getProcessor(), copy);
    EXPECT_FLOAT_EQ (TestPlugins::findParameter (*copy->getPlugin(), "Gain")->getValue(), 0.25f);
    EXPECT_EQ (copy->getInputGain(), 2.0f);

    auto* chain = makeChain ("Pad");
    auto* inChain = load ("VelarionTestGain", false, chain);
    chain->addPlugin (inChain, -1);
    chain->addPlugin (load ("VelarionTestLatency", false, chain), -1);
    auto* chainCopy = dataModule->getPluginSlots().duplicatePluginInPlace (inChain);
    ASSERT_EQ (chain->getNumPlugins(), 3);
    // The chain held two slots, so index 2 is the end: the copy goes behind the latency plug-in,
    // not directly behind its source at index 0.
    EXPECT_EQ (chain->getPlugin (2), chainCopy);
    EXPECT_NE (chainCopy->getProcessorId(), inChain->getProcessorId());
    EXPECT_EQ (router->getNodeForId (idOf (chainCopy)), nullptr);
}

TEST_F (DataModuleTest, InsertingBeforeAndAfterRewiresTheNeighbour)
{
    auto* gain = load ("VelarionTestGain");
    const auto id = idOf (gain);
    ASSERT_TRUE (router->addConnection (Router::hardwareInputNodeId, id, 0, 0, 0));
    ASSERT_TRUE (router->addConnection (id, Router::hardwareOutputNodeId, 0, 0, 0));

    auto* after = load ("VelarionTestTranspose");
    // The direct connection from gain to output is split: gain now feeds the new plug-in, and that
    // feeds output 0. The old connection has to go, or the signal would reach the output by both
    // ways.
    dataModule->getPluginSlots().insertPluginAfter (gain, after);
    EXPECT_TRUE (connected (id, 0, idOf (after), 0));
    EXPECT_TRUE (connected (idOf (after), 0, Router::hardwareOutputNodeId, 0));
    EXPECT_FALSE (connected (id, 0, Router::hardwareOutputNodeId, 0));

    auto* before = load ("VelarionTestLatency");
    // The same on the input side, giving input, latency, gain, transpose, output on channel 0.
    dataModule->getPluginSlots().insertPluginBefore (gain, before);
    EXPECT_TRUE (connected (Router::hardwareInputNodeId, 0, idOf (before), 0));
    EXPECT_TRUE (connected (idOf (before), 0, id, 0));
    EXPECT_FALSE (connected (Router::hardwareInputNodeId, 0, id, 0));

    const int connections = router->getNumConnections();
    // Inserting nothing must leave the wiring alone, so the count from before is compared with the
    // one after.
    dataModule->getPluginSlots().insertPluginAfter (gain, nullptr);
    EXPECT_EQ (router->getNumConnections(), connections);
}

TEST_F (DataModuleTest, RemovingAsksTellsListenersFirstAndEmptiesTheRig)
{
    auto* gain = load ("VelarionTestGain");
    // Taken while the plug-in exists; after the removal the id is what remains to ask the router
    // with.
    const auto id = idOf (gain);
    log.clear();

    prompts.replyAlert (0); // "No"
    // With true the user is asked first. On "No" the node stays and the listeners hear nothing,
    // which is why the log was cleared just before.
    dataModule->getPluginSlots().removePlugin (gain, true);
    EXPECT_EQ (prompts.getAsked().back().title, "Remove plugin?");
    EXPECT_EQ (prompts.getAsked().back().message, "Do you want to remove VelarionTestGain from the project?");
    EXPECT_NE (router->getNodeForId (id), nullptr);
    EXPECT_TRUE (log.isEmpty());

    prompts.replyAlert (1); // "Yes"
    dataModule->getPluginSlots().removePlugin (gain, true);
    EXPECT_EQ (router->getNodeForId (id), nullptr);
    EXPECT_TRUE (second.stillInGraphWhenRemoved);
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().isEmpty());

    // Project close: chains, plug-ins and what feeds the outputs go.
    auto* chain = makeChain ("Strings");
    chain->addPlugin (load ("VelarionTestGain", false, chain), -1);
    auto* loose = load ("VelarionTestSynth");
    // Gives the chain a connection to the output, so the final count of zero connections shows
    // that something was really taken away.
    ASSERT_TRUE (router->addConnection (idOf (chain), Router::hardwareOutputNodeId, 0, 0, 0));
    dataModule->removeAllProcessors();
    EXPECT_EQ (dataModule->getAudioCore()->getChainManager().getNumChains(), 0);
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().isEmpty());
    EXPECT_EQ (router->getNodeForId (idOf (loose)), nullptr) << "the stand-alone one is gone";
    EXPECT_EQ (router->getNumConnections(), 0);
}

// The removal lets the message loop run: a plug-in deleted meanwhile is
// only taken off the list, never used again.
TEST_F (DataModuleTest, APluginThatGoesDuringTheRemovalPauseIsNotUsed)
{
    auto* gain = load ("VelarionTestGain");
    const auto id = idOf (gain);
    // Becomes null when the container is deleted, so the test can ask afterwards without touching
    // the old pointer.
    juce::WeakReference<PluginContainer> reference (gain);

    // The call is only queued here. It runs when the message loop next turns, which is during the
    // pause inside removePlugin(), so the node goes in the middle of that removal. It captures the
    // id rather than the plug-in pointer.
    juce::MessageManager::callAsync ([this, id] { router->removeNode (id); });
    dataModule->getPluginSlots().removePlugin (gain, false);

    EXPECT_EQ (reference.get(), nullptr) << "the fixture did not delete it during the pause";
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().isEmpty());
}

// A file that is not a plug-in (here: the known type's file was replaced by
// garbage) is reported clearly and leaves everything as it was.
TEST_F (DataModuleTest, APluginThatFailsToLoadIsReportedAndChangesNothing)
{
    auto type = known ("VelarionTestGain");
    ASSERT_NE (type, nullptr);
    // A copy of a real description, so that format and identifiers stay plausible and just the
    // file behind it is wrong.
    auto broken = *type;
    const auto bundle = appData.getHome().getChildFile ("Broken.vst3");
    // The folder layout a VST3 bundle has on 64-bit Linux. The file has to be where the format
    // looks for it, so that loading fails on its content.
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux/Broken.so");
    ASSERT_TRUE (binary.getParentDirectory().createDirectory());
    ASSERT_TRUE (binary.replaceWithText ("not a shared object"));
    broken.fileOrIdentifier = bundle.getFullPathName();
    broken.descriptiveName = "Broken";

    auto* chain = makeChain ("Stays");
    // The state before the attempts: nodes, recent types and, once cleared, the log. Both failing
    // loads are measured against it.
    const int nodes = router->getNumNodes();
    const auto recent = dataModule->getPluginManager().getRecentPlugins();
    log.clear();

    // Two answers, one for each failing load below: loadPlugin() into the graph and addPlugin()
    // for a chain.
    prompts.replyAlert (1);
    prompts.replyAlert (1);
    EXPECT_EQ (dataModule->getPluginSlots().loadPlugin (broken, 0, true, nullptr), nullptr);
    ASSERT_FALSE (prompts.getAsked().empty());
    EXPECT_EQ (prompts.getAsked().back().title, "Error loading plugin");
    // The format's own reason follows at once.
    juce::String formatError;
    // Asks the format itself for the same broken plug-in, to learn the text it gives. The expected
    // message is put together from that, so the test does not depend on the format's wording.
    for (auto* format : dataModule->getPluginManager().getFormatManager().getFormats())
        if (format->getName() == broken.pluginFormatName)
            format->createInstanceFromDescription (broken, 48000.0, 256, formatError);
    ASSERT_TRUE (formatError.isNotEmpty());
    EXPECT_EQ (prompts.getAsked().back().message, "The plugin Broken could not be loaded." + formatError);

    EXPECT_EQ (dataModule->getPluginSlots().addPlugin (broken, false, chain), nullptr);
    EXPECT_EQ (router->getNumNodes(), nodes);
    EXPECT_EQ (chain->getNumPlugins(), 0);
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().isEmpty());
    EXPECT_EQ (dataModule->getPluginManager().getRecentPlugins(), recent);
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (DataModuleTest, AStoredPluginThatIsMissingIsReplacedOrLeftOut)
{
    // A real plug-in supplies the stored state. It is removed again without a question, which
    // frees its id and keeps the list of prompts empty for the checks below.
    auto* gain = load ("VelarionTestGain");
    juce::ValueTree stored (ProjectIds::Plugin);
    gain->writeToValueTree (stored);
    dataModule->getPluginSlots().removePlugin (gain, false);

    // Another machine: neither identifier, nor name and format, are known.
    stored.setProperty (ProjectIds::pluginTypeId, "VST3-Missing Thing-1234abcd-77", nullptr);
    stored.setProperty (ProjectIds::pluginTypeName, "Missing Thing", nullptr);

    prompts.replyAlert (0); // "Cancel"
    prompts.replyAlert (1); // "OK" of "Plugin missing"
    EXPECT_EQ (dataModule->getPluginSlots().loadPluginFromValueTree (stored, true, true, false, nullptr), nullptr);
    ASSERT_GE (prompts.getAsked().size(), 2u);
    // Prompts are indexed from the start of the test: 0 is the question about the missing plug-in,
    // 1 the notice that follows when it is cancelled.
    EXPECT_EQ (prompts.getAsked()[0].title, "Plugin not found");
    EXPECT_TRUE (prompts.getAsked()[0].message.startsWith ("The plugin Missing Thing (VST3) could not be found on this system."))
        << prompts.getAsked()[0].message;
    EXPECT_TRUE (prompts.getAsked()[0].message.contains ("(Full id VST3-Missing Thing-1234abcd-77)"));
    // Only formats that load here are named as replacements.
    EXPECT_TRUE (prompts.getAsked()[0].message.contains ("same format (VST or VST3)")) << prompts.getAsked()[0].message;
    EXPECT_FALSE (prompts.getAsked()[0].message.contains ("AU")) << prompts.getAsked()[0].message;
    EXPECT_EQ (prompts.getAsked()[1].title, "Plugin missing");
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().isEmpty());

    // The user picks a replacement: it takes the stored id.
    prompts.replyAlert (1);
    // The chooser is set only now, for the second attempt, where the "Plugin not found" question
    // is answered with 1 instead of 0.
    chooseKnownType (1);
    auto* replacement = dataModule->getPluginSlots().loadPluginFromValueTree (stored, true, true, false, nullptr);
    ASSERT_NE (replacement, nullptr);
    // The id comes from the stored tree, so whatever in a project refers to the plug-in by id
    // would still find it under the replacement.
    EXPECT_EQ (replacement->getProcessorId(), (int) stored[ProjectIds::pluginUid]);
}

// Pre-fade listening goes through the audio core; switching off a processor
// that does not listen leaves the one that does alone; in solo-in-place
// mode the chains are soloed instead.
TEST_F (DataModuleTest, ListenLogicUsesTheAudioCoreOrSolosChainsInPlace)
{
    auto* a = load ("VelarionTestGain");
    auto* b = load ("VelarionTestSynth");
    auto* chain = makeChain ("A");
    auto* other = makeChain ("B");

    a->setListening (true, false);
    // Listening is exclusive: switching the second on switches the first off. The chain below
    // takes over from the plug-in in the same way.
    b->setListening (true, false);
    EXPECT_FALSE (a->isListening());
    EXPECT_TRUE (b->isListening());
    a->setListening (false, false);
    EXPECT_TRUE (b->isListening());
    chain->setListening (true, false);
    EXPECT_FALSE (b->isListening());
    EXPECT_TRUE (dataModule->getListenSoloMute().isListening (chain));

    chain->setListening (false, false);
    // Set directly on the project options after normal listening has been switched off. From here
    // on the same calls solo and mute chains, and a chain counts as listening when it is soloed.
    dataModule->getProjectOptions().useSIPmode = true;
    dataModule->getListenSoloMute().setListening (chain, true);
    EXPECT_TRUE (chain->isSoloed());
    EXPECT_TRUE (other->isSoloMuted());
    EXPECT_TRUE (dataModule->getListenSoloMute().isListening (chain));
    EXPECT_FALSE (dataModule->getListenSoloMute().isListening (other));

    dataModule->getListenSoloMute().setListening (other, false); // not soloed: nothing changes
    EXPECT_TRUE (other->isSoloMuted());

    dataModule->getListenSoloMute().setListening (chain, false);
    EXPECT_FALSE (chain->isSoloed());
    EXPECT_FALSE (other->isSoloMuted());
}

TEST_F (DataModuleTest, ExclusiveMidiMuteMutesEveryOtherProcessor)
{
    auto* chain = makeChain ("A");
    auto* inChain = load ("VelarionTestGain", false, chain);
    chain->addPlugin (inChain, -1);
    auto* otherChain = makeChain ("B");
    auto* loose = load ("VelarionTestSynth");

    // The true asks for the exclusive form: the chain and the slot inside it stay unmuted, while
    // the other chain and the stand-alone plug-in are muted.
    dataModule->getListenSoloMute().toggleMidiMute (chain, true);
    EXPECT_FALSE (chain->isMidiMuted());
    EXPECT_FALSE (inChain->isMidiMuted());
    EXPECT_TRUE (otherChain->isMidiMuted());
    EXPECT_TRUE (loose->isMidiMuted());

    // Without the exclusive form just this processor is toggled. It was muted by the step before,
    // so toggling unmutes it.
    dataModule->getListenSoloMute().toggleMidiMute (loose, false);
    EXPECT_FALSE (loose->isMidiMuted());
}

TEST_F (DataModuleTest, TheDeviceSetUpIsStoredWhenTheDataModuleGoes)
{
    const auto file = DataModule::getDeviceSettingsFile();
    // Any earlier file is deleted first, so the one found below must have been written while the
    // data module was going.
    file.deleteFile();
    // Releases the data module in the middle of the test. GoogleTest calls TearDown again
    // afterwards, and the null check there makes that second run harmless.
    TearDown();

    juce::PropertiesFile stored (file, appDataPropertiesOptions());
    auto settings = stored.getXmlValue ("AudioMidiSettings");
    ASSERT_NE (settings, nullptr) << file.loadFileAsString();
    EXPECT_NE (settings->getChildByName ("AudioDeviceState"), nullptr);
}

// Plug-ins come and go while a render thread plays blocks through the
// graph player, as the audio device's thread does.
TEST_F (DataModuleTest, PluginsAreRemovedWhileBlocksArePlayed)
{
    auto& player = dataModule->getAudioCore()->getGraphProcessor();
    router->resumeAndStartWorkers();

    auto* gain = load ("VelarionTestGain");
    ASSERT_TRUE (router->addConnection (Router::hardwareInputNodeId, idOf (gain), 0, 0, 0));
    ASSERT_TRUE (router->addConnection (idOf (gain), Router::hardwareOutputNodeId, 0, 0, 0));
    auto* chain = makeChain ("Live");
    for (int i = 0; i < 3; ++i)
        chain->addPlugin (load ("VelarionTestGain", false, chain), -1);
    // The two paths are kept apart: the plug-in runs from input 0 to output 0, the chain from
    // input 1 to output 1. Each output then tells which of the two still sounds.
    ASSERT_TRUE (router->addConnection (Router::hardwareInputNodeId, idOf (chain), 1, 0, 0));
    ASSERT_TRUE (router->addConnection (idOf (chain), Router::hardwareOutputNodeId, 0, 1, 0));

    // These four are the values the render thread and the test share, and both sides use them at
    // the same time, hence atomics.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<float> lastOut0 { 0.0f }, lastOut1 { 0.0f };
    std::thread render ([&] {
        // The inputs hold a constant 0.5 in each block, so a silent output means a broken path and
        // not a quiet moment in the signal.
        juce::AudioBuffer<float> in (2, 256), out (2, 256);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (in.getWritePointer (c), 0.5f, 256);
        while (! stop.load())
        {
            player.audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2,
                                                     256, {});
            // The last sample of the 256 stands for the block.
            lastOut0 = out.getSample (0, 255);
            lastOut1 = out.getSample (1, 255);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // Waits for more than 20 further blocks: starting at 100, it is satisfied at 121. The message
    // loop keeps running meanwhile, and false comes back if the blocks stall for 5000 ms.
    const auto blocksPass = [&] {
        const int start = blocks.load();
        return TestHelpers::runMessageLoopUntil ([&] { return blocks.load() > start + 20; }, 5000);
    };

    // From here to the join only EXPECT checks are used. An ASSERT would leave the test with the
    // thread still running, and destroying a joinable std::thread ends the whole program.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return lastOut0.load() != 0.0f && lastOut1.load() != 0.0f; }, 5000))
        << "no sound through the plug-in and the chain";

    // The middle one of three slots goes, so the chain has to close the gap between its neighbours
    // while blocks are being played.
    dataModule->getPluginSlots().removePlugin (chain->getPlugin (1), false);
    EXPECT_TRUE (blocksPass());
    EXPECT_EQ (chain->getNumPlugins(), 2);

    dataModule->getPluginSlots().removePlugin (gain, false);
    EXPECT_TRUE (blocksPass());
    // Polled rather than checked once, since a block that began before the removal may still store
    // a sound value afterwards.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return lastOut0.load() == 0.0f; }, 5000))
        << "the removed plug-in still sounds";
    EXPECT_NE (lastOut1.load(), 0.0f) << "the chain went silent";

    dataModule->removeAllProcessors();
    EXPECT_TRUE (blocksPass());

    // The thread uses the player and the local variables by reference, so it has to be finished
    // before the test returns and TearDown lets the data module go.
    stop = true;
    render.join();
    EXPECT_TRUE (dataModule->getPluginManager().getLoadedPlugins().isEmpty());
}
