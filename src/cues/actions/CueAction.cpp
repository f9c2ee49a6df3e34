/*
 * Takes an action cue from start through its fade ticks to an early stop, and lets a step wait for
 * the message thread by asking again instead of blocking.
 */
#include "cues/actions/CueAction.h"

CueAction::CueAction (int typeId) : Cue (typeId) {}

CueAction::~CueAction() = default;

Cue* CueAction::createCopy() const
{
    return createCopyAs<CueAction> (getCueTypeId());
}

void CueAction::start (DataModule& dataModule)
{
    resetRunState();
    // A run stopped while waiting may leave a flag behind. Dropping it keeps a late message from
    // answering for the new run.
    caughtUp = nullptr;
    setRunning (true);
    onStart (dataModule);
}

void CueAction::updateDefaultName()
{
    setDefaultName ("Empty Cue Action");
}

void CueAction::setDuration (juce::int64 ms)
{
    setFadeTime (ms);
    sendChangeMessage();
}

void CueAction::onStart (DataModule&)
{
    fadeStep = 0.0;
}

bool CueAction::advanceFade() noexcept
{
    return addActionTick() >= getFadeTime();
}

void CueAction::stopFading()
{
    setActionFinished (true);
    setStopRequested (true);
}

bool CueAction::messageThreadHasCaughtUp()
{
    if (caughtUp == nullptr)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm == nullptr || mm->isThisTheMessageThread())
            return true;

        // The message shares ownership of the flag, so the flag outlives a cue deleted before the
        // message runs.
        caughtUp = std::make_shared<std::atomic<bool>> (false);

        // After a quit nothing is posted, and nothing handed over runs.
        if (! juce::MessageManager::callAsync ([flag = caughtUp] { flag->store (true); }))
        {
            caughtUp = nullptr;
            return true;
        }
        return false;
    }

    if (! caughtUp->load())
        return false;

    // Reset so that the next wait posts a message of its own.
    caughtUp = nullptr;
    return true;
}
