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
#include <cstring>
#include <link.h>

namespace BenchAllocations
{
inline std::atomic<long long> onRenderingThreads { 0 };
inline std::atomic<long long> byForeignCode { 0 };
inline thread_local bool renderingThread = false;

// The code of a hosted plug-in: allocations called from it are the
// plug-in's own (a plug-in built with JUCE 7.0.5's VST3 wrapper copies a
// channel mapping in every process call), not the host's, and are counted
// apart.  Set before rendering starts, read by the rendering threads.
constexpr int maxForeignRanges = 8;
inline std::atomic<std::uintptr_t> foreignBegin[maxForeignRanges] {};
inline std::atomic<std::uintptr_t> foreignEnd[maxForeignRanges] {};
inline std::atomic<int> numForeignRanges { 0 };

inline bool isForeign (const void* caller) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t> (caller);
    const int n = numForeignRanges.load (std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (address >= foreignBegin[i].load (std::memory_order_relaxed) && address < foreignEnd[i].load (std::memory_order_relaxed))
            return true;
    return false;
}

inline void count (const void* caller) noexcept
{
    if (renderingThread)
        (isForeign (caller) ? byForeignCode : onRenderingThreads).fetch_add (1, std::memory_order_relaxed);
}

/** Allocations the host made on rendering threads so far (those called
    from a hosted plug-in's code excluded). */
inline long long get() noexcept { return onRenderingThreads.load(); }

/** Allocations called from a hosted plug-in's code on rendering threads. */
inline long long getForeign() noexcept { return byForeignCode.load(); }

/** Counts the allocations called from the executable code of every loaded
    shared object whose path contains fileNamePart as the plug-in's own.
    Call while the object is loaded and before rendering starts; returns
    false if no such object is loaded. */
inline bool countApartCodeOf (const char* fileNamePart)
{
    struct Search { const char* part; bool found; };
    Search search { fileNamePart, false };
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
    {
        auto& s = *static_cast<Search*> (data);
        if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.part) == nullptr)
            return 0;
        for (int h = 0; h < info->dlpi_phnum; ++h)
        {
            const auto& header = info->dlpi_phdr[h];
            const int n = numForeignRanges.load();
            if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0 || n >= maxForeignRanges)
                continue;
            foreignBegin[n] = info->dlpi_addr + header.p_vaddr;
            foreignEnd[n] = info->dlpi_addr + header.p_vaddr + header.p_memsz;
            numForeignRanges.store (n + 1, std::memory_order_release);
            s.found = true;
        }
        return 0;
    }, &search);
    return search.found;
}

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
    BenchAllocations::count (__builtin_return_address (0));
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    BenchAllocations::count (__builtin_return_address (0));
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    BenchAllocations::count (__builtin_return_address (0));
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
    BenchAllocations::count (__builtin_return_address (0));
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
    BenchAllocations::count (__builtin_return_address (0));
    return __libc_valloc (size);
}

void* pvalloc (size_t size)
{
    BenchAllocations::count (__builtin_return_address (0));
    return __libc_pvalloc (size);
}

void free (void* pointer)
{
    __libc_free (pointer);
}
}

namespace BenchAllocations
{
inline void* allocate (std::size_t size, const void* caller) noexcept
{
    count (caller);
    return __libc_malloc (size == 0 ? 1 : size);
}

inline void* allocateAligned (std::size_t size, std::align_val_t alignment, const void* caller) noexcept
{
    count (caller);
    return __libc_memalign ((size_t) alignment, size == 0 ? 1 : size);
}

inline void* orThrow (void* pointer)
{
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}
} // namespace BenchAllocations

void* operator new (std::size_t size) { return BenchAllocations::orThrow (BenchAllocations::allocate (size, __builtin_return_address (0))); }
void* operator new[] (std::size_t size) { return BenchAllocations::orThrow (BenchAllocations::allocate (size, __builtin_return_address (0))); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return BenchAllocations::allocate (size, __builtin_return_address (0)); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return BenchAllocations::allocate (size, __builtin_return_address (0)); }
void* operator new (std::size_t size, std::align_val_t a) { return BenchAllocations::orThrow (BenchAllocations::allocateAligned (size, a, __builtin_return_address (0))); }
void* operator new[] (std::size_t size, std::align_val_t a) { return BenchAllocations::orThrow (BenchAllocations::allocateAligned (size, a, __builtin_return_address (0))); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return BenchAllocations::allocateAligned (size, a, __builtin_return_address (0)); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return BenchAllocations::allocateAligned (size, a, __builtin_return_address (0)); }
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
