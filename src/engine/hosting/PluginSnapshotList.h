#pragma once

#include "engine/hosting/PluginSnapshot.h"
#include <atomic>

class PluginContainer;

/** The snapshots of one plug-in slot, owned by its PluginContainer and
    dying with it.  The user creates, updates, renames, deletes, recalls,
    loads and saves them through the snapshot panel; the list asks its
    questions itself (PromptService) and sends a change message after each
    change the panel must show.

    The current snapshot is the one last created, updated or recalled (none
    at first).  The list is kept sorted by name, ignoring case, after adds
    and renames; a snapshot loaded from a file or copied in from another
    plug-in lands last until the next sort.

    Every snapshot that joins the list gets a uId no other snapshot of the
    list has (plug-in snapshot cues find their snapshot by it), except
    those read with their stored uIds.

    Stored form: "PluginSnapshotList" with one "PluginSnapshot" child per
    snapshot (see PluginSnapshot), in list order.

    Message thread only, except getCurrentSnapshot, which a cue's timer
    thread may ask. */
class PluginSnapshotList : public juce::ChangeBroadcaster
{
public:
    /** The list of the given slot (null for a list of no slot). */
    explicit PluginSnapshotList (PluginContainer* owner);
    ~PluginSnapshotList() override;

    int getNumSnapshots() const noexcept { return snapshots.size(); }
    PluginSnapshot* getSnapshot (int index) const noexcept { return snapshots[index]; }
    int indexOf (const PluginSnapshot* snapshot) const noexcept { return snapshots.indexOf (snapshot); }

    /** The first snapshot with this uId, or null. */
    PluginSnapshot* findSnapshotById (juce::uint32 uId) const noexcept;

    PluginSnapshot* getCurrentSnapshot() const noexcept { return current.load(); }

    /** Makes a snapshot of this list (or none) current and sends a change
        message; a snapshot of another list is ignored. */
    void setCurrentSnapshot (PluginSnapshot* snapshot);

    //==========================================================================
    /** A new snapshot of the plug-in as it is now.  Without a name the user
        is asked for one ("New Snapshot", prefilled "Snapshot " + the count
        plus one); Cancel adds nothing.  The list is sorted and the new
        snapshot becomes current.  Nothing is added for a slot without its
        plug-in.  Returns the new snapshot or null. */
    PluginSnapshot* addNewSnapshot (const juce::String& name = {});

    /** Refills the snapshot from the plug-in, asking first while
        "PluginSnapshotConfirm" is on; it then becomes current.  An index
        out of range does nothing. */
    void updateSnapshot (int index);

    /** Asks for a new name ("Rename Snapshot"); then sorts. */
    void renameSnapshot (int index);

    /** Asks ("Delete Plugin Snapshot") and deletes the snapshot; a deleted
        current snapshot leaves none current. */
    void deleteSnapshot (int index);

    /** Recalls the snapshot into the plug-in with its chunk and makes it
        current; a cue fading the plug-in is ended.  An index out of range
        leaves no snapshot current. */
    void recallSnapshot (int index);

    /** updateSnapshot or renameSnapshot of the current snapshot; nothing
        without one. */
    void updateCurrentSnapshot();
    void renameCurrentSnapshot();

    /** Marks each snapshot by whether it was taken from exactly this
        plug-in's type (its identifier string); nothing for a slot without
        its plug-in. */
    void markMatchingSnapshots (PluginContainer* plugin);

    /** Appends a copy of a snapshot of another plug-in of the same type
        (pluginTypesMatch), with a uId of its own, without sorting and
        without making it current.  A snapshot of this list, or one of
        another plug-in type, is not copied (null). */
    PluginSnapshot* appendCopy (const PluginSnapshot& other);

    //==========================================================================
    /** Lets the user pick a "*.snp2" file ("Load Snapshot From File") and
        loads it. */
    void loadSnapshotFromFile();

    /** Loads a "*.snp2" file.  A file that cannot be read or holds no
        usable snapshot is reported and nothing is added.  A snapshot of
        another plug-in type is added only when the user agrees ("Wrong
        snapshot type").  The snapshot keeps the file's uId unless the list
        already has it, and lands last, not current.  Returns it or null. */
    PluginSnapshot* loadSnapshotFromFile (const juce::File& file);

    /** Lets the user pick a file ("Save Snapshot To File") and saves the
        snapshot at index to it. */
    void saveSnapshotToFile (int index);

    /** Saves the snapshot at index through SafeFileWriter; a failure is
        reported to the user and the old file stays whole.  Returns whether
        it was saved. */
    bool saveSnapshotToFile (int index, const juce::File& file);

    //==========================================================================
    juce::ValueTree toValueTree() const;

    /** Replaces every snapshot with those of the tree's "PluginSnapshot"
        children, in order, unsorted, none current (the uIds only with
        readUids).  Every child is read before anything changes: one that
        cannot be read fails the whole read and the list stays as it was.
        An invalid tree changes nothing. */
    juce::Result fromValueTree (const juce::ValueTree& tree, bool readUids);

private:
    void sortByName();
    void giveUniqueId (PluginSnapshot& snapshot) const;
    /** Adds a snapshot at the end, with a uId of its own unless
        keepStoredId, and marks whether it matches the plug-in. */
    PluginSnapshot* append (std::unique_ptr<PluginSnapshot> snapshot, bool keepStoredId = false);

    PluginContainer* const owner;
    juce::OwnedArray<PluginSnapshot> snapshots;
    std::atomic<PluginSnapshot*> current { nullptr };

    JUCE_DECLARE_NON_COPYABLE (PluginSnapshotList)
};
