#include "engine/support/AudioThreadAllocations.h"
#include <cstddef>

// The sanitizer runtime's hook interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));

// Under ThreadSanitizer the sanitizer's runtime owns the C allocation
// functions, so the engine test program's counting replacements cannot be
// linked.  The runtime calls a hook of ours on every allocation instead,
// and the count is kept per thread in the same way.
namespace
{
thread_local long allocationsOfThisThread = 0;
thread_local int countersOfThisThread = 0;

void countAllocation (const volatile void*, size_t) noexcept
{
    if (countersOfThisThread > 0)
        ++allocationsOfThisThread;
}

void ignoreFree (const volatile void*) noexcept {}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreFree);
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept : start (allocationsOfThisThread)
{
    (void) hooksInstalled;
    ++countersOfThisThread;
}

ScopedAllocationCount::~ScopedAllocationCount() noexcept { --countersOfThisThread; }

long ScopedAllocationCount::get() const noexcept { return allocationsOfThisThread - start; }
