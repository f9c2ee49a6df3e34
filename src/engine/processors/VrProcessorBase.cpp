/*
 * Message-side setters change a processor's state through atomics, and the audio thread picks the
 * new values up in its next block. A typical change stores its flag or gain, reports a real
 * difference to the owner, runs through the listener list and, when asked, goes back to the
 * controllers as feedback. Input from a controller map enters through setParameterFromControl,
 * which ends in the same setters or in setGainTarget. The gain ramps and level measurements are
 * the slow halves of inline checks in the header, reached when a gain is not resting at unity or a
 * meter is registered.
 */
#include "engine/processors/VrProcessorBase.h"
#include "engine/processors/ControllerTransformOptions.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/ProcessorHost.h"
#include "base/PromptService.h"
#include <cmath>

namespace
{
// Works on the constructor's argument because it runs while the base classes are built, before the
// owner member is set. A null owner gives a null host.
ControllableHost* controllableHostOf (ProcessorHost* owner)
{
    return owner != nullptr ? owner->getControllableHost() : nullptr;
}

// The control value of a gain is the linear gain x 0.25: 0..1 stands for 0..4.
constexpr float controlToGain = 4.0f;
} // namespace

// processorId is still 0 here, so the controllable id reads "Processor0" until setProcessorId is
// called.
VrProcessorBase::VrProcessorBase (ProcessorHost* ownerToUse)
    : VrControllable (controllableHostOf (ownerToUse)),
      midiProperties (std::make_unique<MidiProperties>()),
      owner (ownerToUse)
{
    controllableId = "Processor" + juce::String (processorId);
}

VrProcessorBase::VrProcessorBase (ProcessorHost* ownerToUse, const BusesProperties& layout)
    : PlainAudioProcessor (layout),
      VrControllable (controllableHostOf (ownerToUse)),
      midiProperties (std::make_unique<MidiProperties>()),
      owner (ownerToUse)
{
    controllableId = "Processor" + juce::String (processorId);
}

VrProcessorBase::~VrProcessorBase()
{
    masterReference.clear();
    // Only drops the weak reference; a cue that is still fading is not told to stop from here.
    activeFadeCue = nullptr;
    listeners.clear();
}

// Both values change together and nobody is notified, which is why the id has to be settled before
// others look the processor up by it.
void VrProcessorBase::setProcessorId (int newId)
{
    processorId = newId;
    controllableId = "Processor" + juce::String (processorId);
}

//==============================================================================
void VrProcessorBase::setProcessorName (const juce::String& newName, bool notify)
{
    // Stored before any callback, so a listener that asks for the name already gets the new one.
    name = newName;

    if (notify)
    {
        notifyProcessorChanged();
        notifyRenamed();
        nameChanged();
    }
}

void VrProcessorBase::showRenameDialog()
{
    // The box opens with the name the user sees (a plug-in without a name
    // of its own shows its type's); OK without a change keeps it as it is.
    const auto shownName = getName();
    // Goes in as the text to edit and comes back as the user's answer, hence the separate copy to
    // compare with.
    auto newName = shownName;

    if (PromptService::get().askForName ("Rename Plugin", "New name:", newName) && newName != shownName)
        setProcessorName (newName, true);
}

//==============================================================================
bool VrProcessorBase::isMidiMuted() const noexcept
{
    // This flag lives with the MIDI rules and not in stateBits, so takeProcessingState does not
    // report it.
    return midiProperties->midiMute.load();
}

void VrProcessorBase::storeStateBit (juce::uint32 bit, bool on, bool markChange) noexcept
{
    auto bits = stateBits.load();
    juce::uint32 newBits;

    // The audio thread may clear the state-changed mark between the load and the exchange. A
    // failed exchange reloads bits, and newBits is worked out again from the fresh value, so
    // neither side's change is overwritten.
    do
    {
        newBits = on ? (bits | bit) : (bits & ~bit);
        if (markChange)
            newBits |= stateChangedBit;
    } while (! stateBits.compare_exchange_weak (bits, newBits));

    // After the loop bits holds the word just before the store. Bypassing from 00001 gives 10011,
    // which differs in the bypass bit and counts as an edit. Bypassing again from 00011 also gives
    // 10011, but only the mark differs: the next block sees a state change, yet no edit is
    // reported.
    if (((bits ^ newBits) & bit) != 0)
        markEdited();
}

void VrProcessorBase::markEdited() noexcept
{
    if (owner != nullptr)
        owner->processorStateEdited();
}

// Runs after the flag is stored, and also when the value was already set, so listeners must cope
// with being told of an unchanged state.
void VrProcessorBase::announceStateChange (int parameterId, bool value, bool notifyControllers)
{
    notifyProcessorChanged();
    notifyStateChanged();

    if (notifyControllers)
        parameterStateChanged (parameterId, value, nullptr);
}

void VrProcessorBase::setProcessingEnabled (bool enabled, bool notifyControllers)
{
    // The all-notes-off is armed before the flag that the audio thread reads.
    if (! enabled)
        midiProperties->allNotesOffPending.store (true);

    storeStateBit (enabledBit, enabled, true);

    if (owner != nullptr && owner->isBypassSetWhenEnabled())
    {
        // setBypassed already tells the listeners, with both flags stored by then, so this branch
        // adds only the controller feedback for the enable parameter. Calling announceStateChange
        // as well would tell every listener twice for one change.
        setBypassed (! enabled, true);

        if (notifyControllers)
            parameterStateChanged (ProcessorParameterId::enableProcessing, enabled, nullptr);
    }
    else
    {
        announceStateChange (ProcessorParameterId::enableProcessing, enabled, notifyControllers);
    }
}

void VrProcessorBase::setBypassed (bool bypassed, bool notifyControllers)
{
    // Armed before the bit is stored, as in setProcessingEnabled, so a block that sees the bypass
    // also finds the pending all-notes-off. Leaving bypass does not touch it.
    if (bypassed)
        midiProperties->allNotesOffPending.store (true);

    storeStateBit (bypassedBit, bypassed, true);
    announceStateChange (ProcessorParameterId::bypassProcessing, bypassed, notifyControllers);
}

void VrProcessorBase::setAudioMuted (bool muted, bool notifyControllers)
{
    storeStateBit (audioMutedBit, muted, true);
    announceStateChange (ProcessorParameterId::audioMute, muted, notifyControllers);
}

void VrProcessorBase::setMidiMuted (bool muted, bool notifyControllers)
{
    // exchange returns the previous value, so only a real change counts as an edit, while the
    // announcement below goes out either way.
    if (midiProperties->midiMute.exchange (muted) != muted)
        markEdited();
    announceStateChange (ProcessorParameterId::midiMute, muted, notifyControllers);
}

void VrProcessorBase::setIsolated (bool isolated, bool notifyControllers)
{
    // No state-changed mark: ProcessingState does not carry isolation, so the audio thread has
    // nothing to react to.
    storeStateBit (isolatedBit, isolated, false);
    announceStateChange (ProcessorParameterId::isolate, isolated, notifyControllers);
}

void VrProcessorBase::setListening (bool listen, bool notifyControllers)
{
    // The owner gets the request instead of the flag being written here; the announcement below
    // carries the requested value.
    if (owner != nullptr)
        owner->setListening (this, listen);
    else
        setListeningFlag (listen);

    announceStateChange (ProcessorParameterId::pflSolo, listen, notifyControllers);
}

//==============================================================================
void VrProcessorBase::setGainTarget (std::atomic<float>& target, float gain, bool notify)
{
    // A NaN or infinity that reached the target would be multiplied into the audio by the next
    // ramp.
    if (! std::isfinite (gain))
        return;

    // Compares the clamped value with the old one: -0.5 on a gain of 1 stores 0 and counts as an
    // edit, and a second -0.5 does not.
    if (target.exchange (juce::jmax (0.0f, gain)) != juce::jmax (0.0f, gain))
        markEdited();

    if (notify)
        notifyProcessorChanged();
}

void VrProcessorBase::setInputGain (float gain, bool notify) { setGainTarget (inputGain, gain, notify); }

void VrProcessorBase::setOutputGain (float gain, bool notify) { setGainTarget (outputGain, gain, notify); }

//==============================================================================
void VrProcessorBase::applyGainRamp (juce::AudioBuffer<float>& buffer, const std::atomic<float>& target,
                                     std::atomic<float>& applied) noexcept
{
    // An empty block leaves before the applied gain is touched, so a pending ramp still happens in
    // the next block that has samples.
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    // Read once: the ramp ends exactly where the next block starts.
    const float endGain = target.load (std::memory_order_relaxed);
    const float startGain = applied.load (std::memory_order_relaxed);

    // Unity that does not move: nothing to do, not even a store.
    if (startGain == 1.0f && endGain == 1.0f)
        return;

    // With an applied gain of 1.0 and a target of 0.5, this block slides from 1.0 towards 0.5 and
    // the next starts at 0.5, without a step in between.
    buffer.applyGainRamp (0, numSamples, startGain, endGain);

    if (startGain != endGain)
        applied.store (endGain, std::memory_order_relaxed);
}

void VrProcessorBase::measureInputLevels (const juce::AudioBuffer<float>& buffer, int numChannels, float scale) noexcept
{
    // Bounds the loop by the buffer: asking for 4 channels of a stereo buffer measures 2.
    const int count = juce::jmin (numChannels, buffer.getNumChannels());
    for (int channel = 0; channel < count; ++channel)
        setInputLevel (channel, buffer.getMagnitude (channel, 0, buffer.getNumSamples()) * scale);
}

void VrProcessorBase::measureOutputLevels (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int count = juce::jmin (numChannels, buffer.getNumChannels());
    for (int channel = 0; channel < count; ++channel)
        setOutputLevel (channel, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
}

//==============================================================================
void VrProcessorBase::addProcessorListener (vrProcessorListener* listener)
{
    // Keeping null out here lets callListeners dereference without a check. The array holds plain
    // pointers, so a listener must be removed before it is destroyed.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void VrProcessorBase::removeProcessorListener (vrProcessorListener* listener)
{
    // Also gives back storage once less than half of it is used.
    listeners.removeFirstMatchingValue (listener);
}

template <typename Callback>
void VrProcessorBase::callListeners (Callback&& callback)
{
    // Last to first.  A listener may remove itself or others while it is
    // told: the walk goes over the list as it was when it began and skips
    // whoever has left since, so nobody is told twice or after leaving.
    const auto toTell = listeners;

    // With A, B and C registered, C is told first; if C removes A, B is still told and A is
    // skipped. A listener added during the round is not in the copy and waits for the next one.
    // Copying the list can allocate, so this is not for the audio thread.
    for (int i = toTell.size(); --i >= 0;)
        if (auto* listener = toTell.getUnchecked (i); listeners.contains (listener))
            callback (*listener);
}

void VrProcessorBase::notifyProcessorChanged()
{
    callListeners ([this] (vrProcessorListener& l) { l.processorChanged (this); });
}

void VrProcessorBase::notifyStateChanged()
{
    callListeners ([this] (vrProcessorListener& l) { l.processorStateChanged (this); });
}

void VrProcessorBase::notifyContentChanged (int changeType)
{
    callListeners ([this, changeType] (vrProcessorListener& l) { l.processorContentChanged (this, changeType); });
}

void VrProcessorBase::notifyChannelsChanged()
{
    callListeners ([this] (vrProcessorListener& l) { l.processorChannelsChanged (this); });
}

void VrProcessorBase::notifyRenamed()
{
    callListeners ([this] (vrProcessorListener& l) { l.processorRenamed (this); });
}

//==============================================================================
void VrProcessorBase::setActiveFadeCue (ProcessorFader* cue)
{
    // The earlier cue is stopped before the new reference is stored, so even if stopping it clears
    // the reference, the new cue is the one that remains. Setting the same cue again does not
    // interrupt it, and null stops nothing.
    if (cue != nullptr)
        if (auto* earlier = activeFadeCue.get(); earlier != nullptr && earlier != cue)
            earlier->stopFading();

    activeFadeCue = cue;
}

ProcessorFader* VrProcessorBase::getActiveFadeCue() const
{
    // Null when no cue is set and also once the cue has been destroyed, since the reference is
    // weak.
    return activeFadeCue.get();
}

//==============================================================================
void VrProcessorBase::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    midiProperties->prepareToPlay (maximumExpectedSamplesPerBlock);
}

void VrProcessorBase::numChannelsChanged()
{
    notifyChannelsChanged();
}

//==============================================================================
void VrProcessorBase::getParameterTree (juce::ValueTree& parent)
{
    auto group = createParameterNode (ProcessorParameterId::processingStateGroup, "Processing State");

    // The children appear in this order. setParameterFromControl and getParameterValue handle the
    // same ids, so a new parameter has to be added in all three places.
    const std::pair<int, const char*> parameters[] = {
        { ProcessorParameterId::select, "Select" },
        { ProcessorParameterId::enableProcessing, "Enable Processing" },
        { ProcessorParameterId::bypassProcessing, "Bypass Processing" },
        { ProcessorParameterId::audioMute, "Audio Mute" },
        { ProcessorParameterId::midiMute, "Midi Mute" },
        { ProcessorParameterId::isolate, "Isolate" },
        { ProcessorParameterId::inputGain, "Input Gain" },
        { ProcessorParameterId::outputGain, "Output Gain" },
    };

    for (const auto& [parameterId, parameterName] : parameters)
        group.appendChild (createParameterNode (parameterId, parameterName), nullptr);

    if (parent.isValid())
        parent.appendChild (group, nullptr);
}

juce::String VrProcessorBase::getControllableId()
{
    // Rebuilt on each call, so the answer follows the current processorId.
    controllableId = "Processor" + juce::String (processorId);
    return controllableId;
}

bool VrProcessorBase::setParameterFromControl (int parameterId, ControllerTransformOptions& transform,
                                               VrControl*, float controlValue)
{
    // A select-mode control acts on the selected processor only.
    if (transform.selectMode && parameterId != ProcessorParameterId::select && ! isSelected())
        return true;

    // The setters get false for notifyControllers so that a control's own move is not echoed back.
    // Enabling can still send bypass feedback when the owner ties bypass to it.
    switch (parameterId)
    {
        case ProcessorParameterId::enableProcessing:
            setProcessingEnabled (transform.toggleState (isProcessingEnabled(), controlValue), false);
            return true;
        case ProcessorParameterId::bypassProcessing:
            setBypassed (transform.toggleState (isBypassed(), controlValue), false);
            return true;
        case ProcessorParameterId::audioMute:
            setAudioMuted (transform.toggleState (isAudioMuted(), controlValue), false);
            return true;
        case ProcessorParameterId::midiMute:
            setMidiMuted (transform.toggleState (isMidiMuted(), controlValue), false);
            return true;
        case ProcessorParameterId::isolate:
            setIsolated (transform.toggleState (isIsolated(), controlValue), false);
            return true;

        case ProcessorParameterId::inputGain:
        case ProcessorParameterId::outputGain:
        {
            auto& target = parameterId == ProcessorParameterId::inputGain ? inputGain : outputGain;
            // The transform works in control units. A gain of 1.0 enters as 0.25; a result of 0.5
            // becomes gain 2.0, and 1.3 is limited to 1 and becomes 4.0. A result that is not
            // finite leaves the gain alone, but the id still counts as handled.
            const float value = transform.applyTransform (controlValue, target.load() * ProcessorParameterId::gainToControl);

            // A transform can reach past the parameter's range (relative mode).
            if (std::isfinite (value))
                setGainTarget (target, controlToGain * juce::jlimit (0.0f, 1.0f, value), true);

            return true;
        }

        case ProcessorParameterId::select:
            // The control value is not looked at: any message for this id selects.
            if (owner != nullptr)
                owner->selectProcessor (this);
            else
                setSelected (true);
            return true;

        default:
            return false;
    }
}

float VrProcessorBase::getParameterValue (int parameterId)
{
    switch (parameterId)
    {
        case ProcessorParameterId::enableProcessing: return isProcessingEnabled() ? 1.0f : 0.0f;
        case ProcessorParameterId::bypassProcessing: return isBypassed() ? 1.0f : 0.0f;
        case ProcessorParameterId::audioMute:        return isAudioMuted() ? 1.0f : 0.0f;
        case ProcessorParameterId::midiMute:         return isMidiMuted() ? 1.0f : 0.0f;
        case ProcessorParameterId::isolate:          return isIsolated() ? 1.0f : 0.0f;
        // Can exceed 1, because setGainTarget has no upper limit: a gain of 6 set from code reads
        // 1.5.
        case ProcessorParameterId::inputGain:        return inputGain.load() * ProcessorParameterId::gainToControl;
        case ProcessorParameterId::outputGain:       return outputGain.load() * ProcessorParameterId::gainToControl;
        case ProcessorParameterId::select:           return isSelected() ? 1.0f : 0.0f;
        // Cannot be mistaken for a value, as flags read 0 or 1 and gains are never negative.
        default:                                     return -1.0f;
    }
}

void VrProcessorBase::silenceOutputs (juce::AudioBuffer<float>& buffer, int numOutputs, int numSamples) noexcept
{
    // Only the channel count is limited to the buffer; numSamples is passed on as it is and must
    // not exceed the buffer's length.
    for (int c = 0; c < juce::jmin (numOutputs, buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, numSamples);
}
