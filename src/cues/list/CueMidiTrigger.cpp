/*
 * Holds a cue's trigger message and active flag, and enters or removes the trigger in the table of
 * the cue's list as the flag changes.
 */
#include "cues/list/CueMidiTrigger.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListLock.h"

CueMidiTrigger::CueMidiTrigger (Cue& owner)
    : cue_ (&owner), triggerMessage (emptyMessage())
{
}

Cue* CueMidiTrigger::getCue() const
{
    return cue_.get();
}

juce::MidiMessage CueMidiTrigger::emptyMessage()
{
    const juce::uint8 bytes[] = { 0xf0, 0xf7 };
    return juce::MidiMessage (bytes, 2);
}

void CueMidiTrigger::setActive (bool shouldBeActive)
{
    auto* cue = getCue();
    auto* list = cue != nullptr ? cue->getCueList() : nullptr;

    if (shouldBeActive)
    {
        active = true;
        if (list != nullptr)
            list->registerTrigger (*this);
    }
    else
    {
        if (list != nullptr)
            list->unregisterTrigger (*this);
        active = false;
    }
}

void CueMidiTrigger::setMessage (const juce::MidiMessage& message)
{
    auto* cue = getCue();
    // Held until the assignment ends, so a pass cannot match a half-written message; a deleted cue
    // gives a null lock, which locks nothing.
    const CueListLock::ScopedEdit edit (cue != nullptr ? cue->findCueListLock() : nullptr);
    triggerMessage = message;
}
