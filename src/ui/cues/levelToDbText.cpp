#include "ui/cues/levelToDbText.h"

#include <cmath>

juce::String levelToDbText (double gain)
{
    if (! (gain > 0.0))
        return "-oodB";

    // Rounded first, so that a gain a hair below 1.0 reads 0.00dB, not -0.00dB.
    const double db = std::round (20.0 * std::log10 (gain) * 100.0) / 100.0 + 0.0;
    return juce::String (db, 2) + "dB";
}
