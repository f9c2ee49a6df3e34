#pragma once

#include <juce_events/juce_events.h>
#include <atomic>

/** The lock between the cue list manager's 5 ms pass and the edits of the
    cue lists, built so that the message thread never waits for a pass that
    waits for the message thread.

    The pass (ScopedPass, on the timer thread) holds the lock for its whole
    walk over the lists: the trigger tables, the running cues and the
    children of groups cannot change under it.  Some work of a pass needs
    the message thread (firing a cue, cues that change the model); it asks
    through ScopedMessageThreadLock.

    An edit (ScopedEdit, on the message thread) waits until a pass in
    progress has ended.  While it waits it cancels any wait of that pass for
    the message thread, and no pass starts such a wait while an edit is
    waiting: the message-thread lock is then not gained, and the pass leaves
    that work for a later tick.  So an edit waits at most for the rest of a
    pass that never waits for the edit's thread.

    Lock order: the pass lock first, then the message-thread lock.  The
    message thread holds the pass lock only for short edits and never runs
    the message loop while it holds it.  Both scoped forms nest on the
    thread that holds the lock (a pass may fire a cue, which edits). */
class CueListLock
{
public:
    CueListLock() = default;

    /** Timer thread: held for a whole pass. */
    class ScopedPass
    {
    public:
        explicit ScopedPass (CueListLock& l) : lock (l) { lock.passLock.enter(); }
        ~ScopedPass() { lock.passLock.exit(); }

    private:
        CueListLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedPass)
    };

    /** Any thread that changes what a pass walks.  Null locks nothing (a
        list without a manager). */
    class ScopedEdit
    {
    public:
        explicit ScopedEdit (CueListLock* l) : lock (l) { if (lock != nullptr) lock->enterEdit(); }
        ~ScopedEdit() { if (lock != nullptr) lock->passLock.exit(); }

    private:
        CueListLock* lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedEdit)
    };

    /** While it lives, no pass waits for the message thread (as while an
        edit waits), and a wait in progress is cancelled, without taking the
        pass lock.  For stopping the thread that runs the passes: stopping
        waits for a pass in progress to end, which then never waits for the
        stopping thread. */
    class ScopedHoldOff
    {
    public:
        explicit ScopedHoldOff (CueListLock& l) : lock (l) { lock.beginHoldOff(); }
        ~ScopedHoldOff() { --lock.editsWaiting; }

    private:
        CueListLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedHoldOff)
    };

    /** True while an edit waits for the pass (or a ScopedHoldOff lives): a
        pass with much to do stops early and leaves the rest for the next. */
    bool isEditWaiting() const noexcept { return editsWaiting.load() > 0; }

    /** Inside a pass: the message-thread lock, unless an edit is waiting
        for the pass (then lockWasGained is false and the caller leaves its
        work for a later tick).  On the message thread it is gained at once.
        Null (no manager): a plain attempt to lock the message thread.

        With a manager the framework's lock object is the lists' own, held
        under the pass lock (which another thread than the pass's waits for
        here), not one of this scope: the message thread may still be
        signalling that object's event when the waiting thread has already
        seen the lock gained, done its work and left. */
    class ScopedMessageThreadLock
    {
    public:
        explicit ScopedMessageThreadLock (CueListLock* l);
        ~ScopedMessageThreadLock();

        bool lockWasGained() const noexcept { return gained; }

    private:
        CueListLock* heldFrom = nullptr;        // the lists' lock this scope took and releases
        juce::MessageManager::Lock plainLock;   // without a manager
        bool gained = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedMessageThreadLock)
    };

private:
    void enterEdit();
    void beginHoldOff();
    void abortWaitingPass();
    bool tryLockMessageThread();

    juce::CriticalSection passLock;
    juce::MessageManager::Lock messageLock;    // taken only under passLock
    juce::SpinLock waitGuard;                  // guards passWaiting
    bool passWaiting = false;                  // messageLock is waiting for the message thread
    std::atomic<int> editsWaiting { 0 };

    JUCE_DECLARE_NON_COPYABLE (CueListLock)
};
