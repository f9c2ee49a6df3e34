#pragma once

#include <juce_core/juce_core.h>

/** What owns a snapshot filter (a global snapshot): it is told after every
    change of the filter and passes the news on to its list's listeners. */
class SnapshotFilterOwner
{
public:
    virtual ~SnapshotFilterOwner() = default;
    virtual void snapshotFilterChanged() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SnapshotFilterOwner)
};
