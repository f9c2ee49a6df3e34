/*
 * Fires cues and keeps them going until they end. MIDI messages wait in a queue until
 * drainMidiQueue matches them against the trigger table and passes the hits to fireCue, which
 * starts the cue, makes it current, enters it in the running cues and can advance the next-cue
 * mark. tickRunningCues then takes the running cues one step further and drops those that have
 * finished. Firing by hand through fireNextCue ends in the same fireCue. Edits and passes share
 * the host's lock, and the ticking flag turns away a drain or tick nested inside another.
 */
#include "cues/list/CueList.h"
#include "base/PromptService.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "cues/list/CueIds.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/midi/MidiTriggerMatch.h"

CueList::CueList (DataModule& dm, CueListHost* listHost)
    : dataModule (dm), host (listHost), heldMessage (CueMidiTrigger::emptyMessage())
{
}

CueList::~CueList()
{
    // The host must still exist here, since detaching asks it for the device.
    detachMidiInputDevice();
    masterReference.clear();
}

CueListLock* CueList::getLock() const
{
    return host != nullptr ? &host->getCueListLock() : nullptr;
}

//==============================================================================
void CueList::saveToTree (juce::ValueTree& tree) const
{
    CueGroup::saveToTree (tree);
    tree.setProperty (CueIds::MidiTriggerDeviceId, (juce::int64) midiTriggerDeviceId, nullptr);
    tree.setProperty (CueIds::ShowMode, showMode, nullptr);
    tree.setProperty (CueIds::ArmedMidi, armedMidi.load(), nullptr);
    tree.setProperty (CueIds::ListNumber, listNumber, nullptr);
}

void CueList::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    CueGroup::loadFromTree (tree, asNewCue);
    // The setter moves the listener off the old device when the id differs. A tree without the
    // property gives 0, which stands for no device.
    setMidiTriggerDevice ((int) (juce::int64) tree.getProperty (CueIds::MidiTriggerDeviceId, 0));
    showMode = tree.getProperty (CueIds::ShowMode, false);
    armedMidi.store (tree.getProperty (CueIds::ArmedMidi, false));
    setListNumber (tree.getProperty (CueIds::ListNumber, juce::String()).toString());
    updateDefaultName();
}

void CueList::setListNumber (const juce::String& number)
{
    const CueListLock::ScopedEdit edit (getLock());
    listNumber = number;
}

void CueList::handleMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    // The filter acts on arrival: a message queued while the list was armed is still matched after
    // it is disarmed. Reading atomics keeps the MIDI thread off the list's lock.
    if (armed.load() || ! armedMidi.load())
        midiQueue.push (message);
}

//==============================================================================
bool CueList::fireCue (Cue* cue, bool advance)
{
    if (cue == nullptr)
        return false;

    // On the message thread this waits for a pass in progress; inside a pass
    // it is the pass's own lock.
    const CueListLock::ScopedEdit edit (getLock());
    const CueListLock::ScopedMessageThreadLock messageThread (getLock());

    // Nothing has changed yet, so the whole call can be repeated later; drainMidiQueue relies on
    // this when it holds a message back.
    if (! messageThread.lockWasGained())
        return false;

    // Decided before the start, from the mark as it stood when the cue was fired. Firing any other
    // cue leaves the mark where it is.
    const bool moveNext = advance && cue == nextCue.get();

    if (moveNext)
    {
        cue->setNextCueMark (false);
        cue->setChanged();
        cue->sendChangeMessage();
    }

    cue->start (dataModule);

    // The old mark goes before the new one is set, so firing the current cue again leaves it
    // marked.
    if (auto* previous = currentCue.get())
    {
        previous->setCurrentCueMark (false);
        previous->sendChangeMessage();
    }

    currentCue = cue;
    cue->setCurrentCueMark (true);
    cue->sendChangeMessage();

    if (host != nullptr)
        host->cueFired (*cue);

    // A cue fired again while it runs starts over, from the step it is
    // fired for now.
    const auto firstStep = host != nullptr ? host->getFirstStepForFiredCue() : 0;
    bool alreadyRunning = false;

    // A cue has one entry however often it is fired; a second would tick it twice per step. A
    // restarted cue keeps its place in the tick order.
    for (auto& running : runningCues)
        if (running.cue == cue)
        {
            running.firstStep = firstStep;
            alreadyRunning = true;
        }

    if (! alreadyRunning)
        runningCues.add ({ cue, firstStep });

    if (moveNext)
    {
        nextCue = nullptr; // its mark was cleared above
        markNextCue (findNextAfter (cue));
    }

    return true;
}

// A fired step-in group leads to its first sub-group, or to null if it holds none. Otherwise the
// next sibling follows, and after a last child the search climbs to the parent and tries its
// siblings. Example: a list holds G and H, and G holds a and b. Firing b (index 1 of 2) climbs to
// G at index 0 and returns H; firing H climbs to the list, which has no parent, and returns null.
Cue* CueList::findNextAfter (Cue* fired)
{
    Cue* c = fired;
    CueGroup* p = c->getParent();
    bool first = true;

    for (;;)
    {
        if (first && c->isGroup())
            if (auto* group = dynamic_cast<CueGroup*> (c); group != nullptr && group->isStepInMode())
            {
                for (int i = 0; i < group->getNumChildren(); ++i)
                    if (group->getChild (i)->isGroup())
                        return group->getChild (i);

                return nullptr;
            }

        if (p == nullptr)
            return nullptr;

        const auto index = p->indexOfChild (c);
        if (index >= 0 && index < p->getNumChildren() - 1)
            return p->getChild (index + 1);

        c = p;
        p = c->getParent();
        if (p == nullptr)
            return nullptr;
        // On the way up a step-in group must not be entered again, or its last sub-group would
        // lead back to its first.
        first = false;
    }
}

bool CueList::fireNextCue()
{
    // Inside a pass the next-cue mark may move here, and the message thread
    // reads it without a lock: both under the message-thread lock.
    const CueListLock::ScopedEdit edit (getLock());
    const CueListLock::ScopedMessageThreadLock messageThread (getLock());

    if (! messageThread.lockWasGained())
        return false;

    // The locks nest: fireCue finds the message thread already held and gains it at once.
    if (auto* next = getNextCue())
        return fireCue (next, true);

    // Firing the last cue leaves no next cue, so the following call starts over at the first
    // top-level cue.
    setNextCue (getNumChildren() > 0 ? getChild (0) : nullptr);

    if (auto* next = getNextCue())
        return fireCue (next, true);

    return true;
}

void CueList::firePreviousCue()
{
    // With A, B, C, D and B just fired, the mark is on C; two steps put it on A, which is fired.
    // If the second step fails, nothing is fired, but the mark keeps the first step.
    if (stepUp() && stepUp())
        fireNextCue();
}

void CueList::setNextCue (Cue* cue)
{
    markNextCue (cue);

    if (armed.load() && host != nullptr)
        host->armedListChanged (*this);
}

void CueList::markNextCue (Cue* cue)
{
    const CueListLock::ScopedEdit edit (getLock());

    if (auto* old = nextCue.get())
    {
        old->setNextCueMark (false);
        old->setChanged();
        old->sendChangeMessage();
    }

    nextCue = cue;

    if (cue != nullptr)
    {
        cue->setNextCueMark (true);
        cue->setChanged();
        cue->sendChangeMessage();
    }

    changed.store (true);
}

bool CueList::stepUp()
{
    return stepBy (-1);
}

bool CueList::stepDown()
{
    return stepBy (1);
}

bool CueList::stepBy (int delta)
{
    if (auto* next = getNextCue())
    {
        auto* parent = next->getParent();
        if (parent == nullptr)
            return false;

        // With three siblings, index 2 and delta 1 give 3, which is out of range: the mark stays
        // put.
        const auto index = parent->indexOfChild (next);
        if (index < 0 || index + delta < 0 || index + delta >= parent->getNumChildren())
            return false;

        setNextCue (parent->getChild (index + delta));
        return true;
    }

    // Without a next cue: up gives the last top-level cue, down the first.
    if (getNumChildren() == 0)
        return false;

    setNextCue (getChild (delta < 0 ? getNumChildren() - 1 : 0));
    return true;
}

//==============================================================================
void CueList::drainMidiQueue()
{
    if (ticking || host == nullptr)
        return;

    ticking = true;
    const CueListLock::ScopedPass pass (host->getCueListLock());

    juce::MidiMessage message (heldMessage);

    for (;;)
    {
        int firstTrigger = 0;

        // A held message goes before the queue, which keeps the order of arrival. If trigger 2 of
        // 5 could not fire, matching resumes at 2, so the cues of triggers 0 and 1 are not fired
        // twice. With afterAllTriggers the trigger loop runs zero times and the host alone is
        // asked again.
        if (heldTriggerIndex >= 0)
        {
            message = heldMessage;
            firstTrigger = heldTriggerIndex;
            heldTriggerIndex = -1;
        }
        else
        {
            message = CueMidiTrigger::emptyMessage();
            if (! midiQueue.pop (message))
                break;
        }

        bool held = false;

        // The table may change while a cue fires: its size is read again.
        for (int i = firstTrigger; i < triggers.size(); ++i)
        {
            auto* trigger = triggers.getUnchecked (i);
            if (! midiMessageMatchesTrigger (trigger->getMessage(), message, false, true))
                continue;

            // A trigger without a cue is passed over: fireCue returns false for null, so the
            // message would be held again in every pass.
            if (auto* cue = trigger->getCue(); cue != nullptr && ! fireCue (cue, true))
            {
                heldMessage = message;
                heldTriggerIndex = i;
                held = true;
                break;
            }
        }

        // Leaves the loop, not the method: ticking must be reset below, or later passes would
        // return at once.
        if (held)
            break;

        if (! host->midiMessageReceived (*this, message))
        {
            heldMessage = message;
            heldTriggerIndex = afterAllTriggers;
            break;
        }
    }

    ticking = false;
}

void CueList::tickRunningCues (juce::int64 step)
{
    if (ticking || host == nullptr)
        return;

    ticking = true;
    const CueListLock::ScopedPass pass (host->getCueListLock());

    for (int i = 0; i < runningCues.size();)
    {
        // A copy, so the entry stays valid if the array changes during the tick.
        const auto running = runningCues.getUnchecked (i);

        // A cue with firstStep 12 is passed over in step 11 and ticked from step 12 on; meanwhile
        // it does not hold back the cues after it.
        if (running.firstStep > step)
        {
            ++i;
            continue;
        }

        running.cue->tick (*host, dataModule);

        // The holding cue stays in the array, and the cues after it miss this step.
        if (running.cue->isHoldingPostWait())
            break;

        // After a removal the next entry slides into position i, so i does not advance.
        if (running.cue->isRunningFlagSet())
            ++i;
        else
            runningCues.remove (i);
    }

    ticking = false;
}

void CueList::timerTick()
{
    drainMidiQueue();
    // No firstStep is greater than the maximum, so no cue is passed over.
    tickRunningCues (std::numeric_limits<juce::int64>::max());
}

//==============================================================================
void CueList::registerTrigger (CueMidiTrigger& trigger)
{
    const CueListLock::ScopedEdit edit (getLock());

    // The table holds plain pointers, so a trigger must be unregistered before it is deleted. A
    // duplicate entry would fire its cue twice for one message.
    if (trigger.isActive())
        triggers.addIfNotAlreadyThere (&trigger);
}

void CueList::unregisterTrigger (CueMidiTrigger& trigger)
{
    const CueListLock::ScopedEdit edit (getLock());
    triggers.removeAllInstancesOf (&trigger);
}

void CueList::removeTriggersOf (const juce::Array<juce::uint32>& cueUids)
{
    const CueListLock::ScopedEdit edit (getLock());
    triggers.removeIf ([&cueUids] (CueMidiTrigger* t) { return cueUids.contains ((juce::uint32) t->cueId); });
}

void CueList::removeRunningCue (Cue* cue)
{
    const CueListLock::ScopedEdit edit (getLock());
    // Running cues are plain pointers, unlike the weak next and current cues: a cue must be taken
    // out here before it is deleted.
    runningCues.removeIf ([cue] (const RunningCue& running) { return running.cue == cue; });
}

bool CueList::warnIfDuplicateMidiTrigger (Cue* editedCue, const juce::MidiMessage& message)
{
    for (auto* trigger : triggers)
    {
        auto* cue = trigger->getCue();
        if (cue != nullptr && cue == editedCue)
            continue;

        if (! midiMessageMatchesTrigger (trigger->getMessage(), message, false, false))
            continue;

        const auto text = cue != nullptr
                              ? "This Midi message is already used to trigger cue: " + cue->getCueNumber() + " "
                                    + cue->getDisplayName()
                              : juce::String ("This Midi message is already used to trigger another cue");

        // The text is built beforehand and captured by value, so the later call does not touch a
        // cue that may be gone by then.
        juce::MessageManager::callAsync ([text] {
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Duplicate Midi Trigger", text);
        });
        return true;
    }

    return false;
}

//==============================================================================
void CueList::setMidiTriggerDevice (int deviceId)
{
    if (deviceId != midiTriggerDeviceId)
    {
        // Detaching looks the device up by the stored id, so it has to come before the new id is
        // stored.
        detachMidiInputDevice();
        midiTriggerDeviceId = deviceId;
    }

    if (deviceId != 0 && host != nullptr)
        if (auto* device = host->findMidiInputDevice (deviceId))
            device->addMidiListener (this);
}

void CueList::detachMidiInputDevice()
{
    if (midiTriggerDeviceId != 0 && host != nullptr)
        if (auto* device = host->findMidiInputDevice (midiTriggerDeviceId))
            device->removeMidiListener (this);
}
