// The cue list manager under load from every side at once: MIDI triggers
// and MIDI Show Control from a MIDI thread, edits, firing and a project
// close and load on the message thread, the 5 ms tick running, for a bounded
// time.  Nothing may deadlock (a watchdog ends the program), crash or, in
// the ThreadSanitizer build, race.
#include "cues/list/CueListManager.h"
#include "cues/CueTestSupport.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDevice.h"
#include "library/plugins/PluginManager.h"
#include "support/Deadline.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <atomic>
#include <thread>

namespace
{
constexpr int soakDeviceId = 11;

// A cue action that changes the model, as cue-control cues do: on the tick,
// with the message thread held, it fires the next cue of another list,
// found through the manager (never held across passes).
class ModelCue : public CueAction
{
public:
    ModelCue (CueListManager& m, int listIndex) : CueAction (26), manager (m), targetIndex (listIndex) {}

    bool perform (CueListHost&, DataModule&) override
    {
        const CueListLock::ScopedMessageThreadLock messageThread (findCueListLock());
        if (! messageThread.lockWasGained())
            return false; // again in the next step

        if (auto* list = manager.getCueList (targetIndex % juce::jmax (1, manager.getNumCueLists())))
            if (list != getCueList())
                list->fireNextCue();

        setCueName ("performed");
        return true;
    }

private:
    CueListManager& manager;
    int targetIndex;
};

juce::MidiMessage mscGo (int deviceId, const juce::String& number, const juce::String& list)
{
    juce::MemoryBlock data;
    for (int b : { 0xf0, 0x7f, deviceId, 0x02, 0x01, 0x01 })
        data.append (&b, 1);
    data.append (number.toRawUTF8(), number.getNumBytesAsUTF8());
    if (list.isNotEmpty())
    {
        const juce::uint8 zero = 0;
        data.append (&zero, 1);
        data.append (list.toRawUTF8(), list.getNumBytesAsUTF8());
    }
    const juce::uint8 end = 0xf7;
    data.append (&end, 1);
    return juce::MidiMessage (data.getData(), (int) data.getSize());
}

juce::MidiMessage triggerNote (int n) { return juce::MidiMessage::noteOn (1, 60 + n % 4, (juce::uint8) 100); }

// Every cue of the list, depth first.
void collect (CueGroup& group, juce::Array<Cue*>& cues)
{
    for (int i = 0; i < group.getNumChildren(); ++i)
    {
        auto* cue = group.getChild (i);
        cues.add (cue);
        if (auto* inner = dynamic_cast<CueGroup*> (cue))
            collect (*inner, cues);
    }
}
} // namespace

TEST (CueListManagerSoak, TriggersShowControlEditsAndReloadsRunSideBySide)
{
    const Deadline watchdog (240000, "the cue list manager soak (a deadlock?)");
    TemporaryAppDataFolder appData;
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    auto& manager = dataModule->getCueListManager();
    auto* device = dataModule->getAudioCore()->getMidiHandler().addInputDevice (-1, soakDeviceId, "Soak", true);
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (manager.findMidiInputDevice (soakDeviceId), device);

    struct : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } notifications; // cues fired, next cues moved, lists removed
    manager.getListNotifier().addChangeListener (&notifications);

    juce::Random random (2718);
    manager.setMSCenabled (true);
    manager.setMSCid (1);

    auto addCue = [&] (CueList& list) {
        CueGroup* parent = &list;
        if (list.getNumChildren() > 0 && random.nextBool())
            if (auto* group = dynamic_cast<CueGroup*> (list.getChild (random.nextInt (list.getNumChildren()))))
                parent = group;

        Cue* cue = nullptr;
        switch (random.nextInt (3))
        {
            case 0: cue = new CueGroup(); break;
            case 1: cue = new ModelCue (manager, random.nextInt (4)); break;
            default: cue = new StepCue (1 + random.nextInt (40)); break;
        }

        cue->setCueNumber (juce::String (1 + random.nextInt (4)));
        cue->setPreWait (5 * random.nextInt (4));
        cue->setPostWait (5 * random.nextInt (3));
        parent->insertCue (cue, -1, false);
        cue->getTrigger().setMessage (triggerNote (random.nextInt (4)));
        cue->getTrigger().setActive (random.nextBool());
    };

    auto addList = [&] {
        auto* list = manager.addNewCueList();
        list->setListNumber (juce::String (manager.getNumCueLists()));
        list->setMidiTriggerDevice (soakDeviceId);
        for (int i = 0; i < 4; ++i)
            addCue (*list);
    };

    for (int i = 0; i < 3; ++i)
        addList();

    // The MIDI thread: triggers, GOs to every list and to one, junk.
    std::atomic<bool> producing { true };
    std::atomic<int> sent { 0 };
    std::thread midiThread ([&] {
        juce::Random r (31415);
        while (producing)
        {
            const int n = sent++;
            switch (n % 5)
            {
                case 0:
                case 1: device->handleIncomingMidiMessage (nullptr, triggerNote (r.nextInt (4))); break;
                case 2: device->handleIncomingMidiMessage (nullptr, mscGo (1, juce::String (r.nextInt (5)), {})); break;
                case 3:
                    device->handleIncomingMidiMessage (nullptr, mscGo (127, {}, juce::String (1 + r.nextInt (3))));
                    break;
                default: device->handleIncomingMidiMessage (nullptr, mscGo (1, "1x", "2")); break;
            }
            juce::Thread::sleep (r.nextInt (3));
        }
    });

    // The message thread: edits, firing and reloads for a bounded time.
    int reloads = 0, lastMscDevice = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 4000.0;
    auto nextReload = juce::Time::getMillisecondCounterHiRes() + 300.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (juce::Time::getMillisecondCounterHiRes() > nextReload)
        {
            // Project close and load.
            juce::ValueTree project ("CueLists");
            manager.saveToProject (project);
            manager.clear();
            manager.startTick();
            manager.loadFromProject (project);
            ++reloads;
            nextReload = juce::Time::getMillisecondCounterHiRes() + 300.0;
            continue;
        }

        if (manager.getNumCueLists() == 0)
            addList();

        auto* list = manager.getCueList (random.nextInt (manager.getNumCueLists()));
        juce::Array<Cue*> cues;
        collect (*list, cues);
        auto* cue = cues.isEmpty() ? nullptr : cues[random.nextInt (cues.size())];

        switch (random.nextInt (12))
        {
            case 0: list->fireNextCue(); break;
            case 1: list->fireCue (cue, random.nextBool()); break;
            case 2: addCue (*list); break;
            case 3:
                if (cue != nullptr)
                    cue->getParent()->removeCue (cue, true);
                break;
            case 4:
                if (cue != nullptr)
                    cue->getTrigger().setActive (! cue->getTrigger().isActive());
                break;
            case 5:
                if (cue != nullptr)
                {
                    cue->getTrigger().setMessage (triggerNote (random.nextInt (4)));
                    cue->setCueNumber (juce::String (random.nextInt (5)));
                    cue->setPreWait (5 * random.nextInt (4));
                }
                break;
            case 6: list->setListNumber (juce::String (1 + random.nextInt (3))); break;
            case 7:
                if (manager.getNumCueLists() < 5)
                    addList();
                break;
            case 8:
                if (manager.getNumCueLists() > 1)
                    manager.removeCueList (random.nextInt (manager.getNumCueLists()), false);
                break;
            case 9:
                manager.setArmedList (list, true);
                manager.setMSCid (random.nextBool() ? 1 : 127);
                break;
            case 10: list->stepDown(); break;
            default:
                // As the user interface does: the record of the last MIDI
                // Show Control message, read while the tick writes it.
                lastMscDevice = juce::jmax (lastMscDevice, manager.getLastMSCMessage().deviceId);
                TestHelpers::runMessageLoopFor (2);
                break;
        }
    }

    producing = false;
    midiThread.join();
    TestHelpers::runMessageLoopFor (50);

    EXPECT_GT (reloads, 5);
    EXPECT_GT (sent.load(), 100);
    EXPECT_GT (notifications.count, 0);
    EXPECT_GT (lastMscDevice, 0);

    manager.getListNotifier().removeChangeListener (&notifications);
    manager.clear();
    dataModule = nullptr;
}
