#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

class ControllerManager;
class ListenProcessor;
class PluginContainer;
class ProcessorChain;
class VrProcessorBase;

namespace juce
{
class Component;
class PluginDescription;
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

private:
    std::unique_ptr<ControllerManager> controllerManager;
    ProjectOptions projectOptions;
    juce::WeakReference<VrProcessorBase> listeningProcessor;
    juce::WeakReference<VrProcessorBase> selectedProcessor;
    std::atomic<ListenProcessor*> listenProcessor { nullptr };

    JUCE_DECLARE_NON_COPYABLE (DataModule)
};
