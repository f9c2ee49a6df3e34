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
    if (passWaiting)
        messageLock.abort();
}

bool CueListLock::tryLockMessageThread()
{
    {
        const juce::SpinLock::ScopedLockType guard (waitGuard);
        if (editsWaiting.load() > 0)
            return false;
        passWaiting = true;
    }

    // A cancel that comes after the lock was gained, or a stale one, makes
    // the next attempt fail once: that work is left for a later tick too.
    const auto gained = messageLock.tryEnter();

    const juce::SpinLock::ScopedLockType guard (waitGuard);
    passWaiting = false;
    return gained;
}

//==============================================================================
CueListLock::ScopedMessageThreadLock::ScopedMessageThreadLock (CueListLock* lock)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->currentThreadHasLockedMessageManager())
    {
        gained = true; // nothing to release: the message thread, or nested
    }
    else if (lock != nullptr)
    {
        lock->passLock.enter(); // the pass's own thread holds it already
        gained = lock->tryLockMessageThread();
        if (gained)
            heldFrom = lock;
        else
            lock->passLock.exit();
    }
    else
    {
        gained = plainLock.tryEnter();
    }
}

CueListLock::ScopedMessageThreadLock::~ScopedMessageThreadLock()
{
    if (heldFrom != nullptr)
    {
        heldFrom->messageLock.exit();
        heldFrom->passLock.exit();
    }
    else
    {
        plainLock.exit();
    }
}
