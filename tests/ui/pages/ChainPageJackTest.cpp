// The chains page on a real audio server (a JACK dummy server started by
// the test): the test client's counting signal runs through a chain of
// gain plug-ins to the program's outputs; copying and moving boxes on the
// page changes what comes back, sample for sample, and the header's meters
// show the chain's real levels.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "ui/pages/ChainPageRig.h"
#include <gtest/gtest.h>

namespace
{
constexpr int chainPageJackSampleRate = 48000;
constexpr int chainPageJackBlockSize = 256;
} // namespace

TEST (ChainPageJack, CopiesAndMovesOnThePageAreHeardSampleForSample)
{
    ChainPageRig rig;
    ASSERT_NE (HostedRig::gainType(), nullptr) << "the gain test plug-in is not built";
    JackDummyServer server;
    ASSERT_TRUE (server.start (chainPageJackSampleRate, chainPageJackBlockSize)) << server.getError();
    rig.player->audioDeviceStopped(); // the server plays the rig from here on
    ASSERT_NE (server.openDevice (*rig.core, 2, 2), nullptr) << server.getError();

    auto* heard = rig.addChain ("Heard");
    auto* silent = rig.addChain ("Silent", false);
    ASSERT_NE (rig.addPlugin (heard, "VelarionTestGain", 0.5f), nullptr);
    TestHelpers::runMessageLoopFor (30);

    JackTestClient client;
    ASSERT_TRUE (client.open()) << client.getError();
    ASSERT_TRUE (client.connectTo()) << client.getError();

    auto& router = *rig.router;
    std::string skipped;
    const auto check = [&] (float gain) {
        const auto blockAtChange = router.getBlockNumber();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return router.getBlockNumber() - blockAtChange >= 8; }, 5000));
        const auto fault = client.recordWithoutXRun (chainPageJackSampleRate / 10, { gain },
                                                     [&] { return rig.core->getXRunCount(); });
        if (fault == "skip")
            skipped = "every recording had an xrun (a busy machine)";
        else
            EXPECT_EQ (fault, "") << "at gain " << gain;
    };

    check (0.5f);

    // The header's meters take the chain's levels from the audio thread.
    auto& header = rig.row (0).header;
    ASSERT_EQ (header.meters.inputs.size(), 2);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return header.meters.inputs[0]->getLevel() > 0.0f; }, 5000));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return header.meters.outputs[0]->getLevel() > 0.0f; }, 5000));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.box (0, 0).meters.outputs[0]->getLevel() > 0.0f; }, 5000));

    // A copy dropped (Ctrl) on the chain's own strip halves the level again.
    auto& row = rig.row (0);
    rig.drop (row, rig.box (0, 0), row.getLocalPoint (row.area.getAddButton (1), juce::Point<int> (8, 8)),
              juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ (heard->getNumPlugins(), 2);
    check (0.25f);

    // Both move to the chain that is not heard: the signal passes whole.
    auto& silentRow = rig.row (1);
    for (int i = 0; i < 2; ++i)
    {
        rig.drop (silentRow, rig.box (0, 0), silentRow.getLocalPoint (&silentRow.header, juce::Point<int> (60, 60)));
        TestHelpers::runMessageLoopFor (20);
    }
    ASSERT_EQ (heard->getNumPlugins(), 0);
    ASSERT_EQ (silent->getNumPlugins(), 2);
    check (1.0f);

    client.close();
    rig.core->closeAudioDevice(); // before its server goes
    server.stop();
    if (! skipped.empty())
        GTEST_SKIP() << skipped;
}
