#include "engine/support/AudioThreadAllocations.h"
#include <cerrno>
#include <cstddef>

// The C allocation functions are replaced for the whole test program: they
// count, for the calling thread only, and hand over to the C library.
// operator new and JUCE's buffers both end up here.
namespace
{
thread_local long allocationsOfThisThread = 0;
thread_local int countersOfThisThread = 0;

inline void count() noexcept
{
    if (countersOfThisThread > 0)
        ++allocationsOfThisThread;
}
} // namespace

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    count();
    return __libc_malloc (size);
}

void* calloc (size_t number, size_t size)
{
    count();
    return __libc_calloc (number, size);
}

void* realloc (void* pointer, size_t size)
{
    count();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    return memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    *result = memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void free (void* pointer)
{
    __libc_free (pointer);
}
}

ScopedAllocationCount::ScopedAllocationCount() noexcept : start (allocationsOfThisThread) { ++countersOfThisThread; }

ScopedAllocationCount::~ScopedAllocationCount() noexcept { --countersOfThisThread; }

long ScopedAllocationCount::get() const noexcept { return allocationsOfThisThread - start; }
