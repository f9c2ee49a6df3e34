#pragma once

#include "engine/hosting/PluginContainerBase.h"
#include <functional>

class PluginSnapshotList;

/** The engine's slot for one hosted plug-in: a processor with an id, a
    name, enable, bypass and mute flags, gains, MIDI rules, meters,
    listeners and controller-map parameters, around one plug-in instance.

    A slot either stands alone as a node of the audio graph or sits inside a
    signal chain, which runs it in series with its other slots.  The slot
    switches enable, bypass and audio mute without clicks, offers the
    plug-in's own parameters to controller maps (under their index, after
    the processor's "Processing State" group), offers the plug-in context
    menu and writes the plug-in's identity into project trees.  Creating
    slots (choosing and instantiating plug-ins, drawing ids, replacing,
    duplicating, removing) is the data module's work.

    Processing, one block (audio thread, graph worker, or inside the owning
    chain's processing), never allocating or waiting:
    - without a plug-in the block passes unchanged;
    - the MIDI rules run over the incoming MIDI;
    - while enabled (or in the block after a change of enable, bypass or
      mute): input gain ramp, input meters, the plug-in (its bypassed
      processing while bypassed, but once more its normal processing in the
      block of a change; each such block is counted, see
      writeAgainAfterProgramChange), the pre-fader copy into the listen bus
      while listening, output gain ramp, output meters;
    - switching: a slot that goes off (disabled and not bypassed, or muted)
      fades its last block out and is silent from the next block on; one
      that comes on fades in over one block.  A bypassed slot changes
      without a fade.
    - outgoing MIDI: what the plug-in produced, or with thru on the incoming
      MIDI after the rules. */
class PluginContainer : public PluginContainerBase
{
public:
    /** Takes the plug-in (null for a slot whose plug-in failed to load); the
        slot's buses copy the plug-in's, and the slot then takes the widest
        channel layout the plug-in offers on its first input and first
        output bus.  The data module sets the processor id afterwards.

        loadedFrom is the description the plug-in was made from; the slot
        keeps it and never asks the live instance for its description (a
        VST3 instance asked so hands its host context to the plug-in's
        factory, which may keep it past the slot's life).  Without one (a
        plug-in made in code) the instance is asked once, here. */
    PluginContainer (std::unique_ptr<juce::AudioPluginInstance> plugin, ProcessorHost* owner,
                     const juce::PluginDescription& loadedFrom = {});
    ~PluginContainer() override;

    //==========================================================================
    /** The user-given name; without one the plug-in's descriptive name. */
    const juce::String getName() const override;

    /** The name, after the owner chain's name and " - " inside a chain; for
        window titles. */
    juce::String getDisplayName() const;

    /** "Reverb by Acme. Latency: 10.0ms": the descriptive name, " by ", the
        manufacturer (longer than 10 characters: its first 10 and "."),
        ".", and while the slot has a sample rate the plug-in's latency in
        milliseconds.  Empty without a plug-in. */
    juce::String getDescriptionText() const;

    /** The plug-in description's identifier string (format, name, hash of
        file or identifier, unique id), by which snapshots, thumbnails and
        project trees recognise a plug-in type; empty without a plug-in. */
    juce::String getPluginIdentifier() const;

    /** The description of the hosted plug-in, as it was when the slot was
        made (empty without a plug-in). */
    const juce::PluginDescription& getPluginDescription() const noexcept { return description; }

    /** The plug-in's snapshots; the list lives as long as the slot. */
    PluginSnapshotList& getSnapshotList() const noexcept { return *snapshotList; }

    //==========================================================================
    /** Whether the plug-in takes a change of program only in the processing
        block that follows it, together with the other parameter changes
        queued for that block, and applies it after them (a VST3: its program
        is one of its parameters).  A VST2 takes a program change at once. */
    bool takesProgramChangesInNextBlock() const;

    /** Message thread, after a recall changed the program of a plug-in that
        takesProgramChangesInNextBlock: writeAgain runs once, on the message
        thread, as soon as a processing block that started after this call
        has run the plug-in, so that the recalled values win over the
        program's.  A later call, takePendingWriteAfterProgramChange and the
        slot's end drop a pending one.  Off the message thread nothing is
        armed. */
    void writeAgainAfterProgramChange (std::function<void (PluginContainer&)> writeAgain);

    /** Message thread: takes a pending writeAgainAfterProgramChange away
        from the slot (null when none waits); its program change may still
        be on its way to the plug-in. */
    std::function<void (PluginContainer&)> takePendingWriteAfterProgramChange();

    /** Message thread, after a recall wrote into a plug-in that is not
        prepared yet: write runs once more right after the plug-in's next
        preparation, since some plug-ins set themselves back to their
        defaults when they are prepared.  A second call before that adds its
        writes after the first's.  Elsewhere nothing is kept. */
    void writeAgainAfterPrepare (std::function<void (PluginContainer&)> write);

    /** Prepares the plug-in (see PluginContainerBase); then, when this was
        its first preparation since it was made or released, what
        writeAgainAfterPrepare kept is written (on the message thread; from
        another thread as a message of its own). */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    //==========================================================================
    // Kept for the plug-in window code.
    bool isPluginWindowShown() const noexcept { return pluginWindowShown; }
    void setPluginWindowShown (bool shown) noexcept { pluginWindowShown = shown; }

    /** Where the plug-in's window was when it was last closed; -1, -1 for
        none. */
    juce::Point<int> getWindowPosition() const noexcept { return windowPosition; }
    void setWindowPosition (juce::Point<int> position) noexcept { windowPosition = position; }

    /** The plug-in window shows no button bar; toggled by the context menu. */
    bool areWindowButtonsHidden() const noexcept { return hideWindowButtons; }
    void setWindowButtonsHidden (bool hidden) noexcept { hideWindowButtons = hidden; }

    //==========================================================================
    /** From the plug-in (input channels, output channels, accepts MIDI,
        produces MIDI); all false inside a chain. */
    bool hasRoutableAudioInputs() override;
    bool hasRoutableAudioOutputs() override;
    bool hasRoutableMidiInput() override;
    bool hasRoutableMidiOutput() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using PluginContainerBase::processBlock;

    //==========================================================================
    /** "plugin-UID" and the plug-in's unique id in decimal; "no plugin"
        without a plug-in.  Controller-map presets match plug-ins by it. */
    juce::String getControllableTypeId() override;

    /** The "Processing State" group, then "Plugin Parameters" (group id -1)
        with one node per plug-in parameter, at most 2500. */
    void getParameterTree (juce::ValueTree& parent) override;

    /** The processor's own ids first (with its select-mode rule); a plug-in
        parameter gets the transformed control value, clamped to 0..1, and
        the controls bound to it, except the moving one, get the raw control
        value as feedback. */
    bool setParameterFromControl (int parameterId, ControllerTransformOptions& transform, VrControl* source,
                                  float controlValue) override;

    /** The processor's own ids as the base answers them; a plug-in
        parameter's value (0..1); -1 for an id that is neither. */
    float getParameterValue (int parameterId) override;

    /** A plug-in parameter was touched: it becomes the "Touch'n Turn"
        target with its current value (on the message thread; from other
        threads through the timer). */
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int parameterIndex) override;

    //==========================================================================
    /** Writes "pluginTypeId", "pluginTypeName", "pluginUid" and
        "pluginName" (getName, for messages about a plug-in that cannot be
        found when the tree is read) into the "Plugin" node that the caller
        made, then the slot's settings (see PluginSettingsContainer); an
        invalid tree is left alone. */
    void writeToValueTree (juce::ValueTree& pluginTree);

    //==========================================================================
    enum ContextMenuItem
    {
        renameItem = 1,
        removeItem = 2,
        insertAfterItem = 3,
        insertBeforeItem = 4,
        replaceItem = 5,
        duplicateItem = 6,
        showButtonsItem = 7
    };

    /** Carries out one item of the context menu (built by the user
        interface with these item ids); 0 (dismissed) does nothing.  The
        plug-in chooser of insert and replace points at the screen area.
        Removing or replacing the plug-in may delete this slot: nothing
        touches it afterwards. */
    void performContextMenuItem (int itemId, juce::Rectangle<int> screenArea);

protected:
    void handleDeferredPluginCalls (juce::uint32 calls) override;

private:
    /** The plug-in's buses: name, default layout and enabled-by-default
        flag of every input bus, then of every output bus. */
    static BusesProperties busesOf (const juce::AudioPluginInstance* plugin);

    /** Marks each of the slot's plug-in snapshots by whether it was stored
        from exactly this plug-in's type, when the slot is made (the list
        marks the snapshots that join it later). */
    void markMatchingSnapshots();
    void takeWidestLayout();
    void touchParameter (int parameterIndex);
    // The block's rare turns, apart from its common path (see
    // ProcessorChain::processBlock).
    [[gnu::cold, gnu::noinline]] void switchOutput (juce::AudioBuffer<float>& buffer, bool off, bool changed) noexcept;

    class ProgramChangeFollowUp;

    juce::PluginDescription description;
    std::unique_ptr<PluginSnapshotList> snapshotList;
    bool pluginWindowShown = false;
    juce::Point<int> windowPosition { -1, -1 };
    bool hideWindowButtons = false;
    std::atomic<int> touchedParameter { -1 };
    std::atomic<juce::uint32> pluginBlocksRun { 0 }; // audio side counts, message side reads
    std::unique_ptr<ProgramChangeFollowUp> programChangeFollowUp;
    std::function<void (PluginContainer&)> writeAfterPrepare; // message thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginContainer)
    JUCE_DECLARE_NON_COPYABLE (PluginContainer)
};

/** The plug-in type rule of snapshot recall and snapshot files: both
    identifiers have at least two "-"-separated fields and agree, ignoring
    case, in the first (the format) and the second (the name). */
bool pluginTypesMatch (const juce::String& identifierA, const juce::String& identifierB);
