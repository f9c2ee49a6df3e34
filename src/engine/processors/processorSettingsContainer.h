#pragma once

#include "engine/processors/VrProcessorBase.h"
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

class SnapshotFilter;

/** A detached copy of what every processor has: id, name, the enabled,
    bypassed, audio-mute and isolate flags, the two gain targets and a copy
    of the MIDI rules.

    It is taken from a live processor (captureFrom), written to and read
    from a value tree, and put back onto a processor either whole (applyTo:
    project load, duplicate, replace) or aspect by aspect under a snapshot
    filter (applyStateTo: global snapshot recall).  It holds no reference to
    the processor it came from.  Message thread only.

    Stored form, appended to the parent by writeToValueTree:

        ProcessorSettingsContainer  name (string), id (int64)
            processorState          enabled, bypassed, isolate, audioMute (bool),
                                    inputGain, outputGain (double, linear)
            midi                    the MIDI rules' own tree

    Reading checks every value before it takes any: a tree that carries a
    number that is not finite, an id outside the int range or a value of the
    wrong kind is refused as a whole and the container keeps what it held.
    A gain outside 0..maxGain is limited to that range and said so in
    getCorrections.
    Older files carry the isolate flag as "isloate"; it is read when
    "isolate" is absent. */
class processorSettingsContainer
{
public:
    processorSettingsContainer();
    virtual ~processorSettingsContainer();

    /** Appends the child "ProcessorSettingsContainer" to the parent (an
        invalid parent is left alone). */
    virtual void writeToValueTree (juce::ValueTree& parent) const;

    /** Reads the parent's child "ProcessorSettingsContainer".  A missing
        "processorState" or "midi" child leaves its fields as they were; a
        key missing inside a present node reads as empty, 0 or false (so a
        "processorState" without "inputGain" gives gain 0).  Fails, changing
        nothing, when a value is unusable.

        Without that child nothing of the fields changes and the read
        succeeds, but the container then holds no processor part (see
        holdsProcessorPart) until it reads one or captures a processor. */
    virtual juce::Result readFromValueTree (const juce::ValueTree& parent);

    /** The shared apply step: each aspect only when the filter does not
        exclude it, in this order: isolate (only with includeIsolate; it has
        no aspect), gains, bypass then enable, audio mute, MIDI mute, MIDI
        modifiers, MIDI filter, key zone, MIDI thru and channels.  A null
        processor, or a container that holds no processor part, is
        ignored. */
    virtual void applyStateTo (VrProcessorBase* processor, const SnapshotFilter& filter, bool includeIsolate);

    /** Everything: with restoreIdentity the processor first takes the
        stored id and name (plain writes, no rename notification), then
        applyStateTo runs with an empty filter and includeIsolate =
        restoreIdentity.  A container that holds no processor part changes
        nothing: a tree without one carries no id to restore. */
    virtual void applyTo (VrProcessorBase* processor, bool restoreIdentity);

    /** Copies id, name, flags, gain targets and the whole MIDI rules. */
    virtual void captureFrom (VrProcessorBase* processor);

    //==========================================================================
    bool enabled = true;
    bool bypassed = false;
    bool audioMute = false;
    bool isolate = false;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    int id = 0;
    juce::String name;

    /** The container's own copy of the MIDI rules; never null. */
    VrProcessorBase::MidiProperties& getMidi() const noexcept { return *midi; }

    /** False after reading a tree without a "ProcessorSettingsContainer"
        child; true for a new container and after captureFrom or a read that
        found one. */
    bool holdsProcessorPart() const noexcept { return processorPartHeld; }

    /** The largest linear gain a processor takes (control value 1.0). */
    static constexpr double maxGain = 4.0;

    /** The values the last successful read limited to their range, one
        line each, for telling the user; empty when all were in range. */
    const juce::StringArray& getCorrections() const noexcept { return corrections; }

    /** A stored number: void reads as 0; numbers, flags and numeric text
        (XmlFileReader::parseNumber) are taken; anything else, and a number
        that is not finite, is refused (false). */
    static bool readNumber (const juce::var& value, double& result);

protected:
    juce::StringArray corrections;

    /** One line of getCorrections: what, the stored value, the value taken. */
    static juce::String correction (const juce::String& what, double stored, double limited);

private:
    /** applyStateTo's steps; a null filter excludes nothing (a filter of
        its own would only fill the undo history). */
    void applyState (VrProcessorBase& processor, const SnapshotFilter* filter, bool includeIsolate);

    std::unique_ptr<VrProcessorBase::MidiProperties> midi;
    bool processorPartHeld = true;

    JUCE_DECLARE_NON_COPYABLE (processorSettingsContainer)
};
