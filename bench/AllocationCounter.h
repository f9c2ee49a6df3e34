#pragma once

// Counts the heap allocations made on the threads that render audio: a
// benchmark marks its render thread, and the graph's workers mark
// themselves (see CountingWorker), with ScopedRenderingThread.
//
// Every allocation path of the process is replaced, so none goes uncounted:
// the C functions (malloc, calloc, realloc, reallocarray, memalign,
// aligned_alloc, posix_memalign, valloc, pvalloc; the C library's own
// callers, strdup and the like, use them too) and every form of operator
// new, the nothrow and aligned ones included.  Include this header in one
// source file of a program only.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

namespace BenchAllocations
{
inline std::atomic<long long> onRenderingThreads { 0 };
inline thread_local bool renderingThread = false;

inline void count() noexcept
{
    if (renderingThread)
        onRenderingThreads.fetch_add (1, std::memory_order_relaxed);
}

/** Allocations made on rendering threads so far. */
inline long long get() noexcept { return onRenderingThreads.load(); }

/** Marks the calling thread as a rendering thread while it is in scope. */
struct ScopedRenderingThread
{
    ScopedRenderingThread() noexcept { renderingThread = true; }
    ~ScopedRenderingThread() noexcept { renderingThread = false; }
};
} // namespace BenchAllocations

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
void __libc_free (void*);

void* malloc (size_t size)
{
    BenchAllocations::count();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    BenchAllocations::count();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    BenchAllocations::count();
    return __libc_realloc (pointer, size);
}

void* reallocarray (void* pointer, size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc (pointer, count * size);
}

void* memalign (size_t alignment, size_t size)
{
    BenchAllocations::count();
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

void* valloc (size_t size)
{
    BenchAllocations::count();
    return __libc_valloc (size);
}

void* pvalloc (size_t size)
{
    BenchAllocations::count();
    return __libc_pvalloc (size);
}

void free (void* pointer)
{
    __libc_free (pointer);
}
}

namespace BenchAllocations
{
inline void* allocate (std::size_t size) noexcept
{
    count();
    return __libc_malloc (size == 0 ? 1 : size);
}

inline void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    count();
    return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size);
}

inline void* orThrow (void* pointer)
{
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}
} // namespace BenchAllocations

void* operator new (std::size_t size) { return BenchAllocations::orThrow (BenchAllocations::allocate (size)); }
void* operator new[] (std::size_t size) { return BenchAllocations::orThrow (BenchAllocations::allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return BenchAllocations::allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return BenchAllocations::allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return BenchAllocations::orThrow (BenchAllocations::allocateAligned (size, a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return BenchAllocations::orThrow (BenchAllocations::allocateAligned (size, a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return BenchAllocations::allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return BenchAllocations::allocateAligned (size, a); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }

#include "engine/graph/WorkerThread.h"

/** A worker of the graph whose allocations count as a rendering thread's;
    a benchmark's graph makes its workers so (createWorker). */
class CountingWorker : public AudioProcessorGraphMultiThreaded::WorkerThread
{
public:
    using AudioProcessorGraphMultiThreaded::WorkerThread::WorkerThread;

    void run() override
    {
        const BenchAllocations::ScopedRenderingThread marked;
        AudioProcessorGraphMultiThreaded::WorkerThread::run();
    }
};
