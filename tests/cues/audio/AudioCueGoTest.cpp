// "Go" on a cue list of audio cues while the 5 ms tick performs them: an
// audio cue whose file cannot be opened frees its player inside a pass,
// which needs the message thread, while the message thread fires the next
// cue and so waits for that pass.  Neither may wait for the other for ever
// (a watchdog ends the program).  This test also runs in the
// ThreadSanitizer build.
#include "cues/AudioCueTestSupport.h"
#include "cues/actions/CommentCue.h"
#include "cues/list/CueListManager.h"
#include "library/plugins/PluginManager.h"
#include "support/Deadline.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <thread>

TEST (AudioCueGo, GoOnAudioCuesWhileTheMessageThreadIsBusyNeverHangs)
{
    const Deadline watchdog (240000, "\"Go\" on audio cues (a deadlock?)");
    TemporaryAppDataFolder appData;
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    auto& manager = dataModule->getCueListManager();
    manager.startTick();
    auto* list = manager.addNewCueList();
    ASSERT_NE (list, nullptr);

    const auto folder = appData.getHome();
    const auto present = AudioCueTestFiles::write (folder.getChildFile ("short.wav"), 1, 480, 48000.0,
                                                   [] (int, int i) { return (float) i / 1000.0f; });
    ASSERT_TRUE (present.existsAsFile());
    const auto missing = folder.getChildFile ("missing.wav");

    // Missing, plain, present, plain: "Go" walks round them again and again.
    for (const auto& file : { missing, juce::File(), present, juce::File() })
    {
        if (file == juce::File())
        {
            list->insertCue (new CommentCue(), -1, false);
            continue;
        }
        auto* cue = new AudioCue();
        list->insertCue (cue, -1, false);
        cue->setAudioFile (*dataModule, file.getFullPathName());
    }

    juce::Random random (43);
    constexpr int rounds = 2000;

    for (int round = 0; round < rounds; ++round)
    {
        list->fireNextCue();

        // The message thread busy for longer than a tick now and then, so
        // that a pass reaches a cue's step meanwhile; at times for 50 ms.
        const int busyMs = round % 200 == 0 ? 50 : random.nextInt (8);
        std::this_thread::sleep_for (std::chrono::milliseconds (busyMs));

        list->fireNextCue();
        TestHelpers::runMessageLoopFor (1);
    }

    // The tick still runs the list: a cue fired now is performed.
    auto* last = new CommentCue();
    list->insertCue (last, -1, false);
    EXPECT_TRUE (list->fireCue (last, false));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([last] { return ! last->isRunningFlagSet(); }, 10000));

    manager.clear();
    dataModule = nullptr;
}
