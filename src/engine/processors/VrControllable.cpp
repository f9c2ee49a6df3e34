/*
 * Passes parameter changes on to the attached assignments, whichever thread reports them. On a
 * thread that holds the message manager, a report first flushes the queue and is then delivered
 * directly. On other threads it goes into the ReportQueue and the pump is notified, so that
 * deliverPendingReports can send it later. If a report found no room, the current values of the
 * assigned parameters are sent after the queued ones.
 */
#include "engine/processors/VrControllable.h"
#include "engine/ids/ControllableIds.h"
#include "engine/processors/ControllableAssignment.h"
#include "engine/processors/ControllableHost.h"
#include <atomic>

namespace
{
// With no message manager, as before start-up or after shutdown, the answer is false and reports
// are queued.
bool mayTouchAssignments()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->currentThreadHasLockedMessageManager();
}
} // namespace

//==============================================================================
// Reports from other threads: a bounded multi-producer queue of fixed slots
// (each slot carries a sequence number, so producers claim slots with one
// compare-and-swap and the message thread reads them without a lock).
class VrControllable::ReportQueue
{
public:
    struct Report
    {
        int parameterId = 0;
        float value = 0.0f;
        bool isState = false;
    };

    // The power of two lets a mask replace the modulo: position 130 & 127 is slot 2.
    static constexpr size_t capacity = 128; // a power of two

    ReportQueue()
    {
        // Slot i starts out free for write position i.
        for (size_t i = 0; i < capacity; ++i)
            slots[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const Report& report) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);
        Slot* slot = nullptr;

        for (;;)
        {
            slot = &slots[position & (capacity - 1)];
            const auto sequence = slot->sequence.load (std::memory_order_acquire);
            // Zero means the slot is free for this position. Below zero, it still holds a report
            // from one lap earlier. Above zero, another producer has claimed this position and the
            // local copy is out of date.
            const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

            if (difference == 0)
            {
                // A failed exchange loads the current write position into position, so the loop
                // simply tries again. Relaxed order suffices because the slot's sequence, not this
                // counter, hands over the report.
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
            {
                // If nothing has been popped after 128 pushes, position 128 meets slot 0 with
                // sequence 1: 1 - 128 is negative.
                return false; // full
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }

        slot->report = report;
        // The release store comes after the report is written, so a reader that sees the new
        // sequence also sees the whole report.
        slot->sequence.store (position + 1, std::memory_order_release);
        return true;
    }

    // Message thread only.
    bool pop (Report& out) noexcept
    {
        auto& slot = slots[readPosition & (capacity - 1)];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);

        // At read position 0 an unwritten slot has sequence 0, and 0 - 1 is negative; once written
        // it has 1 and the difference is 0.
        if ((std::ptrdiff_t) sequence - (std::ptrdiff_t) (readPosition + 1) < 0)
            return false; // empty, or the next report is still being written

        out = slot.report;
        // Frees the slot for the next lap: after reading position 0 the sequence is 128, which the
        // producer at position 128 waits for. It must follow the copy, or a producer could
        // overwrite the report during it.
        slot.sequence.store (readPosition + capacity, std::memory_order_release);
        ++readPosition;
        return true;
    }

    std::atomic<bool> waiting { false };    // something was queued since the last delivery
    std::atomic<bool> overflowed { false }; // a report was dropped since the last delivery

private:
    struct Slot
    {
        // Equals p while the slot is free for write position p, and p + 1 while it holds that
        // position's report.
        std::atomic<size_t> sequence { 0 };
        Report report;
    };

    Slot slots[capacity];
    std::atomic<size_t> writePosition { 0 };
    // Not atomic, because a single thread reads.
    size_t readPosition = 0;
};


//==============================================================================
VrControllable::VrControllable (ControllableHost* hostToUse)
    : host (hostToUse), pendingReports (std::make_unique<ReportQueue>())
{
    jassert (mayTouchAssignments());
    // Comes last, when the queue that deliverPendingReports needs already exists.
    ReportPump::add (this);
}

VrControllable::~VrControllable()
{
    // Leaves the pump before anything is torn down, so that it no longer calls into this object.
    ReportPump::remove (this);

    if (auto* h = host.get(); h != nullptr && controllableId.isNotEmpty())
        h->removeAssignmentsFor (controllableId);

    masterReference.clear();
}

VrControllable* VrControllable::findControllable (const juce::String& id)
{
    return getControllableId() == id ? this : nullptr;
}

juce::ValueTree VrControllable::createParameterNode (int parameterId, const juce::String& name)
{
    juce::ValueTree node (ControllableIds::ControllerMapNode);
    node.setProperty (ControllableIds::ctrl_ControllableId, getControllableId(), nullptr);
    node.setProperty (ControllableIds::ctrl_ParameterId, parameterId, nullptr);
    node.setProperty (ControllableIds::ctrl_ParameterName, name, nullptr);
    return node;
}

void VrControllable::addAssignment (ControllableAssignment* assignment)
{
    if (assignment != nullptr)
        assignments.addIfNotAlreadyThere (assignment);
}

void VrControllable::removeAssignment (ControllableAssignment* assignment)
{
    assignments.removeFirstMatchingValue (assignment);
}

ControllableHost* VrControllable::getControllableHost() const
{
    return host.get();
}

void VrControllable::parameterValueChanged (int parameterId, VrControl* source, float value)
{
    if (! mayTouchAssignments())
    {
        jassert (source == nullptr);
        queueReport (parameterId, value, false);
        return;
    }

    deliverPendingReports(); // older reports from other threads go first
    deliverValue (parameterId, source, value);
}

void VrControllable::parameterStateChanged (int parameterId, bool on, VrControl* source)
{
    if (! mayTouchAssignments())
    {
        jassert (source == nullptr);
        queueReport (parameterId, on ? 1.0f : 0.0f, true);
        return;
    }

    deliverPendingReports();
    deliverState (parameterId, on, source);
}

void VrControllable::refreshControlFeedback()
{
    if (auto* h = host.get())
        h->refreshFeedbackFor (getControllableId());
}

void VrControllable::deliverValue (int parameterId, VrControl* source, float value)
{
    // parameterChanged may attach or detach assignments, so the loop runs over a copy. The
    // contains test compares pointers only, which lets it skip an assignment removed, or even
    // deleted, by an earlier call.
    const auto toTell = assignments;
    for (int i = toTell.size(); --i >= 0;)
        if (auto* assignment = toTell.getUnchecked (i); assignments.contains (assignment))
            assignment->parameterChanged (parameterId, source, value);

    if (auto* h = host.get())
        h->parameterTouched (this, parameterId, value);
}

void VrControllable::deliverState (int parameterId, bool on, VrControl* source)
{
    const float value = on ? 1.0f : 0.0f;

    const auto toTell = assignments;
    for (int i = toTell.size(); --i >= 0;)
        if (auto* assignment = toTell.getUnchecked (i); assignments.contains (assignment))
            assignment->parameterChanged (parameterId, source, value);
}

void VrControllable::queueReport (int parameterId, float value, bool isState)
{
    if (! pendingReports->push ({ parameterId, value, isState }))
        pendingReports->overflowed.store (true, std::memory_order_release);

    // Set after the push and the overflow flag: a delivery that sees this flag then also finds
    // what it stands for.
    pendingReports->waiting.store (true, std::memory_order_release);
    ReportPump::somethingWaiting();
}

void VrControllable::deliverPendingReports()
{
    jassert (mayTouchAssignments());

    // The flag is cleared before the queue is emptied. A report that arrives during the loop sets
    // it again and at worst causes an empty run; clearing it afterwards could leave that report
    // stranded.
    if (! pendingReports->waiting.exchange (false, std::memory_order_acq_rel))
        return;

    ReportQueue::Report report;
    // Stops at a slot that is claimed but not yet written, even if later slots are ready. Its
    // producer sets the waiting flag once it has finished, so the rest follows with the next
    // delivery.
    while (pendingReports->pop (report))
    {
        if (report.isState)
            deliverState (report.parameterId, report.value != 0.0f, nullptr);
        else
            deliverValue (report.parameterId, nullptr, report.value);
    }

    // Comes after the loop, so that the current values overwrite any older ones just delivered.
    if (pendingReports->overflowed.exchange (false, std::memory_order_acq_rel))
        refreshFeedbackOfAssignments();
}

void VrControllable::refreshFeedbackOfAssignments()
{
    // Which reports were dropped is not known, so each assignment gets its parameter's present
    // value. This goes straight to the assignments, and the host is not told of a touched
    // parameter.
    const auto toTell = assignments;
    for (int i = toTell.size(); --i >= 0;)
        if (auto* assignment = toTell.getUnchecked (i); assignments.contains (assignment))
            assignment->parameterChanged (assignment->getParameterId(), nullptr,
                                          getParameterValue (assignment->getParameterId()));
}
