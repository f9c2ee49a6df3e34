#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class PluginContainer;

/** One stored state of one hosted plug-in: every parameter value, the
    plug-in's state chunk and its current program, with a name and the
    identifier string of the plug-in type it was taken from.

    A plug-in slot's PluginSnapshotList owns the snapshots the user makes;
    the same class is the record of a plug-in's current state inside a
    PluginSettingsContainer (project file, global snapshots), and plug-in
    snapshot cues recall a snapshot and fade towards it (recallInto,
    applyFadeStep).  Cues hold snapshots weakly.

    Stored form (toValueTree; a "*.snp2" file is this tree in JUCE's binary
    value-tree stream):

        PluginSnapshot     name, uId (int64), updateTime (int64),
                           pluginTypeId, loadedPreset (int),
                           chunkData (binary)
            parameters     P0, P1 ... (double), one per parameter index;
                           no properties when hasParameters is false

    Everything runs on the message thread, except recallInto and
    applyFadeStep when a cue calls them from its timer thread (holding the
    message thread): a fade step's parameter writes then go straight to the
    plug-in, a recall's writes are handed to the message thread. */
class PluginSnapshot : public juce::ChangeBroadcaster
{
public:
    PluginSnapshot();
    ~PluginSnapshot() override;

    /** Fills the snapshot from the live plug-in: type, time, chunk, every
        parameter value and (when it has programs) the current program.
        With askFirst and the setting "PluginSnapshotConfirm" on, the user
        is asked first ("Update Snapshot"); Cancel changes nothing.  A slot
        whose plug-in is missing changes nothing either, so what was stored
        for it is kept.  Returns whether the snapshot was filled. */
    bool updateFromPlugin (PluginContainer* plugin, bool askFirst, bool notify);

    /** Writes the snapshot into the plug-in.  Nothing happens for an
        isolated slot, a slot without its plug-in, or a snapshot of another
        plug-in type (pluginTypesMatch) while "forceSnapshots" is off.

        With loadChunk the stored program (when the plug-in has it) and the
        chunk go in first; a filter that excludes any parameter (value 1)
        suppresses both, as the chunk would overwrite that parameter.  Then
        each stored parameter value is set, except those the filter maps to
        a non-zero value and those the plug-in already has when they are
        written.  Parameters the snapshot does not hold are left as they
        are; values beyond the plug-in's parameter count are dropped from
        the snapshot.  When the program changed on a plug-in that takes a
        program change only in its next block (a VST3), the chunk and all
        the values go in once more after that block, from the message
        thread (PluginContainer::writeAgainAfterProgramChange); what an
        earlier recall left pending then goes in first.

        The writes are made on the message thread: called on another thread
        (a cue's step, which holds the message thread), they are posted to
        it and made once the caller lets it go, before anything posted
        later; a slot deleted meanwhile is left alone.  Returns whether the
        plug-in was (or is to be) written. */
    bool recallInto (PluginContainer* plugin, bool loadChunk, const juce::HashMap<int, int>* parameterFilter = nullptr);

    /** One 5 ms step of a fade towards the stored values: each parameter
        below the size of steps that the filter does not exclude moves by
        its step, never past its stored value (0 for a value the snapshot
        does not hold), and is set only when it changes.  A snapshot without
        parameter values fades nothing. */
    void applyFadeStep (PluginContainer* plugin, const juce::Array<float>& steps,
                        const juce::HashMap<int, int>* parameterFilter = nullptr);

    /** Copies chunk, parameters (with hasParameters), name, update time,
        plug-in type and program, and the uId unless keepOwnUid. */
    void copyFrom (const PluginSnapshot& other, bool keepOwnUid);

    juce::ValueTree toValueTree() const;

    /** Reads a "PluginSnapshot" tree (the uId only with readUid).  A tree
        of another type, or a program, id or parameter value that is not a
        finite number, fails and changes nothing.  Parameter values are
        limited to 0..1.  A tree without a "parameters" child keeps the
        parameter values; one whose "parameters" child is empty clears
        hasParameters. */
    juce::Result fromValueTree (const juce::ValueTree& tree, bool readUid);

    /** Writes the "*.snp2" file through SafeFileWriter: the old file stays
        whole until the new one is complete. */
    juce::Result saveToFile (const juce::File& file) const;

    /** Reads a "*.snp2" file with the bounded binary reader; a file that
        cannot be read or holds no usable snapshot fails and changes
        nothing. */
    juce::Result loadFromFile (const juce::File& file);

    //==========================================================================
    juce::String name;
    juce::int64 updateTime = 0;                          // milliseconds since 1970
    juce::uint32 uId = juce::Time::getMillisecondCounter(); // referred to by plug-in snapshot cues
    bool matchesPlugin = true;                           // the owning plug-in is exactly of pluginTypeId
    juce::String pluginTypeId;
    juce::Array<float> parameters;
    juce::MemoryBlock chunk;
    bool hasParameters = true;
    int loadedPreset = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginSnapshot)
    JUCE_DECLARE_NON_COPYABLE (PluginSnapshot)
};
