/*
 * Owns the input and output level meters of a chain's box and keeps them registered in two places,
 * the shared meter updater and the source that feeds them. An update adds or deletes meters until
 * the counts fit and then registers them with the source. Detaching leaves them alive for the next
 * source, while release deletes them.
 */
#include "ui/pages/ChainMeters.h"
#include "engine/processors/MeterSource.h"
#include "look/ColourPalette.h"
#include "ui/options/MeterUpdater.h"
#include "ui/shell/AppGlobals.h"

namespace
{
constexpr int segments = 17;
}

ChainMeters::~ChainMeters()
{
    // The owner released them; what is left only leaves the updater.
    release (nullptr);
}

void ChainMeters::update (juce::Component& parent, MeterSource* source, int numInputs, int numOutputs)
{
    updateList (inputs, parent, source, numInputs, true);
    updateList (outputs, parent, source, numOutputs, false);
}

void ChainMeters::updateList (juce::OwnedArray<BarMeter>& meters, juce::Component& parent, MeterSource* source,
                              int count, bool input)
{
    // A negative count is treated as 0; otherwise the shrinking loop below would not end once the
    // list is empty.
    count = juce::jmax (0, count);

    while (meters.size() < count)
    {
        auto* meter = meters.add (new BarMeter());
        meter->setBarColour (input ? colourInputBlue : colourOutputOrange);
        meter->setBackgroundColour (colourMeterBackground);
        meter->setSegmentCount (segments);
        meter->setClipLatched (false);
        meter->setInterceptsMouseClicks (false, false);
        parent.addAndMakeVisible (meter);
        if (meterUpdater != nullptr)
            meterUpdater->addMeter (meter);
    }

    while (meters.size() > count)
    {
        // The meter leaves the updater and the source before it is deleted, since remove destroys
        // it.
        auto* meter = meters.getFirst();
        if (meterUpdater != nullptr)
            meterUpdater->removeMeter (meter);
        if (source != nullptr)
            source->removeMeter (meter);
        meters.remove (0);
    }

    // Covers the kept meters as well: they may come from a detached source, and removals at the
    // front shift their channels. Going from 4 to 2, the meters of channels 2 and 3 become 0 and
    // 1.
    for (int i = 0; i < meters.size(); ++i)
    {
        auto* meter = meters.getUnchecked (i);
        meter->setChannel (i);
        if (source == nullptr)
            continue;
        if (input)
            source->addInputMeter (meter);
        else
            source->addOutputMeter (meter);
    }
}

// The meters stay with the updater; only the tie to this source is cut.
void ChainMeters::detachFrom (MeterSource* source)
{
    if (source == nullptr)
        return;
    for (auto* meter : outputs)
        source->removeMeter (meter);
    for (auto* meter : inputs)
        source->removeMeter (meter);
}

void ChainMeters::release (MeterSource* source)
{
    for (auto* list : { &inputs, &outputs })
    {
        for (auto* meter : *list)
        {
            if (meterUpdater != nullptr)
                meterUpdater->removeMeter (meter);
            if (source != nullptr)
                source->removeMeter (meter);
        }
        // Deletes the meters and leaves the list empty, so the second release, from the
        // destructor, finds nothing to do.
        list->clear();
    }
}
