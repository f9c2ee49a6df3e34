#include "cues/list/CueListManager.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "cues/list/CueIds.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDeviceList.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"

CueListManager::CueListManager (DataModule& dm) : dataModule (dm)
{
    startTick();
}

CueListManager::~CueListManager()
{
    stopTick();
    cueLists.clear();
}

//==============================================================================
CueList* CueListManager::addNewCueList()
{
    auto* list = new CueList (dataModule, this);

    {
        const CueListLock::ScopedEdit edit (&lock);
        cueLists.add (list);
    }
    updateTickTimer();

    list->setCueName ("Cue List " + juce::String (cueLists.size()));
    list->sendChangeMessage();

    if (cueLists.size() == 1)
        setArmedList (list, true);

    sendChangeMessage();
    return list;
}

void CueListManager::setArmedList (CueList* list, bool arm)
{
    if (list == nullptr)
        return;

    if (arm)
    {
        auto* previous = armedList.get();
        armedList = list;

        if (previous != nullptr && previous != list)
        {
            previous->setArmed (false);
            previous->sendChangeMessage();
        }

        if (! list->isArmed())
        {
            list->setArmed (true);
            list->sendChangeMessage();
        }
    }
    else if (armedList.get() == list)
    {
        list->setArmed (false);
        list->sendChangeMessage();
        armedList = nullptr;
    }

    sendChangeMessage();
}

CueList* CueListManager::findCueListByNumber (const juce::String& listNumber) const
{
    for (auto* list : cueLists)
        if (list->getListNumber() == listNumber)
            return list;

    return nullptr;
}

void CueListManager::removeCueList (int index, bool confirm)
{
    const juce::String question ("Do you want to delete the selected cue list?");

    if (confirm
        && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, question, question, "Yes", "No"))
        return;

    std::unique_ptr<CueList> doomed;

    if (juce::isPositiveAndBelow (index, cueLists.size()))
    {
        const CueListLock::ScopedEdit edit (&lock);
        doomed.reset (cueLists.removeAndReturn (index));
    }

    // Deleted outside the lock: no pass can reach it any more.
    doomed.reset();
    updateTickTimer();

    listNotifier.sendChangeMessage();
    sendChangeMessage();
}

void CueListManager::renameCueListWithDialog (int index)
{
    auto* list = cueLists[index];
    if (list == nullptr)
        return;

    auto name = list->getDisplayName();
    if (! PromptService::get().askForName ("Rename Cue List", "New Name", name))
        return;

    list->setCueName (name);
    list->sendChangeMessage();
    sendChangeMessage();
}

void CueListManager::clear()
{
    stopTick();

    juce::OwnedArray<CueList> doomed;

    {
        const CueListLock::ScopedEdit edit (&lock);
        doomed.swapWith (cueLists);
    }

    doomed.clear();
    lastFiredCue = nullptr;

    listNotifier.sendChangeMessage();
    sendChangeMessage();

    mscEnabled.store (false);
    mscId.store (0);
}

void CueListManager::goToTop (const juce::WeakReference<CueList>& listRef)
{
    if (auto* list = listRef.get())
        list->setNextCue (list->getNumChildren() > 0 ? list->getChild (0) : nullptr);
}

//==============================================================================
void CueListManager::saveToProject (juce::ValueTree& parent) const
{
    for (auto* list : cueLists)
    {
        juce::ValueTree tree (CueIds::CueList);
        list->saveToTree (tree);
        parent.appendChild (tree, nullptr);
    }

    parent.setProperty (CueIds::MSCenabled, mscEnabled.load(), nullptr);
    parent.setProperty (CueIds::MSCid, mscId.load(), nullptr);
}

void CueListManager::loadFromProject (const juce::ValueTree& parent)
{
    for (const auto& child : parent)
    {
        // Read whole before the passes see it; the stored name replaces the
        // generated one.
        auto list = std::make_unique<CueList> (dataModule, this);
        list->setCueName ("Cue List " + juce::String (cueLists.size() + 1));
        list->loadFromTree (child, false);

        auto* added = list.get();
        {
            const CueListLock::ScopedEdit edit (&lock);
            cueLists.add (list.release());
        }
        updateTickTimer();

        added->sendChangeMessage();

        if (cueLists.size() == 1)
            setArmedList (added, true);

        sendChangeMessage();
    }

    mscEnabled.store (parent.getProperty (CueIds::MSCenabled, false));
    setMSCid (parent.getProperty (CueIds::MSCid, 0));
}

//==============================================================================
void CueListManager::startTick()
{
    if (tickRunning.load())
        return;

    tickRunning.store (true);
    updateTickTimer();
}

void CueListManager::stopTick()
{
    if (! tickRunning.exchange (false))
        return;

    updateTickTimer();
}

void CueListManager::updateTickTimer()
{
    // Without lists a pass has nothing to do: the timer (and its thread,
    // 200 wakes a second) rests until a list comes.
    const bool wanted = tickRunning.load() && ! cueLists.isEmpty();
    if (wanted == isTimerRunning())
        return;

    if (wanted)
    {
        {
            // Steps go on from where they stopped: no time is made up for
            // the pause.
            const CueListLock::ScopedEdit edit (&lock);
            stepZeroMs = juce::Time::getMillisecondCounterHiRes() - (double) stepsDone * tickIntervalMs;
        }
        startTimer (tickIntervalMs);
        return;
    }

    // The timer's thread is waited for: a pass in progress must not wait
    // for this thread meanwhile.
    const CueListLock::ScopedHoldOff holdOff (lock);
    stopTimer();
}

juce::int64 CueListManager::stepDueAt (double timeMs) const
{
    return (juce::int64) std::floor ((timeMs - stepZeroMs) / tickIntervalMs);
}

void CueListManager::hiResTimerCallback()
{
    const CueListLock::ScopedPass pass (lock);
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (cueLists.isEmpty())
    {
        // Nothing runs: nothing to make up once a list exists.
        stepZeroMs = now - (double) stepsDone * tickIntervalMs;
        return;
    }

    auto due = stepDueAt (now);

    if (due - stepsDone > maxCatchUpSteps)
    {
        // The process stood still for longer: that time is let go.
        stepZeroMs += (double) (due - stepsDone - maxCatchUpSteps) * tickIntervalMs;
        due = stepsDone + maxCatchUpSteps;
    }

    inPass = true;
    passLastStep = due;
    currentStep = -1;

    // Lists are counted again: a cue action may add one.
    for (int i = 0; i < cueLists.size(); ++i)
        cueLists.getUnchecked (i)->drainMidiQueue();

    for (auto step = stepsDone + 1; step <= due; ++step)
    {
        currentStep = step;

        for (int i = 0; i < cueLists.size(); ++i)
            cueLists.getUnchecked (i)->tickRunningCues (step);

        stepsDone = step;

        // An edit waits for this pass: the rest of the steps are made in
        // the next one.
        if (lock.isEditWaiting())
            break;
    }

    currentStep = -1;
    inPass = false;
}

juce::int64 CueListManager::getFirstStepForFiredCue()
{
    // Inside a pass (its own thread): cues fired while the queues are
    // drained get the pass's last step, as if fired now; cues fired by a
    // cue during a step start with the next one.
    if (inPass)
        return currentStep >= 0 ? currentStep + 1 : passLastStep;

    // Between passes (under the lists' lock): the first step after now.
    if (! tickRunning.load())
        return stepsDone + 1;

    return juce::jmax (stepsDone + 1, stepDueAt (juce::Time::getMillisecondCounterHiRes()) + 1);
}

//==============================================================================
void CueListManager::cueFired (Cue& cue)
{
    lastFiredCue = &cue;
    listNotifier.sendChangeMessage();
}

void CueListManager::armedListChanged (CueList&)
{
    listNotifier.sendChangeMessage();
}

VrProcessorBase* CueListManager::findLoadedPlugin (int processorId)
{
    for (auto* slot : dataModule.getPluginManager().getLoadedPlugins())
        if (slot->getProcessorId() == processorId)
            return slot;

    return nullptr;
}

VrProcessorBase* CueListManager::findChain (int processorId)
{
    if (auto* audioCore = dataModule.getAudioCore())
    {
        auto& chains = audioCore->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
            if (chains.getChain (i)->getProcessorId() == processorId)
                return chains.getChain (i);
    }

    return nullptr;
}

MidiInputDevice* CueListManager::findMidiInputDevice (int deviceId)
{
    if (auto* audioCore = dataModule.getAudioCore())
        return audioCore->getMidiHandler().getInputList().findDeviceById (deviceId);

    return nullptr;
}

//==============================================================================
bool CueListManager::midiMessageReceived (CueList& list, const juce::MidiMessage& message)
{
    const auto msc = MidiShowControlMessage::parse (message);
    if (! msc.has_value())
        return true;

    {
        const juce::SpinLock::ScopedLockType guard (mscRecordLock);
        lastMscMessage = *msc;
    }

    if (! mscEnabled.load() || ! msc->isGo() || ! msc->isAddressedTo (mscId.load()))
        return true;

    return obeyGo (list, *msc);
}

bool CueListManager::obeyGo (CueList& list, const MidiShowControlMessage& go)
{
    if (go.qList.isNotEmpty() && go.qList != list.getListNumber())
        return true;

    // No cue number: the next cue, as MIDI Show Control means it (not the
    // first cue without a number).
    if (go.qNumber.isEmpty())
        return list.fireNextCue();

    if (auto* cue = list.findCueByNumber (go.qNumber))
        return list.fireCue (cue, false);

    if (go.qNumber == "0")
        return list.fireNextCue();

    return true;
}

MidiShowControlMessage CueListManager::getLastMSCMessage() const
{
    const juce::SpinLock::ScopedLockType guard (mscRecordLock);
    return lastMscMessage;
}
