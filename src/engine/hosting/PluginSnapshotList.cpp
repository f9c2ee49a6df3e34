/*
 * Holds one plug-in slot's snapshots in an owning array and carries out the user's actions on
 * them. Snapshots made here, copied in, or read from a file or a tree all enter through append,
 * which settles the uId, hands over ownership and refreshes the type marks. The current snapshot
 * is a bare pointer into that array, so it is reset before the snapshot it points at is deleted.
 * Sorting moves pointers only: snapshot pointers survive it, indices do not.
 */
#include "engine/hosting/PluginSnapshotList.h"
#include "base/PromptService.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/PluginSnapshotIds.h"

namespace
{
const juce::String snapshotFilePattern { "*.snp2" };

// A list of no slot yields an empty identifier, so callers can compare types without a null check
// of their own.
juce::String identifierOf (PluginContainer* plugin)
{
    return plugin != nullptr ? plugin->getPluginIdentifier() : juce::String();
}
} // namespace

PluginSnapshotList::PluginSnapshotList (PluginContainer* ownerToUse) : owner (ownerToUse) {}

PluginSnapshotList::~PluginSnapshotList()
{
    // The body runs before the members are destroyed, so the pointer is null before the array
    // deletes the snapshots.
    current = nullptr;
}

PluginSnapshot* PluginSnapshotList::findSnapshotById (juce::uint32 uId) const noexcept
{
    // Snapshots read with their stored uIds may share one; the lowest index then wins.
    for (auto* snapshot : snapshots)
        if (snapshot->uId == uId)
            return snapshot;

    return nullptr;
}

void PluginSnapshotList::setCurrentSnapshot (PluginSnapshot* snapshot)
{
    // Membership is tested by address, not by content. Null passes, which is how a caller clears
    // the choice.
    if (snapshot != nullptr && ! snapshots.contains (snapshot))
        return;

    current = snapshot;
    sendChangeMessage();
}

//==============================================================================
void PluginSnapshotList::sortByName()
{
    struct ByName
    {
        static int compareElements (const PluginSnapshot* a, const PluginSnapshot* b)
        {
            return a->name.compareIgnoreCase (b->name);
        }
    } byName;
    // The true keeps equal names in their present order, so "Lead" and "lead" do not swap places
    // from one sort to the next.
    snapshots.sort (byName, true);
}

void PluginSnapshotList::giveUniqueId (PluginSnapshot& snapshot) const
{
    // 0 stands for "no snapshot" in the cues that refer to one.
    auto taken = [this, &snapshot] (juce::uint32 id)
    {
        // The snapshot itself is skipped, so its own id never counts as taken.
        for (auto* other : snapshots)
            if (other != &snapshot && other->uId == id)
                return true;
        return false;
    };

    // With 5 and 6 taken, a snapshot holding 5 ends up with 7. Counting past the largest 32-bit
    // value wraps to 0, which is refused too, so the search goes on at 1.
    while (snapshot.uId == 0 || taken (snapshot.uId))
        ++snapshot.uId;
}

PluginSnapshot* PluginSnapshotList::append (std::unique_ptr<PluginSnapshot> snapshot, bool keepStoredId)
{
    // With keepStoredId the id goes in untouched, even if it is 0 or a duplicate.
    if (! keepStoredId)
        giveUniqueId (*snapshot);

    // The array owns the snapshot from here on; the returned pointer is only borrowed and ends
    // with the snapshot's deletion.
    auto* added = snapshots.add (snapshot.release());
    markMatchingSnapshots (owner);
    return added;
}

//==============================================================================
PluginSnapshot* PluginSnapshotList::addNewSnapshot (const juce::String& nameToUse)
{
    if (owner == nullptr || owner->getPlugin() == nullptr)
        return nullptr;

    auto name = nameToUse;
    if (name.isEmpty())
    {
        // The number comes from the count, not from the names: with three snapshots it offers
        // "Snapshot 4", even if that name is in use. Names need not be unique, since cues go by
        // uId.
        name = TRANS ("Snapshot ") + juce::String (snapshots.size() + 1);
        if (! PromptService::get().askForName (TRANS ("New Snapshot"), TRANS ("Snapshot Name:"), name))
            return nullptr;
    }

    auto snapshot = std::make_unique<PluginSnapshot>();
    snapshot->updateFromPlugin (owner, false, false);
    snapshot->name = name;

    auto* added = append (std::move (snapshot));
    sortByName();
    current = added;
    sendChangeMessage();
    return added;
}

void PluginSnapshotList::updateSnapshot (int index)
{
    // The current snapshot changes only if the refill took place; after Cancel, or without the
    // plug-in, it stays as it was.
    if (auto* snapshot = snapshots[index])
        if (snapshot->updateFromPlugin (owner, true, false))
            current = snapshot;
}

void PluginSnapshotList::renameSnapshot (int index)
{
    auto* snapshot = snapshots[index];
    if (snapshot == nullptr)
        return;

    // The dialog edits a copy, so Cancel leaves the stored name alone.
    auto name = snapshot->name;
    if (PromptService::get().askForName (TRANS ("Rename Snapshot"), TRANS ("Snapshot Name:"), name))
        snapshot->name = name;

    // Reached after Cancel too: a loaded snapshot still lying last then moves to its sorted place.
    sortByName();
    sendChangeMessage();
}

void PluginSnapshotList::deleteSnapshot (int index)
{
    auto* snapshot = snapshots[index];
    if (snapshot == nullptr)
        return;

    if (! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, TRANS ("Delete Plugin Snapshot"),
                                            TRANS ("Do you want to delete the Plugin Snapshot ") + snapshot->name + "?"))
        return;

    // Cleared before the deletion below, because a cue's timer thread may ask for the current
    // snapshot at any moment.
    if (current == snapshot)
        current = nullptr;

    snapshots.removeObject (snapshot);
    sortByName();
    sendChangeMessage();
}

void PluginSnapshotList::recallSnapshot (int index)
{
    if (auto* snapshot = snapshots[index])
    {
        snapshot->recallInto (owner, true);
        current = snapshot;

        // The user's recall wins over a cue that is still fading the plug-in.
        if (owner != nullptr)
            if (auto* cue = owner->getActiveFadeCue())
                cue->stopFading();
    }
    else
    {
        // An index such as -1 only deselects; the plug-in and a running fade are left alone.
        current = nullptr;
    }

    sendChangeMessage();
}

void PluginSnapshotList::updateCurrentSnapshot()
{
    // The pointer is loaded once, so the value tested is the one used.
    if (auto* snapshot = current.load())
        updateSnapshot (snapshots.indexOf (snapshot));
}

void PluginSnapshotList::renameCurrentSnapshot()
{
    if (auto* snapshot = current.load())
        renameSnapshot (snapshots.indexOf (snapshot));
}

void PluginSnapshotList::markMatchingSnapshots (PluginContainer* plugin)
{
    if (plugin == nullptr || plugin->getPlugin() == nullptr)
        return;

    // This is exact equality of identifiers, not the pluginTypesMatch test that decides whether a
    // snapshot may be copied in.
    const auto identifier = identifierOf (plugin);
    for (auto* snapshot : snapshots)
        snapshot->matchesPlugin = snapshot->pluginTypeId == identifier;
}

PluginSnapshot* PluginSnapshotList::appendCopy (const PluginSnapshot& other)
{
    if (snapshots.contains (&other) || ! pluginTypesMatch (other.pluginTypeId, identifierOf (owner)))
        return nullptr;

    auto copy = std::make_unique<PluginSnapshot>();
    // The copy keeps the uId it was constructed with, which append then raises if it is taken.
    copy->copyFrom (other, true);
    auto* added = append (std::move (copy));
    sendChangeMessage();
    return added;
}

//==============================================================================
void PluginSnapshotList::loadSnapshotFromFile()
{
    if (const auto file = PromptService::get().chooseFileToOpen (TRANS ("Load Snapshot From File"), {},
                                                                 snapshotFilePattern))
        loadSnapshotFromFile (*file);
}

PluginSnapshot* PluginSnapshotList::loadSnapshotFromFile (const juce::File& file)
{
    // Held outside the list until accepted, so each early return discards it and leaves the list
    // unchanged.
    auto loaded = std::make_unique<PluginSnapshot>();
    if (const auto result = loaded->loadFromFile (file); result.failed())
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Load Snapshot From File"),
                                          TRANS ("The snapshot file") + " \"" + file.getFullPathName() + "\" "
                                              + TRANS ("cannot be loaded.") + "\n\n" + result.getErrorMessage());
        return nullptr;
    }

    if (! pluginTypesMatch (loaded->pluginTypeId, identifierOf (owner))
        && ! PromptService::get().askOkCancel (
            juce::MessageBoxIconType::InfoIcon, TRANS ("Wrong snapshot type"),
            TRANS ("The snapshot was created with a different kind of plugin and may not loaded ok to ")
                + (owner != nullptr ? owner->getName() : juce::String()) + TRANS (". Do you want to load anyway?")))
        return nullptr;

    auto* added = append (std::move (loaded));
    sendChangeMessage();
    return added;
}

void PluginSnapshotList::saveSnapshotToFile (int index)
{
    // Tested before the dialog, so the user is not asked for a file with nothing to save.
    if (snapshots[index] == nullptr)
        return;

    if (const auto file = PromptService::get().chooseFileToSave (TRANS ("Save Snapshot To File"), {},
                                                                 snapshotFilePattern))
    {
        // The save dialog on Linux keeps the name as typed; without the
        // extension the load dialog would not show the file.
        const auto target = file->hasFileExtension (".snp2") ? *file : file->withFileExtension (".snp2");
        // The extension replaces what follows the last dot: "lead.txt" becomes "lead.snp2".
        // "LEAD.SNP2" stays, as the test ignores case.
        saveSnapshotToFile (index, target);
    }
}

bool PluginSnapshotList::saveSnapshotToFile (int index, const juce::File& file)
{
    auto* snapshot = snapshots[index];
    if (snapshot == nullptr)
        return false;

    if (const auto result = snapshot->saveToFile (file); result.failed())
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Save Snapshot To File"),
                                          TRANS ("The snapshot") + " \"" + snapshot->name + "\" "
                                              + TRANS ("could not be saved to") + " \"" + file.getFullPathName()
                                              + "\".\n\n" + result.getErrorMessage());
        return false;
    }

    return true;
}

//==============================================================================
juce::ValueTree PluginSnapshotList::toValueTree() const
{
    juce::ValueTree tree (PluginSnapshotIds::PluginSnapshotList);
    for (auto* snapshot : snapshots)
        tree.appendChild (snapshot->toValueTree(), nullptr);
    return tree;
}

juce::Result PluginSnapshotList::fromValueTree (const juce::ValueTree& tree, bool readUids)
{
    if (! tree.isValid())
        return juce::Result::ok();

    // Collected here first, so a failing child returns while the old snapshots are still in place.
    std::vector<std::unique_ptr<PluginSnapshot>> read;
    for (const auto& child : tree)
    {
        if (! child.hasType (PluginSnapshotIds::PluginSnapshot))
            continue;

        auto snapshot = std::make_unique<PluginSnapshot>();
        // The number counts the snapshots read so far, not other children: after two good ones the
        // message says 3.
        if (const auto result = snapshot->fromValueTree (child, readUids); result.failed())
            return juce::Result::fail ("Plug-in snapshot " + juce::String ((int) read.size() + 1) + ": "
                                       + result.getErrorMessage());
        read.push_back (std::move (snapshot));
    }

    // Reset before clear, which deletes the snapshot it may point at.
    current = nullptr;
    snapshots.clear();

    // Stored uIds are kept as they are: cues refer to them.
    for (auto& snapshot : read)
        append (std::move (snapshot), readUids);

    sendChangeMessage();
    return juce::Result::ok();
}
