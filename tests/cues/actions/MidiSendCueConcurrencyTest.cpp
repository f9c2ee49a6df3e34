// A MIDI send cue performed on a thread of its own, as the cue list
// manager's tick performs it, while the message thread removes the node it
// sends to and adds a new one with the same id, over and over: the cue holds
// a counted reference to the node while it pushes, so a removed node is
// never touched after its deletion.  Also built with ThreadSanitizer, which
// reports any access to a node after it was freed.
#include "cues/list/CueListManager.h"
#include "cues/actions/MidiSendCue.h"
#include "engine/AudioCore.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "engine/support/FakeAudioDevice.h"
#include "engine/support/GraphTestSupport.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

TEST (MidiSendCueConcurrency, ANodeRemovedWhileCuesSendToItIsNeverTouchedAfterItsDeletion)
{
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    FakeAudioDevice device { 48000.0, 256, 2, 2 };
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    auto& router = dataModule->getAudioCore()->getRouter();
    auto& player = dataModule->getAudioCore()->getGraphProcessor();
    player.audioDeviceAboutToStart (&device);
    router.resumeAndStartWorkers();

    const auto addReceiver = [&router] {
        GraphTesting::TestNode::Options options;
        options.acceptsMidi = true;
        router.addNode (new GraphTesting::TestNode (options), 64);
    };
    addReceiver();

    MidiSendCue cue;
    cue.outputId = 64;
    cue.midiData = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    for (int note = 61; note < 64; ++note)
        cue.setExtraMessage (std::make_unique<juce::MidiMessage> (juce::MidiMessage::noteOn (1, note, 1.0f)), note);

    std::atomic<bool> done { false };
    std::atomic<int> sends { 0 };
    std::thread sender ([&] {
        while (! done.load())
        {
            cue.perform (dataModule->getCueListManager(), *dataModule);
            ++sends;
        }
    });

    // At least 300 rounds, and on until the sender has had as many turns
    // (a loaded machine may starve it for a while).
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (20000);
    for (int round = 0; round < 300 || (sends.load() <= 300 && juce::Time::getMillisecondCounter() < giveUpAt); ++round)
    {
        router.removeNode (64);
        addReceiver();
        if (round % 10 == 0)
            TestHelpers::runMessageLoopFor (1); // nodes let go of by the cue are deleted here
    }

    done = true;
    sender.join();
    TestHelpers::runMessageLoopFor (50);
    EXPECT_GT (sends.load(), 300);

    player.audioDeviceStopped();
}
