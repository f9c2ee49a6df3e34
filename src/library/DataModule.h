#pragma once

#include "engine/ProcessorHost.h"
#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <functional>
#include <memory>

class AudioCore;
class AudioCueEngine;
class ControllerManager;
class CueListManager;
class GlobalSnapshotList;
class ListenProcessor;
class ListenSoloMute;
class PluginContainer;
class PluginManager;
class PluginSlots;
class ProcessorAddRemoveListener;
class ProcessorChain;
class Router;
class VrProcessorBase;
class VrProject;

namespace juce
{
class AudioThumbnailCache;
class PluginDescription;
class ValueTree;
} // namespace juce

/** The reference-counted root of the model.  It owns the managers of the
    rig: the controller manager, the plug-in manager, the audio core (with
    the graph, the router, the chain manager and the MIDI handler) and the
    cue list manager and the open project; the audio-cue engine joins it as
    a node of the graph, and the global snapshot list is given by its owner.
    It keeps the list of processor add-and-remove listeners, which the chain
    manager tells about chains too, and owns the plug-in slot operations
    (PluginSlots) and the listen, solo and MIDI-mute logic (ListenSoloMute),
    with which it answers the engine's calls (ProcessorHost).

    The main window and the root user-interface component hold it; when
    its last reference goes it stores the audio device set-up in
    "AudioMidiSettings.xml", closes the device and deletes the managers.

    Every question goes through the prompt service.  Message thread only,
    apart from getListenProcessor. */
class DataModule : public juce::ReferenceCountedObject,
                   public ProcessorHost
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DataModule>;

    /** The program's data module (start-up): builds the controller manager,
        takes the plug-in manager and builds the audio core, whose engine
        stays silent until the router is resumed. */
    explicit DataModule (std::unique_ptr<PluginManager> pluginManager);

    /** A data module without an audio core, for tests of engine parts that
        make their own graph or chain manager: its plug-in manager keeps its
        lists in memory, plug-ins join no graph, and the listen logic only
        keeps one processor listening.  makeControllerManager (when given)
        makes its controller manager. */
    static Ptr createWithoutAudioCore (std::function<std::unique_ptr<ControllerManager> (DataModule&)>
                                           makeControllerManager = {});

    /** Stores the device set-up, closes the device and deletes the managers. */
    ~DataModule() override;

    /** The data module behind an engine object's owner (null for none, or
        for an owner that is not a data module). */
    static DataModule* fromHost (ProcessorHost* host) noexcept { return dynamic_cast<DataModule*> (host); }

    ControllerManager* getControllerManager() const noexcept { return controllerManager.get(); }
    ControllableHost* getControllableHost() const noexcept override;
    CueListManager& getCueListManager() const noexcept { return *cueListManager; }
    PluginManager& getPluginManager() const noexcept { return *pluginManager; }
    /** Null only for a data module made without one. */
    AudioCore* getAudioCore() const noexcept { return audioCore.get(); }
    VrProject& getProject() const noexcept { return *project; }
    /** The shared cache of audio-file waveform thumbnails (50 entries). */
    juce::AudioThumbnailCache& getThumbnailCache() const noexcept { return *thumbnailCache; }
    /** The audio core's router, or null. */
    Router* getRouter() const noexcept;

    /** The file that keeps the audio device set-up between runs, in the
        application-support folder. */
    static juce::File getDeviceSettingsFile();

    /** Writes the audio core's device set-up to that file (nothing without
        an audio core); a failure goes to the debug log and the result says
        why.  The data module writes it again when it goes. */
    juce::Result saveDeviceSettings() const;

    /** Opens the audio device stored in "AudioMidiSettings.xml" (the
        default device when there is none or it cannot be read). */
    void initialiseDevices();

    /** The project options ("projectSettings" of the project file). */
    struct ProjectOptions
    {
        bool setBypassWhenEnabled = false; // a disabled processor is bypassed instead of silenced
        bool useSIPmode = false;           // listen buttons solo chains in place
    };

    ProjectOptions& getProjectOptions() noexcept { return projectOptions; }
    const ProjectOptions& getProjectOptions() const noexcept { return projectOptions; }
    bool isBypassSetWhenEnabled() const noexcept override { return projectOptions.setBypassWhenEnabled; }

    /** Processor flags and gains changed through their setters, from any
        thread: the project collects the mark on the message thread. */
    void processorStateEdited() noexcept override { processorsEdited.store (true); }
    bool takeProcessorEdits() noexcept { return processorsEdited.exchange (false); }
    bool hasProcessorEdits() const noexcept { return processorsEdited.load(); }

    /** The listen, solo and MIDI-mute logic and the selection. */
    ListenSoloMute& getListenSoloMute() noexcept { return *listenSoloMute; }

    /** Loading, adding, replacing, duplicating and removing plug-in slots. */
    PluginSlots& getPluginSlots() noexcept { return *pluginSlots; }

    /** The listen bus (graph node 158) that a listened processor copies its
        pre-fader signal into; null until the audio core sets it.  Read by
        the audio and worker threads; the bus outlives every processor that
        feeds it. */
    ListenProcessor* getListenProcessor() const noexcept override { return listenProcessor.load (std::memory_order_acquire); }
    void setListenProcessor (ListenProcessor* bus) noexcept override { listenProcessor.store (bus, std::memory_order_release); }

    /** The audio-cue engine (graph node 159, owned by the graph); a data
        module without an audio core has one only when a test sets it. */
    AudioCueEngine* getAudioCueEngine() const noexcept { return audioCueEngine; }
    void setAudioCueEngine (AudioCueEngine* engine) noexcept { audioCueEngine = engine; }

    /** The project's global snapshot list (global snapshot cues recall
        through it); null until its owner sets it. */
    GlobalSnapshotList* getGlobalSnapshotList() const noexcept { return globalSnapshotList; }
    void setGlobalSnapshotList (GlobalSnapshotList* list) noexcept { globalSnapshotList = list; }

    //==========================================================================
    /** Loaded plug-ins first (in load order), then chains (in chain order). */
    VrProcessorBase* findProcessorById (int id) const;

    /** Empties the rig (project close): the graph's workers stop, every
        chain and every plug-in goes, nothing feeds the hardware outputs,
        the global snapshots and the cue lists are cleared and the
        controllers go back to their default map. */
    void removeAllProcessors();

    //==========================================================================
    /** Told about processors and chains that join or leave, last registered
        first. */
    void addProcessorAddRemoveListener (ProcessorAddRemoveListener* listener) override;
    void removeProcessorAddRemoveListener (ProcessorAddRemoveListener* listener) override;

    /** Calls every add-and-remove listener, from the last registered to the
        first (a listener may remove itself or others during the call). */
    void callProcessorAddRemoveListeners (const std::function<void (ProcessorAddRemoveListener&)>& call) override;

private:
    DataModule (const std::function<std::unique_ptr<ControllerManager> (DataModule&)>& makeControllerManager,
                std::unique_ptr<PluginManager> pluginManager, bool withAudioCore);

    // ProcessorHost: the engine's calls, answered by the listen logic and
    // the plug-in slots.
    void setListening (VrProcessorBase* processor, bool on) override;
    bool isListening (VrProcessorBase* processor) const override;
    void selectProcessor (VrProcessorBase* processor) override;
    PluginContainer* loadPluginFromValueTree (const juce::ValueTree& tree, bool addToGraph, bool restoreUid,
                                              bool newUid, ProcessorChain* chain) override;
    std::unique_ptr<juce::PluginDescription> choosePlugin (juce::Rectangle<int> screenArea) override;
    PluginContainer* chooseAndAddPlugin (juce::Rectangle<int> screenArea, ProcessorChain* chain) override;
    void removePlugin (PluginContainer* plugin, bool ask) override;
    void replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType) override;
    PluginContainer* duplicatePluginInPlace (PluginContainer* source) override;
    void insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted) override;
    void insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted) override;

    std::unique_ptr<ControllerManager> controllerManager;
    std::unique_ptr<PluginManager> pluginManager;
    std::unique_ptr<AudioCore> audioCore;
    // The audio-cue engine joins here with its own part.
    std::unique_ptr<CueListManager> cueListManager;
    std::unique_ptr<VrProject> project;
    std::unique_ptr<juce::AudioThumbnailCache> thumbnailCache;

    ProjectOptions projectOptions;
    std::atomic<ListenProcessor*> listenProcessor { nullptr };
    std::atomic<bool> processorsEdited { false };
    AudioCueEngine* audioCueEngine = nullptr;
    GlobalSnapshotList* globalSnapshotList = nullptr;
    juce::Array<ProcessorAddRemoveListener*> addRemoveListeners;
    std::unique_ptr<ListenSoloMute> listenSoloMute;
    std::unique_ptr<PluginSlots> pluginSlots;

    JUCE_DECLARE_NON_COPYABLE (DataModule)
};
