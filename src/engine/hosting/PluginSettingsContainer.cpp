/*
 * Carries a hosted plug-in's settings between the live slot, memory and the project tree. Each
 * operation pairs the base class's processor part with a plug-in part, made of a PluginSnapshot, a
 * detached snapshot list tree and a view flag. captureFrom fills these from a slot and applyTo
 * puts state and list back, whereas recall applies only what a filter lets through and leaves the
 * list alone. Processors that are not a PluginContainer fail the dynamic_cast and get the base
 * part only.
 */
#include "engine/hosting/PluginSettingsContainer.h"

#include "engine/hosting/PluginContainer.h"
#include "engine/ids/PluginSnapshotIds.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SnapshotFilterIds.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "engine/processors/SnapshotFilter.h"

PluginSettingsContainer::PluginSettingsContainer() = default;

PluginSettingsContainer::PluginSettingsContainer (PluginContainer* plugin)
{
    // Inside a constructor this virtual call resolves to this class's own captureFrom, not to an
    // override in a derived class.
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
    // A ValueTree refers to shared data and a node has at most one parent, so a copy is attached
    // and the member stays independent of the written tree.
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
    PluginSnapshot newState;
    // Starting from the current state means that parameter values absent from the stored tree keep
    // their present ones, and that copying back later is harmless when no snapshot node was found.
    newState.copyFrom (state, false);
    juce::ValueTree newList;
    if (pluginTree.isValid())
    {
        const auto stateTree = pluginTree.getChildWithName (PluginSnapshotIds::PluginSnapshot);
        if (stateTree.isValid())
            if (const auto result = newState.fromValueTree (stateTree, true); result.failed())
                return result;

        newList = pluginTree.getChildWithName (PluginSnapshotIds::PluginSnapshotList);
        // The list is parsed into a temporary without a plug-in, purely to learn whether it is
        // usable.
        if (newList.isValid())
            if (const auto result = PluginSnapshotList (nullptr).fromValueTree (newList, true); result.failed())
                return result;
    }

    // Without the processor part the container then holds none, so that
    // applying it leaves the slot's id, name and state alone.
    if (const auto result = processorSettingsContainer::readFromValueTree (parent); result.failed())
        return result;

    if (pluginTree.isValid())
    {
        // Both parts have been accepted by now, so nothing from here on can fail and leave the
        // container half updated.
        state.copyFrom (newState, false);

        if (newList.isValid())
            snapshotList = newList.createCopy();

        // A missing property reads as a void var, which converts to false.
        useMinimalView = pluginTree[ProjectIds::useMinimalView];
    }

    return juce::Result::ok();
}

//==============================================================================
void PluginSettingsContainer::captureFrom (VrProcessorBase* processor)
{
    processorSettingsContainer::captureFrom (processor);

    if (auto* plugin = dynamic_cast<PluginContainer*> (processor))
    {
        // The two false arguments suppress the confirmation prompt and the change message. With no
        // plug-in loaded in the slot the call returns early and state keeps its earlier contents.
        state.updateFromPlugin (plugin, false, false);
        snapshotList = plugin->getSnapshotList().toValueTree();
    }
}

void PluginSettingsContainer::applyTo (VrProcessorBase* processor, bool restoreIdentity)
{
    processorSettingsContainer::applyTo (processor, restoreIdentity);

    if (auto* plugin = dynamic_cast<PluginContainer*> (processor))
    {
        plugin->getSnapshotList().fromValueTree (snapshotList, restoreIdentity);
        state.recallInto (plugin, true);
        plugin->notifyProcessorChanged();
    }
}

void PluginSettingsContainer::recall (VrProcessorBase* processor, const SnapshotFilter& filter)
{
    if (processor == nullptr)
        return;

    // A filtered aspect is one to leave out. Filtering pluginSettings skips the stored state
    // entirely, while filtering only pluginProgramChunk still writes the parameter values.
    if (! filter.isAspectFiltered (SnapshotFilterIds::pluginSettings))
        if (auto* plugin = dynamic_cast<PluginContainer*> (processor))
            state.recallInto (plugin, ! filter.isAspectFiltered (SnapshotFilterIds::pluginProgramChunk));

    applyStateTo (processor, filter, false);
}
