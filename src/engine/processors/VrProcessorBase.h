#pragma once

#include "engine/graph/PlainAudioProcessor.h"
#include "engine/processors/MeterSource.h"
#include "engine/processors/ProcessorChangeType.h"
#include "engine/processors/ProcessorFader.h"
#include "engine/processors/ProcessorParameterId.h"
#include "engine/processors/VrControllable.h"
#include "engine/processors/vrProcessorListener.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

class ProcessorHost;
class ListenProcessor;

/** The base of every processor in the audio graph: signal chains, plug-in
    slots, the listen bus and the audio-cue engine.

    It adds what the program knows a processor by: its processor id (equal
    to its graph node id), name and colour, its processing state (enabled,
    bypassed, audio mute, MIDI mute, isolate, listen), input and output
    gains with click-free ramps, its MIDI rules (MidiProperties, declared in
    "engine/processors/VrProcessorBaseMidiProperties.h"), its meter feed, its listeners
    and its parameters for controller maps ("Processor" + id).

    Message side (message thread, or a thread holding the message-manager
    lock): setters, notifications, renames, parameter changes.  Every state
    setter announces in this order: the flag is stored, every listener gets
    processorChanged, then every listener gets processorStateChanged, then
    (when asked) the new value goes to the controllers as feedback.
    Listeners are called from the last registered to the first.  A flag
    or gain that really changes (enable, bypass, audio and MIDI mute,
    isolate, the gains; not listen, which the project does not keep) is
    reported to the owner's processorStateEdited, whatever thread set it:
    the project is marked changed from there.

    Audio side (the processBlock of a subclass), never allocating or
    blocking:

        pushMidiActivity (midi);
        auto& rules = getMidiProperties();
        rules.processIncomingMidi (midi);             // all-notes-off, rules, thru copy
        const auto state = takeProcessingState();     // flags + state-changed, one consistent read
        if (state.enabled || state.stateChanged)
        {
            applyInputGainRamp (buffer);
            pushInputLevels (buffer, numInputs);
            ... process, using state.stateChanged for the one special block ...
            applyOutputGainRamp (buffer);
            pushOutputLevels (buffer, numOutputs);
        }
        rules.finishOutgoingMidi (midi);              // thru-off flush or thru copy

    takeProcessingState clears the state-changed mark in the same atomic step
    that reads the flags, so a change made while a block runs is seen,
    flags and mark together, by the next block: none is lost and no block
    sees a new flag without its mark.

    As a PlainAudioProcessor, the program's own processors have no tail, no
    editor, one unnamed program and no framework state (what they keep is in
    their trees); plug-in slots hand these questions to their plug-in. */
class VrProcessorBase : public PlainAudioProcessor<>,
                        public MeterSource,
                        public VrControllable
{
public:
    class MidiKeyZone;
    class MidiProperties;

    /** Engine objects (chains, listen bus, audio-cue engine).  owner may be
        null (no controller manager, no project options, no listen logic). */
    explicit VrProcessorBase (ProcessorHost* owner);

    /** Plug-in slots, which take their bus layout from the plug-in. */
    VrProcessorBase (ProcessorHost* owner, const BusesProperties& layout);

    /** Clears the weak references to the processor first, then lets go of
        the fade cue and the listeners; last the controllable part removes
        the processor's assignments from every controller map. */
    ~VrProcessorBase() override;

    //==========================================================================
    /** Whether the graph may connect audio into this processor, and so on. */
    virtual bool hasRoutableAudioInputs() = 0;
    virtual bool hasRoutableAudioOutputs() = 0;
    virtual bool hasRoutableMidiInput() = 0;
    virtual bool hasRoutableMidiOutput() = 0;

    /** Called after a notified rename. */
    virtual void nameChanged() {}

    //==========================================================================
    /** The processor id, equal to its graph node id; set by the creator
        before the processor joins the graph. */
    int getProcessorId() const noexcept { return processorId; }
    void setProcessorId (int newId);

    ProcessorHost* getOwner() const noexcept { return owner; }

    const juce::String getName() const override { return name; }

    /** Stores the name; with notify: processorChanged and processorRenamed
        on every listener, then nameChanged. */
    void setProcessorName (const juce::String& newName, bool notify);

    /** The modal "Rename Plugin" dialog (through the prompt service); on
        "OK" the text, even empty, becomes the name with notification. */
    void showRenameDialog();

    juce::Colour getColour() const noexcept { return colour; }
    void setColour (juce::Colour newColour) noexcept { colour = newColour; }

    /** Set and cleared by the processor selection of the user interface. */
    bool isSelected() const noexcept { return selected.load(); }
    void setSelected (bool shouldBeSelected) noexcept { selected.store (shouldBeSelected); }

    //==========================================================================
    bool isProcessingEnabled() const noexcept { return (stateBits.load() & enabledBit) != 0; }
    bool isBypassed() const noexcept { return (stateBits.load() & bypassedBit) != 0; }
    bool isAudioMuted() const noexcept { return (stateBits.load() & audioMutedBit) != 0; }
    bool isIsolated() const noexcept { return (stateBits.load() & isolatedBit) != 0; }
    bool isMidiMuted() const noexcept;

    /** The pre-fade listen flag. */
    bool isListening() const noexcept { return listening.load(); }

    /** The listen bus this processor feeds while its listen flag is on,
        handed over by whoever puts the processor into the rig (null: none).
        The rendering thread reads it; the message thread sets it. */
    ListenProcessor* getListenBus() const noexcept { return listenBus.load (std::memory_order_acquire); }
    virtual void setListenBus (ListenProcessor* bus) noexcept { listenBus.store (bus, std::memory_order_release); }

    /** Disabling also arms the MIDI all-notes-off.  With the project option
        setBypassWhenEnabled on, bypass follows !enabled (through
        setBypassed, which always sends its feedback). */
    void setProcessingEnabled (bool enabled, bool notifyControllers);

    /** Bypassing also arms the MIDI all-notes-off. */
    void setBypassed (bool bypassed, bool notifyControllers);
    void setAudioMuted (bool muted, bool notifyControllers);
    void setMidiMuted (bool muted, bool notifyControllers);

    /** Snapshot recalls, routing recalls and state cues leave an isolated
        processor alone. */
    void setIsolated (bool isolated, bool notifyControllers);

    /** Hands the request to the data module's listen logic (without a data
        module the flag is set directly), then notifies. */
    void setListening (bool listen, bool notifyControllers);

    /** Stores the listen flag only; the listen logic uses it. */
    void setListeningFlag (bool listen) noexcept { listening.store (listen); }

    //==========================================================================
    /** The gain targets (linear; 1.0 = unity) that the audio thread ramps
        to in its next block.  A value that is not a finite number is
        ignored, a negative one taken as 0.  With notify the listeners get
        processorChanged. */
    float getInputGain() const noexcept { return inputGain.load(); }
    float getOutputGain() const noexcept { return outputGain.load(); }
    void setInputGain (float gain, bool notify = true);
    void setOutputGain (float gain, bool notify = true);

    /** The gains that the audio thread used at the end of its last block. */
    float getAppliedInputGain() const noexcept { return appliedInputGain.load(); }
    float getAppliedOutputGain() const noexcept { return appliedOutputGain.load(); }

    //==========================================================================
    /** The flags that the processing reads, with the state-changed mark. */
    struct ProcessingState
    {
        bool enabled = true;
        bool bypassed = false;
        bool audioMuted = false;
        bool stateChanged = false; // enable, bypass or audio mute changed since the last block
    };

    /** Audio thread, once at the start of a block: reads the flags and
        clears the state-changed mark in one atomic step. */
    ProcessingState takeProcessingState() noexcept;

    /** Whether a state change waits for the next block. */
    bool isStateChanged() const noexcept { return (stateBits.load() & stateChangedBit) != 0; }

    /** Marks the next block as a state change without changing a flag. */
    void markStateChanged() noexcept { stateBits.fetch_or (stateChangedBit); }

    /** Audio thread: ramps every channel of the whole block linearly from
        the applied gain to the gain target (a plain gain when they are
        equal: untouched at 1, cleared at 0) and stores the target as the
        applied gain.  An empty block changes nothing; unity that does not
        move costs nothing. */
    void applyInputGainRamp (juce::AudioBuffer<float>& buffer) noexcept;
    void applyOutputGainRamp (juce::AudioBuffer<float>& buffer) noexcept;

    /** Audio thread: pushes the block's magnitude of each of the first
        numChannels channels (times scale) to the input or output meters.
        Nothing is measured while no meter of that side is registered. */
    void pushInputLevels (const juce::AudioBuffer<float>& buffer, int numChannels, float scale = 1.0f) noexcept;
    void pushOutputLevels (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** Audio thread: clears the first numOutputs channels of the block's
        first numSamples (as many as the buffer has).  A rare turn of a
        block, kept apart from its common path. */
    [[gnu::cold, gnu::noinline]] static void silenceOutputs (juce::AudioBuffer<float>& buffer, int numOutputs,
                                                             int numSamples) noexcept;

    /** Audio thread: lights the MIDI activity meter when the block carries MIDI. */
    void pushMidiActivity (const juce::MidiBuffer& midi) noexcept;

    /** The processor's MIDI rules; never null. */
    MidiProperties& getMidiProperties() const noexcept { return *midiProperties; }

    //==========================================================================
    /** Null and already registered listeners are ignored. */
    void addProcessorListener (vrProcessorListener* listener);
    void removeProcessorListener (vrProcessorListener* listener);
    int getNumProcessorListeners() const noexcept { return listeners.size(); }

    void notifyProcessorChanged();
    void notifyStateChanged();
    void notifyContentChanged (int changeType);
    void notifyChannelsChanged();
    void notifyRenamed();

    //==========================================================================
    /** A processor is faded by at most one cue at a time: a different cue
        that already fades it is stopped (ProcessorFader::stopFading) when a
        new one takes over.  Null clears the reference. */
    void setActiveFadeCue (ProcessorFader* cue);
    ProcessorFader* getActiveFadeCue() const;

    //==========================================================================
    /** Sizes the MIDI rules' working buffers for the block size.  Subclasses
        that override it call it. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** Tells every listener processorChannelsChanged. */
    void numChannelsChanged() override;

    //==========================================================================
    /** The "Processing State" group with "Select", "Enable Processing",
        "Bypass Processing", "Audio Mute", "Midi Mute", "Isolate",
        "Input Gain" and "Output Gain"; appended to parent when it is valid. */
    void getParameterTree (juce::ValueTree& parent) override;

    /** "Processor" directly followed by the decimal processor id. */
    juce::String getControllableId() override;

    /** The processor's own parameters.  With the transform's select mode on,
        a processor that is not selected takes any id but "Select" as handled
        without changing anything.  Unknown ids return false. */
    bool setParameterFromControl (int parameterId, ControllerTransformOptions& transform, VrControl* source,
                                  float controlValue) override;

    /** On/off parameters 1 or 0, gains the target x 0.25, "Select" 1 when
        selected; -1 for an id that is not the processor's. */
    float getParameterValue (int parameterId) override;

private:
    static constexpr juce::uint32 enabledBit = 1u << 0;
    static constexpr juce::uint32 bypassedBit = 1u << 1;
    static constexpr juce::uint32 audioMutedBit = 1u << 2;
    static constexpr juce::uint32 isolatedBit = 1u << 3;
    static constexpr juce::uint32 stateChangedBit = 1u << 4;

    /** Stores a flag; a flag that changed is reported as an edit. */
    void storeStateBit (juce::uint32 bit, bool on, bool markChange) noexcept;
    /** Tells the owner that a flag or gain changed (only an atomic store). */
    void markEdited() noexcept;
    void announceStateChange (int parameterId, bool value, bool notifyControllers);
    void setGainTarget (std::atomic<float>& target, float gain, bool notify);
    static void applyGainRamp (juce::AudioBuffer<float>& buffer, const std::atomic<float>& target,
                               std::atomic<float>& applied) noexcept;
    /** Unity that does not move: a block's ramp has nothing to do. */
    static bool isSteadyUnity (const std::atomic<float>& target, const std::atomic<float>& applied) noexcept
    {
        return applied.load (std::memory_order_relaxed) == 1.0f && target.load (std::memory_order_relaxed) == 1.0f;
    }
    /** A MIDI buffer without events, read inline (juce::MidiBuffer::isEmpty
        is a call, and a block asks this of several buffers). */
    static bool hasNoEvents (const juce::MidiBuffer& midi) noexcept { return midi.data.isEmpty(); }
    void measureInputLevels (const juce::AudioBuffer<float>& buffer, int numChannels, float scale) noexcept;
    void measureOutputLevels (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    template <typename Callback>
    void callListeners (Callback&& callback);

    std::unique_ptr<MidiProperties> midiProperties;
    int processorId = 0;

    // The processing state.  The flags share one word with the
    // state-changed mark so that the audio thread reads them in one step.
    std::atomic<juce::uint32> stateBits { enabledBit };
    std::atomic<float> inputGain { 1.0f }, outputGain { 1.0f };               // targets, message side
    std::atomic<float> appliedInputGain { 1.0f }, appliedOutputGain { 1.0f }; // written by the audio thread

    ProcessorHost* const owner;
    juce::String name;
    juce::Array<vrProcessorListener*> listeners;
    juce::WeakReference<ProcessorFader> activeFadeCue;
    juce::Colour colour;
    std::atomic<bool> selected { false };
    std::atomic<bool> listening { false };
    std::atomic<ListenProcessor*> listenBus { nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (VrProcessorBase)
    JUCE_DECLARE_NON_COPYABLE (VrProcessorBase)
};

//==============================================================================
// The audio side's per-block calls are inline: most blocks find nothing to
// do (no change, unity gains, no meter, no MIDI), and find it in a few loads.
inline VrProcessorBase::ProcessingState VrProcessorBase::takeProcessingState() noexcept
{
    // Most blocks find no change: a plain load spares them the locked
    // read-modify-write.  A change stored after the load sets the mark and
    // is taken, flags and mark together, by the next block.
    auto bits = stateBits.load (std::memory_order_acquire);
    if ((bits & stateChangedBit) != 0)
        bits = stateBits.fetch_and (~stateChangedBit);

    ProcessingState state;
    state.enabled = (bits & enabledBit) != 0;
    state.bypassed = (bits & bypassedBit) != 0;
    state.audioMuted = (bits & audioMutedBit) != 0;
    state.stateChanged = (bits & stateChangedBit) != 0;
    return state;
}

inline void VrProcessorBase::applyInputGainRamp (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! isSteadyUnity (inputGain, appliedInputGain))
        applyGainRamp (buffer, inputGain, appliedInputGain);
}

inline void VrProcessorBase::applyOutputGainRamp (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! isSteadyUnity (outputGain, appliedOutputGain))
        applyGainRamp (buffer, outputGain, appliedOutputGain);
}

inline void VrProcessorBase::pushInputLevels (const juce::AudioBuffer<float>& buffer, int numChannels, float scale) noexcept
{
    // Levels are measured only while a meter shows them.
    if (hasInputMeters())
        measureInputLevels (buffer, numChannels, scale);
}

inline void VrProcessorBase::pushOutputLevels (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    if (hasOutputMeters())
        measureOutputLevels (buffer, numChannels);
}

inline void VrProcessorBase::pushMidiActivity (const juce::MidiBuffer& midi) noexcept
{
    if (! hasNoEvents (midi) && hasInputMeters())
        setInputLevel (midiActivityChannel, 1.0f);
}
