#pragma once

// Counts heap allocations made by the current thread while a counter is in
// scope, so a test can prove that an audio-thread path allocates nothing.
// The engine test program replaces the C allocation functions for this; the
// count is per thread, so other threads' allocations never show.

class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    /** Allocations by this thread since the counter was made. */
    long get() const noexcept;

private:
    long start;
};
