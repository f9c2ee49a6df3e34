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
