/*
 * Holds one processor's settings apart from the processor: identity, on/off states, gains and its
 * own set of MIDI rules. They come in from a live processor or a value tree, and go out to either.
 * Both ways in mark the settings as held, and nothing is applied to a processor without that mark.
 * Applying runs through one shared routine, which skips the aspects a snapshot filter excludes. A
 * tree with an unusable id or gain is refused whole, while a gain merely out of range is limited
 * and noted in the corrections.
 */
#include "engine/processors/processorSettingsContainer.h"

#include "base/XmlFileReader.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/processors/SnapshotFilter.h"
#include <cmath>
#include <limits>

namespace
{
constexpr int allMidiChannels = 99; // MidiProperties::setChannel's "empty the list"
// Turns a gain into the control value reported with it: gain 2.0 gives 0.5.
constexpr float gainToControl = 0.25f;
} // namespace

processorSettingsContainer::processorSettingsContainer()
    : midi (std::make_unique<VrProcessorBase::MidiProperties>())
{
}

processorSettingsContainer::~processorSettingsContainer() = default;

// A missing property arrives as void and counts as 0; text must parse as a number, and other kinds
// are refused. The result may already be overwritten when false comes back, so use it only on
// success.
bool processorSettingsContainer::readNumber (const juce::var& value, double& result)
{
    if (value.isVoid())
        result = 0.0;
    else if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        result = static_cast<double> (value);
    else if (value.isString())
    {
        if (! XmlFileReader::parseNumber (value.toString(), result))
            return false;
    }
    else
        return false;

    // Refuses infinity and NaN, so the callers' range checks compare real numbers.
    return std::isfinite (result);
}

juce::String processorSettingsContainer::correction (const juce::String& what, double stored, double limited)
{
    // Whole values print without decimals, and the 1e15 bound keeps the cast to int64 in range. A
    // stored inputGain of -2 is reported, untranslated, as: inputGain -2 was limited to 0.
    auto text = [] (double value)
    {
        return value == std::floor (value) && std::abs (value) < 1.0e15 ? juce::String ((juce::int64) value)
                                                                        : juce::String (value);
    };
    return what + " " + text (stored) + TRANS (" was limited to ") + text (limited);
}

//==============================================================================
void processorSettingsContainer::writeToValueTree (juce::ValueTree& parent) const
{
    if (! parent.isValid())
        return;

    // Each call appends a new child, and reading takes the first of that name, so the parent
    // should not have one yet.
    juce::ValueTree settings (ProjectIds::ProcessorSettingsContainer);
    settings.setProperty (ProjectIds::name, name, nullptr);
    settings.setProperty (ProjectIds::id, (juce::int64) id, nullptr);

    juce::ValueTree state (ProjectIds::processorState);
    state.setProperty (ProjectIds::enabled, enabled, nullptr);
    state.setProperty (ProjectIds::bypassed, bypassed, nullptr);
    state.setProperty (ProjectIds::isolate, isolate, nullptr);
    state.setProperty (ProjectIds::audioMute, audioMute, nullptr);
    state.setProperty (ProjectIds::inputGain, (double) inputGain, nullptr);
    state.setProperty (ProjectIds::outputGain, (double) outputGain, nullptr);
    settings.appendChild (state, nullptr);

    juce::ValueTree midiTree (ProjectIds::midi);
    midi->writeToValueTree (midiTree);
    settings.appendChild (midiTree, nullptr);

    parent.appendChild (settings, nullptr);
}

juce::Result processorSettingsContainer::readFromValueTree (const juce::ValueTree& parent)
{
    corrections.clear();
    const auto settings = parent.getChildWithName (ProjectIds::ProcessorSettingsContainer);
    // A tree without settings is no error: the old fields stay, but with the mark cleared neither
    // apply method uses them.
    if (! settings.isValid())
    {
        processorPartHeld = false;
        return juce::Result::ok();
    }

    // Everything is checked first and taken only when all of it is usable.
    double storedId = 0.0;
    // A missing id reads as 0. The range is checked while the number is still a double, before the
    // cast to int could change it.
    if (! readNumber (settings[ProjectIds::id], storedId)
        || storedId < (double) std::numeric_limits<int>::min() || storedId > (double) std::numeric_limits<int>::max())
        return juce::Result::fail ("The processor settings carry an unusable id.");

    const auto state = settings.getChildWithName (ProjectIds::processorState);
    double storedInputGain = 0.0, storedOutputGain = 0.0;
    // Without a state child there are no gains to check, and the states and gains held so far
    // stay.
    if (state.isValid()
        && (! readNumber (state[ProjectIds::inputGain], storedInputGain)
            || ! readNumber (state[ProjectIds::outputGain], storedOutputGain)))
        return juce::Result::fail ("The processor settings carry a gain that is not a number.");

    processorPartHeld = true;
    auto limitGain = [this] (const char* what, double gain)
    {
        const auto limited = juce::jlimit (0.0, maxGain, gain);
        // Compared as doubles, before the narrowing to float, so float rounding is not noted as a
        // correction.
        if (limited != gain)
            corrections.add (correction (what, gain, limited));
        return (float) limited;
    };

    id = (int) (juce::int64) storedId;
    name = settings[ProjectIds::name].toString();

    if (state.isValid())
    {
        enabled = state[ProjectIds::enabled];
        bypassed = state[ProjectIds::bypassed];
        audioMute = state[ProjectIds::audioMute];
        // Falls back to the isloate key when isolate is absent; with neither, the flag becomes
        // false.
        isolate = state.hasProperty (ProjectIds::isolate) ? (bool) state[ProjectIds::isolate]
                                                          : (bool) state[ProjectIds::isloate];
        inputGain = limitGain ("inputGain", storedInputGain);
        outputGain = limitGain ("outputGain", storedOutputGain);
    }

    // Read after the last check that can fail, so a refused tree leaves these rules untouched.
    // Numbers that the rules limit themselves do not appear in corrections.
    const auto midiTree = settings.getChildWithName (ProjectIds::midi);
    if (midiTree.isValid())
        midi->readFromValueTree (midiTree);

    return juce::Result::ok();
}

//==============================================================================
void processorSettingsContainer::captureFrom (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;

    processorPartHeld = true;
    id = processor->getProcessorId();
    name = processor->getName();
    enabled = processor->isProcessingEnabled();
    bypassed = processor->isBypassed();
    audioMute = processor->isAudioMuted();
    isolate = processor->isIsolated();
    inputGain = processor->getInputGain();
    outputGain = processor->getOutputGain();
    midi->copyFrom (processor->getMidiProperties(), false);
}

void processorSettingsContainer::applyTo (VrProcessorBase* processor, bool restoreIdentity)
{
    if (processor == nullptr || ! processorPartHeld)
        return;

    if (restoreIdentity)
    {
        processor->setProcessorId (id);
        processor->setProcessorName (name, false);
    }

    // A null filter lets every aspect through. Isolate travels with the identity here, so without
    // restoreIdentity it is left alone.
    applyState (*processor, nullptr, restoreIdentity);
}

void processorSettingsContainer::applyStateTo (VrProcessorBase* processor, const SnapshotFilter& filter,
                                               bool includeIsolate)
{
    if (processor != nullptr && processorPartHeld)
        applyState (*processor, &filter, includeIsolate);
}

void processorSettingsContainer::applyState (VrProcessorBase& target, const SnapshotFilter* filter, bool includeIsolate)
{
    auto* processor = &target;
    const auto included = [filter] (const juce::Identifier& aspect)
    { return filter == nullptr || ! filter->isAspectFiltered (aspect); };

    // Isolate depends on this flag alone; the filter is not asked about it.
    if (includeIsolate)
        processor->setIsolated (isolate, true);

    if (included (SnapshotFilterIds::pluginGain))
    {
        processor->setInputGain (inputGain, true);
        processor->parameterValueChanged (ProcessorParameterId::inputGain, nullptr, inputGain * gainToControl);
        processor->setOutputGain (outputGain, true);
        processor->parameterValueChanged (ProcessorParameterId::outputGain, nullptr, outputGain * gainToControl);
    }

    // One aspect governs both the bypass and the enabled flag.
    if (included (SnapshotFilterIds::bypassProcessing))
    {
        processor->setBypassed (bypassed, true);
        processor->setProcessingEnabled (enabled, true);
    }

    if (included (SnapshotFilterIds::audioMute))
        processor->setAudioMuted (audioMute, true);

    if (included (SnapshotFilterIds::midiMute))
        processor->setMidiMuted (midi->midiMute.load(), true);

    auto& rules = processor->getMidiProperties();

    if (included (SnapshotFilterIds::midiModifers))
    {
        rules.modifiers.modifiersEnabled.store (midi->modifiers.modifiersEnabled.load());
        rules.modifiers.transpose.store (midi->modifiers.transpose.load());
        rules.modifiers.channelChange.store (midi->modifiers.channelChange.load());
        // The plain stores above notify nobody, so the change message is sent separately.
        rules.sendChangeMessage();
    }

    if (included (SnapshotFilterIds::midiFilter))
    {
        rules.filter.filterEnabled.store (midi->filter.filterEnabled.load());
        rules.filter.setEntries (midi->filter.getEntries());
        rules.sendChangeMessage();
    }

    if (included (SnapshotFilterIds::midiKeyZone))
    {
        rules.keyZone.keyZoneEnabled.store (midi->keyZone.keyZoneEnabled.load());
        rules.keyZone.lowerNote.store (midi->keyZone.lowerNote.load());
        rules.keyZone.upperNote.store (midi->keyZone.upperNote.load());
        rules.sendChangeMessage();
    }

    if (included (SnapshotFilterIds::midiPatch))
    {
        const bool thru = midi->midiThru.load();

        // Notes that thru passed on are released at the next block.
        if (! thru && rules.midiThru.load())
            rules.thruReleased.store (true);

        // Stored only after the comparison above, which needs the old value to notice thru going
        // from on to off.
        rules.midiThru.store (thru);
        // Set even when thru stays as it was. If the thru flush is pending too, the next block
        // takes both flags together and releases the held notes once.
        rules.allNotesOffPending.store (true);

        // Emptying comes first because the calls below only add. Held channels 2 and 5 take the
        // list from empty to 2, then to 2 and 5; with none held it stays empty, which passes all
        // channels.
        rules.setChannel (allMidiChannels, false, false);
        for (auto channel : midi->getChannels())
            rules.setChannel (channel, false, false);
    }
}
