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
    // A cancel can land after the wait it was meant for has ended (the lock
    // was gained, or given up); the lock object keeps it, and the next
    // attempt ends at once without asking the message thread.  A cancel
    // comes only while an edit waits: an attempt that ended with none
    // waiting is made once more.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        {
            const juce::SpinLock::ScopedLockType guard (waitGuard);
            if (editsWaiting.load() > 0)
                return false;
            passWaiting = true;
        }

        const auto gained = messageLock.tryEnter();

        {
            const juce::SpinLock::ScopedLockType guard (waitGuard);
            passWaiting = false;
        }

        if (gained)
            return true;
    }

    return false;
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
