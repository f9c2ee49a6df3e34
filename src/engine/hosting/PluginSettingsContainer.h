#pragma once

#include "engine/processors/processorSettingsContainer.h"

class PluginContainer;

/** The settings of a hosted plug-in: what every processor has, plus the
    plug-in's stored state (parameter values, state chunk, current program,
    plug-in type), a copy of its snapshot list tree and the minimal-view
    flag.  The project file keeps one inside every "Plugin" node; global
    snapshots keep one per plug-in.

    Stored form, appended to the parent by writeToValueTree beside the
    processor part:

        ProcessorSettingsContainer   (see processorSettingsContainer)
        Plugin
            PluginSnapshot           name, uId, updateTime, pluginTypeId,
                                     loadedPreset, parameters {P0, P1 ...},
                                     chunkData (binary)
            PluginSnapshotList       (only when one was captured or read)
            useMinimalView (bool)

    Message thread only. */
class PluginSettingsContainer : public processorSettingsContainer
{
public:
    PluginSettingsContainer();

    /** Captures the plug-in's settings at once. */
    explicit PluginSettingsContainer (PluginContainer* plugin);

    ~PluginSettingsContainer() override;

    /** The processor part, then the "Plugin" child. */
    void writeToValueTree (juce::ValueTree& parent) const override;

    /** The processor part; then, for a plug-in slot: the stored state is
        recalled with its chunk and program (snapshot uIds are taken only
        with restoreIdentity), and the listeners are told.  A processor that
        is not a plug-in slot takes the processor part only. */
    void applyTo (VrProcessorBase* processor, bool restoreIdentity) override;

    /** The processor part; then, for a plug-in slot, its current state. */
    void captureFrom (VrProcessorBase* processor) override;

    /** The global-snapshot recall of one plug-in: unless "pluginSettings"
        is excluded the stored state goes into the plug-in (the chunk and
        program only when "pluginProgramChunk" is not excluded), then the
        processor part under the filter, never touching isolate. */
    virtual void recall (VrProcessorBase* processor, const SnapshotFilter& filter);

    /** The processor part and the parent's "Plugin" child.  Fails, changing
        nothing, when the processor part fails or the stored plug-in state
        is unusable. */
    virtual juce::Result readPluginTree (const juce::ValueTree& parent);

    //==========================================================================
    /** The stored state of a plug-in, in the stored form of a plug-in
        snapshot. */
    struct PluginState
    {
        juce::String name;
        juce::uint32 uId = juce::Time::getMillisecondCounter();
        juce::int64 updateTime = 0;
        juce::String pluginTypeId;
        juce::Array<float> parameters;
        juce::MemoryBlock chunk;
        bool hasParameters = true;
        int loadedPreset = 0;

        /** Fills the state from the live plug-in. */
        void updateFromPlugin (PluginContainer& plugin);

        /** Writes the state into the plug-in: nothing for an isolated slot,
            nor for another plug-in type while "forceSnapshots" is off.
            With loadChunk the stored program (when the plug-in has it) and
            then the chunk (when there is one) go first; then the parameter
            values.  Returns whether the plug-in was written. */
        bool recallInto (PluginContainer& plugin, bool loadChunk);

        juce::ValueTree toValueTree() const;

        /** Reads a "PluginSnapshot" tree; anything else, or a parameter
            value that is not a finite number, fails and changes nothing. */
        juce::Result fromValueTree (const juce::ValueTree& tree, bool readUid);
    };

    PluginState state;
    juce::ValueTree snapshotList; // "PluginSnapshotList"; invalid until captured or read
    bool useMinimalView = false;

    JUCE_DECLARE_NON_COPYABLE (PluginSettingsContainer)
};
