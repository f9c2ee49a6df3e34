#pragma once

// The statistics every benchmark program decides its goals by, and the
// trials in fresh processes that ratios between renderers are read from.
//
// - percentile: the value below which a share of the measurements lies.
// - medianWithInterval: the median of a set of measurements (the ratio of
//   each of many short trials) with a 95 % interval of the median by order
//   statistics: no assumption about the shape of the spread, which on a
//   busy machine has long tails.
// - Goals: every goal is decided by the statistic it prints, and the
//   program's exit status fails when one is missed.  A goal on a measured
//   ratio is met when the whole interval is within it (for an upper limit,
//   the interval's upper end).
// - runTrials: runs the program itself again, once per trial, and collects
//   the lines a trial prints.  A fresh process gets fresh instances placed
//   anew in memory, so no row is read against one instance that happens to
//   sit badly.

#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

/** The value below which the fraction p of the values lies (nearest rank);
    0 for none. */
inline double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = (size_t) std::ceil (p * (double) values.size());
    return values[std::min (values.size() - 1, index == 0 ? 0 : index - 1)];
}

/** A median and the interval that holds the true median with at least 95 %
    confidence (order statistics: the ranks k and n + 1 - k, k the largest
    with P (Binomial (n, 1/2) < k) <= 2.5 %).  Below 6 values no such
    interval exists: it is then the whole range. */
struct MedianInterval
{
    double median = 0, low = 0, high = 0;
    int count = 0;

    juce::String describe (int decimals = 3) const
    {
        return juce::String (median, decimals) + " [" + juce::String (low, decimals) + ", "
             + juce::String (high, decimals) + "] (" + juce::String (count) + " trials)";
    }
};

inline MedianInterval medianWithInterval (std::vector<double> values)
{
    MedianInterval result;
    result.count = (int) values.size();
    if (values.empty())
        return result;

    std::sort (values.begin(), values.end());
    const auto n = values.size();
    result.median = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);

    // Cumulative binomial probabilities of n fair trials, in logs to stay
    // finite for large n.
    size_t k = 0; // 0-based rank of the lower end
    double below = 0.0;
    for (size_t j = 0; j < n; ++j)
    {
        const double logTerm = std::lgamma ((double) n + 1) - std::lgamma ((double) j + 1)
                             - std::lgamma ((double) (n - j) + 1) - (double) n * std::log (2.0);
        below += std::exp (logTerm);
        if (below > 0.025)
            break;
        k = j + 1;
    }

    if (k == 0)
        k = 1; // too few values: the whole range
    result.low = values[k - 1];
    result.high = values[n - k];
    return result;
}

/** The order in which n renderers take their bursts in one round: shuffled
    anew every round, so that in the long run each follows every other
    equally often.  A renderer leaves traces that the next one meets (its
    workers keep to the device's pace for a while after its last block,
    its data leaves others' out of the caches): a fixed rotation would give
    each renderer the same neighbour every time and bias its row. */
inline std::vector<size_t> burstOrder (size_t n, juce::Random& random)
{
    std::vector<size_t> order (n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    for (size_t i = n; i > 1; --i)
        std::swap (order[i - 1], order[(size_t) random.nextInt ((int) i)]);
    return order;
}

/** The goals of one program: each is printed with the statistic that
    decides it, and missed goals fail the program. */
class Goals
{
public:
    /** A measured value against an upper limit. */
    void atMost (const juce::String& what, double value, double limit, const juce::String& statistic, int decimals = 2)
    {
        add (what + " <= " + juce::String (limit, decimals) + ": " + statistic + " " + juce::String (value, decimals),
             value <= limit);
    }

    /** A ratio from trials against an upper limit: met when the interval's
        upper end is within it. */
    void ratioAtMost (const juce::String& what, const MedianInterval& ratio, double limit)
    {
        add (what + " <= " + juce::String (limit, 3) + " x: median " + ratio.describe() + ", upper end "
                 + juce::String (ratio.high, 3),
             ratio.count > 0 && ratio.high <= limit);
    }

    /** A ratio from trials against a lower limit: met when the interval's
        lower end reaches it. */
    void ratioAtLeast (const juce::String& what, const MedianInterval& ratio, double limit)
    {
        add (what + " >= " + juce::String (limit, 3) + " x: median " + ratio.describe() + ", lower end "
                 + juce::String (ratio.low, 3),
             ratio.count > 0 && ratio.low >= limit);
    }

    /** A condition that is met or not. */
    void check (const juce::String& what, bool met) { add (what, met); }

    /** A line printed with the goals that decides nothing (the control). */
    void note (const juce::String& line) { lines.add (line); }

    bool allMet() const noexcept { return missed == 0; }

    /** Prints every goal and the verdict; returns the exit status. */
    int report (const char* program) const
    {
        for (const auto& line : lines)
            std::printf ("%s\n", line.toRawUTF8());
        if (missed == 0)
            std::printf ("%s: every goal met (%d)\n", program, total);
        else
            std::printf ("%s: FAILED, %d of %d goals missed\n", program, missed, total);
        std::fflush (stdout);
        return missed == 0 ? 0 : 1;
    }

private:
    void add (const juce::String& what, bool met)
    {
        lines.add ("goal " + what + ": " + (met ? "met" : "MISSED"));
        ++total;
        missed += met ? 0 : 1;
    }

    juce::StringArray lines;
    int total = 0, missed = 0;
};

/** Runs this program once per trial with the given arguments plus
    "--trial <index>", and returns the lines each trial printed that start
    with "trial " (without that word), split into tokens.  A trial that
    fails or prints none of them ends the program: its output is shown. */
inline std::vector<std::vector<juce::StringArray>> runTrials (const juce::StringArray& arguments, int numTrials)
{
    std::vector<std::vector<juce::StringArray>> trials;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    for (int t = 0; t < numTrials; ++t)
    {
        juce::StringArray command { self };
        command.addArray (arguments);
        command.add ("--trial");
        command.add (juce::String (t));

        juce::ChildProcess child;
        if (! child.start (command, juce::ChildProcess::wantStdOut))
        {
            std::fprintf (stderr, "could not start a trial: %s\n", command.joinIntoString (" ").toRawUTF8());
            std::exit (1);
        }

        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (-1);

        std::vector<juce::StringArray> lines;
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.startsWith ("trial "))
                lines.push_back (juce::StringArray::fromTokens (line.substring (6), " ", ""));

        if (child.getExitCode() != 0 || lines.empty())
        {
            std::fprintf (stderr, "a trial failed (%s), its output:\n%s\n", command.joinIntoString (" ").toRawUTF8(),
                          output.toRawUTF8());
            std::exit (1);
        }

        trials.push_back (std::move (lines));
    }

    return trials;
}
