#pragma once

/** A pipe that JUCE's Linux message loop watches, which wake() makes
    readable for good, so that a quit is always seen.

    The loop looks at its quit flag only after a pass over the ready
    descriptors that it believes called something.  It reads that from a
    list which a nested loop (a modal question, a short runDispatchLoopUntil)
    run inside one of the pass's callbacks refills, so when the last nested
    pass found nothing, the outer pass counts as empty: the loop then sleeps
    until the next event.  A quit delivered in such a pass leaves it asleep
    for ever, since once a quit has been posted no message can be posted to
    wake it.  After wake() every pass finds this pipe ready (its callback
    reads nothing), so the loop goes back to its flag.

    Made and deleted on the message thread, with the loop's run loop alive. */
class MessageLoopWaker
{
public:
    MessageLoopWaker();
    ~MessageLoopWaker();

    /** After quit(): from then on every pass of the loop calls something. */
    void wake();

private:
    int ends[2] = { -1, -1 };

    MessageLoopWaker (const MessageLoopWaker&) = delete;
    MessageLoopWaker& operator= (const MessageLoopWaker&) = delete;
};
