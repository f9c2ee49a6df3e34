// A MIDI send cue fired over and over by the cue list manager's own 5 ms
// tick while the message thread rewrites its messages and its output, as
// the cue's editor does: the main message, the extra messages and the
// output are only changed through the cue's setters, under the list's
// lock, so the tick never sends a message while it is being replaced.  Also
// built with ThreadSanitizer, which reports any such race (ten seconds
// there, two here).
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "cues/actions/MidiSendCue.h"
#include "engine/AudioCore.h"
#include "engine/routing/Router.h"
#include "engine/support/GraphTestSupport.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "support/Deadline.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr int runMs = 10000;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int runMs = 10000;
#else
constexpr int runMs = 2000;
#endif
#else
constexpr int runMs = 2000;
#endif
} // namespace

TEST (MidiSendCueEdit, MessagesRewrittenWhileTheTickSendsThem)
{
    const Deadline watchdog (120000, "the MIDI send cue edit test (a deadlock?)");
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    auto& router = dataModule->getAudioCore()->getRouter();
    for (juce::uint32 id : { 150u, 151u })
    {
        GraphTesting::TestNode::Options options;
        options.acceptsMidi = true;
        router.addNode (new GraphTesting::TestNode (options), id);
    }

    auto& manager = dataModule->getCueListManager();
    manager.startTick();
    auto* list = manager.addNewCueList();
    auto* cue = new MidiSendCue();
    list->insertCue (cue, -1, false);
    cue->outputId = 150;

    juce::Random random (58);
    int fired = 0, ended = 0, round = 0;
    bool wasRunning = false;
    const auto endAt = juce::Time::getMillisecondCounter() + (juce::uint32) runMs;

    while (juce::Time::getMillisecondCounter() < endAt)
    {
        if (! cue->isRunningFlagSet())
        {
            ended += wasRunning ? 1 : 0;
            wasRunning = list->fireCue (cue, false);
            fired += wasRunning ? 1 : 0;
        }

        // A long system exclusive message now and then, so a replacement
        // reallocates its bytes.
        const int size = random.nextInt (3) == 0 ? 200 : 3;
        juce::HeapBlock<juce::uint8> bytes ((size_t) size, true);
        bytes[0] = size > 3 ? 0xf0 : 0x90;
        bytes[1] = (juce::uint8) random.nextInt (128);
        bytes[size - 1] = size > 3 ? 0xf7 : 0x40;
        cue->setMidiData (juce::MidiMessage (bytes.get(), size));

        switch (round++ % 4)
        {
            case 0: cue->setExtraMessage (std::make_unique<juce::MidiMessage> (0xb0, 0x20, random.nextInt (128)), 0); break;
            case 1: cue->setExtraMessage (std::make_unique<juce::MidiMessage> (0xc0, random.nextInt (128)), 1); break;
            case 2: cue->clearExtraMessages(); break;
            default: cue->outputId = cue->outputId.load() == 150 ? 151 : 150; break;
        }

        TestHelpers::runMessageLoopFor (1);
    }

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([cue] { return ! cue->isRunningFlagSet(); }));
    EXPECT_GT (fired, 20);
    EXPECT_GT (ended, 10) << "the tick sent the cue again and again";

    manager.clear();
}
