#pragma once

#include "engine/processors/processorSettingsContainer.h"
#include "engine/hosting/PluginSnapshot.h"

class PluginContainer;

/** The settings of a hosted plug-in: what every processor has, plus the
    plug-in's stored state (a PluginSnapshot: parameter values, state chunk,
    current program, plug-in type), a copy of its snapshot list tree and the
    minimal-view flag.  The project file keeps one inside every "Plugin" node; global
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

    /** The processor part; then, for a plug-in slot: its snapshot list is
        rebuilt from the stored list tree (the snapshots' uIds are taken
        only with restoreIdentity; without a stored tree the list stays),
        the stored state is recalled with its chunk and program, and the
        listeners are told.  A processor that is not a plug-in slot takes
        the processor part only. */
    void applyTo (VrProcessorBase* processor, bool restoreIdentity) override;

    /** The processor part; then, for a plug-in slot, its current state and
        its snapshot list. */
    void captureFrom (VrProcessorBase* processor) override;

    /** The global-snapshot recall of one plug-in: unless "pluginSettings"
        is excluded the stored state goes into the plug-in (the chunk and
        program only when "pluginProgramChunk" is not excluded), then the
        processor part under the filter, never touching isolate. */
    virtual void recall (VrProcessorBase* processor, const SnapshotFilter& filter);

    /** The processor part and the parent's "Plugin" child.  Fails, changing
        nothing, when the processor part fails or the stored plug-in state
        or one of the stored snapshots is unusable. */
    virtual juce::Result readPluginTree (const juce::ValueTree& parent);

    PluginSnapshot state; // the plug-in's stored state
    juce::ValueTree snapshotList; // "PluginSnapshotList"; invalid until captured or read
    bool useMinimalView = false;

    JUCE_DECLARE_NON_COPYABLE (PluginSettingsContainer)
};
