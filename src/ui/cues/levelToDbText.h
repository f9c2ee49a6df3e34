#pragma once

#include <juce_core/juce_core.h>

/** A linear gain as decibels with two decimals and "dB" after it, no space
    between ("0.00dB" for 1.0, "6.02dB" for 2.0, "-6.02dB" for 0.5); "-oodB"
    for a gain of 0 or less (and for a gain that is not a number). */
juce::String levelToDbText (double gain);
