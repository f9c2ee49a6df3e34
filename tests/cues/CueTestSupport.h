#pragma once

// Stand-ins shared by the cue tests: a host that plays the cue list
// manager's part (its lock, the last fired cue, processor and device
// lookups), a cue whose action takes a set number of ticks, and a small
// fixture with a data module, a host and a list.

#include "cues/list/Cue.h"
#include "cues/actions/CueAction.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "cues/actions/CommentCue.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "control/ControllerManager.h"
#include "library/DataModule.h"
#include <gtest/gtest.h>
#include <map>

class TestCueHost : public CueListHost
{
public:
    CueListLock& getCueListLock() override { return lock; }
    void cueFired (Cue& cue) override
    {
        lastFired = &cue;
        ++firedCount;
    }
    void armedListChanged (CueList&) override { ++armedChanges; }
    VrProcessorBase* findLoadedPlugin (int id) override { return plugins.count (id) ? plugins[id] : nullptr; }
    VrProcessorBase* findChain (int id) override { return chains.count (id) ? chains[id] : nullptr; }
    MidiInputDevice* findMidiInputDevice (int id) override { return devices.count (id) ? devices[id] : nullptr; }
    bool midiMessageReceived (CueList&, const juce::MidiMessage&) override
    {
        ++messagesSeen;
        return true;
    }

    CueListLock lock;
    juce::WeakReference<Cue> lastFired;
    int firedCount = 0, armedChanges = 0, messagesSeen = 0;
    std::map<int, VrProcessorBase*> plugins, chains;
    std::map<int, MidiInputDevice*> devices;
};

// An action that finishes in its n-th call (n = 1 by default); counts calls.
// Stored, it is a comment cue, so lists of them read back as written.
class StepCue : public CommentCue
{
public:
    explicit StepCue (int callsToFinish = 1) : callsNeeded (callsToFinish) {}

    void prepare (DataModule&) override { ++prepares; }
    bool perform (CueListHost&, DataModule&) override
    {
        ++performs;
        return performs % callsNeeded == 0;
    }

    int callsNeeded;
    int prepares = 0, performs = 0;
};

struct CueListFixture : ::testing::Test
{
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    TestCueHost host;
    CueList list { *dataModule, &host };

    // Appends a group numbered `number` to the list (or to parent).
    CueGroup* addGroup (const juce::String& number, CueGroup* parent = nullptr)
    {
        auto* group = new CueGroup();
        group->setCueNumber (number);
        (parent != nullptr ? parent : &list)->insertCue (group, -1, false);
        return group;
    }

    StepCue* addStep (CueGroup& parent, const juce::String& number, int calls = 1)
    {
        auto* cue = new StepCue (calls);
        cue->setCueNumber (number);
        parent.insertCue (cue, -1, false);
        return cue;
    }

    // Fires the cue and ticks the list until the cue stops; returns the
    // action call in which it finished (-1 when it never stopped).  A cue
    // stops in the tick after the one whose action call finished it.
    int run (Cue* cue)
    {
        list.fireCue (cue, false);
        int finishedIn = -1;
        for (int tick = 1; tick < 10000; ++tick)
        {
            list.timerTick();
            if (finishedIn < 0 && cue->isActionFinished())
                finishedIn = tick;
            if (! cue->isRunningFlagSet())
                return finishedIn;
        }
        return -1;
    }

    // Runs the list's tick n times.
    void tickList (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            list.timerTick();
    }
};
