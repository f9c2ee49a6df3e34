// The gain knobs of the audio routing panel on a real audio server (a JACK
// dummy server started by the test): the test client's counting signal runs
// through a hosted gain plug-in to the program's outputs, and what the
// knobs set is what comes back, sample for sample.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "engine/AudioCore.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/routing/Router.h"
#include "support/HostedRig.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/edPluginAudioRouting.h"
#include "ui/shell/PanelTestRig.h"
#include "library/plugins/PluginSlots.h"
#include <gtest/gtest.h>

namespace
{
constexpr int audioRoutingPanelJackSampleRate = 48000;
constexpr int audioRoutingPanelJackBlockSize = 256;

class AudioRoutingPanelJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
        ASSERT_TRUE (server.start (audioRoutingPanelJackSampleRate, audioRoutingPanelJackBlockSize)) << server.getError();
        ASSERT_NE (server.openDevice (*rig.dataModule->getAudioCore(), 2, 2), nullptr) << server.getError();
    }

    void TearDown() override
    {
        client.close();
        rig.dataModule->getAudioCore()->closeAudioDevice(); // before its server goes
        server.stop();
    }

    /** Records a tenth of a second of output 0 and checks it against the
        signal at the gain; "skip" when every recording had an xrun. */
    std::string recordAndCheck (float gain)
    {
        return client.recordWithoutXRun (audioRoutingPanelJackSampleRate / 10, { gain },
                                         [this] { return rig.dataModule->getAudioCore()->getXRunCount(); });
    }

    PanelTestRig rig;
    JackDummyServer server;
    JackTestClient client;
    PluginWindowManager windows { rig.dataModule.get() };
};
} // namespace

TEST_F (AudioRoutingPanelJack, KnobGainsAreHeardSampleForSample)
{
    auto& router = *rig.dataModule->getRouter();
    auto* gain = rig.dataModule->getPluginSlots().addPlugin (*HostedRig::gainType(), true, nullptr);
    ASSERT_NE (gain, nullptr);
    const auto id = (juce::uint32) gain->getProcessorId();
    router.disconnectNode (id);
    ASSERT_TRUE (router.addConnection (Router::hardwareInputNodeId, id, 0, 0, 0));
    ASSERT_TRUE (router.addConnection (id, Router::hardwareOutputNodeId, 0, 0, 0));

    edPluginAudioRouting panel (&windows, rig.dataModule.get());
    windows.pluginSelection.selectOnly (gain);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return panel.getProcessor() == gain; }));

    ASSERT_TRUE (client.open()) << client.getError();
    ASSERT_TRUE (client.connectTo()) << client.getError();

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return client.recordsSound (audioRoutingPanelJackBlockSize * 4); },
                                                   10000))
        << "no sound through the plug-in";

    const auto heard = [&] (juce::Slider& knob, double value, float expected) {
        knob.setValue (value, juce::sendNotificationSync);
        // The audio thread ramps a new gain over one block: let whole blocks pass.
        const auto blockAtChange = router.getBlockNumber();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return router.getBlockNumber() - blockAtChange >= 3; }, 5000));
        const auto fault = recordAndCheck (expected);
        if (fault == "skip")
            GTEST_SKIP() << "every recording had an xrun (a busy machine)";
        EXPECT_EQ (fault, "") << knob.getName() << " at " << value;
    };

    heard (panel.outputGainSlider, 0.5, 0.5f);
    heard (panel.inputGainSlider, 0.5, 0.25f);

    // Typed into the value label: 0 dB on the output leaves the input's half.
    panel.labelOutputGainValue.setText ("0", juce::sendNotificationSync);
    const auto blockAtChange = router.getBlockNumber();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return router.getBlockNumber() - blockAtChange >= 3; }, 5000));
    const auto fault = recordAndCheck (0.5f);
    if (fault == "skip")
        GTEST_SKIP() << "every recording had an xrun (a busy machine)";
    EXPECT_EQ (fault, "");
}
