#include "cues/list/CueListLock.h"

void CueListLock::enterEdit()
{
    ++editsWaiting;

    while (! passLock.tryEnter())
    {
        abortWaitingPass();
        juce::Thread::yield();
    }

    --editsWaiting;
}

void CueListLock::beginHoldOff()
{
    ++editsWaiting;
    abortWaitingPass();
}

void CueListLock::abortWaitingPass()
{
    const juce::SpinLock::ScopedLockType guard (waitGuard);
    if (waitingPass != nullptr)
        waitingPass->abort();
}

bool CueListLock::tryLockMessageThread (const juce::MessageManager::Lock& messageLock)
{
    {
        const juce::SpinLock::ScopedLockType guard (waitGuard);
        if (editsWaiting.load() > 0)
            return false;
        waitingPass = &messageLock;
    }

    const auto gained = messageLock.tryEnter();

    const juce::SpinLock::ScopedLockType guard (waitGuard);
    waitingPass = nullptr;
    return gained;
}

//==============================================================================
CueListLock::ScopedMessageThreadLock::ScopedMessageThreadLock (CueListLock* lock)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->currentThreadHasLockedMessageManager())
        gained = true;
    else if (lock != nullptr)
        gained = lock->tryLockMessageThread (messageLock);
    else
        gained = messageLock.tryEnter();
}

CueListLock::ScopedMessageThreadLock::~ScopedMessageThreadLock()
{
    messageLock.exit();
}
