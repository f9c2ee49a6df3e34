/*
 * Keeps a dock panel in step with the plug-in selection. A selection message detaches the old
 * processor, attaches the first selected one and ends in refresh, which fills or empties the
 * panel. The raw pointer processor serves the subclasses, while attached is a weak reference to
 * the same object that turns null on deletion, so comparing the two tells a live processor from a
 * deleted one.
 */
#include "ui/plugins/PluginEditorBase.h"
#include "engine/hosting/PluginContainer.h"
#include "ui/plugins/PluginWindowManager.h"

PluginEditorBase::PluginEditorBase (PluginWindowManager& manager, DataModule* module)
    : windowManager (manager), dataModule (module)
{
    windowManager.pluginSelection.addChangeListener (this);
}

PluginEditorBase::~PluginEditorBase()
{
    windowManager.pluginSelection.removeChangeListener (this);

    // A subclass normally detaches in its own destructor; this only drops
    // the listener, as processorDetached can no longer reach the subclass.
    if (attached != nullptr)
        attached->removeProcessorListener (this);
}

void PluginEditorBase::detachProcessor()
{
    if (processor == nullptr)
        return;

    if (attached != nullptr)
    {
        processor->removeProcessorListener (this);
        processorDetached();
    }

    plugin = nullptr;
    processor = nullptr;
    attached = nullptr;
}

bool PluginEditorBase::dropDeletedProcessor()
{
    // A set processor with a null attached means that the object died while it was shown.
    if (processor == nullptr || attached != nullptr)
        return false;

    detachProcessor();
    refresh();
    return true;
}

void PluginEditorBase::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &windowManager.pluginSelection)
        return;

    dropDeletedProcessor();

    auto* selected = windowManager.pluginSelection.getFirst();

    detachProcessor();

    if (selected != nullptr)
    {
        processor = selected;
        attached = selected;
        // Stays null for a processor that is no PluginContainer; refresh then shows the empty
        // state unless acceptsAnyProcessor is set.
        plugin = dynamic_cast<PluginContainer*> (selected);
        processor->addProcessorListener (this);
        processorAttached();
    }

    refresh();
}

void PluginEditorBase::refresh()
{
    if (processor != nullptr && (plugin != nullptr || acceptsAnyProcessor))
        updateContent();
    else
        showEmpty();
}

void PluginEditorBase::processorContentChanged (VrProcessorBase*, int changeType)
{
    if (changeType == 0)
        updateContent();
}
