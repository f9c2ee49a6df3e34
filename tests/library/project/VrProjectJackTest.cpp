// A project on a real audio server (a JACK dummy server started by the
// test): saved, changed to a buffer size the server cannot run, loaded
// again with the device restarted, and played through by a JACK client of
// the test, sample for sample.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "library/project/ProjectTestRig.h"
#include "support/ScriptedPrompts.h"
#include <gtest/gtest.h>

namespace
{
constexpr int vrProjectJackSampleRate = 48000;
constexpr int jackBlockSize = 256;
} // namespace

TEST (VrProjectJack, ALoadedProjectPlaysOnTheServerAndABufferSizeItCannotRunIsToldOnce)
{
    JackDummyServer server;
    ASSERT_TRUE (server.start (vrProjectJackSampleRate, jackBlockSize)) << server.getError();

    ScriptedPrompts prompts;
    JackTestClient client;
    {
        ProjectTestRig rig;
        ASSERT_NE (rig.gainType(), nullptr);
        rig.player->audioDeviceStopped(); // the server plays it from here on
        ProgramSettings::get().setValue (SettingsKeys::RestAudioOnProjectLoad, true);
        ASSERT_NE (server.openDevice (*rig.core, 2, 2), nullptr) << server.getError();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.router->areWorkersStarted(); }, 5000));

        // Input 1 through a gain of 1/2 to output 1, input 2 through a chain
        // with a gain of 1/4 to output 2: exact for the client's signal.
        auto* solo = rig.addGain();
        ASSERT_NE (solo, nullptr);
        ProjectTestRig::setGain (solo, 0.5f);
        rig.connect (Router::hardwareInputNodeId, 0, ProjectTestRig::idOf (solo), 0);
        rig.connect (ProjectTestRig::idOf (solo), 0, Router::hardwareOutputNodeId, 0);
        auto* chain = rig.core->getChainManager().createChain ("Chain", {}, false, {}, false);
        auto* inChain = rig.addGain (chain);
        ASSERT_NE (inChain, nullptr);
        ProjectTestRig::setGain (inChain, 0.25f);
        rig.connect (Router::hardwareInputNodeId, 1, ProjectTestRig::idOf (chain), 0);
        rig.connect (ProjectTestRig::idOf (chain), 0, Router::hardwareOutputNodeId, 1);

        const auto file = rig.appData.getHome().getChildFile ("Jack.rack2");
        ASSERT_TRUE (rig.project->doSaveProject (file, true, false).wasOk());

        juce::ValueTree stored;
        ASSERT_TRUE (VrProject::readProjectFile (file, stored).wasOk());
        auto settings = stored.getChildWithName (ProjectIds::projectSettings);
        ASSERT_EQ ((int) settings[ProjectIds::BufferSize], jackBlockSize) << "the device's size is stored";

        // The project as another machine saved it, at 512 samples.
        settings.setProperty (ProjectIds::BufferSize, 512, nullptr);
        juce::MemoryOutputStream stream;
        stored.writeToStream (stream);
        ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize()));

        prompts.replyAlert (0);
        const auto asked = prompts.getAsked().size();
        ASSERT_TRUE (rig.project->closeProject (false, file, false));

        // One notice and no question: the server sets the size.
        ASSERT_EQ (prompts.getAsked().size(), asked + 1);
        EXPECT_EQ (prompts.getAsked().back().title, "Audio Buffer Size Mismatch");
        EXPECT_EQ (prompts.getAsked().back().buttons.size(), 1);
        EXPECT_TRUE (prompts.getAsked().back().message.contains ("512"));
        EXPECT_EQ (rig.numLoadedPlugins(), 2);

        // The device was restarted; the loaded rig plays.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] {
                auto* device = rig.core->getOpenDevice();
                return device != nullptr && AudioCore::getNumActiveOutputChannels (device) == 2
                       && rig.router->areWorkersStarted();
            },
            10000));
        EXPECT_EQ (rig.core->getOpenDevice()->getCurrentBufferSizeSamples(), jackBlockSize);

        ASSERT_TRUE (client.open()) << client.getError();
        ASSERT_TRUE (client.connectTo()) << client.getError();

        std::string fault = "no recording without an xrun";
        for (int attempt = 0; attempt < 30 && ! fault.empty(); ++attempt)
        {
            const int xrunsBefore = rig.core->getXRunCount();
            client.startRecording (vrProjectJackSampleRate / 10);
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return client.isRecordingDone(); }, 5000));
            if (rig.core->getXRunCount() != xrunsBefore || client.hadXRun())
                continue;
            fault = client.checkContiguous (0, 0.5f);
            if (fault.empty())
                fault = client.checkContiguous (1, 0.25f);
            if (! fault.empty())
                TestHelpers::runMessageLoopFor (100); // the gains may still be settling
        }
        EXPECT_EQ (fault, "");

        client.close();
        rig.core->closeAudioDevice();
    }
    server.stop();
}
