#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/support/AudioThreadAllocations.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

// The filter editor adds, edits and removes entries on the message thread
// while the audio thread filters every block through the same list.  Here
// the message side churns the list for ten seconds while an audio thread
// runs a stream of notes and controllers through the rules.  Two entries
// stay in the list the whole time (controller 99, note on 127): a block
// that lets either through read a list that was torn or freed under it.
// The audio thread allocates nothing meanwhile.  Under ThreadSanitizer the
// same run shows any unsynchronised access to the entries or the list.
TEST (MidiFilterEdits, EntriesEditedForTenSecondsWhileBlocksAreFiltered)
{
    using namespace std::chrono_literals;
    constexpr auto runFor = 10s;
    constexpr int keptController = 99;
    constexpr int keptNote = 127;

    VrProcessorBase::MidiProperties rules;
    rules.filter.filterEnabled = true;
    rules.filter.addEntry ({ MidiFilterType::controlChange, MidiFilterMode::single, 0, 0, keptController });
    rules.filter.addEntry ({ MidiFilterType::noteOn, MidiFilterMode::single, 0, 0, keptNote });
    constexpr int numKept = 2;

    juce::MidiBuffer stream;
    for (int i = 0; i < 16; ++i)
    {
        const int note = (i * 7) % 120;
        stream.addEvent (juce::MidiMessage::noteOn (1 + (i % 4), note, (juce::uint8) 100), i * 4);
        stream.addEvent (juce::MidiMessage::noteOn (1, keptNote, (juce::uint8) 100), i * 4 + 1);
        stream.addEvent (juce::MidiMessage::controllerEvent (1, keptController, i), i * 4 + 2);
        stream.addEvent (juce::MidiMessage::noteOff (1 + (i % 4), note), i * 4 + 3);
    }

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, leaks { 0 }, allocations { 0 };

    std::thread audio ([&]
    {
        juce::MidiBuffer block;
        block.ensureSize (8192);

        while (running.load())
        {
            {
                ScopedAllocationCount count;
                block.clear();
                block.addEvents (stream, 0, -1, 0);
                rules.processMidiBuffer (block);
                allocations += count.get();
            }

            for (const auto m : block)
            {
                const auto msg = m.getMessage();
                if ((msg.isController() && msg.getControllerNumber() == keptController)
                    || (msg.isNoteOn() && msg.getNoteNumber() == keptNote))
                    ++leaks;
            }
            ++blocks;
        }
    });

    std::mt19937 random (51);
    auto pick = [&] (int limit) { return (int) (random() % (unsigned) limit); };
    long edits = 0;

    const auto end = std::chrono::steady_clock::now() + runFor;
    while (std::chrono::steady_clock::now() < end)
    {
        auto& filter = rules.filter;
        const int churned = filter.getNumEntries() - numKept;

        switch (pick (4))
        {
            case 0: // add, as "Add New" does
                if (churned < 12)
                    filter.addEntry ({ pick (8), pick (3), pick (128), pick (128), pick (128) });
                break;
            case 1: // remove one of the churned entries, as "Remove" does
                if (churned > 0)
                    filter.removeEntry (numKept + pick (churned));
                break;
            case 2: // edit one in place, as the controls do
                if (churned > 0)
                {
                    auto* entry = filter.getEntry (numKept + pick (churned));
                    entry->messageType = pick (8);
                    entry->filterMode = pick (3);
                    entry->msgNumber = pick (128);
                    entry->rangeStart = pick (128);
                    entry->rangeEnd = pick (128);
                }
                break;
            default:
                if (pick (50) == 0)
                    while (filter.getNumEntries() > numKept)
                        filter.removeEntry (filter.getNumEntries() - 1);
                std::this_thread::yield();
                break;
        }
        ++edits;
    }

    const auto blocksAtEnd = blocks.load();
    while (blocks.load() < blocksAtEnd + 2)
        std::this_thread::yield();
    running = false;
    audio.join();

    EXPECT_GT (edits, 1000);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (leaks.load(), 0);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GE (rules.filter.getNumEntries(), numKept);
}
