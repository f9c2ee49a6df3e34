#pragma once

#include <thread>

/** Waiting for another thread for what should be a moment: spin briefly,
    then give the processor away at each turn, so that a waiter never keeps
    the thread it waits for from running when there are more threads than
    cores. */
class SpinWait
{
public:
    void pause() noexcept
    {
        if (++turns <= spinTurns)
        {
           #if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
           #elif defined(__aarch64__)
            asm volatile ("yield");
           #endif
        }
        else
        {
            std::this_thread::yield();
        }
    }

    void reset() noexcept { turns = 0; }

private:
    static constexpr int spinTurns = 64;
    int turns = 0;
};
