#pragma once

#include <functional>
#include <memory>

class ControllableHost;
class ListenProcessor;
class PluginContainer;
class ProcessorAddRemoveListener;
class ProcessorChain;
class VrProcessorBase;

namespace juce
{
class PluginDescription;
template <typename ValueType>
class Rectangle;
class ValueTree;
} // namespace juce

/** What the engine's processors, chains and audio core need of the model
    that owns them: the controller manager, the project option read when a
    processor is enabled, the listen logic and the selection, the listeners
    told about processors that join or leave, and the plug-in slot
    operations that a chain or a slot's context menu sets off.  The data
    module implements it and hands itself to the engine objects it makes;
    an engine object given none (null) skips all of this.  Message thread
    only, apart from getListenProcessor. */
class ProcessorHost
{
public:
    virtual ~ProcessorHost() = default;

    /** The controller manager that processors register with; may be null. */
    virtual ControllableHost* getControllableHost() const noexcept = 0;

    /** The project option "enabling a processor takes it out of bypass". */
    virtual bool isBypassSetWhenEnabled() const noexcept = 0;

    /** A processor's state flags or gains changed through its setters.
        Called from whatever thread called the setter: only sets a flag. */
    virtual void processorStateEdited() noexcept {}

    //==========================================================================
    virtual void setListening (VrProcessorBase* processor, bool on) = 0;
    virtual bool isListening (VrProcessorBase* processor) const = 0;
    virtual void selectProcessor (VrProcessorBase* processor) = 0;

    /** The listen bus; read by the audio and worker threads. */
    virtual ListenProcessor* getListenProcessor() const noexcept = 0;
    virtual void setListenProcessor (ListenProcessor* bus) noexcept = 0;

    //==========================================================================
    virtual void addProcessorAddRemoveListener (ProcessorAddRemoveListener* listener) = 0;
    virtual void removeProcessorAddRemoveListener (ProcessorAddRemoveListener* listener) = 0;
    virtual void callProcessorAddRemoveListeners (const std::function<void (ProcessorAddRemoveListener&)>& call) = 0;

    //==========================================================================
    virtual PluginContainer* loadPluginFromValueTree (const juce::ValueTree& tree, bool addToGraph, bool restoreUid,
                                                      bool newUid, ProcessorChain* chain) = 0;
    virtual std::unique_ptr<juce::PluginDescription> choosePlugin (juce::Rectangle<int> screenArea) = 0;
    virtual PluginContainer* chooseAndAddPlugin (juce::Rectangle<int> screenArea, ProcessorChain* chain) = 0;
    virtual void removePlugin (PluginContainer* plugin, bool ask) = 0;
    virtual void replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType) = 0;
    virtual PluginContainer* duplicatePluginInPlace (PluginContainer* source) = 0;
    virtual void insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted) = 0;
    virtual void insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted) = 0;
};
