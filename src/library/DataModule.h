#pragma once

#include "engine/graph/ProcessorIdAllocator.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

class ControllerManager;
class ProcessorAddRemoveListener;
class Router;
class ListenProcessor;
class PluginContainer;
class ProcessorChain;
class VrProcessorBase;

namespace juce
{
class AudioPluginFormatManager;
class Component;
class KnownPluginList;
class PluginDescription;
class ValueTree;
} // namespace juce

/** The reference-counted root of the model.

    So far only what processors need of it: the controller manager, the two
    project options that change how processors behave, the listen logic,
    the listen bus, the processor selection and the plug-in operations of a
    slot's context menu.  The plug-in manager, the audio core, the project
    and the rest of the model come with the data module itself.  Message
    thread only, apart from getListenProcessor. */
class DataModule : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DataModule>;

    /** Builds its own controller manager unless one is given. */
    explicit DataModule (std::unique_ptr<ControllerManager> controllerManager = {});
    ~DataModule() override;

    ControllerManager* getControllerManager() const noexcept { return controllerManager.get(); }

    /** The project options ("projectSettings" of the project file). */
    struct ProjectOptions
    {
        bool setBypassWhenEnabled = false; // a disabled processor is bypassed instead of silenced
        bool useSIPmode = false;           // listen buttons solo chains in place
    };

    ProjectOptions& getProjectOptions() noexcept { return projectOptions; }
    const ProjectOptions& getProjectOptions() const noexcept { return projectOptions; }

    /** Pre-fade listening to a processor: at most one processor listens at
        a time, so every other listening processor is released first.
        Solo-in-place for chains comes with the chains. */
    void setListening (VrProcessorBase* processor, bool on);

    /** The state shown by listen buttons: the processor's listen flag. */
    bool isListening (VrProcessorBase* processor) const;

    /** Makes the processor the only selected one (null is ignored); both
        the old and the new selection refresh their controller feedback. */
    void selectProcessor (VrProcessorBase* processor);

    /** The selected processor, or null. */
    VrProcessorBase* getSelectedProcessor() const;

    /** The listen bus (graph node 158) that a listened processor copies its
        pre-fader signal into; null until one is set.  Read by the audio and
        worker threads; the bus outlives every processor that feeds it. */
    ListenProcessor* getListenProcessor() const noexcept { return listenProcessor.load (std::memory_order_acquire); }
    void setListenProcessor (ListenProcessor* bus) noexcept { listenProcessor.store (bus, std::memory_order_release); }

    //==========================================================================
    /** The plug-in operations that a plug-in slot's context menu asks for.
        They need the plug-in manager, the graph and the router, which come
        with the data module itself: until then they change nothing, choose
        nothing and return null. */
    std::unique_ptr<juce::PluginDescription> choosePlugin (juce::Component* anchor);
    PluginContainer* chooseAndAddPlugin (juce::Component* anchor, ProcessorChain* chain);
    void insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted);
    void insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted);
    void replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType);
    PluginContainer* duplicatePluginInPlace (PluginContainer* source);
    void removePlugin (PluginContainer* plugin, bool ask);

    //==========================================================================
    /** Loading plug-in slots.  Until the plug-in manager comes, the data
        module keeps the plug-in formats (in PluginFormatList order) and the
        known-plug-in list that stored plug-ins are looked up in. */
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return *formatManager; }
    juce::KnownPluginList& getKnownPlugins() noexcept { return *knownPlugins; }

    /** The graph that plug-ins loaded with addToGraph join; none until the
        audio core sets it. */
    void setRouter (Router* routerToUse) noexcept { router = routerToUse; }

    /** Instantiates the plug-in at 48000 Hz and 512 samples and wraps it in
        a slot with the id uid (0 draws a new one).  With a chain the slot is
        marked as that chain's (the chain inserts it itself); with addToGraph
        and a router it becomes a graph node.  Listeners hear processorAdded.
        A plug-in that cannot be instantiated is reported ("Error loading
        plugin") and gives null. */
    PluginContainer* loadPlugin (const juce::PluginDescription& description, int uid, bool addToGraph,
                                 ProcessorChain* chain);

    /** Loads the plug-in of a stored "Plugin" tree: looked up in the known
        plug-ins by its identifier, else by format, name and uid, else by
        format and descriptive name; else the user is asked for a
        replacement and, without one, told that it is missing (null).  The
        stored settings are put on the new slot; with restoreUid it takes
        the stored id and name, with newUid it gets a new id. */
    PluginContainer* loadPluginFromValueTree (const juce::ValueTree& tree, bool addToGraph, bool restoreUid,
                                              bool newUid, ProcessorChain* chain);

    /** Told about processors that join or leave, last registered first. */
    void addProcessorAddRemoveListener (ProcessorAddRemoveListener* listener);
    void removeProcessorAddRemoveListener (ProcessorAddRemoveListener* listener);

private:
    std::unique_ptr<juce::PluginDescription> findKnownPlugin (const juce::String& typeId,
                                                              const juce::String& typeName) const;

    std::unique_ptr<ControllerManager> controllerManager;
    ProjectOptions projectOptions;
    juce::WeakReference<VrProcessorBase> listeningProcessor;
    juce::WeakReference<VrProcessorBase> selectedProcessor;
    std::atomic<ListenProcessor*> listenProcessor { nullptr };

    std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    std::unique_ptr<juce::KnownPluginList> knownPlugins;
    Router* router = nullptr;
    ProcessorIdAllocator pluginIds;
    juce::Array<ProcessorAddRemoveListener*> addRemoveListeners;

    JUCE_DECLARE_NON_COPYABLE (DataModule)
};
