#pragma once

#include "engine/chains/ChainEditLock.h"
#include "engine/chains/ChainSettingsData.h"
#include "engine/hosting/PluginSlotOwner.h"
#include "engine/processors/VrProcessorBase.h"
#include <functional>

class PluginContainer;
class Router;

/** A signal chain: one node of the audio graph that runs its plug-in slots
    in series inside its own processing, around them its input and output
    gains, MIDI rules, enable, bypass, mute and solo-in-place, the pre-fader
    feed of the listen bus, and a delay line that lines chains of one
    time-align group up to the same latency (or delays by a manual time).

    The chain owns its slots.  Every edit of the slot list and of the
    processing set-up runs on the message thread under the list lock;
    removing a slot also takes the removal lock.  The audio thread only
    tries both, in one step (see ChainEditLock): when either is busy, or
    while the bus layout changes, the block is silence (its MIDI still
    passes the chain's MIDI rules, so no note hangs), never a wait.  Nothing
    on the audio thread allocates: the work buffer and the delay line are
    sized on the message thread. */
class ProcessorChain : public VrProcessorBase,
                       public PluginSlotOwner,
                       public vrProcessorListener,
                       private juce::AsyncUpdater
{
public:
    /** Stereo in and out until a layout is set. */
    explicit ProcessorChain (ProcessorHost* owner);
    ~ProcessorChain() override;

    //==========================================================================
    /** Appends at a negative index or one past the end; a slot already in
        the chain stays where it is. */
    void addPlugin (PluginContainer* slot, int index);
    /** Removes and deletes the slot (one not in the chain is only released). */
    void removePlugin (PluginContainer* slot);
    /** Removes every slot through the data module (its listeners hear of
        each), or directly without one. */
    void removeAllPlugins();
    /** Moves the slot to the index (limited to the last place). */
    void movePlugin (int newIndex, PluginContainer* slot);
    /** Hands the slot over to another chain at the index. */
    void movePluginToChain (PluginContainer* slot, ProcessorChain* target, int index);
    void setIsolatedWithPlugins (bool isolated);

    int getNumPlugins() const noexcept { return plugins.size(); }
    PluginContainer* getPlugin (int index) const noexcept { return plugins[index]; }
    int indexOfPlugin (const PluginContainer* slot) const noexcept { return plugins.indexOf (slot); }

    //==========================================================================
    /** Colour, name, bus layout, delay mode, manual delay and group; the
        other fields are left as they are. */
    void getChainSettings (ChainSettingsData& out) const;
    /** With onlyChanges an item is applied only when it differs. */
    void applyChainSettings (const ChainSettingsData& settings, bool notify, bool onlyChanges);
    /** Silence while it runs; buses are added or removed to match (an input
        bus added is named "Side Chain"), connections that no longer fit are
        removed by the router, and each slot takes the layout or, when its
        plug-in refuses, keeps its own and is flagged. */
    void setBusesLayoutAndRebuild (const BusesLayout& layout);

    /** The router that removes connections after a layout change. */
    void setRouter (Router* routerToUse) noexcept { router = routerToUse; }

    //==========================================================================
    enum DelayModes { noDelay = 0, groupAlignedDelay = 1, manualDelay = 2 };

    void setManualDelayMs (float ms);
    void setTimeAlignGroup (int group);
    void setDelayMode (int mode);
    /** Sums the latencies of the enabled, not bypassed plug-ins, reports
        it (plus the delay), and in group mode re-aligns the group. */
    void updateLatency() override;

    int getDelayMode() const noexcept { return delayMode; }
    int getTimeAlignGroup() const noexcept { return timeAlignGroup; }
    float getManualDelayMs() const noexcept { return manualDelayMs; }
    int getPluginLatency() const noexcept { return pluginLatency; }
    juce::int64 getDelaySamples() const noexcept { return delayLine.delaySamples; }
    juce::int64 getDelayCapacity() const noexcept { return delayLine.capacity; }
    bool isDelayActive() const noexcept { return delayActive.load(); }

    /** Re-aligns a time-align group; set by the chain manager, which knows
        every chain (see alignGroup). */
    using GroupAligner = std::function<void (int group)>;
    void setGroupAligner (GroupAligner aligner) { groupAligner = std::move (aligner); }

    /** Lines up the chains of the group that are in group mode: each is
        delayed by the group's largest plug-in latency minus its own. */
    static void alignGroup (const juce::Array<ProcessorChain*>& chains, int group);

    /** The delay of group mode, in samples (limited to the capacity). */
    void setAlignmentDelay (juce::int64 samples);

    //==========================================================================
    /** Solo-in-place, set by the listen logic: another chain is soloed and
        this one is silent (its slots still run). */
    void setSoloMuted (bool muted) noexcept { soloMuted.store (muted); }
    bool isSoloMuted() const noexcept { return soloMuted.load(); }
    void setSoloed (bool isSoloed) noexcept { soloed.store (isSoloed); }
    bool isSoloed() const noexcept { return soloed.load(); }

    /** Whether the chain is heard on the listen bus (or soloed in place). */
    bool isListenedTo() const;

    //==========================================================================
    /** Appends "ChainSettings" (the chain's settings and plug-in order),
        sets "ChainViewOrder" and appends "ChainPlugins" with one "Plugin"
        per slot in chain order. */
    void writeToValueTree (juce::ValueTree& chainTree);

    /** Takes what writeToValueTree wrote: with keepIds the order index, and
        name and id from the settings; the settings, delay mode and
        time-align group; and every stored plug-in, loaded again by the data
        module as a new instance (a stored id only with keepIds) and
        appended in order.  A plug-in that cannot be loaded is skipped; a
        settings node that cannot be read is not applied. */
    void readFromValueTree (const juce::ValueTree& chainTree, bool keepIds);

    int getOrderIndex() const noexcept { return orderIndex; }
    void setOrderIndex (int index) noexcept { orderIndex = index; }

    /** The list lock and the removal lock. */
    const ChainEditLock& getListLock() const noexcept { return listLock; }
    const ChainEditLock& getRemovalLock() const noexcept { return removalLock; }

    //==========================================================================
    bool hasRoutableAudioInputs() override { return true; }
    bool hasRoutableAudioOutputs() override { return true; }
    bool hasRoutableMidiInput() override { return true; }
    bool hasRoutableMidiOutput() override { return true; }
    void nameChanged() override;

    /** The chain and every slot in it feed this bus. */
    void setListenBus (ListenProcessor* bus) noexcept override;

    // Slots that change state change the chain's latency.
    void processorStateChanged (VrProcessorBase*) override;
    void processorChanged (VrProcessorBase*) override {}

    juce::String getControllableTypeId() override { return "ProcessorChain"; }
    /** The processor's parameters, with "PFL/Solo" added to its group. */
    void getParameterTree (juce::ValueTree& parent) override;
    bool setParameterFromControl (int parameterId, ControllerTransformOptions& transform, VrControl* source,
                                  float controlValue) override;
    float getParameterValue (int parameterId) override;
    /** The slot's own controllable when the id is not the chain's. */
    VrControllable* findControllable (const juce::String& controllableId) override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using VrProcessorBase::processBlock;

    bool canAddBus (bool) const override { return true; }
    bool canRemoveBus (bool) const override { return true; }
    bool canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& outProperties) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    const juce::String getName() const override { return VrProcessorBase::getName(); }

    ProcessorChain* asProcessorChain() noexcept override { return this; }
    juce::String getSlotOwnerName() const override { return getName(); }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

private:
    /** Sized on the message thread; the audio thread only moves its positions. */
    struct DelayLine
    {
        juce::AudioBuffer<float> buffer;
        juce::int64 sampleRate = 44100;
        float maximumSeconds = 1.0f;
        int numChannels = 1;
        juce::int64 writePosition = 0, readPosition = 0;
        juce::int64 capacity = 44100;
        juce::int64 delaySamples = 0;

        void initialise (juce::int64 rate, juce::int64 delay, float seconds, int channels);
        void process (juce::AudioBuffer<float>& work, int numSamples) noexcept;
    };

    void handleAsyncUpdate() override;
    void resizeBuffers();
    void updateReportedLatency();
    void alignGroupOf (int group);
    juce::int64 manualDelaySamples() const;
    /** The MIDI of a block whose slots are skipped still passes the rules. */
    [[gnu::cold, gnu::noinline]] void passMidiOnly (juce::MidiBuffer& midi) noexcept;
    /** A block not worked on: silence, and the MIDI through the rules. */
    [[gnu::cold, gnu::noinline]] void playSilence (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    /** A buffer narrower than the chain, into and out of the work buffer. */
    [[gnu::cold, gnu::noinline]] void copyIntoWork (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    [[gnu::cold, gnu::noinline]] void copyOutOfWork (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& signal,
                                                     bool inPlace, int numSamples) noexcept;

    juce::OwnedArray<PluginContainer> plugins;
    ChainEditLock::Gate editGate; // shared by the two locks and the renderer
    ChainEditLock listLock { editGate }, removalLock { editGate };
    std::atomic<bool> ready { false };
    std::atomic<bool> soloMuted { false }, soloed { false };
    DelayLine delayLine;
    int maxChannels = 1;
    int delayMode = noDelay;
    std::atomic<bool> delayActive { false };
    int timeAlignGroup = 0;
    float manualDelayMs = 0.0f;
    int pluginLatency = 0;
    int orderIndex = 0;

    juce::AudioBuffer<float> work;
    int preparedBlockSize = 512;
    Router* router = nullptr;
    GroupAligner groupAligner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorChain)
    JUCE_DECLARE_NON_COPYABLE (ProcessorChain)
};
