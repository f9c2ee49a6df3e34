#pragma once

#include "ui/options/BarMeter.h"

class MeterSource;

/** The input and output bar meters of a chain header box or a plug-in box:
    one per channel, blue for inputs and orange for outputs, 17 segments,
    an unlatched clip mark.  The meters let clicks through to the box, so a
    press anywhere on a box selects it and a drag anywhere moves it.

    Each meter is registered once with the shared meter updater while it
    exists, and with the meter source of the processor it shows; the owner
    detaches them from a processor before showing another one and releases
    them before it goes.  Message thread only. */
class ChainMeters
{
public:
    ChainMeters() = default;
    ~ChainMeters();

    /** Makes the counts equal to the channel counts (new meters are
        appended as children of parent, surplus ones taken from the front),
        gives meter i channel i and registers every meter with the source
        (a meter already registered is not added twice). */
    void update (juce::Component& parent, MeterSource* source, int numInputs, int numOutputs);

    /** Takes every meter off the source; they stay with the updater. */
    void detachFrom (MeterSource* source);

    /** Takes every meter off the updater and, when given, off the source,
        and deletes them. */
    void release (MeterSource* source);

    juce::OwnedArray<BarMeter> inputs, outputs;

private:
    static void updateList (juce::OwnedArray<BarMeter>& meters, juce::Component& parent, MeterSource* source,
                            int count, bool input);

    JUCE_DECLARE_NON_COPYABLE (ChainMeters)
};
