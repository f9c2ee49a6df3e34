/*
 * Gives action cues their copying, starting and fade counting. start resets the run state before
 * it marks the cue running, and calls onStart last so that an override sees a running cue.
 */
#include "cues/CueAction.h"

CueAction::CueAction (int typeId) : Cue (typeId) {}

CueAction::~CueAction() = default;

Cue* CueAction::createCopy() const
{
    // Held by a unique_ptr while the settings are copied; release then passes ownership to the
    // caller.
    auto copy = std::make_unique<CueAction> (getCueTypeId());
    copySettingsTo (copy.get());
    return copy.release();
}

void CueAction::copySettingsTo (CueAction* target) const
{
    if (target != nullptr)
        copySettingsInto (*target);
}

void CueAction::start (DataModule& dataModule)
{
    resetRunState();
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
