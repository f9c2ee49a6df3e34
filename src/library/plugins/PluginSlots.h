#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DataModule;
class PluginContainer;
class ProcessorChain;
class ProcessorIdAllocator;
class VrProcessorBase;

namespace juce
{
class PluginDescription;
} // namespace juce

/** The one place where plug-ins are loaded, added with default routing,
    restored from a stored tree, replaced, duplicated, inserted and
    removed.  The data module owns it and hands the operations that the
    engine sets off (a chain's load, a slot's context menu) on through its
    ProcessorHost side; the model and the user interface call it directly.

    A new slot is owned by its chain or by the graph (and listed among the
    plug-in manager's loaded ones); the add-and-remove listeners of the data
    module hear of every slot that comes or goes.  Plug-in and chain ids
    come from one allocator, the chain manager's, which checks every graph
    node and every slot in a chain (without an audio core, one of its own).
    Every question goes through the prompt service; the choice of a plug-in
    type through the user interface's chooser.  Message thread only. */
class PluginSlots
{
public:
    explicit PluginSlots (DataModule& owner);
    ~PluginSlots();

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
                                              bool newUid, ProcessorChain* chain);

    /** While off (a project being loaded, which names every plug-in it
        could not load in one message at its end), a plug-in that cannot be
        found or loaded is neither asked about nor reported on its own: it
        is only logged.  On by default. */
    void setAskingAboutMissingPlugins (bool shouldAsk) noexcept { askAboutMissingPlugins = shouldAsk; }
    bool isAskingAboutMissingPlugins() const noexcept { return askAboutMissingPlugins; }

    /** The stored "Plugin" trees that loadPluginFromValueTree could not
        load while it was not asking, in order; taking them empties the
        list. */
    std::vector<juce::ValueTree> takeTreesNotLoaded() { return std::exchange (treesNotLoaded, {}); }

    /** Why the plug-in of a stored "Plugin" tree did not load here, for the
        user: its known type's file is missing, or it is not among the known
        plug-ins and a plug-in scan would find its file, or it is not on
        this system at all. */
    juce::String describeWhyNotLoaded (const juce::ValueTree& tree);

    /** Asks the user for a known plug-in type in the user interface's
        plug-in chooser, pointing at the screen area (empty: the user
        interface places it); null when nothing was chosen, or when no
        chooser was given.  The result is the caller's own copy. */
    std::unique_ptr<juce::PluginDescription> choosePlugin (juce::Rectangle<int> screenArea);

    /** The user interface's plug-in chooser (empty: nothing can be chosen):
        asked with the screen area to point at and the chooser's size, where
        a size of 0 x 0 leaves it to the user interface (a share of the main
        window).  It offers the known types, leaving out excluded and hidden
        ones. */
    using PluginChooser =
        std::function<std::unique_ptr<juce::PluginDescription> (juce::Rectangle<int> screenArea, juce::Point<int> size)>;
    void setPluginChooser (PluginChooser chooser) { pluginChooser = std::move (chooser); }

    /** Asks as choosePlugin does, with a chooser of 600 x 600, then
        addPlugin into the graph, or into the chain (at its end). */
    PluginContainer* chooseAndAddPlugin (juce::Rectangle<int> screenArea, ProcessorChain* chain);

    /** With ask, the question "Remove plugin?" first.  Listeners hear
        processorRemoved, pending work gets 50 ms of the message loop, then
        the slot leaves the loaded list and its chain or the graph, which
        delete it.  A slot that went during the pause is only taken off the
        list. */
    void removePlugin (PluginContainer* plugin, bool ask);

    /** Swaps the plug-in for a new one of the given type (after the
        question "Do you want to replace the selected plugin?" when the
        setting "PluginReplacementConfirm" is on), keeping its id, name,
        state flags, gains and MIDI rules, and its place: its chain position,
        or as a graph node its audio and MIDI connections.  A type that fails
        to load leaves the old plug-in in place.  Listeners hear
        processorReplaced with the new one. */
    void replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType);

    /** A new instance of the source's type with the source's settings (its
        state, gains, MIDI rules and snapshots) and its own id and name. */
    PluginContainer* duplicatePlugin (PluginContainer* source, bool addToGraph, ProcessorChain* chain);

    /** Inside a chain: the copy goes to the chain's end; alone: a new graph
        node. */
    PluginContainer* duplicatePluginInPlace (PluginContainer* source);

    /** The inserted processor takes over the existing one's outputs (after
        it) or inputs (before it) and is wired to it channel by channel;
        nothing for a null inserted one. */
    void insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted);
    void insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted);

private:
    std::unique_ptr<juce::PluginDescription> askForPlugin (juce::Rectangle<int> screenArea, juce::Point<int> size);
    std::unique_ptr<juce::PluginDescription> findKnownPlugin (const juce::String& typeId,
                                                              const juce::String& typeName) const;
    ProcessorIdAllocator& getProcessorIds();
    bool askAboutMissingPlugins = true;
    std::vector<juce::ValueTree> treesNotLoaded;
    void applyDefaultRouting (PluginContainer& slot);

    DataModule& owner;
    PluginChooser pluginChooser;

    /** Without an audio core there is no chain manager to draw ids from. */
    std::unique_ptr<ProcessorIdAllocator> idsWithoutAudioCore;

    JUCE_DECLARE_NON_COPYABLE (PluginSlots)
};
