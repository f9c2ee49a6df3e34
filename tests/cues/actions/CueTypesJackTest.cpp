// Action cues on a real audio server (a JACK dummy server started by the
// test): the test client's counting signal runs through a hosted gain
// plug-in to the program's outputs; a list of a gain change cue and a
// plug-in snapshot cue, stepped through with "Go" and performed by the cue
// list manager's own tick while the server runs the engine, changes what
// comes out, sample for sample.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "cues/list/CueListManager.h"
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "engine/AudioCore.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/plugins/PluginManager.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "plugins/TestPlugins.h"
#include "support/HostedRig.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
constexpr int sampleRate = 48000;
constexpr int blockSize = 256;

class CueTypesJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
        ASSERT_TRUE (server.start (sampleRate, blockSize)) << server.getError();
        dataModule = new DataModule (std::make_unique<PluginManager>());
        ASSERT_NE (server.openDevice (*dataModule->getAudioCore(), 2, 2), nullptr) << server.getError();
    }

    void TearDown() override
    {
        client.close();
        if (dataModule != nullptr)
            dataModule->getCueListManager().clear();
        dataModule = nullptr;
        server.stop();
    }

    /** Records a tenth of a second of output 0 and checks it against the
        signal at the gain; "skip" when every recording had an xrun. */
    std::string recordAndCheck (float gain)
    {
        return client.recordWithoutXRun (sampleRate / 10, { gain },
                                         [this] { return dataModule->getAudioCore()->getXRunCount(); });
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    JackDummyServer server;
    JackTestClient client;
    DataModule::Ptr dataModule;
};
} // namespace

TEST_F (CueTypesJack, CuesFiredWithGoChangeTheGainHeardSampleForSample)
{
    auto& router = *dataModule->getRouter();
    auto* gain = dataModule->getPluginSlots().addPlugin (*HostedRig::gainType(), true, nullptr);
    ASSERT_NE (gain, nullptr);
    const auto id = (juce::uint32) gain->getProcessorId();
    router.disconnectNode (id);
    ASSERT_TRUE (router.addConnection (Router::hardwareInputNodeId, id, 0, 0, 0));
    ASSERT_TRUE (router.addConnection (id, Router::hardwareOutputNodeId, 0, 0, 0));
    TestPlugins::setGain (*gain, 0.5f);
    auto* half = gain->getSnapshotList().addNewSnapshot ("Half");
    TestPlugins::setGain (*gain, 1.0f);

    auto& manager = dataModule->getCueListManager();
    auto* list = manager.addNewCueList();
    auto* halveOutput = new GainChangeCue();
    halveOutput->setTargetProcessor (gain, false);
    halveOutput->inputGain = 1.0f;
    halveOutput->outputGain = 0.5f;
    halveOutput->setDuration (20);
    list->insertCue (halveOutput, -1, true);
    auto* snapshot = new PluginSnapshotCue();
    snapshot->setTargetProcessor (gain, false);
    snapshot->setSnapshot (half, false);
    snapshot->setDuration (40);
    list->insertCue (snapshot, -1, true);
    list->setNextCue (halveOutput);

    ASSERT_TRUE (client.open()) << client.getError();
    ASSERT_TRUE (client.connectTo()) << client.getError();

    const auto step = [&] (Cue* cue, float heard) {
        ASSERT_TRUE (list->fireNextCue());
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); }, 5000));
        // The audio thread ramps a new gain over one block: let two whole
        // blocks pass, however slowly a busy machine plays them.
        const auto blockAtEnd = router.getBlockNumber();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return router.getBlockNumber() - blockAtEnd >= 3; }, 5000));
        const auto fault = recordAndCheck (heard);
        if (fault == "skip")
            GTEST_SKIP() << "every recording had an xrun (a busy machine)";
        EXPECT_EQ (fault, "") << cue->getDisplayName();
    };

    // The routing reaches the audio thread after a rebuild on the message thread.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return client.recordsSound (blockSize * 4); }, 10000))
        << "no sound through the plug-in";

    const auto before = recordAndCheck (1.0f);
    if (before == "skip")
        GTEST_SKIP() << "every recording had an xrun (a busy machine)";
    ASSERT_EQ (before, "");
    step (halveOutput, 0.5f);
    step (snapshot, 0.25f);
}
