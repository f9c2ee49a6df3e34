#include "engine/hosting/PluginSettingsContainer.h"

#include "engine/hosting/PluginContainer.h"
#include "engine/ids/PluginSnapshotIds.h"
#include "base/ProgramSettings.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "library/snapshots/SnapshotFilter.h"
#include <limits>

namespace
{
juce::Identifier parameterKey (int index) { return juce::Identifier ("P" + juce::String (index)); }
} // namespace

PluginSettingsContainer::PluginSettingsContainer() = default;

PluginSettingsContainer::PluginSettingsContainer (PluginContainer* plugin)
{
    captureFrom (plugin);
}

PluginSettingsContainer::~PluginSettingsContainer() = default;

//==============================================================================
void PluginSettingsContainer::writeToValueTree (juce::ValueTree& parent) const
{
    if (! parent.isValid())
        return;

    processorSettingsContainer::writeToValueTree (parent);

    juce::ValueTree pluginTree (ProjectIds::Plugin);
    pluginTree.appendChild (state.toValueTree(), nullptr);
    if (snapshotList.isValid())
        pluginTree.appendChild (snapshotList.createCopy(), nullptr);
    pluginTree.setProperty (ProjectIds::useMinimalView, useMinimalView, nullptr);
    parent.appendChild (pluginTree, nullptr);
}

juce::Result PluginSettingsContainer::readPluginTree (const juce::ValueTree& parent)
{
    const auto processorPart = parent.getChildWithName (ProjectIds::ProcessorSettingsContainer);
    const auto pluginTree = parent.getChildWithName (ProjectIds::Plugin);
    if (! processorPart.isValid() && ! pluginTree.isValid())
        return juce::Result::fail ("The tree holds no plug-in settings.");

    // The plug-in part is checked before anything is taken.
    PluginState newState = state;
    if (pluginTree.isValid())
    {
        const auto stateTree = pluginTree.getChildWithName (PluginSnapshotIds::PluginSnapshot);
        if (stateTree.isValid())
        {
            const auto result = newState.fromValueTree (stateTree, true);
            if (result.failed())
                return result;
        }
    }

    // Without the processor part the container then holds none, so that
    // applying it leaves the slot's id, name and state alone.
    if (const auto result = processorSettingsContainer::readFromValueTree (parent); result.failed())
        return result;

    if (pluginTree.isValid())
    {
        state = newState;

        const auto list = pluginTree.getChildWithName (PluginSnapshotIds::PluginSnapshotList);
        if (list.isValid())
            snapshotList = list.createCopy();

        useMinimalView = pluginTree[ProjectIds::useMinimalView];
    }

    return juce::Result::ok();
}

//==============================================================================
void PluginSettingsContainer::captureFrom (VrProcessorBase* processor)
{
    processorSettingsContainer::captureFrom (processor);

    if (auto* plugin = dynamic_cast<PluginContainer*> (processor))
        state.updateFromPlugin (*plugin);
}

void PluginSettingsContainer::applyTo (VrProcessorBase* processor, bool restoreIdentity)
{
    processorSettingsContainer::applyTo (processor, restoreIdentity);

    if (auto* plugin = dynamic_cast<PluginContainer*> (processor))
    {
        state.recallInto (*plugin, true);
        plugin->notifyProcessorChanged();
    }
}

void PluginSettingsContainer::recall (VrProcessorBase* processor, const SnapshotFilter& filter)
{
    if (processor == nullptr)
        return;

    if (! filter.isAspectFiltered (SnapshotFilterIds::pluginSettings))
        if (auto* plugin = dynamic_cast<PluginContainer*> (processor))
            state.recallInto (*plugin, ! filter.isAspectFiltered (SnapshotFilterIds::pluginProgramChunk));

    applyStateTo (processor, filter, false);
}

//==============================================================================
void PluginSettingsContainer::PluginState::updateFromPlugin (PluginContainer& plugin)
{
    if (plugin.getPlugin() == nullptr)
        return; // a slot whose plug-in is missing keeps what was stored for it

    pluginTypeId = plugin.getPluginIdentifier();
    updateTime = juce::Time::currentTimeMillis();

    chunk.reset();
    plugin.getStateInformation (chunk);

    const int numParameters = plugin.getNumParameters();
    parameters.resize (numParameters);
    for (int i = 0; i < numParameters; ++i)
        parameters.set (i, plugin.getParameter (i));

    if (plugin.getNumPrograms() > 0)
        loadedPreset = plugin.getCurrentProgram();

    hasParameters = true;
}

bool PluginSettingsContainer::PluginState::recallInto (PluginContainer& plugin, bool loadChunk)
{
    // A slot whose plug-in is missing would only shrink the stored values.
    if (plugin.getPlugin() == nullptr || plugin.isIsolated())
        return false;

    if (! pluginTypesMatch (pluginTypeId, plugin.getPluginIdentifier())
        && ! ProgramSettings::get().getBoolValue (SettingsKeys::forceSnapshots, SettingsKeys::Defaults::forceSnapshots))
        return false;

    if (loadChunk)
    {
        if (juce::isPositiveAndBelow (loadedPreset, plugin.getNumPrograms()))
            plugin.setCurrentProgram (loadedPreset);

        // An empty chunk is no state: some plug-ins reset themselves on it.
        if (chunk.getSize() > 0 && chunk.getSize() <= (size_t) std::numeric_limits<int>::max())
            plugin.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    const int numParameters = plugin.getNumParameters();
    if (parameters.size() != numParameters)
    {
        const int oldSize = parameters.size();
        parameters.resize (numParameters);
        for (int i = oldSize; i < numParameters; ++i)
            parameters.set (i, 0.0f);
    }

    if (hasParameters)
        for (int i = 0; i < numParameters; ++i)
            plugin.setParameter (i, parameters.getUnchecked (i));

    return true;
}

juce::ValueTree PluginSettingsContainer::PluginState::toValueTree() const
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

juce::Result PluginSettingsContainer::PluginState::fromValueTree (const juce::ValueTree& tree, bool readUid)
{
    if (! tree.hasType (PluginSnapshotIds::PluginSnapshot))
        return juce::Result::fail ("The tree is not a plug-in state.");

    double preset = 0.0, storedUid = 0.0;
    if (! readNumber (tree[PluginSnapshotIds::loadedPreset], preset)
        || (readUid && ! readNumber (tree[PluginSnapshotIds::uId], storedUid)))
        return juce::Result::fail ("The plug-in state carries a program or id that is not a number.");

    // Parameter values first: one that is not a number refuses the whole state.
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
            if (! readNumber (values[parameterKey (i)], value))
                return juce::Result::fail ("The plug-in state carries a parameter value that is not a number.");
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
