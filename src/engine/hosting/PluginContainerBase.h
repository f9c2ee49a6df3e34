#pragma once

#include "base/PendingCallPump.h"
#include "engine/hosting/PluginSlotOwner.h"
#include "engine/processors/VrProcessorBase.h"
#include <atomic>
#include <memory>

class ProcessorChain;

/** The layer between a processor and the plug-in it hosts: it owns the
    plug-in instance, forwards the audio-processor operations to it and
    listens to it.

    The plug-in may be missing (a slot whose plug-in failed to load): every
    forwarded operation then answers a fixed default and does nothing else.

    Plug-in callbacks.  A plug-in calls its listeners on whatever thread it
    likes; hosted VST2 plug-ins do it from their process call, on the audio
    thread.  A callback that arrives on the message thread (or on a thread
    that holds the message-manager lock) is handled at once.  Any other
    thread only records it, without allocating or waiting: parameter changes
    go to the controllable's own report queue, a change of latency or of
    anything else, and a touched parameter, become flags that a shared
    message-thread timer picks up within a few tens of milliseconds and
    hands to handleDeferredPluginCalls.  The owner, the data model and the
    listeners are therefore only ever touched on the message thread. */
class PluginContainerBase : public VrProcessorBase,
                            public juce::AudioProcessorListener
{
public:
    /** Takes the plug-in (null for a slot whose plug-in failed to load) and
        starts listening to it; the layout describes the slot's buses. */
    PluginContainerBase (std::unique_ptr<juce::AudioPluginInstance>&& plugin, ProcessorHost* owner,
                         const BusesProperties& layout);

    /** Stops listening to the plug-in, suspends its processing under its
        callback lock, releases it (when prepared) and deletes it. */
    ~PluginContainerBase() override;

    juce::AudioPluginInstance* getPlugin() const noexcept { return plugin.get(); }

    /** Whether the plug-in is prepared (and not released since). */
    bool isPluginPrepared() const noexcept { return pluginPrepared.load(); }

    /** Plug-in parameters are offered to controller maps under their index,
        up to this many (indices 0..2499, below the processor's own ids). */
    static constexpr int maxControllerParameters = 2500;

    //==========================================================================
    /** The chain that runs this slot (null: the slot is a graph node of its
        own).  Set by the data module when it loads a plug-in for a chain and
        by the chain when it takes the slot in. */
    void setOwnerChain (PluginSlotOwner* chain) noexcept;
    ProcessorChain* getOwnerChain() const noexcept { return ownerChain; }
    PluginSlotOwner* getSlotOwner() const noexcept { return slotOwner; }
    bool isInsideChain() const noexcept { return insideChain; }

    /** Set while the plug-in refuses the owning chain's bus layout (it then
        runs on its own layout); shown by the chain's user interface. */
    void setLayoutRefused (bool refused) noexcept { layoutRefused = refused; }
    bool isLayoutRefused() const noexcept { return layoutRefused; }

    /** Sets the layout on the slot and on the plug-in, then tells the
        listeners that the channels changed. */
    void setBusesLayoutOnBoth (const BusesLayout& layout);

    //==========================================================================
    /** Sets the plug-in's rate and block size, gives it as many buses as
        the slot has, applies the slot's layout to it and prepares it.  A
        plug-in prepared before for another rate or block size is released
        first, so that its host sets it up again.  Then the plug-in plays
        its first block here (see runFirstBlock). */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** Releases the plug-in when it is prepared; a second release, or one
        before any preparation, does not reach it. */
    void releaseResources() override;
    void reset() override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using VrProcessorBase::processBlockBypassed;

    void setPlayHead (juce::AudioPlayHead* newPlayHead) override;

    bool canAddBus (bool isInput) const override;
    bool canRemoveBus (bool isInput) const override;
    bool canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& outProperties) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    bool canApplyBusesLayout (const BusesLayout& layout) const override;
    void numChannelsChanged() override;
    void numBusesChanged() override;
    void processorLayoutsChanged() override;

    bool supportsDoublePrecisionProcessing() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool supportsMPE() const override;
    bool isMidiEffect() const override;
    double getTailLengthSeconds() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    // The plug-in's parameters by index, as the old index-based calls of
    // the framework ask for them (message thread).
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    juce::String getParameterName (int index, int maximumStringLength) override;
    juce::String getParameterID (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float newValue) override;
    const juce::String getParameterText (int index) override;
    juce::String getParameterText (int index, int maximumStringLength) override;
    juce::String getParameterLabel (int index) const override;
    int getParameterNumSteps (int index) override;
    float getParameterDefaultValue (int index) override;
    bool isParameterAutomatable (int index) const override;
    bool isMetaParameter (int index) const override;
    bool isParameterOrientationInverted (int index) const override;

    //==========================================================================
    /** A plug-in parameter moved: reported to the controller feedback for
        that index, with no source control (from any thread).  Parameters
        that are not offered to controller maps are not reported. */
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int parameterIndex, float newValue) override;

    /** The plug-in changed its latency or something else: on the message
        thread at once, from other threads through the timer (see above). */
    void audioProcessorChanged (juce::AudioProcessor* processor, const juce::AudioProcessorListener::ChangeDetails& details) override;

    /** Message thread: handles what other threads recorded, without waiting
        for the timer (the timer calls it too). */
    void handlePendingPluginCalls();

protected:
    /** Calls recorded on other threads, as bits of one word. */
    enum DeferredCall : juce::uint32
    {
        pluginChangedCall = 1u << 0,    // audioProcessorChanged
        parameterTouchedCall = 1u << 1, // a parameter change gesture began
    };

    /** Any thread, never waiting or allocating: records a call for the
        message thread. */
    void deferPluginCall (juce::uint32 call) noexcept;

    /** Message thread: the calls that other threads recorded since the last
        time.  The base handles pluginChangedCall. */
    virtual void handleDeferredPluginCalls (juce::uint32 calls);

    /** Message thread: takes over the plug-in's latency when it differs
        (the owning chain recomputes its own), updates the host display and
        tells the listeners processorChanged. */
    void takeOverPluginChange();

    /** Whether the calling thread may touch the data model now. */
    static bool isOnMessageThread() noexcept;

    /** The plug-in parameter at an index; null without a plug-in or for an
        index out of range. */
    juce::AudioProcessorParameter* getPluginParameter (int index) const noexcept;

    /** The play head handed to the slot (also without a plug-in). */
    juce::AudioPlayHead* getSlotPlayHead() const noexcept { return slotPlayHead; }

private:
    /** Plays one block of silence through the prepared plug-in on the
        calling (preparing) thread, under its callback lock, the output
        thrown away.  What a plug-in's host sets up in the first block after
        a preparation is then set up here rather than on a rendering thread:
        JUCE's VST3 host sizes its lists of channel pointers there (heap
        allocations), and the plug-in touches its new buffers for the first
        time (page faults, which wait while another thread maps memory, as
        the message thread does when it loads a plug-in).  A block that
        would run the plug-in meanwhile finds the lock busy and plays
        silence, as while the slot goes. */
    void runFirstBlock();

    using CallPump = PendingCallPump<PluginContainerBase, &PluginContainerBase::handlePendingPluginCalls>;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    bool insideChain = false;
    ProcessorChain* ownerChain = nullptr;
    PluginSlotOwner* slotOwner = nullptr; // the same chain
    bool layoutRefused = false;
    juce::AudioPlayHead* slotPlayHead = nullptr;
    std::atomic<juce::uint32> deferredCalls { 0 };

    // What the plug-in was last prepared with (message thread); whether it
    // is prepared (any thread: a device may stop on its own thread).
    std::atomic<bool> pluginPrepared { false };
    double pluginRate = 0.0;
    int pluginBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (PluginContainerBase)
};
