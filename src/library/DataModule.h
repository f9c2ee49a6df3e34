#pragma once

#include "engine/ProcessorHost.h"
#include "engine/graph/ProcessorIdAllocator.h"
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
class PluginContainer;
class PluginManager;
class ProcessorAddRemoveListener;
class ProcessorChain;
class Router;
class VrProcessorBase;
class VrProject;

namespace juce
{
class AudioThumbnailCache;
class Component;
class PluginDescription;
class PopupMenu;
class ValueTree;
} // namespace juce

/** The reference-counted root of the model.  It owns the managers of the
    rig: the controller manager, the plug-in manager, the audio core (with
    the graph, the router, the chain manager and the MIDI handler) and the
    cue list manager and the open project; the audio-cue engine joins it as
    a node of the graph, and the global snapshot list is given by its owner.  It keeps the list of
    processor add-and-remove listeners, which the chain manager tells about
    chains too, and it is the one place where plug-ins are loaded, added
    with default routing, restored from a stored tree, replaced, duplicated
    and removed.

    The main window and the root user-interface component hold it; when
    its last reference goes it stores the audio device set-up in
    "AudioMidiSettings.xml", closes the device and deletes the managers.

    Plug-in and chain ids come from one allocator, the chain manager's,
    which checks every graph node and every slot in a chain.  Every question
    goes through the prompt service.  Message thread only, apart from
    getListenProcessor. */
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

    //==========================================================================
    /** The listen logic.  Chains in solo-in-place mode: the chain is soloed
        (or no longer), every other chain solo-muted (or no longer).
        Otherwise pre-fade listening through the audio core, one processor
        at a time.  Switching off a processor that does not listen changes
        nothing, so it never silences another one's listening. */
    void setListening (VrProcessorBase* processor, bool on) override;

    /** In solo-in-place mode a chain listens while it is soloed; otherwise
        a processor's listen flag. */
    bool isListening (VrProcessorBase* processor) const override;

    /** The MIDI mute button: inverts the processor's MIDI mute; with the
        command key or the right mouse button held it mutes exclusively (see
        the overload). */
    void toggleMidiMute (VrProcessorBase* processor);

    /** Exclusive MIDI mute: the flag X turns on (or off again when the
        processor is not MIDI-muted now).  For a chain, its plug-ins get
        MIDI mute = not X and every other plug-in and chain X; for a plug-in,
        every other plug-in gets X and its own chain not X.  The processor
        itself ends with not X.  Without exclusive, a plain toggle. */
    void toggleMidiMute (VrProcessorBase* processor, bool exclusive);

    /** Makes the processor the only selected one (null is ignored); both
        the old and the new selection refresh their controller feedback. */
    void selectProcessor (VrProcessorBase* processor) override;

    /** The selected processor, or null. */
    VrProcessorBase* getSelectedProcessor() const;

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
    /** Instantiates the plug-in at the device's rate and block size (48000
        Hz and 512 samples without a device) with the first format that
        takes it, wraps it in a slot with the id uid (0 draws a new one),
        records its type among the recent ones and lists the slot as
        loaded.  With a chain the slot is marked as that chain's (the chain
        inserts it itself); with addToGraph it becomes a graph node.
        Listeners hear processorAdded.  A plug-in that cannot be
        instantiated is reported ("Error loading plugin", saying so when its
        file is missing) and gives null; nothing is then registered. */
    PluginContainer* loadPlugin (const juce::PluginDescription& description, int uid, bool addToGraph,
                                 ProcessorChain* chain);

    /** loadPlugin with a new id; a stand-alone graph node gets the default
        routing of the settings ("defaultInputPatchCh",
        "defaultOutputPatchCh", "defaultMidiPatchCh"); listeners hear
        processorAddedByUser. */
    PluginContainer* addPlugin (const juce::PluginDescription& description, bool addToGraph, ProcessorChain* chain);

    /** Loads the plug-in of a stored "Plugin" tree: looked up in the known
        plug-ins by its identifier, else by format, name and uid, else by
        format and descriptive name; else the user is asked for a
        replacement and, without one, told that it is missing (null; named
        by its stored "pluginName", or its identifier in trees without
        one).  The stored settings are put on the new slot; with restoreUid
        it takes the stored id and name, with newUid it gets a new id. */
    PluginContainer* loadPluginFromValueTree (const juce::ValueTree& tree, bool addToGraph, bool restoreUid,
                                              bool newUid, ProcessorChain* chain) override;

    /** Asks the user for a known plug-in type (leaving out excluded and
        hidden ones) in the plug-in chooser, pointing at the area or the
        anchor's screen bounds; null when nothing was chosen.  The result
        is the caller's own copy.  Until the user interface gives its
        chooser, a menu of the known types through the prompt service. */
    std::unique_ptr<juce::PluginDescription> choosePlugin (juce::Rectangle<int> screenArea);
    std::unique_ptr<juce::PluginDescription> choosePlugin (juce::Component* anchor) override;

    /** The user interface's plug-in chooser (empty: the menu above): asked
        with the screen area to point at and the chooser's size, where a
        size of 0 x 0 leaves it to the user interface (a share of the main
        window). */
    using PluginChooser =
        std::function<std::unique_ptr<juce::PluginDescription> (juce::Rectangle<int> screenArea, juce::Point<int> size)>;
    void setPluginChooser (PluginChooser chooser) { pluginChooser = std::move (chooser); }

    /** Asks as choosePlugin does, with a chooser of 600 x 600, then
        addPlugin into the graph, or into the chain (at its end). */
    PluginContainer* chooseAndAddPlugin (juce::Rectangle<int> screenArea, ProcessorChain* chain);
    PluginContainer* chooseAndAddPlugin (juce::Component* anchor, ProcessorChain* chain) override;

    /** Loaded plug-ins first (in load order), then chains (in chain order). */
    VrProcessorBase* findProcessorById (int id) const;

    /** With ask, the question "Remove plugin?" first.  Listeners hear
        processorRemoved, pending work gets 50 ms of the message loop, then
        the slot leaves the loaded list and its chain or the graph, which
        delete it.  A slot that went during the pause is only taken off the
        list. */
    void removePlugin (PluginContainer* plugin, bool ask) override;

    /** Empties the rig (project close): the graph's workers stop, every
        chain and every plug-in goes, nothing feeds the hardware outputs,
        the global snapshots and the cue lists are cleared and the
        controllers go back to their default map. */
    void removeAllProcessors();

    /** Swaps the plug-in for a new one of the given type (after the
        question "Do you want to replace the selected plugin?" when the
        setting "PluginReplacementConfirm" is on), keeping its id, name,
        state flags, gains and MIDI rules, and its place: its chain position,
        or as a graph node its audio and MIDI connections.  A type that fails
        to load leaves the old plug-in in place.  Listeners hear
        processorReplaced with the new one. */
    void replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType) override;

    /** A new instance of the source's type with the source's settings (its
        state, gains, MIDI rules and snapshots) and its own id and name. */
    PluginContainer* duplicatePlugin (PluginContainer* source, bool addToGraph, ProcessorChain* chain);

    /** Inside a chain: the copy goes to the chain's end; alone: a new graph
        node. */
    PluginContainer* duplicatePluginInPlace (PluginContainer* source) override;

    /** The inserted processor takes over the existing one's outputs (after
        it) or inputs (before it) and is wired to it channel by channel;
        nothing for a null inserted one. */
    void insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted) override;
    void insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted) override;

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

    std::unique_ptr<juce::PluginDescription> askForPlugin (juce::Rectangle<int> screenArea, juce::Point<int> size);
    std::unique_ptr<juce::PluginDescription> findKnownPlugin (const juce::String& typeId,
                                                              const juce::String& typeName) const;
    ProcessorIdAllocator& getProcessorIds();
    void applyDefaultRouting (PluginContainer& slot);
    void setSoloInPlace (ProcessorChain* chain, bool on);

    std::unique_ptr<ControllerManager> controllerManager;
    std::unique_ptr<PluginManager> pluginManager;
    std::unique_ptr<AudioCore> audioCore;
    // The audio-cue engine joins here with its own part.
    std::unique_ptr<CueListManager> cueListManager;
    std::unique_ptr<VrProject> project;
    std::unique_ptr<juce::AudioThumbnailCache> thumbnailCache;

    ProjectOptions projectOptions;
    bool exclusiveMidiMute = false;
    juce::WeakReference<VrProcessorBase> listeningProcessor; // without an audio core only
    juce::WeakReference<VrProcessorBase> selectedProcessor;
    std::atomic<ListenProcessor*> listenProcessor { nullptr };
    AudioCueEngine* audioCueEngine = nullptr;
    GlobalSnapshotList* globalSnapshotList = nullptr;
    PluginChooser pluginChooser;
    juce::Array<ProcessorAddRemoveListener*> addRemoveListeners;

    /** Without an audio core there is no chain manager to draw ids from. */
    std::unique_ptr<ProcessorIdAllocator> idsWithoutAudioCore;

    JUCE_DECLARE_NON_COPYABLE (DataModule)
};
