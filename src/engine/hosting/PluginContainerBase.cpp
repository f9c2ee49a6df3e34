/*
 * Forwards audio-processor calls from a slot to the plug-in it owns, with a fixed answer for most
 * of them when there is no plug-in. Preparing copies rate, block size, bus counts and layout from
 * the slot to the plug-in and then runs one silent block; a bus change on the slot goes the other
 * way and is put to the plug-in first. Index-based parameter calls share one bounds-checked
 * lookup. Reports from the plug-in are handled at once on the message thread; elsewhere a
 * parameter change goes straight to the controllable, while other changes become bits in an atomic
 * word that the message thread empties later.
 */
#include "engine/hosting/PluginContainerBase.h"


//==============================================================================
PluginContainerBase::PluginContainerBase (std::unique_ptr<juce::AudioPluginInstance>&& pluginToHost,
                                          ProcessorHost* ownerToUse, const BusesProperties& layout)
    : VrProcessorBase (ownerToUse, layout), plugin (std::move (pluginToHost))
{
    // Joined before listening starts, since the plug-in may report from another thread as soon as
    // it has a listener, and a recorded call is picked up through the pump.
    CallPump::add (this);

    if (plugin != nullptr)
        plugin->addListener (this);
}

PluginContainerBase::~PluginContainerBase()
{
    // Leaves the pump first, so that the timer's pass over waiting calls does not come to a slot
    // whose plug-in is being taken down.
    CallPump::remove (this);

    if (plugin != nullptr)
    {
        // Listening ends before the release and the deletion: whatever the plug-in reports during
        // them would otherwise call into a slot that is already partly destroyed.
        plugin->removeListener (this);
        plugin->suspendProcessing (true); // waits for a block that runs the plug-in right now
        plugin->releaseResources();
        plugin.reset();
    }
}

//==============================================================================
void PluginContainerBase::setOwnerChain (PluginSlotOwner* chain) noexcept
{
    // The three fields describe one owner and change only together here. insideChain depends on
    // the slot owner alone, so it does not rely on asProcessorChain giving a chain.
    slotOwner = chain;
    ownerChain = chain != nullptr ? chain->asProcessorChain() : nullptr;
    insideChain = chain != nullptr;
}

void PluginContainerBase::setBusesLayoutOnBoth (const BusesLayout& layout)
{
    // The slot goes first. Neither result is looked at, so a side that refuses keeps its former
    // layout, and the listeners are told in either case.
    setBusesLayout (layout);

    if (plugin != nullptr)
        plugin->setBusesLayout (layout);

    notifyChannelsChanged();
}

//==============================================================================
void PluginContainerBase::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    VrProcessorBase::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);

    if (plugin == nullptr)
        return;

    // Chains and the graph prepare slots again without releasing them.  The
    // hosts set a prepared plug-in up again only after a release: JUCE's
    // VST3 host returns at once while the plug-in is active at the rate and
    // size it is given, its VST2 host only resumes a plug-in that was
    // suspended.  Without the release the plug-in would keep its first rate
    // and the buffers of its first block size, and write past them when a
    // larger block comes.
    if (pluginPrepared && (sampleRate != pluginRate || maximumExpectedSamplesPerBlock != pluginBlockSize))
        plugin->releaseResources();

    // The plug-in's bus loops and its preparation come after this, so it already knows the new
    // rate and block size when they run.
    plugin->setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);

    for (const bool isInput : { true, false })
    {
        // Brings the bus count down to the slot's, then the next loop brings it up if it was too
        // low. With three input buses on the plug-in and one on the slot, removeBus runs twice.
        // The break on a refusal is what ends the loop when the plug-in insists on its count;
        // without it the loop would never finish.
        while (plugin->getBusCount (isInput) > getBusCount (isInput))
            if (! plugin->removeBus (isInput))
                break;

        while (plugin->getBusCount (isInput) < getBusCount (isInput))
            if (! plugin->addBus (isInput))
                break;
    }

    // The plug-in keeps its own layout when it refuses the slot's.
    if (plugin->getBusCount (true) == getBusCount (true) && plugin->getBusCount (false) == getBusCount (false))
        plugin->setBusesLayout (getBusesLayout());

    plugin->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    // Flag, rate and block size are kept for the comparison in the next call: after 48000 Hz and
    // 256 samples, a call with 512 samples releases the plug-in first, while a repeat with 256
    // does not. They are also set before runFirstBlock, which takes the length of its buffer from
    // pluginBlockSize.
    pluginPrepared = true;
    pluginRate = sampleRate;
    pluginBlockSize = maximumExpectedSamplesPerBlock;
    runFirstBlock();
}

void PluginContainerBase::runFirstBlock()
{
    // One buffer serves as input and output, so it needs the larger of the two totals: 2 inputs
    // and 6 outputs give 6 channels. The lower limit of 1, here and for the length, keeps the
    // buffer from being empty for a plug-in without audio channels or a block size of 0.
    const int numChannels = juce::jmax (1, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> silence (numChannels, juce::jmax (1, pluginBlockSize));
    silence.clear();
    juce::MidiBuffer noMidi;

    // No play head: the slot's may answer only on the rendering thread.
    const juce::ScopedLock pluginLock (plugin->getCallbackLock());
    // The play head is taken away and given back under the same lock, so a block that waits for or
    // tries this lock does not meet the plug-in without it.
    plugin->setPlayHead (nullptr);
    plugin->processBlock (silence, noMidi);
    plugin->setPlayHead (slotPlayHead);
}

void PluginContainerBase::releaseResources()
{
    pluginPrepared = false;

    if (plugin != nullptr)
        plugin->releaseResources();
}

void PluginContainerBase::reset()
{
    if (plugin != nullptr)
        plugin->reset();
}

void PluginContainerBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (plugin != nullptr)
        plugin->processBlockBypassed (buffer, midi);
}

void PluginContainerBase::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // Kept in the slot as well, because runFirstBlock takes the play head off the plug-in for its
    // silent block and restores it from here.
    slotPlayHead = newPlayHead;
    VrProcessorBase::setPlayHead (newPlayHead);

    if (plugin != nullptr)
        plugin->setPlayHead (newPlayHead);
}

//==============================================================================
bool PluginContainerBase::canAddBus (bool isInput) const
{
    return plugin == nullptr || plugin->canAddBus (isInput);
}

bool PluginContainerBase::canRemoveBus (bool isInput) const
{
    return plugin != nullptr && plugin->canRemoveBus (isInput);
}

bool PluginContainerBase::canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& outProperties)
{
    if (plugin == nullptr)
        return false;

    // JUCE asks this question while it adds or removes a bus on the slot, and the answer is found
    // by making the change on the plug-in. A refusal there refuses it for the slot too, which
    // keeps both bus counts in step. Calling this merely to find out would therefore alter the
    // plug-in.
    if (! isAdding)
        return plugin->removeBus (isInput);

    if (! plugin->addBus (isInput))
        return false;

    // The new bus is the last one, hence count - 1: a plug-in that went from one input bus to two
    // is read at index 1. Its name, default layout and default state are handed back, so that the
    // slot's new bus is created as a copy of it.
    if (auto* bus = plugin->getBus (isInput, plugin->getBusCount (isInput) - 1))
    {
        outProperties.busName = bus->getName();
        outProperties.defaultLayout = bus->getDefaultLayout();
        outProperties.isActivatedByDefault = bus->isEnabledByDefault();
    }

    return true;
}

bool PluginContainerBase::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // As many buses as the plug-in, and a layout the plug-in takes.
    return plugin != nullptr && plugin->checkBusesLayoutSupported (layout);
}

bool PluginContainerBase::canApplyBusesLayout (const BusesLayout& layout) const
{
    return isBusesLayoutSupported (layout);
}

void PluginContainerBase::numChannelsChanged()
{
    if (plugin != nullptr)
        plugin->numChannelsChanged();
}

void PluginContainerBase::numBusesChanged()
{
    if (plugin != nullptr)
        plugin->numBusesChanged();
}

void PluginContainerBase::processorLayoutsChanged()
{
    if (plugin != nullptr)
        plugin->processorLayoutsChanged();
}

//==============================================================================
bool PluginContainerBase::supportsDoublePrecisionProcessing() const
{
    return plugin != nullptr && plugin->supportsDoublePrecisionProcessing();
}

bool PluginContainerBase::acceptsMidi() const { return plugin != nullptr && plugin->acceptsMidi(); }
bool PluginContainerBase::producesMidi() const { return plugin != nullptr && plugin->producesMidi(); }
bool PluginContainerBase::supportsMPE() const { return plugin != nullptr && plugin->supportsMPE(); }
bool PluginContainerBase::isMidiEffect() const { return plugin != nullptr && plugin->isMidiEffect(); }

double PluginContainerBase::getTailLengthSeconds() const
{
    return plugin != nullptr ? plugin->getTailLengthSeconds() : 0.0;
}

bool PluginContainerBase::hasEditor() const { return plugin != nullptr && plugin->hasEditor(); }

juce::AudioProcessorEditor* PluginContainerBase::createEditor()
{
    return plugin != nullptr ? plugin->createEditor() : nullptr;
}

//==============================================================================
int PluginContainerBase::getNumPrograms() { return plugin != nullptr ? plugin->getNumPrograms() : 0; }
int PluginContainerBase::getCurrentProgram() { return plugin != nullptr ? plugin->getCurrentProgram() : 0; }

void PluginContainerBase::setCurrentProgram (int index)
{
    if (plugin != nullptr)
        plugin->setCurrentProgram (index);
}

const juce::String PluginContainerBase::getProgramName (int index)
{
    return plugin != nullptr ? plugin->getProgramName (index) : juce::String();
}

void PluginContainerBase::changeProgramName (int index, const juce::String& newName)
{
    if (plugin != nullptr)
        plugin->changeProgramName (index, newName);
}

void PluginContainerBase::getStateInformation (juce::MemoryBlock& destData)
{
    if (plugin != nullptr)
        plugin->getStateInformation (destData);
}

void PluginContainerBase::setStateInformation (const void* data, int sizeInBytes)
{
    if (plugin != nullptr)
        plugin->setStateInformation (data, sizeInBytes);
}

void PluginContainerBase::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    if (plugin != nullptr)
        plugin->getCurrentProgramStateInformation (destData);
}

void PluginContainerBase::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    if (plugin != nullptr)
        plugin->setCurrentProgramStateInformation (data, sizeInBytes);
}

//==============================================================================
juce::AudioProcessorParameter* PluginContainerBase::getPluginParameter (int index) const noexcept
{
    // JUCE's array operator checks the range and gives null for a negative or too large index, so
    // the callers below need only one null test for both a missing plug-in and a bad index.
    return plugin != nullptr ? plugin->getParameters()[index] : nullptr;
}

int PluginContainerBase::getNumParameters()
{
    return plugin != nullptr ? plugin->getParameters().size() : 0;
}

const juce::String PluginContainerBase::getParameterName (int index)
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr ? parameter->getName (1024) : juce::String();
}

juce::String PluginContainerBase::getParameterName (int index, int maximumStringLength)
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr ? parameter->getName (maximumStringLength) : juce::String();
}

juce::String PluginContainerBase::getParameterID (int index)
{
    // Tries the hosted plug-in's own stable id first, then the id of a parameter made in code. A
    // parameter with neither is named by its position, so index 7 gives "7"; that form holds only
    // as long as the plug-in keeps its parameter order.
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (getPluginParameter (index)))
        return hosted->getParameterID();

    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (getPluginParameter (index)))
        return withId->getParameterID();

    return getPluginParameter (index) != nullptr ? juce::String (index) : juce::String ("not found");
}

float PluginContainerBase::getParameter (int index)
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void PluginContainerBase::setParameter (int index, float newValue)
{
    // setValue sets the plug-in's value without the host notification that setValueNotifyingHost
    // would send.
    if (auto* parameter = getPluginParameter (index))
        parameter->setValue (newValue);
}

const juce::String PluginContainerBase::getParameterText (int index)
{
    return getParameterText (index, 1024);
}

juce::String PluginContainerBase::getParameterText (int index, int maximumStringLength)
{
    auto* parameter = getPluginParameter (index);
    // The text is made for the value the parameter has at this moment, not for one the caller
    // passes.
    return parameter != nullptr ? parameter->getText (parameter->getValue(), maximumStringLength) : juce::String();
}

juce::String PluginContainerBase::getParameterLabel (int index) const
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr ? parameter->getLabel() : juce::String ("not found");
}

int PluginContainerBase::getParameterNumSteps (int index)
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr ? parameter->getNumSteps() : 0;
}

float PluginContainerBase::getParameterDefaultValue (int index)
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr ? parameter->getDefaultValue() : 0.0f;
}

bool PluginContainerBase::isParameterAutomatable (int index) const
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr && parameter->isAutomatable();
}

bool PluginContainerBase::isMetaParameter (int index) const
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr && parameter->isMetaParameter();
}

bool PluginContainerBase::isParameterOrientationInverted (int index) const
{
    auto* parameter = getPluginParameter (index);
    return parameter != nullptr && parameter->isOrientationInverted();
}

//==============================================================================
bool PluginContainerBase::isOnMessageThread() noexcept
{
    // Asks without creating a message manager, since the caller may be an audio thread. Without a
    // manager the answer is no, and the report is deferred.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->currentThreadHasLockedMessageManager();
}

void PluginContainerBase::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // The controllable queues reports from other threads by itself.
    if (juce::isPositiveAndBelow (parameterIndex, maxControllerParameters))
        parameterValueChanged (parameterIndex, nullptr, newValue);
}

void PluginContainerBase::audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&)
{
    if (isOnMessageThread())
    {
        handlePendingPluginCalls(); // what other threads recorded goes first
        takeOverPluginChange();
    }
    else
    {
        deferPluginCall (pluginChangedCall);
    }
}

void PluginContainerBase::deferPluginCall (juce::uint32 call) noexcept
{
    // The bit is set before the pump is told, so a pass that this signal starts finds it. Repeated
    // calls of one kind merge into a single bit, which is enough because the handler reads the
    // plug-in's current state rather than a recorded one.
    deferredCalls.fetch_or (call, std::memory_order_acq_rel);
    CallPump::somethingWaiting();
}

void PluginContainerBase::handlePendingPluginCalls()
{
    jassert (isOnMessageThread());

    // Reads and clears the word in one step. A bit set just afterwards stays for the next pass; a
    // separate read and clear could wipe it out unseen. With both kinds recorded, calls is 1 | 2 =
    // 3 and one call of the handler gets both.
    if (const auto calls = deferredCalls.exchange (0, std::memory_order_acq_rel); calls != 0)
        handleDeferredPluginCalls (calls);
}

void PluginContainerBase::handleDeferredPluginCalls (juce::uint32 calls)
{
    // An override that deals with further bits must still pass the word on to this method, or
    // changes of latency reported from other threads are lost.
    if ((calls & pluginChangedCall) != 0)
        takeOverPluginChange();
}

void PluginContainerBase::takeOverPluginChange()
{
    if (plugin == nullptr)
        return;

    // Compares with the slot's own latency, the value taken over last time. From 0 to 480 samples
    // the slot is updated and its owner told; a further report at 480 takes the other branch and
    // only refreshes the host display.
    if (const int latency = plugin->getLatencySamples(); latency != getLatencySamples())
    {
        setLatencySamples (latency); // also tells the host display

        // Comes after the slot has its new latency, so an owner that sums up its slots' latencies
        // reads the new value.
        if (insideChain && slotOwner != nullptr)
            slotOwner->updateLatency();
    }
    else
    {
        updateHostDisplay();
    }

    // Sent in both cases, since the report may concern something other than latency, and last, so
    // that listeners find the slot's latency up to date.
    notifyProcessorChanged();
}
