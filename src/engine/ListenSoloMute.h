#pragma once

#include <juce_core/juce_core.h>

class AudioCore;
class PluginContainer;
class ProcessorChain;
class VrProcessorBase;

/** The listen, solo and MIDI-mute logic of the rig's processors, and the
    one selected processor.  Listening: chains in solo-in-place mode are
    soloed (every other chain solo-muted); otherwise pre-fade listening
    through the audio core, one processor at a time.  MIDI mute: a plain
    toggle, or exclusive across the loaded plug-ins and the chains.

    The data module owns it and answers the engine's listen and selection
    calls (ProcessorHost) with it.  It reads the audio core (null: no chains
    and no graph, so only one processor at a time keeps its listen flag),
    the list of loaded plug-in slots and the solo-in-place project option
    through the references it is given, which must outlive it.  Message
    thread only. */
class ListenSoloMute
{
public:
    ListenSoloMute (AudioCore* core, const juce::Array<PluginContainer*>& loadedPlugins, const bool& soloInPlaceMode);

    /** Chains in solo-in-place mode: the chain is soloed (or no longer),
        every other chain solo-muted (or no longer).  Otherwise pre-fade
        listening through the audio core, one processor at a time.
        Switching off a processor that does not listen changes nothing, so
        it never silences another one's listening. */
    void setListening (VrProcessorBase* processor, bool on);

    /** In solo-in-place mode a chain listens while it is soloed; otherwise
        a processor's listen flag. */
    bool isListening (VrProcessorBase* processor) const;

    /** The MIDI mute button (exclusive when the command key or the right
        mouse button is held, which the user interface reads).  Exclusive MIDI mute: the flag X turns on (or off again when the
        processor is not MIDI-muted now).  For a chain, its plug-ins get
        MIDI mute = not X and every other plug-in and chain X; for a plug-in,
        every other plug-in gets X and its own chain not X.  The processor
        itself ends with not X.  Without exclusive, a plain toggle. */
    void toggleMidiMute (VrProcessorBase* processor, bool exclusive);

    /** Makes the processor the only selected one (null is ignored); both
        the old and the new selection refresh their controller feedback. */
    void selectProcessor (VrProcessorBase* processor);

    /** The selected processor, or null. */
    VrProcessorBase* getSelectedProcessor() const;

private:
    void setSoloInPlace (ProcessorChain* chain, bool on);

    AudioCore* const core;
    const juce::Array<PluginContainer*>& loadedPlugins;
    const bool& soloInPlaceMode;

    bool exclusiveMidiMute = false;
    juce::WeakReference<VrProcessorBase> listeningProcessor; // without an audio core only
    juce::WeakReference<VrProcessorBase> selectedProcessor;

    JUCE_DECLARE_NON_COPYABLE (ListenSoloMute)
};
