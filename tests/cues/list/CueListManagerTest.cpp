#include "cues/list/CueListManager.h"
#include "cues/CueTestSupport.h"
#include "cues/actions/CueFade.h"
#include "engine/hosting/PluginFormatList.h"
#include "cues/list/CueIds.h"
#include "plugins/TestPlugins.h"
#include "support/Deadline.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include <atomic>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

juce::MidiMessage sysEx (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (auto b : bytes)
        block.append (&b, 1); // little-endian: the low byte
    return juce::MidiMessage (block.getData(), (int) block.getSize());
}

juce::String numberOf (const Cue* cue)
{
    return cue != nullptr ? cue->getCueNumber() : juce::String ("-");
}
} // namespace

struct CueListManagerTest : ::testing::Test
{
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    CueListManager& manager = dataModule->getCueListManager();

    static CueGroup* addNumbered (CueGroup& parent, const juce::String& number)
    {
        auto* cue = new CueGroup();
        cue->setCueNumber (number);
        parent.insertCue (cue, -1, false);
        return cue;
    }
};

TEST_F (CueListManagerTest, TheFirstListIsArmedAndArmingAnotherDisarmsIt)
{
    EXPECT_TRUE (manager.isTickRunning());
    auto* a = manager.addNewCueList();
    auto* b = manager.addNewCueList();

    EXPECT_EQ (a->getDisplayName(), "Cue List 1");
    EXPECT_EQ (b->getDisplayName(), "Cue List 2");
    EXPECT_EQ (manager.getArmedList(), a);
    EXPECT_TRUE (a->isArmed());
    EXPECT_FALSE (b->isArmed());

    manager.setArmedList (b, true);
    EXPECT_EQ (manager.getArmedList(), b);
    EXPECT_FALSE (a->isArmed());
    EXPECT_TRUE (b->isArmed());

    manager.setArmedList (a, false); // not the armed one: nothing changes
    EXPECT_EQ (manager.getArmedList(), b);
    manager.setArmedList (b, false);
    EXPECT_EQ (manager.getArmedList(), nullptr);
    EXPECT_FALSE (b->isArmed());
    manager.setArmedList (nullptr, true);
    EXPECT_EQ (manager.getArmedList(), nullptr);

    a->setListNumber ("2");
    b->setListNumber ("20");
    EXPECT_EQ (manager.findCueListByNumber ("2"), a);
    EXPECT_EQ (manager.findCueListByNumber ("20"), b);
    EXPECT_EQ (manager.findCueListByNumber ("3"), nullptr);

    // Go to top: the first cue becomes the next one; an empty list has none.
    auto* first = addNumbered (*a, "1");
    auto* second = addNumbered (*a, "2");
    a->setNextCue (second);
    manager.goToTop (a);
    EXPECT_EQ (a->getNextCue(), first);
    manager.goToTop (b);
    EXPECT_EQ (b->getNextCue(), nullptr);

    juce::WeakReference<CueList> gone (b);
    manager.removeCueList (1, false);
    EXPECT_EQ (gone.get(), nullptr);
    manager.goToTop (gone);
}

TEST_F (CueListManagerTest, RemovingAndRenamingAskTheUser)
{
    ScriptedPrompts prompts;
    ChangeCounter managerChanges, notifierChanges;
    manager.addChangeListener (&managerChanges);
    manager.getListNotifier().addChangeListener (&notifierChanges);

    manager.addNewCueList();
    manager.addNewCueList();

    prompts.replyAlert (0); // "No"
    manager.removeCueList (0, true);
    EXPECT_EQ (manager.getNumCueLists(), 2);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "Do you want to delete the selected cue list?");
    EXPECT_EQ (prompts.getAsked()[0].message, "Do you want to delete the selected cue list?");
    EXPECT_EQ (prompts.getAsked()[0].buttons, juce::StringArray ({ "Yes", "No" }));

    prompts.replyAlert (1); // "Yes"
    manager.removeCueList (0, true);
    ASSERT_EQ (manager.getNumCueLists(), 1);
    EXPECT_EQ (manager.getCueList (0)->getDisplayName(), "Cue List 2");

    // An invalid index removes nothing but still tells the views.
    TestHelpers::runMessageLoopFor (20);
    managerChanges.count = notifierChanges.count = 0;
    manager.removeCueList (7, false);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return managerChanges.count > 0 && notifierChanges.count > 0; }));
    EXPECT_EQ (manager.getNumCueLists(), 1);

    prompts.replyName ("Strings");
    manager.renameCueListWithDialog (0);
    EXPECT_EQ (manager.getCueList (0)->getDisplayName(), "Strings");
    EXPECT_EQ (prompts.getAsked().back().title, "Rename Cue List");
    EXPECT_EQ (prompts.getAsked().back().message, "New Name");

    prompts.replyCancel();
    manager.renameCueListWithDialog (0);
    EXPECT_EQ (manager.getCueList (0)->getDisplayName(), "Strings");
    manager.renameCueListWithDialog (3); // no list: no question
    EXPECT_EQ (prompts.getNumPending(), 0);

    manager.removeChangeListener (&managerChanges);
    manager.getListNotifier().removeChangeListener (&notifierChanges);
}

TEST_F (CueListManagerTest, CueListsGoIntoTheProjectAndComeBackTheSame)
{
    auto* a = manager.addNewCueList();
    a->setListNumber ("4");
    a->setArmedMidi (true);
    auto* group = addNumbered (*a, "1");
    auto* inner = new Cue();
    inner->setCueNumber ("1.1");
    inner->setPreWait (250);
    inner->setPostWait (1000);
    group->insertCue (inner, -1, false);
    inner->getTrigger().setMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    inner->getTrigger().setActive (true);
    auto* b = manager.addNewCueList();
    addNumbered (*b, "7")->setStepInMode (true);
    manager.setMSCenabled (true);
    manager.setMSCid (42);
    for (auto* list : { a, b })
        list->updateDefaultName(); // as a list read from a project has it

    juce::ValueTree saved ("CueLists");
    manager.saveToProject (saved);
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_TRUE (saved.getChild (0).hasType (CueIds::CueList));
    EXPECT_TRUE ((bool) saved.getProperty (CueIds::MSCenabled));
    EXPECT_EQ ((int) saved.getProperty (CueIds::MSCid), 42);

    // Project close, then load.
    manager.clear();
    EXPECT_FALSE (manager.isTickRunning());
    EXPECT_EQ (manager.getNumCueLists(), 0);
    EXPECT_FALSE (manager.isMSCenabled());
    EXPECT_EQ (manager.getMSCid(), 0);
    manager.startTick();
    manager.loadFromProject (saved);

    ASSERT_EQ (manager.getNumCueLists(), 2);
    juce::ValueTree again ("CueLists");
    manager.saveToProject (again);
    EXPECT_TRUE (again.isEquivalentTo (saved)) << again.toXmlString() << saved.toXmlString();

    auto* loaded = manager.getCueList (0);
    EXPECT_EQ (manager.getArmedList(), loaded);
    EXPECT_FALSE (manager.getCueList (1)->isArmed());
    EXPECT_EQ (loaded->getListNumber(), "4");
    EXPECT_EQ (loaded->getNumTriggers(), 1); // the inner cue's trigger is live again
    EXPECT_EQ (manager.getCueList (1)->getDisplayName(), "Cue List 2");
    EXPECT_TRUE (manager.isMSCenabled());
    EXPECT_EQ (manager.getMSCid(), 42);
}

TEST_F (CueListManagerTest, LoadingTakesWhatIsThereAndBoundsTheShowControlId)
{
    struct Case
    {
        const char* what;
        juce::var enabled, id;
        bool expectEnabled;
        int expectId;
    };

    const Case cases[] = {
        { "missing", {}, {}, false, 0 },
        { "set", true, 9, true, 9 },
        { "id too large", true, 300, true, 127 },
        { "id below zero", false, -4, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.clear();
        juce::ValueTree tree ("CueLists");
        if (! c.enabled.isVoid())
            tree.setProperty (CueIds::MSCenabled, c.enabled, nullptr);
        if (! c.id.isVoid())
            tree.setProperty (CueIds::MSCid, c.id, nullptr);
        manager.loadFromProject (tree);
        EXPECT_EQ (manager.getNumCueLists(), 0);
        EXPECT_EQ (manager.isMSCenabled(), c.expectEnabled);
        EXPECT_EQ (manager.getMSCid(), c.expectId);
    }

    // Every child becomes a list, whatever its type; one without a name
    // keeps the generated one.
    manager.clear();
    juce::ValueTree tree ("CueLists");
    juce::ValueTree named (CueIds::CueList);
    named.setProperty (CueIds::CueName, "Act 1", nullptr);
    tree.appendChild (named, nullptr);
    tree.appendChild (juce::ValueTree ("Other"), nullptr);
    manager.loadFromProject (tree);
    ASSERT_EQ (manager.getNumCueLists(), 2);
    EXPECT_EQ (manager.getCueList (0)->getDisplayName(), "Act 1");
    EXPECT_EQ (manager.getCueList (1)->getDisplayName(), "Cue List 2");
}

//==============================================================================
// MIDI Show Control, one pass at a time: the tick is stopped and the lists'
// part of a pass is run here.
TEST_F (CueListManagerTest, ShowControlGoFiresTheCueOfTheListsItIsFor)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> bytes;
        bool enabled;
        int mscId;
        bool cueZero; // list 2 holds a cue numbered "0"
        const char *fired2, *next2, *fired3, *next3;
        bool recorded;
    };

    // List 2 holds an unnumbered cue, "1" and "2" (the next cue); list 3
    // holds "1" and "2" (the next cue).  "-" is none.
    const Case cases[] = {
        { "cue 1 of list 2", { 0xf0, 0x7f, 1, 2, 1, 1, '1', 0, '2', 0xf7 }, true, 1, false, "1", "2", "-", "2", true },
        { "answering every id", { 0xf0, 0x7f, 1, 2, 1, 1, '1', 0, '2', 0xf7 }, true, 127, false, "1", "2", "-", "2", true },
        { "another id", { 0xf0, 0x7f, 1, 2, 1, 1, '1', 0, '2', 0xf7 }, true, 5, false, "-", "2", "-", "2", true },
        { "to every device", { 0xf0, 0x7f, 127, 2, 1, 1, '1', 0, '2', 0xf7 }, true, 5, false, "1", "2", "-", "2", true },
        { "no list: every list", { 0xf0, 0x7f, 1, 2, 1, 1, '1', 0xf7 }, true, 1, false, "1", "2", "1", "2", true },
        { "cue 0: the next cue", { 0xf0, 0x7f, 1, 2, 1, 1, '0', 0xf7 }, true, 1, false, "2", "-", "2", "-", true },
        { "cue 0 where it exists", { 0xf0, 0x7f, 1, 2, 1, 1, '0', 0xf7 }, true, 1, true, "0", "2", "2", "-", true },
        { "no cue number: the next cue", { 0xf0, 0x7f, 1, 2, 1, 1, 0, '2', 0xf7 }, true, 1, false, "2", "-", "-", "2", true },
        { "no data at all: the next cue", { 0xf0, 0x7f, 1, 2, 1, 1, 0xf7 }, true, 1, false, "2", "-", "2", "-", true },
        { "an unknown cue", { 0xf0, 0x7f, 1, 2, 1, 1, '7', 0xf7 }, true, 1, false, "-", "2", "-", "2", true },
        { "show control off", { 0xf0, 0x7f, 1, 2, 1, 1, '1', 0xf7 }, false, 1, false, "-", "2", "-", "2", true },
        { "not a GO", { 0xf0, 0x7f, 1, 2, 1, 2, '1', 0xf7 }, true, 1, false, "-", "2", "-", "2", true },
        { "bad digits", { 0xf0, 0x7f, 1, 2, 1, 1, '1', 'b', 0xf7 }, true, 1, false, "-", "2", "-", "2", false },
        { "cut short", { 0xf0, 0x7f, 1, 2, 1 }, true, 1, false, "-", "2", "-", "2", false },
        { "no closing byte", { 0xf0, 0x7f, 1, 2, 1, 1, '1', 0 }, true, 1, false, "-", "2", "-", "2", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.clear(); // stops the tick: passes are run below
        manager.setMSCenabled (c.enabled);
        manager.setMSCid (c.mscId);

        auto* list2 = manager.addNewCueList();
        list2->setListNumber ("2");
        addNumbered (*list2, {});
        if (c.cueZero)
            addNumbered (*list2, "0");
        addNumbered (*list2, "1");
        list2->setNextCue (addNumbered (*list2, "2"));

        auto* list3 = manager.addNewCueList();
        list3->setListNumber ("3");
        addNumbered (*list3, "1");
        list3->setNextCue (addNumbered (*list3, "2"));

        // A marker before: a message that is not recorded leaves it.
        const auto marker = sysEx ({ 0xf0, 0x7f, 99, 2, 1, 5, 0xf7 });
        list2->handleMidiMessage (nullptr, marker);
        list2->timerTick();
        ASSERT_EQ (manager.getLastMSCMessage().deviceId, 99);

        const auto message = sysEx (c.bytes);
        for (auto* list : { list2, list3 })
        {
            list->handleMidiMessage (nullptr, message);
            list->timerTick();
        }

        EXPECT_EQ (numberOf (list2->getCurrentCue()), c.fired2);
        EXPECT_EQ (numberOf (list2->getNextCue()), c.next2);
        EXPECT_EQ (numberOf (list3->getCurrentCue()), c.fired3);
        EXPECT_EQ (numberOf (list3->getNextCue()), c.next3);

        const auto record = manager.getLastMSCMessage();
        if (c.recorded)
            EXPECT_EQ (record, MidiShowControlMessage::parse (message).value());
        else
            EXPECT_EQ (record.deviceId, 99);
    }
}

//==============================================================================
namespace
{
// Records the time of every step it is ticked in, until told to stop,
// and which of them began a pass: the tick's thread waited (for its timer
// or the lists' lock) since the step before, a voluntary switch of the
// thread.  The time between steps cannot tell: a loaded machine can stop
// the thread for milliseconds in the middle of a pass.
class ProbeCue : public CueAction
{
public:
    ProbeCue()
        : CueAction (27)
    {
        times.reserve (20000);
        passStarts.reserve (20000);
    }

    bool perform (CueListHost&, DataModule&) override
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        if (times.size() < times.capacity())
        {
            times.push_back (juce::Time::getMillisecondCounterHiRes());
            passStarts.push_back (times.size() == 1 || usage.ru_nvcsw != lastWaits);
        }
        lastWaits = usage.ru_nvcsw;
        ++calls;
        return stop.load();
    }

    std::vector<double> times;
    std::vector<bool> passStarts;
    long lastWaits = 0;
    std::atomic<int> calls { 0 };
    std::atomic<bool> stop { false };
};

// Fades a value from 0 to 1 over its fade time, as fading cues do, and
// records the time, the action's elapsed time and the value of every step.
class ClockedFadeCue : public CueAction
{
public:
    ClockedFadeCue() : CueAction (27) { samples.reserve (2000); }

    struct Sample
    {
        double timeMs;
        juce::int64 elapsed;
        double value;
    };

    void onStart (DataModule& dm) override
    {
        CueAction::onStart (dm);
        value = 0.0;
        fadeStep = CueFade::getStep (0.0, 1.0, getFadeTime());
    }

    bool perform (CueListHost&, DataModule&) override
    {
        const bool last = advanceFade();
        value = CueFade::applyStep (value, fadeStep, 1.0, last);
        samples.push_back ({ juce::Time::getMillisecondCounterHiRes(), getActionElapsed(), value });
        return last;
    }

    double value = 0.0;
    std::vector<Sample> samples;
};
} // namespace

TEST_F (CueListManagerTest, WaitsAndFadesKeepToTheClockWhenTheTickRunsLate)
{
    auto* list = manager.addNewCueList();
    auto* probe = new ProbeCue();
    auto* fade = new ClockedFadeCue();
    fade->setPreWait (1000);
    fade->setDuration (2000);
    list->insertCue (probe, -1, false);
    list->insertCue (fade, -1, false);

    // A loaded machine: another thread keeps the tick waiting, 30 ms out
    // of every 50.
    struct Load
    {
        explicit Load (CueListLock& lock)
            : thread ([this, &lock] {
                  while (on)
                  {
                      {
                          const CueListLock::ScopedPass busy (lock);
                          juce::Thread::sleep (30);
                      }
                      juce::Thread::sleep (20);
                  }
              })
        {
        }

        ~Load()
        {
            on = false;
            thread.join();
        }

        std::atomic<bool> on { true };
        std::thread thread;
    };

    bool finished = false;
    double earliestFire = 0.0, latestFire = 0.0;
    {
        const Load load (manager.getCueListLock());
        list->fireCue (probe, false);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return probe->calls > 20; }));

        // The cue's time starts at the first step after it was fired,
        // somewhere between these two readings of the clock.
        earliestFire = juce::Time::getMillisecondCounterHiRes();
        list->fireCue (fade, false);
        latestFire = juce::Time::getMillisecondCounterHiRes();
        finished = TestHelpers::runMessageLoopUntil ([&] { return fade->isActionFinished(); }, 20000);
    }
    probe->stop = true;
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return list->getNumRunningCues() == 0; }));
    ASSERT_TRUE (finished);

    // Passes, from the probe: the first step of each.
    std::vector<double> passes;
    for (size_t i = 0; i < probe->times.size(); ++i)
        if (probe->passStarts[i])
            passes.push_back (probe->times[i]);

    auto passBefore = [&] (double t) {
        double before = 0.0;
        for (auto p : passes)
            if (p < t - 1.0)
                before = p;
        return before;
    };

    // The load made the tick late: some passes made up several steps.
    int latePasses = 0;
    for (size_t i = 1; i < passes.size(); ++i)
        if (passes[i] - passes[i - 1] > 20.0)
            ++latePasses;
    EXPECT_GT (latePasses, 10);

    const auto& samples = fade->samples;
    ASSERT_EQ (samples.size(), 400u); // 2 s in 5 ms steps

    // The pre-wait ended in the first pass after 1 s had passed.
    EXPECT_GE (samples.front().timeMs - earliestFire, 1000.0);
    EXPECT_LT (passBefore (samples.front().timeMs) - latestFire, 1005.0 + 1.0);

    // The fade ended in the first pass after 3 s had passed.
    EXPECT_DOUBLE_EQ (samples.back().value, 1.0);
    EXPECT_GE (samples.back().timeMs - earliestFire, 2995.0);
    EXPECT_LT (passBefore (samples.back().timeMs) - latestFire, 3000.0 + 1.0);

    // On the way: the fade's position is its elapsed time over its length,
    // never ahead of the clock, and after every pass within a step of the
    // clock at the pass's start (the last step ends the fade, whatever the
    // pass had still to make up).  A pass is known by the probe's step in
    // it, which comes first: a loaded machine can stop the tick between two
    // of the fade's steps of one pass, so a gap between them says nothing.
    const auto passOf = [&] (double t) { return passBefore (t + 1.0); };
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto& s = samples[i];
        EXPECT_NEAR (s.value, juce::jmin (1.0, (double) s.elapsed / 2000.0), 1e-9);
        EXPECT_LE ((double) s.elapsed, s.timeMs - earliestFire - 1000.0 + 5.0 + 1.0) << "step " << i;

        const bool lastOfPass = i + 1 < samples.size() && passOf (samples[i + 1].timeMs) != passOf (s.timeMs);
        if (lastOfPass)
            EXPECT_GT ((double) s.elapsed, passOf (s.timeMs) - latestFire - 1000.0 - 5.0 - 2.0) << "step " << i;
    }
}

//==============================================================================
namespace
{
// An action that needs the message thread: it tries once per step and
// finishes when it had it.
class MessageThreadCue : public CueAction
{
public:
    MessageThreadCue() : CueAction (27) {}

    bool perform (CueListHost&, DataModule&) override
    {
        ++attempts;
        const CueListLock::ScopedMessageThreadLock messageThread (findCueListLock());
        const bool gained = messageThread.lockWasGained();
        if (gained)
            work();
        return gained;
    }

    std::function<void()> work = [] {};
    std::atomic<int> attempts { 0 };
};
} // namespace

TEST_F (CueListManagerTest, StoppingTheTickNeverWaitsForAPassThatWantsTheMessageThread)
{
    auto* list = manager.addNewCueList();
    auto* cue = new MessageThreadCue();
    std::atomic<bool> worked { false };
    cue->work = [&] { worked = true; };
    list->insertCue (cue, -1, false);
    list->fireCue (cue, false);

    // The message thread does not answer: the pass waits for it.
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (cue->attempts == 0 && juce::Time::getMillisecondCounterHiRes() < giveUp)
        juce::Thread::sleep (1);
    ASSERT_GT (cue->attempts.load(), 0);
    juce::Thread::sleep (20);

    {
        const Deadline deadline (10000, "stopping the tick while a pass waits for the message thread");
        manager.stopTick();
    }
    EXPECT_FALSE (manager.isTickRunning());
    EXPECT_FALSE (worked);

    // Started again, the work is done in a later pass.
    manager.startTick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return worked.load(); }));
}

// The VST3 host takes JUCE's message-thread lock itself to set a plug-in's
// state.  Done on the tick while the pass holds the message thread through
// the lists' lock, that inner lock is granted at once; the message thread,
// meanwhile busy with edits, is never left waiting for the pass.
TEST_F (CueListManagerTest, APluginStateIsSetOnTheTickUnderTheMessageThreadLockOfThePass)
{
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    juce::String error;
    auto plugin = TestPlugins::create (formats, PluginFormatList::vst3Index, "VelarionTestGain", 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    auto* gain = TestPlugins::findParameter (*plugin, "Gain");
    ASSERT_NE (gain, nullptr);

    gain->setValueNotifyingHost (0.25f);
    juce::MemoryBlock stored;
    plugin->getStateInformation (stored);
    gain->setValueNotifyingHost (0.9f);

    auto* list = manager.addNewCueList();
    auto* recall = new MessageThreadCue();
    std::atomic<bool> recalled { false };
    std::atomic<bool> onTheTick { false };
    recall->work = [&] {
        onTheTick = ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        plugin->setStateInformation (stored.getData(), (int) stored.getSize());
        recalled = true;
    };
    list->insertCue (recall, -1, false);

    {
        const Deadline deadline (30000, "setting a plug-in's state on the tick");
        list->fireCue (recall, false);

        // Edits, with only short breaks in which the message loop runs.
        for (int round = 0; ! recalled && round < 20000; ++round)
        {
            list->setListNumber (juce::String (round % 7));
            if (round % 50 == 0)
                TestHelpers::runMessageLoopFor (1);
        }
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return recalled.load(); }));
    }

    EXPECT_TRUE (onTheTick);
    EXPECT_NEAR (gain->getValue(), 0.25f, 1e-6f);
}
