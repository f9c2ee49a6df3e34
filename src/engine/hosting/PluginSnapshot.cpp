#include "engine/hosting/PluginSnapshot.h"
#include "base/BinaryValueTreeReader.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "base/SafeFileWriter.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/PluginSnapshotIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/processors/processorSettingsContainer.h"
#include <limits>
#include <vector>

namespace
{
juce::Identifier parameterKey (int index) { return juce::Identifier ("P" + juce::String (index)); }

bool isExcluded (const juce::HashMap<int, int>* filter, int index)
{
    return filter != nullptr && filter->contains (index) && (*filter)[index] != 0;
}

/** A filter that leaves out any parameter keeps the chunk out too. */
bool excludesAnyParameter (const juce::HashMap<int, int>* filter)
{
    if (filter != nullptr)
        for (juce::HashMap<int, int>::Iterator i (*filter); i.next();)
            if (i.getValue() == 1)
                return true;

    return false;
}
} // namespace

PluginSnapshot::PluginSnapshot() = default;

PluginSnapshot::~PluginSnapshot()
{
    masterReference.clear();
}

//==============================================================================
bool PluginSnapshot::updateFromPlugin (PluginContainer* plugin, bool askFirst, bool notify)
{
    if (plugin == nullptr || plugin->getPlugin() == nullptr)
        return false;

    if (askFirst
        && ProgramSettings::get().getBoolValue (SettingsKeys::PluginSnapshotConfirm,
                                                SettingsKeys::Defaults::PluginSnapshotConfirm)
        && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, TRANS ("Update Snapshot"),
                                               TRANS ("Do you want to update ") + name + "?"))
        return false;

    pluginTypeId = plugin->getPluginIdentifier();
    matchesPlugin = true;
    updateTime = juce::Time::currentTimeMillis();

    chunk.reset();
    plugin->getStateInformation (chunk);

    const int numParameters = plugin->getNumParameters();
    parameters.resize (numParameters);
    for (int i = 0; i < numParameters; ++i)
        parameters.set (i, plugin->getParameter (i));

    if (plugin->getNumPrograms() > 0)
        loadedPreset = plugin->getCurrentProgram();

    hasParameters = true;

    if (notify)
        sendChangeMessage();

    return true;
}

bool PluginSnapshot::recallInto (PluginContainer* plugin, bool loadChunk, const juce::HashMap<int, int>* parameterFilter)
{
    // A slot whose plug-in is missing would only lose the stored values.
    if (plugin == nullptr || plugin->getPlugin() == nullptr || plugin->isIsolated())
        return false;

    if (excludesAnyParameter (parameterFilter))
        loadChunk = false;

    if (! pluginTypesMatch (pluginTypeId, plugin->getPluginIdentifier())
        && ! ProgramSettings::get().getBoolValue (SettingsKeys::forceSnapshots, SettingsKeys::Defaults::forceSnapshots))
        return false;

    // An empty chunk is no state: some plug-ins reset themselves on it.
    juce::MemoryBlock chunkToSet;
    if (loadChunk && chunk.getSize() > 0 && chunk.getSize() <= (size_t) std::numeric_limits<int>::max())
        chunkToSet = chunk;

    // Values the plug-in has no parameter for are dropped; parameters the
    // snapshot holds no value for keep theirs (they were not stored, so
    // they are not set to 0).
    const int numParameters = plugin->getNumParameters();
    if (parameters.size() > numParameters)
        parameters.resize (numParameters);

    std::vector<std::pair<int, float>> values;
    if (hasParameters)
        for (int i = 0; i < parameters.size(); ++i)
            if (! isExcluded (parameterFilter, i))
                values.emplace_back (i, parameters.getUnchecked (i));

    const int program = loadChunk && juce::isPositiveAndBelow (loadedPreset, plugin->getNumPrograms()) ? loadedPreset : -1;

    auto write = [program, chunkToSet = std::move (chunkToSet), values = std::move (values)] (PluginContainer& target)
    {
        // What an earlier recall left to write again once its program
        // change has reached the plug-in is written again before this
        // recall's writes.
        auto earlierWrite = target.takePendingWriteAfterProgramChange();
        const int programBefore = target.getCurrentProgram();

        // The program first: the chunk and the values then replace what it set.
        if (program >= 0)
            target.setCurrentProgram (program);

        // With onlyChanged, only the values that differ from the plug-in's
        // are written.  A write is an event for the plug-in's next block
        // even when it changes nothing, and some plug-ins make MIDI of such
        // events: a JUCE-built VST3 has a parameter for every controller of
        // every channel (2080 of them) and sends a controller message for
        // each write, which every later slot of the chain then carries.
        // After a program change the host's copy of the values may not yet
        // show what the program set: that writing again writes them all.
        auto writeChunkAndValues = [chunkToSet, values] (PluginContainer& slot, bool onlyChanged)
        {
            if (! chunkToSet.isEmpty())
                slot.setStateInformation (chunkToSet.getData(), (int) chunkToSet.getSize());

            for (const auto& [index, value] : values)
                if (! onlyChanged || slot.getParameter (index) != value)
                    slot.setParameter (index, value);
        };
        writeChunkAndValues (target, true);

        // A plug-in that takes a program change (made by the program or by a
        // stored value of its program parameter) only in its next block would
        // apply it after the values: they go in once more after that block.
        if ((earlierWrite != nullptr || target.getCurrentProgram() != programBefore)
            && target.takesProgramChangesInNextBlock())
            target.writeAgainAfterProgramChange (
                [earlierWrite = std::move (earlierWrite), again = std::move (writeChunkAndValues)] (PluginContainer& slot)
                {
                    if (earlierWrite != nullptr)
                        earlierWrite (slot);
                    again (slot, false);
                });
    };

    // A plug-in that is not prepared yet may set itself back to its
    // defaults when it is: the same writes go in again then.
    auto writeNowAndAfterPrepare = [write] (PluginContainer& target)
    {
        write (target);
        if (! target.isPluginPrepared())
            target.writeAgainAfterPrepare (write);
    };

    // A plug-in takes its program and state on the message thread (a VST3
    // requires it, and some plug-ins check).  A cue's recall, made on the
    // cue lists' thread while it holds the message thread, goes there as a
    // message of its own: it runs as soon as that hold ends, before the
    // work of any later hold, which waits behind it in the message queue.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([target = juce::WeakReference<PluginContainer> (plugin), writeNowAndAfterPrepare]
        {
            if (auto* slot = target.get())
                writeNowAndAfterPrepare (*slot);
        });
        return true;
    }

    writeNowAndAfterPrepare (*plugin);
    return true;
}

void PluginSnapshot::applyFadeStep (PluginContainer* plugin, const juce::Array<float>& steps,
                                    const juce::HashMap<int, int>* parameterFilter)
{
    if (plugin == nullptr || plugin->getPlugin() == nullptr || ! hasParameters)
        return;

    const int count = juce::jmin (steps.size(), plugin->getNumParameters());
    for (int i = 0; i < count; ++i)
    {
        if (isExcluded (parameterFilter, i))
            continue;

        const float target = parameters[i]; // 0 beyond the stored values
        const float current = plugin->getParameter (i);
        float next = current + steps.getUnchecked (i);

        if (target < current)
            next = juce::jmax (next, target);
        else if (target > current)
            next = juce::jmin (next, target);
        else
            next = current; // already there: no step moves it away

        if (next != current)
            plugin->setParameter (i, next);
    }
}

void PluginSnapshot::copyFrom (const PluginSnapshot& other, bool keepOwnUid)
{
    chunk = other.chunk;
    parameters = other.parameters;
    hasParameters = other.hasParameters;
    name = other.name;
    updateTime = other.updateTime;
    pluginTypeId = other.pluginTypeId;
    loadedPreset = other.loadedPreset;

    if (! keepOwnUid)
        uId = other.uId;
}

//==============================================================================
juce::ValueTree PluginSnapshot::toValueTree() const
{
    juce::ValueTree tree (PluginSnapshotIds::PluginSnapshot);
    tree.setProperty (PluginSnapshotIds::name, name, nullptr);
    tree.setProperty (PluginSnapshotIds::uId, (juce::int64) uId, nullptr);
    tree.setProperty (PluginSnapshotIds::updateTime, updateTime, nullptr);
    tree.setProperty (PluginSnapshotIds::pluginTypeId, pluginTypeId, nullptr);
    tree.setProperty (PluginSnapshotIds::loadedPreset, loadedPreset, nullptr);

    juce::ValueTree values (PluginSnapshotIds::parameters);
    if (hasParameters)
        for (int i = 0; i < parameters.size(); ++i)
            values.setProperty (parameterKey (i), (double) parameters.getUnchecked (i), nullptr);
    tree.appendChild (values, nullptr);

    tree.setProperty (PluginSnapshotIds::chunkData, chunk, nullptr);
    return tree;
}

juce::Result PluginSnapshot::fromValueTree (const juce::ValueTree& tree, bool readUid)
{
    if (! tree.hasType (PluginSnapshotIds::PluginSnapshot))
        return juce::Result::fail ("The tree is not a plug-in snapshot.");

    double preset = 0.0, storedUid = 0.0;
    if (! processorSettingsContainer::readNumber (tree[PluginSnapshotIds::loadedPreset], preset)
        || (readUid && ! processorSettingsContainer::readNumber (tree[PluginSnapshotIds::uId], storedUid)))
        return juce::Result::fail ("The plug-in snapshot carries a program or id that is not a number.");

    // Parameter values first: one that is not a number refuses the whole snapshot.
    const auto values = tree.getChildWithName (PluginSnapshotIds::parameters);
    juce::Array<float> newParameters (parameters);
    if (values.isValid())
    {
        const int count = values.getNumProperties();
        if (newParameters.size() < count)
            newParameters.resize (count);

        for (int i = 0; i < count; ++i)
        {
            double value = 0.0;
            if (! processorSettingsContainer::readNumber (values[parameterKey (i)], value))
                return juce::Result::fail ("The plug-in snapshot carries a parameter value that is not a number.");
            newParameters.set (i, (float) juce::jlimit (0.0, 1.0, value));
        }
    }

    name = tree[PluginSnapshotIds::name].toString();
    pluginTypeId = tree[PluginSnapshotIds::pluginTypeId].toString();
    updateTime = tree[PluginSnapshotIds::updateTime].toString().getLargeIntValue();
    loadedPreset = (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                       (double) std::numeric_limits<int>::max(), preset);

    chunk.reset();
    if (const auto* block = tree[PluginSnapshotIds::chunkData].getBinaryData())
        chunk = *block;

    if (values.isValid())
    {
        parameters = newParameters;
        hasParameters = values.getNumProperties() > 0;
    }

    if (readUid)
        uId = (juce::uint32) (juce::int64) storedUid;

    return juce::Result::ok();
}

//==============================================================================
juce::Result PluginSnapshot::saveToFile (const juce::File& file) const
{
    juce::MemoryOutputStream out;
    toValueTree().writeToStream (out);
    return SafeFileWriter::write (file, out.getData(), out.getDataSize());
}

juce::Result PluginSnapshot::loadFromFile (const juce::File& file)
{
    juce::ValueTree tree;
    if (auto result = BinaryValueTreeReader::readFile (file, tree); result.failed())
        return result;

    return fromValueTree (tree, true);
}
