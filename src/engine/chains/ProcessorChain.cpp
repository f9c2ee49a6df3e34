/*
 * Runs a list of plug-in slots in series over each audio block, then delays the result to line the
 * chain up with others. processBlock is the audio path; the editing methods change the list,
 * layout and buffers under listLock, and a block that cannot enter the edit gate plays silence
 * instead of waiting. updateLatency sums the slots' latencies, reports the total and, in group
 * mode, asks the groupAligner callback to line up the group. The remaining methods save and
 * restore the chain and pass listening, naming and control requests on to its slots.
 */
#include "engine/chains/ProcessorChain.h"
#include "base/HotPath.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/routing/Router.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/ids/ControllableIds.h"
#include "engine/processors/ProcessorParameterId.h"
#include "engine/ids/ProjectIds.h"
#include "engine/processors/ControllerTransformOptions.h"
#include "engine/chains/ChainSettingsContainer.h"
#include "engine/ProcessorHost.h"
#include <optional>

ProcessorChain::ProcessorChain (ProcessorHost* owner)
    : VrProcessorBase (owner, BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo())
                                  .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    // Sets a rate and a length of one second first, because resizeBuffers reuses both when it fits
    // the line to the chain's channel count.
    delayLine.initialise (44100, 0, 1.0f, 1);
    resizeBuffers();
    // Set last: until then processBlock only plays silence.
    ready = true;
}

ProcessorChain::~ProcessorChain()
{
    cancelPendingUpdate();
    // Weak references to this chain, such as the one removeAllPlugins holds, read as null from
    // here on.
    masterReference.clear();

    const ChainEditLock::ScopedLockType sl (listLock);
    // Runs backwards so that removing a slot does not shift those still to come. The chain stops
    // listening before each slot goes, so a slot being deleted has no half-destroyed chain to
    // call.
    for (int i = plugins.size(); --i >= 0;)
    {
        plugins.getUnchecked (i)->removeProcessorListener (this);
        plugins.remove (i);
    }
}

//==============================================================================
void ProcessorChain::DelayLine::initialise (juce::int64 rate, juce::int64 delay, float seconds, int channels)
{
    // Sets rate, length and width and empties the line, so sound still waiting in it is lost. The
    // rate is at least 1 and the width at most 128 channels, two buses of the greatest width.
    sampleRate = juce::jmax ((juce::int64) 1, rate);
    maximumSeconds = seconds;
    numChannels = juce::jlimit (1, ChainSettingsData::maxBusChannels * 2, channels);
    capacity = (juce::int64) ((float) sampleRate * maximumSeconds);
    // One sample longer than the longest delay. At 44100 Hz and one second that is 44101 samples;
    // with 44100, a full delay would wrap onto the write position and give no delay at all.
    buffer.setSize (numChannels, (int) capacity + 1);
    buffer.clear();
    delaySamples = juce::jlimit ((juce::int64) 0, capacity, delay);
    writePosition = readPosition = 0;
}

// A ring buffer with the read position a fixed distance behind the write position. Each sample is
// written before it is read, so a delay of 0 returns the input. Channels beyond the line's width
// are left as they are.
void ProcessorChain::DelayLine::process (juce::AudioBuffer<float>& workBuffer, int numSamples) noexcept
{
    const juce::int64 end = capacity + 1;
    const int channels = juce::jmin (numChannels, workBuffer.getNumChannels());
    auto* const* line = buffer.getArrayOfWritePointers();
    auto* const* samples = workBuffer.getArrayOfWritePointers();

    for (int k = 0; k < numSamples; ++k)
    {
        if (writePosition >= end)
            writePosition = 0;

        // Worked out anew for each sample, so a changed delaySamples takes effect without a reset.
        // With end 5, delay 3 and write position 1 it is -2, which wraps to 3. One addition is
        // enough because the delay never exceeds the capacity.
        readPosition = writePosition - delaySamples;
        if (readPosition < 0)
            readPosition += end;

        for (int c = 0; c < channels; ++c)
        {
            line[c][writePosition] = samples[c][k];
            samples[c][k] = line[c][readPosition];
        }

        ++writePosition;
    }
}

//==============================================================================
void ProcessorChain::resizeBuffers()
{
    // addPlugin and setBusesLayoutAndRebuild already hold this lock when they call here, so it has
    // to be re-entrant.
    const ChainEditLock::ScopedLockType sl (listLock);

    // Grows but does not shrink: addPlugin also raises it for a slot wider than the chain's own
    // buses, and that width must survive here.
    maxChannels = juce::jmax (maxChannels, getTotalNumInputChannels(), getTotalNumOutputChannels());
    delayLine.initialise (delayLine.sampleRate, delayLine.delaySamples, delayLine.maximumSeconds, maxChannels);
    work.setSize (maxChannels, juce::jmax (1, preparedBlockSize), false, true, false);
}

void ProcessorChain::prepareToPlay (double sampleRate, int blockSize)
{
    VrProcessorBase::prepareToPlay (sampleRate, blockSize);

    {
        const ChainEditLock::ScopedLockType sl (listLock);
        setRateAndBufferSizeDetails (sampleRate, blockSize);
        // processBlock refuses blocks longer than this, so it has to match the size given to the
        // work buffer.
        preparedBlockSize = juce::jmax (1, blockSize);

        const auto rate = (juce::int64) sampleRate;
        // Compared before initialise overwrites the old rate.
        const bool rateChanged = rate != delayLine.sampleRate;
        // The line takes the new rate first, since manualDelaySamples calculates with it: 10 ms is
        // 441 samples at 44100 Hz and 480 at 48000 Hz.
        delayLine.initialise (rate, delayLine.delaySamples, 1.0f, maxChannels);

        // A manual delay is a time: at a new rate it is another number of samples.
        if (delayMode == manualDelay)
            delayLine.delaySamples = manualDelaySamples();

        work.setSize (maxChannels, preparedBlockSize, false, true, false);

        for (auto* slot : plugins)
        {
            slot->setPlayHead (getPlayHead());
            slot->prepareToPlay (sampleRate, blockSize);
        }

        updateReportedLatency();

        // The plug-ins' latencies may have changed with the rate: the group
        // is lined up again on the message thread.
        if (rateChanged && delayMode == groupAlignedDelay)
            triggerAsyncUpdate();
    }
}

void ProcessorChain::releaseResources()
{
    const ChainEditLock::ScopedLockType sl (listLock);
    for (auto* slot : plugins)
        slot->releaseResources();
}

void ProcessorChain::handleAsyncUpdate()
{
    updateLatency();
}

//==============================================================================
// The block's rare turns (a busy lock, a buffer narrower than the chain, a
// silenced output) are functions of their own, kept apart from the common
// path: a block finds that path's code cold in the processor's caches after
// the machine ran other work in the period, and every line of it is fetched
// again.
void ProcessorChain::passMidiOnly (juce::MidiBuffer& midi) noexcept
{
    // MIDI passes through the incoming and then the outgoing rules even when no audio is worked
    // on, the same pair processBlock runs around its plug-ins.
    auto& rules = getMidiProperties();
    rules.processIncomingMidi (midi);
    rules.finishOutgoingMidi (midi);
}

void ProcessorChain::playSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    passMidiOnly (midi);
}

// processBlock has already turned away blocks longer than preparedBlockSize, so the new size fits
// the memory held.
void ProcessorChain::copyIntoWork (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The work buffer keeps its allocation; this only sets its size.
    work.setSize (maxChannels, numSamples, false, true, true);
    for (int c = 0; c < juce::jmin (buffer.getNumChannels(), work.getNumChannels()); ++c)
        work.copyFrom (c, 0, buffer, c, 0, numSamples);
}

void ProcessorChain::copyOutOfWork (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& signal,
                                    bool inPlace, int numSamples) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        // For a six-channel buffer and a two-channel signal worked on in place, channels 2 to 5
        // are cleared, while 0 and 1 already hold the result and are not copied.
        if (c >= signal.getNumChannels())
            buffer.clear (c, 0, numSamples);
        else if (! inPlace)
            buffer.copyFrom (c, 0, work, c, 0, numSamples);
    }
}

// Processes one block on the audio thread. Any reason not to work on it (a rebuild, a list being
// edited, a block that is too long) ends in silence with MIDI still handled, so this path neither
// waits for a lock nor allocates for a longer block.
VR_HOT_PATH
void ProcessorChain::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    // setBusesLayoutAndRebuild clears this flag while it works. The acquire pairs with its release
    // store, so a block that reads true also sees the rebuilt layout and buffers.
    if (! ready.load (std::memory_order_acquire))
    {
        playSilence (buffer, midi);
        return;
    }

    // The list lock and the removal lock, tried at once.  The work buffer
    // was sized for the prepared block: a longer block is not worked on
    // rather than allocated for.
    const ChainEditLock::Gate::ScopedBlock edits (editGate);
    // The gate is held until the function returns, so list, widths and buffers stay put for the
    // whole block.
    if (! edits.hasEntered() || numSamples > preparedBlockSize)
    {
        playSilence (buffer, midi);
        return;
    }

    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();

    // A buffer as wide as the chain is worked on in place (a wider one
    // through a view of its first channels, which needs no allocation below
    // 32); a narrower one is copied into the work buffer, whose channels
    // past it are silent.
    const bool inPlace = buffer.getNumChannels() >= maxChannels && maxChannels < 32;
    // Declared at this level because signal may refer to it until the end of the block.
    std::optional<juce::AudioBuffer<float>> view;
    if (inPlace && buffer.getNumChannels() > maxChannels)
        view.emplace (buffer.getArrayOfWritePointers(), maxChannels, numSamples);
    auto& signal = ! inPlace ? work : (view.has_value() ? *view : buffer);

    if (! inPlace)
        copyIntoWork (buffer, numSamples);

    // Metered before the gain ramp touches the samples, which is why the input gain is handed over
    // separately.
    pushInputLevels (buffer, juce::jmin (numInputs, buffer.getNumChannels()), getInputGain());
    pushMidiActivity (midi);

    auto& rules = getMidiProperties();
    rules.processIncomingMidi (midi);

    const auto state = takeProcessingState();

    // A block in which the state has just changed still runs the plug-ins, even if the chain is
    // now bypassed or disabled. After that, a bypassed but enabled chain applies only its output
    // gain, a disabled one that is not bypassed is silenced below, and one both bypassed and
    // disabled passes the signal on without gain.
    if ((! state.bypassed || state.stateChanged) && (state.enabled || state.stateChanged))
    {
        applyInputGainRamp (signal);

        for (auto* slot : plugins)
        {
            // A disabled slot is stepped over, so the next one receives the signal unchanged.
            if (! slot->isProcessingEnabled())
                continue;

            // A narrower slot sees only its own channels, so that a plug-in
            // that clears what it does not use leaves the others passing.
            // (Views of up to 31 channels need no allocation.)
            const int slotChannels = juce::jmax (slot->getTotalNumInputChannels(), slot->getTotalNumOutputChannels());
            if (slotChannels > 0 && slotChannels < signal.getNumChannels() && slotChannels < 32)
            {
                juce::AudioBuffer<float> slotView (signal.getArrayOfWritePointers(), slotChannels, numSamples);
                slot->processBlock (slotView, midi);
            }
            else
            {
                slot->processBlock (signal, midi);
            }
        }

        // Taken after the last plug-in but before the output gain, so the chain's output level
        // does not affect what is listened to.
        ListenProcessor::feedIfListening (*this, signal);
        applyOutputGainRamp (signal);
    }
    else if (state.bypassed && state.enabled)
    {
        applyOutputGainRamp (signal);
    }

    if ((! state.enabled && ! state.bypassed) || state.audioMuted || soloMuted.load())
        silenceOutputs (signal, numOutputs, numSamples);

    rules.finishOutgoingMidi (midi);

    // Runs for bypassed and muted chains too. A bypassed chain thus stays in time with the others,
    // and after a mute the sound already in the line still plays out.
    if (delayActive.load())
        delayLine.process (signal, numSamples);

    // When the signal is the caller's own buffer at full width, the result is already in place and
    // nothing is copied.
    if (! inPlace || buffer.getNumChannels() > signal.getNumChannels())
        copyOutOfWork (buffer, signal, inPlace, numSamples);

    pushOutputLevels (buffer, juce::jmin (numOutputs, buffer.getNumChannels()));
}

//==============================================================================
void ProcessorChain::addPlugin (PluginContainer* slot, int index)
{
    // Once inserted, the slot belongs to this list, which deletes it on removal. A slot already
    // listed is ignored, since a second entry would mean deleting it twice.
    if (slot == nullptr || plugins.contains (slot))
        return;

    // The slot is set up before it joins the list: preparing a plug-in can
    // take a while, and the audio thread must not find the list busy (and
    // play silence) for that long.
    slot->setOwnerChain (this);
    slot->setListenBus (getListenBus());
    slot->setRateAndBufferSizeDetails (getSampleRate(), getBlockSize());

    // A slot that cannot take the chain's layout keeps its own; its width is allowed for when it
    // joins the list.
    const auto layout = getBusesLayout();
    if (slot->canApplyBusesLayout (layout))
        slot->setBusesLayoutOnBoth (layout);

    // With no sample rate yet, preparing is left to the chain's own prepareToPlay, which reaches
    // every slot in the list.
    if (getSampleRate() > 0)
        slot->prepareToPlay (getSampleRate(), getBlockSize() > 0 ? getBlockSize() : preparedBlockSize);
    slot->setPlayHead (getPlayHead());
    slot->addProcessorListener (this);

    {
        const ChainEditLock::ScopedLockType sl (listLock);
        maxChannels = juce::jmax (maxChannels, slot->getTotalNumInputChannels(), slot->getTotalNumOutputChannels());
        // An index outside the present list appends: with three plug-ins, both -1 and 3 put the
        // slot at the end.
        plugins.insert (juce::isPositiveAndBelow (index, plugins.size()) ? index : -1, slot);
        // Done under the same lock, so no block can meet the larger maxChannels with a work buffer
        // that is still narrower.
        resizeBuffers();
    }

    updateLatency();
    notifyProcessorChanged();
    notifyContentChanged (2);
}

void ProcessorChain::removePlugin (PluginContainer* slot)
{
    if (slot == nullptr)
        return;

    std::unique_ptr<PluginContainer> removed;
    {
        // Once the slot is off the list under both locks, no block can
        // reach it any more: it is released and deleted after the locks, so
        // the audio thread never waits (or plays silence) for that.
        const ChainEditLock::ScopedLockType rl (removalLock);
        // removalLock is taken before listLock, as in movePluginToChain. Keep that order, or two
        // threads could each hold one lock and wait for the other.
        const ChainEditLock::ScopedLockType sl (listLock);
        const int index = plugins.indexOf (slot);
        if (index >= 0)
            removed.reset (plugins.removeAndReturn (index));
    }

    // One that is not in the chain is only released.
    slot->removeProcessorListener (this);
    slot->releaseResources();
    // Deleting comes last because the two calls above still use the slot.
    removed.reset();

    updateLatency();
    notifyProcessorChanged();
}

void ProcessorChain::removeAllPlugins()
{
    // Through the data module, so that its listeners hear of every slot and
    // its list of loaded plug-ins keeps none that is gone.  Its removal lets
    // the message loop run, which may delete this chain.
    juce::WeakReference<ProcessorChain> self (this);

    while (self.get() != nullptr && ! plugins.isEmpty())
    {
        auto* slot = plugins.getLast();

        if (auto* dataModule = getOwner())
            dataModule->removePlugin (slot, false);

        // If there is no data module, or it left the slot in place, the slot is removed directly;
        // otherwise the loop would never end. Only the pointer is compared, since the slot itself
        // may already be deleted.
        if (self.get() != nullptr && plugins.getLast() == slot)
            removePlugin (slot);
    }
}

void ProcessorChain::movePlugin (int newIndex, PluginContainer* slot)
{
    {
        const ChainEditLock::ScopedLockType sl (listLock);
        const int current = plugins.indexOf (slot);
        // The target is the final position, cut to the list: moving the first of three plug-ins to
        // 5 puts it at 2. A slot that is not in the chain moves nothing, though listeners are
        // still told.
        newIndex = juce::jlimit (0, juce::jmax (0, plugins.size() - 1), newIndex);

        if (current >= 0 && current != newIndex)
            plugins.move (current, newIndex);
    }

    notifyContentChanged (2);
    notifyProcessorChanged();
}

void ProcessorChain::movePluginToChain (PluginContainer* slot, ProcessorChain* target, int index)
{
    if (slot == nullptr || target == nullptr || target == this)
        return;

    {
        const ChainEditLock::ScopedLockType rl (removalLock);
        const ChainEditLock::ScopedLockType sl (listLock);

        if (! plugins.contains (slot))
            return;

        slot->removeProcessorListener (this);
        // Taken off the list without deleting it. From here until addPlugin inserts it in the
        // target, neither chain owns the slot.
        plugins.removeObject (slot, false);
    }

    // Off the list, no block reaches the slot: it is released, so that the
    // target chain can lay it out and prepare it again (a plug-in that is
    // still active refuses a new layout and then plays silence).
    slot->releaseResources();
    target->addPlugin (slot, index);
    target->notifyContentChanged (1);
    // Only this chain's sum is left to update; addPlugin has already done it for the target.
    updateLatency();
    notifyProcessorChanged();
    slot->notifyChannelsChanged();
}

void ProcessorChain::setIsolatedWithPlugins (bool isolated)
{
    for (auto* slot : plugins)
        slot->setIsolated (isolated, true);

    setIsolated (isolated, true);
}

//==============================================================================
void ProcessorChain::getChainSettings (ChainSettingsData& out) const
{
    // Fills in only what a chain holds itself. Other fields, such as inputSourceNode or
    // numberOfChains, keep the caller's values.
    out.colour = getColour().getARGB();
    out.name = getName();
    out.inputBuses.clear();
    out.outputBuses.clear();

    const auto layout = getBusesLayout();
    out.inputBuses.addArray (layout.inputBuses);
    out.outputBuses.addArray (layout.outputBuses);
    out.delayMode = delayMode;
    out.manualDelayMs = manualDelayMs;
    out.timeAlignGroup = timeAlignGroup;
}

void ProcessorChain::applyChainSettings (const ChainSettingsData& settings, bool notify, bool onlyChanges)
{
    // Held across all the setters, which take it again themselves, so no block runs with half of
    // the new settings.
    const ChainEditLock::ScopedLockType sl (listLock);

    if (! onlyChanges || settings.name != getName())
        setProcessorName (settings.name, notify);

    if (! onlyChanges || settings.colour != getColour().getARGB())
        setColour (juce::Colour (settings.colour));

    const auto current = getBusesLayout();
    // Worth the comparison, because a rebuild releases and prepares every slot again.
    if (! onlyChanges || settings.inputBuses != current.inputBuses || settings.outputBuses != current.outputBuses)
    {
        BusesLayout layout;
        layout.inputBuses = settings.inputBuses;
        layout.outputBuses = settings.outputBuses;
        setBusesLayoutAndRebuild (layout);
    }

    // Delay and group come before the mode, so that setDelayMode below works with the new values
    // and not the old ones.
    if (! onlyChanges || settings.manualDelayMs != manualDelayMs)
        setManualDelayMs (settings.manualDelayMs);

    if (! onlyChanges || settings.timeAlignGroup != timeAlignGroup)
        setTimeAlignGroup (settings.timeAlignGroup);

    if (! onlyChanges || settings.delayMode != delayMode)
        setDelayMode (settings.delayMode);

    if (notify)
        notifyProcessorChanged();
}

bool ProcessorChain::canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& outProperties)
{
    if (! VrProcessorBase::canApplyBusCountChange (isInput, isAdding, outProperties))
        return false;

    if (isInput && isAdding)
        outProperties.busName = "Side Chain";

    return true;
}

void ProcessorChain::setBusesLayoutAndRebuild (const BusesLayout& requested)
{
    // Channel counts may come from files: none may ask for huge buffers.
    BusesLayout layout;
    for (auto& set : requested.inputBuses)
        layout.inputBuses.add (ChainSettingsData::limited (set));
    for (auto& set : requested.outputBuses)
        layout.outputBuses.add (ChainSettingsData::limited (set));

    // Cleared before waiting for the lock, so that blocks stop at their first test, and set again
    // only when slots and buffers fit the new layout.
    ready.store (false, std::memory_order_release);
    const ChainEditLock::ScopedLockType sl (listLock);

    // The bus counts are matched first, since setBusesLayout refuses a layout with a different
    // number of buses. Each loop also ends when a bus cannot be added or removed.
    while (getBusCount (true) < layout.inputBuses.size() && addBus (true)) {}
    while (getBusCount (true) > layout.inputBuses.size() && removeBus (true)) {}
    while (getBusCount (false) < layout.outputBuses.size() && addBus (false)) {}
    while (getBusCount (false) > layout.outputBuses.size() && removeBus (false)) {}
    setBusesLayout (layout);

    if (router != nullptr)
        router->removeInvalidConnections ((juce::uint32) getProcessorId());

    // Read back and not taken from the request, so the slots follow the layout the chain really
    // has, even if it refused the requested one.
    const auto chainLayout = getBusesLayout();
    for (auto* slot : plugins)
    {
        // Released before the layout changes, because a plug-in that is still active would refuse
        // it.
        slot->releaseResources();

        if (slot->canApplyBusesLayout (chainLayout))
        {
            slot->setBusesLayoutOnBoth (chainLayout);
            slot->setLayoutRefused (false);
        }
        else
        {
            // The slot keeps its old layout with the refusal marked, and is still prepared below.
            slot->setLayoutRefused (true);
        }

        if (getSampleRate() > 0)
            slot->prepareToPlay (getSampleRate(), preparedBlockSize);
    }

    resizeBuffers();
    notifyChannelsChanged();
    ready.store (true, std::memory_order_release);
}

//==============================================================================
void ProcessorChain::writeToValueTree (juce::ValueTree& chainTree)
{
    if (! chainTree.isValid())
        return;

    ChainSettingsContainer settings;
    settings.captureFrom (this);
    juce::ValueTree settingsTree (ProjectIds::ChainSettings);
    settings.writeToValueTree (settingsTree);
    chainTree.appendChild (settingsTree, nullptr);

    chainTree.setProperty (ProjectIds::ChainViewOrder, orderIndex, nullptr);

    juce::ValueTree pluginsTree (ProjectIds::ChainPlugins);
    // Written in processing order; reading appends them one after another and so restores it.
    for (auto* slot : plugins)
    {
        juce::ValueTree pluginTree (ProjectIds::Plugin);
        slot->writeToValueTree (pluginTree);
        pluginsTree.appendChild (pluginTree, nullptr);
    }
    chainTree.appendChild (pluginsTree, nullptr);
}

void ProcessorChain::readFromValueTree (const juce::ValueTree& chainTree, bool keepIds)
{
    if (! chainTree.isValid())
        return;

    // Without keepIds the chain keeps its own view position instead of taking over that of the
    // chain it was copied from.
    if (keepIds && chainTree.hasProperty (ProjectIds::ChainViewOrder))
    {
        const auto stored = chainTree[ProjectIds::ChainViewOrder].toString().trim();
        // At most nine digits, so the largest value is 999999999 and fits an int. Signs and other
        // characters leave orderIndex as it was.
        if (stored.containsOnly ("0123456789") && stored.isNotEmpty() && stored.length() < 10)
            orderIndex = stored.getIntValue();
    }

    const auto settingsTree = chainTree.getChildWithName (ProjectIds::ChainSettings);
    if (settingsTree.isValid())
    {
        ChainSettingsContainer settings;
        if (const auto result = settings.readFromValueTree (settingsTree); result.wasOk())
        {
            // The layout has to be in place before the plug-ins are loaded below, because
            // addPlugin fits each slot to the chain's current buses.
            settings.applyTo (this, keepIds);

            // A copied or loaded chain keeps its latency alignment too.
            setTimeAlignGroup (settings.timeAlignGroup);
            setDelayMode (settings.delayMode);
        }
        else
        {
            juce::Logger::writeToLog ("Chain settings not used: " + result.getErrorMessage());
        }
    }

    // Runs even when the settings were refused, so a bad settings node does not cost the chain its
    // plug-ins.
    if (auto* dataModule = getOwner())
    {
        for (const auto& pluginTree : chainTree.getChildWithName (ProjectIds::ChainPlugins))
            if (auto* slot = dataModule->loadPluginFromValueTree (pluginTree, false, keepIds, ! keepIds, this))
                addPlugin (slot, -1);
    }

    notifyProcessorChanged();
    notifyContentChanged (3);
}

//==============================================================================
juce::int64 ProcessorChain::manualDelaySamples() const
{
    // At 48000 Hz, 12.5 ms gives 600 samples. Negative times count as 0, and results above the
    // line's capacity are cut to it.
    const double samples = (double) manualDelayMs / 1000.0 * (double) delayLine.sampleRate;
    if (! std::isfinite (samples))
        return 0;

    return juce::jlimit ((juce::int64) 0, delayLine.capacity, (juce::int64) std::llround (juce::jmax (0.0, samples)));
}

void ProcessorChain::updateReportedLatency()
{
    // The line keeps its last delaySamples when the mode is switched off, hence the test. With 256
    // samples of plug-in latency and a delay of 480, the chain reports 736, or 256 in mode
    // noDelay.
    const int reported = pluginLatency + (delayMode != noDelay ? (int) delayLine.delaySamples : 0);
    if (reported != getLatencySamples())
        setLatencySamples (reported);
}

void ProcessorChain::setManualDelayMs (float ms)
{
    // Stored in every mode, but turned into samples only in manual mode; otherwise it waits until
    // setDelayMode selects that mode.
    manualDelayMs = std::isfinite (ms) ? ms : 0.0f;

    if (delayMode == manualDelay)
    {
        const ChainEditLock::ScopedLockType sl (listLock);
        delayLine.delaySamples = manualDelaySamples();
        updateReportedLatency();
    }

    notifyProcessorChanged();
}

void ProcessorChain::setAlignmentDelay (juce::int64 samples)
{
    {
        const ChainEditLock::ScopedLockType sl (listLock);
        delayLine.delaySamples = juce::jlimit ((juce::int64) 0, delayLine.capacity, samples);
        updateReportedLatency();
    }

    notifyProcessorChanged();
}

void ProcessorChain::alignGroupOf (int group)
{
    // The chain does not know its group's other members, so this is left to the callback. While
    // none is set, nothing is aligned.
    if (groupAligner)
        groupAligner (group);
}

void ProcessorChain::alignGroup (const juce::Array<ProcessorChain*>& chains, int group)
{
    // Plug-in latencies of 0, 512 and 128 give delays of 512, 0 and 384, so each chain totals 512.
    // Only plug-in latency is compared, not the delay already set, so repeating the call gives the
    // same result. Chains in another mode or group neither count nor change.
    int longest = 0;
    for (auto* chain : chains)
        if (chain->delayMode == groupAlignedDelay && chain->timeAlignGroup == group)
            longest = juce::jmax (longest, chain->pluginLatency);

    for (auto* chain : chains)
        if (chain->delayMode == groupAlignedDelay && chain->timeAlignGroup == group)
            chain->setAlignmentDelay (longest - chain->pluginLatency);
}

void ProcessorChain::setTimeAlignGroup (int group)
{
    const int previous = timeAlignGroup;
    timeAlignGroup = group;
    // The old group is lined up after this chain has left it: if its latency was the longest, the
    // others can now use shorter delays.
    alignGroupOf (previous);

    if (delayMode == groupAlignedDelay)
    {
        alignGroupOf (group);
        notifyProcessorChanged();
    }
}

void ProcessorChain::setDelayMode (int mode)
{
    const int previous = delayMode;
    delayMode = mode;

    // delayMode already holds the new value, so a chain leaving group mode no longer counts when
    // the rest are lined up.
    if (previous == groupAlignedDelay)
        alignGroupOf (timeAlignGroup);

    switch (mode)
    {
        case groupAlignedDelay:
            alignGroupOf (timeAlignGroup);
            // Switched on after the delay is worked out, so the line does not start with the
            // length left from another mode.
            delayActive = true;
            break;
        case manualDelay:
            setManualDelayMs (manualDelayMs);
            delayActive = true;
            break;
        case noDelay:
        {
            delayActive = false;
            const ChainEditLock::ScopedLockType sl (listLock);
            updateReportedLatency();
            break;
        }
        default:
            break;
    }

    if (mode >= noDelay && mode <= manualDelay)
        updateLatency();

    notifyProcessorChanged();
}

void ProcessorChain::updateLatency()
{
    int sum = 0;
    // The slots run in series, so their latencies add up. Slots that are disabled, bypassed or
    // without a plug-in add nothing.
    for (auto* slot : plugins)
        if (slot->isProcessingEnabled() && ! slot->isBypassed())
            if (auto* plugin = slot->getPlugin())
                sum += plugin->getLatencySamples();

    {
        const ChainEditLock::ScopedLockType sl (listLock);
        pluginLatency = sum;
        updateReportedLatency();
    }

    // Comes after pluginLatency is stored, because alignGroup compares that value.
    // setAlignmentDelay does not call updateLatency, so the two do not chase each other.
    if (delayMode == groupAlignedDelay)
        alignGroupOf (timeAlignGroup);

    notifyProcessorChanged();
}

//==============================================================================
void ProcessorChain::processorStateChanged (VrProcessorBase*)
{
    // A slot that was bypassed or switched off changes which latencies count, so the sum is taken
    // again.
    updateLatency();
    notifyProcessorChanged();
}

void ProcessorChain::setListenBus (ListenProcessor* bus) noexcept
{
    VrProcessorBase::setListenBus (bus);

    // Covers the slots present now; addPlugin hands the bus to those that join later.
    for (auto* slot : plugins)
        slot->setListenBus (bus);
}

void ProcessorChain::nameChanged()
{
    for (auto* slot : plugins)
        slot->notifyRenamed();
}

VrControllable* ProcessorChain::findControllable (const juce::String& controllableId)
{
    if (getControllableId() == controllableId)
        return this;

    for (auto* slot : plugins)
        if (auto* found = slot->findControllable (controllableId))
            return found;

    return nullptr;
}

//==============================================================================
void ProcessorChain::getParameterTree (juce::ValueTree& parent)
{
    VrProcessorBase::getParameterTree (parent);

    // The base class's node is found by its name text, so the entry below appears only while that
    // text stays exactly the same.
    for (auto child : parent)
        if (child.getProperty (ControllableIds::ctrl_ParameterName).toString() == "Processing State")
        {
            child.appendChild (createParameterNode (ProcessorParameterId::pflSolo, "PFL/Solo"), nullptr);
            break;
        }
}

bool ProcessorChain::isListenedTo() const
{
    // With a data module, that module decides; the chain's own flag counts only when it has no
    // owner.
    if (auto* dataModule = getOwner())
        return dataModule->isListening (const_cast<ProcessorChain*> (this));
    return isListening();
}

bool ProcessorChain::setParameterFromControl (int parameterId, ControllerTransformOptions& transform,
                                              VrControl* source, float controlValue)
{
    // The base class has first call on every id; true means the value was used, and only pflSolo
    // is handled here.
    if (VrProcessorBase::setParameterFromControl (parameterId, transform, source, controlValue))
        return true;

    if (parameterId != ProcessorParameterId::pflSolo)
        return false;

    setListening (transform.toggleState (isListenedTo(), controlValue), false);
    return true;
}

float ProcessorChain::getParameterValue (int parameterId)
{
    // Reports the same state that setParameterFromControl toggles from, so a controller's display
    // and its next press agree.
    if (parameterId == ProcessorParameterId::pflSolo)
        return isListenedTo() ? 1.0f : 0.0f;
    return VrProcessorBase::getParameterValue (parameterId);
}
