#pragma once

#include "base/SpinWait.h"
#include <juce_core/juce_core.h>
#include <atomic>

/** One of a signal chain's locks (its list lock and its removal lock): a
    re-entrant lock for the message side that the chain's renderer only
    ever tries, and then for all the chain's locks at once.

    The locks of a chain share one Gate with its renderer (the audio thread
    or a graph worker), a word that counts the locks held and marks a block
    being rendered.  A block enters the gate in one atomic step, which fails
    while any of the locks is held (the block is then not worked on), and
    leaves it in another; taking a lock on the message side marks it held
    and waits until a block that has entered has left.  So a block costs its
    renderer two atomic steps however many locks the chain has, and never
    waits; a block lasts at most as long as the chain's plug-ins take, and a
    message-side waiter gives its processor away meanwhile.

    Taking a lock is the same as taking a juce::CriticalSection (each lock
    has its own, so locks taken in one order stay in that order), plus the
    gate on the outermost entry of the thread that holds it. */
class ChainEditLock
{
public:
    /** The word shared by a chain's locks and its renderer. */
    class Gate
    {
    public:
        /** Renderer: true when none of the locks is held, and the block has
            entered; leave it with leaveBlock. */
        bool tryEnterBlock() noexcept
        {
            juce::uint32 expected = 0;
            return word.compare_exchange_strong (expected, renderingBit, std::memory_order_acquire,
                                                 std::memory_order_relaxed);
        }

        void leaveBlock() noexcept { word.fetch_sub (renderingBit, std::memory_order_release); }

        /** Renderer: enters the block if it can, and leaves when it goes. */
        class ScopedBlock
        {
        public:
            explicit ScopedBlock (Gate& gateToUse) noexcept : gate (gateToUse), entered (gate.tryEnterBlock()) {}
            ~ScopedBlock()
            {
                if (entered)
                    gate.leaveBlock();
            }

            bool hasEntered() const noexcept { return entered; }

        private:
            Gate& gate;
            const bool entered;

            JUCE_DECLARE_NON_COPYABLE (ScopedBlock)
        };

    private:
        friend class ChainEditLock;

        static constexpr juce::uint32 renderingBit = 1;
        static constexpr juce::uint32 heldStep = 2;

        // renderingBit while a block is in, plus heldStep per lock held.
        std::atomic<juce::uint32> word { 0 };
    };

    explicit ChainEditLock (Gate& gateToUse) noexcept : gate (gateToUse) {}

    /** Message side: waits for other holders of this lock, then for a
        block in the chain to end. */
    void enter() const noexcept
    {
        section.enter();

        if (depth++ == 0)
        {
            gate.word.fetch_add (Gate::heldStep, std::memory_order_acq_rel);

            SpinWait wait;
            while ((gate.word.load (std::memory_order_acquire) & Gate::renderingBit) != 0)
                wait.pause();
        }
    }

    void exit() const noexcept
    {
        if (--depth == 0)
            gate.word.fetch_sub (Gate::heldStep, std::memory_order_release);

        section.exit();
    }

    using ScopedLockType = juce::GenericScopedLock<ChainEditLock>;

private:
    Gate& gate;
    juce::CriticalSection section;
    mutable int depth = 0; // entries of the holding thread, read and written under section

    JUCE_DECLARE_NON_COPYABLE (ChainEditLock)
};
