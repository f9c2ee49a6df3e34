#include "engine/graph/SoloBlockChooser.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr juce::int64 period = 1333333; // 64 frames at 48 kHz

/** Plays blocks through the chooser, each taking the time the case gives
    for the way it was rendered; returns the ways, 'A' alone, 'W' workers. */
std::string play (SoloBlockChooser& chooser, int blocks, juce::int64 aloneNs, juce::int64 workersNs,
                  juce::int64 workersWorkNs = -1)
{
    std::string ways;
    for (int b = 0; b < blocks; ++b)
    {
        const bool alone = chooser.shouldRenderAlone (period);
        ways += alone ? 'A' : 'W';
        chooser.blockRendered (alone ? aloneNs : workersNs, alone ? aloneNs : workersWorkNs);
    }
    return ways;
}

std::string repeat (char c, int n) { return std::string ((size_t) n, c); }
} // namespace

TEST (SoloBlockChooser, KeepsWhicheverWayWasFasterAndNeverRisksTheDeadlineToFindOut)
{
    constexpr int n = SoloBlockChooser::probeBlocks;
    const auto tries = repeat ('W', n) + repeat ('A', n);

    struct Case
    {
        const char* what;
        int renderers, jobs; // jobs 0: not known
        juce::int64 aloneNs, workersNs;
        std::string expected; // the first blocks
        juce::int64 workersWorkNs = -1; // the job times of a workers' block summed
    };

    const Case cases[] = {
        { "many light nodes: handing over costs more", 5, 0, 70000, 120000, tries + repeat ('A', 12) },
        { "a near tie goes to the audio thread alone", 3, 0, 103000, 100000, tries + repeat ('A', 12) },
        { "side-by-side work gains from the workers", 3, 0, 200000, 100000, tries + repeat ('W', 12) },
        { "jobs heavy enough to hand over go to the workers", 2, 64, 200000, 100000, tries + repeat ('W', 12) },
        // 256 jobs of 0.5 us: one worker saves at most 0.25 us a job, less
        // than handing it over costs, whatever a noisy try measured.
        { "jobs too light to hand over stay alone", 2, 256, 128000, 110000, tries + repeat ('A', 12) },
        { "so do they with more workers", 4, 256, 128000, 110000, tries + repeat ('A', 12) },
        // 5 x 220 us is more than half the period: alone might miss it.
        { "heavy work is never tried alone", 5, 257, 830000, 220000, repeat ('W', 20) },
        // The bound allowed a try, but the block took too long: no second one.
        { "a try alone that comes near the deadline ends at once", 2, 0, 700000, 300000,
          repeat ('W', n) + "A" + repeat ('W', 15) },
        // A busy machine keeps a worker from its processor: its blocks take
        // 250 us, 3 x 250 us is more than half the period, but the jobs
        // ran for 110 us in all.
        { "the job times, not a slow block, tell whether alone is safe", 3, 64, 120000, 250000,
          tries + repeat ('A', 12), 110000 },
        // 256 jobs of 0.4 us even on the workers: two counted blocks tell.
        { "a workers' try whose jobs are too light ends early", 3, 256, 90000, 120000,
          repeat ('W', SoloBlockChooser::settlingBlocks + SoloBlockChooser::lightTryBlocks) + repeat ('A', n + 12),
          100000 },
        { "work measured too heavy is never tried alone", 5, 257, 830000, 220000, repeat ('W', 20), 800000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SoloBlockChooser chooser;
        chooser.reset (c.renderers, c.jobs);
        EXPECT_EQ (play (chooser, (int) c.expected.size(), c.aloneNs, c.workersNs, c.workersWorkNs), c.expected);
        EXPECT_TRUE (chooser.isSettled());
    }
}

TEST (SoloBlockChooser, TheFirstBlockOfATryOnlySettlesAndTheChoiceIsMadeAgain)
{
    constexpr int n = SoloBlockChooser::probeBlocks;
    SoloBlockChooser chooser;
    chooser.reset (3);

    // The first blocks of each try (workers woken from sleep, cold caches)
    // are slow; they do not count.
    std::string ways;
    for (int b = 0; b < 2 * n; ++b)
    {
        const bool alone = chooser.shouldRenderAlone (period);
        ways += alone ? 'A' : 'W';
        const bool first = b % n < SoloBlockChooser::settlingBlocks;
        chooser.blockRendered (alone ? (first ? 600000 : 150000) : (first ? 600000 : 100000));
    }
    EXPECT_EQ (ways, repeat ('W', n) + repeat ('A', n));
    EXPECT_TRUE (chooser.isSettled());
    EXPECT_FALSE (chooser.shouldRenderAlone (period)); // 100 us beat 150 us
    chooser.blockRendered (100000);

    // The first tries ran with cold caches: the choice is made again soon.
    play (chooser, SoloBlockChooser::firstCycleInterval - 1, 150000, 100000);
    EXPECT_EQ (play (chooser, 2 * n + 3, 150000, 100000), repeat ('W', n) + repeat ('A', n) + "WWW");

    // A graph whose load changes is followed at the next cycle.
    play (chooser, SoloBlockChooser::cycleInterval - 3, 150000, 100000);
    EXPECT_EQ (play (chooser, 2 * n + 3, 50000, 100000), repeat ('W', n) + repeat ('A', n) + "AAA");

    // Alone, a block that comes near the deadline brings the workers back
    // to be measured at once.
    EXPECT_EQ (play (chooser, 2, 700000, 100000), "AW");
}

/** Plays blocks through the chooser, taking each block's time from the
    list of its way in turn; returns the ways, 'A' alone, 'W' workers. */
std::string playTimes (SoloBlockChooser& chooser, int blocks, const std::vector<juce::int64>& aloneNs,
                       const std::vector<juce::int64>& workersNs)
{
    std::string ways;
    size_t nextAlone = 0, nextWorkers = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const bool alone = chooser.shouldRenderAlone (period);
        ways += alone ? 'A' : 'W';
        const auto ns = alone ? aloneNs[nextAlone++ % aloneNs.size()] : workersNs[nextWorkers++ % workersNs.size()];
        chooser.blockRendered (ns, -1);
    }
    return ways;
}

TEST (SoloBlockChooser, TypicalBlocksDecideNotALuckyOneAndAChoiceTheLoadTurnedAroundIsMadeAgain)
{
    constexpr int n = SoloBlockChooser::probeBlocks;
    constexpr int window = SoloBlockChooser::recheckBlocks;

    // A busy machine: workers now and then all on their processors (60 us),
    // mostly one of them late (110 us); alone steady at 90 us.  The
    // shortest blocks would pick the workers; the typical ones do not.
    {
        SoloBlockChooser chooser;
        chooser.reset (3);
        EXPECT_EQ (playTimes (chooser, 2 * n + 8, { 90000 }, { 110000, 60000, 110000, 115000 }),
                   repeat ('W', n) + repeat ('A', n) + repeat ('A', 8));
    }

    // Workers chosen when they were faster; then the machine keeps them from
    // their processors and their blocks take longer than alone did in its
    // try: the choice is made again within a window or two, not at the next
    // cycle, and alone is kept.
    {
        SoloBlockChooser chooser;
        chooser.reset (3);
        EXPECT_EQ (play (chooser, 2 * n + 10, 90000, 50000), repeat ('W', n) + repeat ('A', n) + repeat ('W', 10));

        const auto ways = play (chooser, 2 * window + 2 * n, 90000, 130000);
        const auto firstAlone = ways.find ('A');
        ASSERT_NE (firstAlone, std::string::npos) << ways;
        EXPECT_LE (firstAlone, (size_t) (2 * window + n)) << ways;
        EXPECT_EQ (play (chooser, 20, 90000, 130000), repeat ('A', 20));
    }

    // Alone was faster (40 us) until a slow spell of the machine met the
    // next try alone (120 us) and gave the block to the workers (80 us):
    // held to the better of the last two tries alone, they are tried again
    // within a window or two and alone comes back.
    {
        SoloBlockChooser chooser;
        chooser.reset (3);
        EXPECT_EQ (play (chooser, 2 * n + SoloBlockChooser::firstCycleInterval, 40000, 80000),
                   repeat ('W', n) + repeat ('A', n + SoloBlockChooser::firstCycleInterval));
        EXPECT_EQ (play (chooser, 2 * n, 120000, 80000), repeat ('W', n) + repeat ('A', n));
        const auto ways = play (chooser, 2 * window + 2 * n, 40000, 80000);
        const auto lastWorkers = ways.rfind ('W');
        EXPECT_NE (ways.find ('A'), std::string::npos) << ways;
        EXPECT_LE (lastWorkers, (size_t) (2 * window + n)) << ways;
        EXPECT_EQ (play (chooser, 20, 40000, 80000), repeat ('A', 20));
    }

    // Blocks with workers that only now and then take longer than alone did
    // keep the workers until the next cycle.
    {
        SoloBlockChooser chooser;
        chooser.reset (3);
        play (chooser, 2 * n + SoloBlockChooser::firstCycleInterval + 2 * n, 90000, 50000);
        EXPECT_EQ (playTimes (chooser, 10 * window, { 90000 }, { 50000, 50000, 95000, 50000 }), repeat ('W', 10 * window));
    }
}

TEST (SoloBlockChooser, SettledAloneItForeseesTheScheduledTrySoTheWorkersCanBeAwake)
{
    constexpr int n = SoloBlockChooser::probeBlocks;
    SoloBlockChooser chooser;
    chooser.reset (5);

    // Trying either way, and settled on the workers, no try is foreseen.
    for (int b = 0; b < 2 * n; ++b)
    {
        EXPECT_EQ (chooser.blocksUntilScheduledTry(), 0) << "block " << b;
        const bool alone = chooser.shouldRenderAlone (period);
        chooser.blockRendered (alone ? 70000 : 120000, alone ? 70000 : -1);
    }

    // Settled alone: the count falls block by block, and the block it
    // points at is the first of the workers' next try.
    ASSERT_TRUE (chooser.isSettled());
    const int first = chooser.blocksUntilScheduledTry();
    EXPECT_EQ (first, SoloBlockChooser::firstCycleInterval);
    for (int b = 0; b < first; ++b)
    {
        EXPECT_EQ (chooser.blocksUntilScheduledTry(), first - b);
        ASSERT_TRUE (chooser.shouldRenderAlone (period)) << "block " << b;
        chooser.blockRendered (70000, 70000);
    }
    EXPECT_FALSE (chooser.shouldRenderAlone (period)) << "the try with the workers";
    EXPECT_EQ (chooser.blocksUntilScheduledTry(), 0);

    // Settled on the workers: nothing to foresee.
    SoloBlockChooser workers;
    workers.reset (3);
    play (workers, 2 * n + 5, 200000, 100000);
    ASSERT_TRUE (workers.isSettled());
    EXPECT_FALSE (workers.shouldRenderAlone (period));
    EXPECT_EQ (workers.blocksUntilScheduledTry(), 0);
}

TEST (SoloBlockChooser, JobsTooLightForTheWorkersAreNotTriedWithThemAgainUntilTheyGrowHeavier)
{
    constexpr int n = SoloBlockChooser::probeBlocks;
    SoloBlockChooser chooser;
    chooser.reset (8, 256);

    // 256 jobs of about 0.3 us: too light to hand over, whatever the
    // workers' try measured.  Later cycles only measure the blocks alone,
    // and no try is foreseen for the workers to wake for.
    EXPECT_EQ (play (chooser, 2 * n, 80000, 70000), repeat ('W', n) + repeat ('A', n));
    EXPECT_EQ (chooser.blocksUntilScheduledTry(), 0);
    EXPECT_EQ (play (chooser, SoloBlockChooser::firstCycleInterval + 2 * SoloBlockChooser::cycleInterval, 80000, 70000),
               repeat ('A', SoloBlockChooser::firstCycleInterval + 2 * SoloBlockChooser::cycleInterval));
    EXPECT_EQ (chooser.blocksUntilScheduledTry(), 0);

    // The jobs grow heavier (1.6 us each): the workers are tried at the
    // next cycle, and keep the graph when they are faster.
    EXPECT_EQ (play (chooser, SoloBlockChooser::cycleInterval + 2 * n + 4, 400000, 100000, 400000),
               repeat ('A', SoloBlockChooser::cycleInterval) + repeat ('W', n) + repeat ('A', n) + "WWWW");

    // Alone, a block that comes near the deadline still brings the workers
    // back at once.
    SoloBlockChooser light;
    light.reset (8, 256);
    play (light, 2 * n + 10, 80000, 70000);
    EXPECT_EQ (play (light, 2, 700000, 100000), "AW");
}
