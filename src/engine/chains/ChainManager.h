#pragma once

#include "engine/graph/ProcessorIdAllocator.h"
#include <juce_audio_processors/juce_audio_processors.h>

class ProcessorHost;
class ProcessorAddRemoveListener;
class ProcessorChain;
class Router;

/** The project's signal chains: creates them with their processor ids and
    puts them into the graph, adds chains for the user, removes, duplicates
    and orders them, aligns the latency of time-align groups, stores them in
    the project and in single "*.chain" files.  The graph owns the chains;
    this keeps them in creation order.  Message thread only. */
class ChainSettingsEditor;
class ListenProcessor;

class ChainManager : public juce::ChangeListener,
                     public juce::ChangeBroadcaster
{
public:
    ChainManager (ProcessorHost* owner, Router* graph);
    ~ChainManager() override;

    ProcessorChain* createChain (const juce::String& name, const juce::AudioProcessor::BusesLayout& layout,
                                 bool restoreState, const juce::ValueTree& state, bool keepIds);
    /** The dialog that asks for chain settings (null: adding chains and
        the menu's "Settings" do nothing).  The caller keeps ownership. */
    void setSettingsEditor (ChainSettingsEditor* editor) noexcept { settingsEditor = editor; }

    /** The listen bus that every chain (and its slots) feeds while
        listening; given to the chains there are and to every new one. */
    void setListenBus (ListenProcessor* bus);

    /** Asks for the settings of new chains and adds them. */
    void userAddNewChain();
    void removeChain (juce::WeakReference<ProcessorChain> chain, bool ask);
    void duplicateChain (ProcessorChain* chain);

    ProcessorChain* getNextChain (ProcessorChain* chain) const;
    ProcessorChain* getPreviousChain (ProcessorChain* chain) const;

    void alignGroupLatency (int group);

    /** Clears the listening flag of every plug-in slot of every chain, each
        told through processorChanged. */
    void clearAllListening();

    /** Carries out an item of the chain's context menu (built by the user
        interface): settingsItem edits the chain's settings, removeItem asks
        and removes it, duplicateItem duplicates it, saveToFileItem and
        loadFromFileItem ask for a "*.chain" file (through the prompt
        service) and save or load it.  Any other id (0: a dismissed menu)
        does nothing. */
    void performChainMenuItem (ProcessorChain* chain, int itemId);

    enum ChainMenuItem
    {
        settingsItem = 1,
        removeItem = 2,
        duplicateItem = 3,
        saveToFileItem = 4,
        loadFromFileItem = 5
    };

    /** Writes the chain as a "*.chain" file (XML, root "VelarionChain")
        through a temporary file, so a failed write keeps the old file; a
        failure is also shown to the user. */
    juce::Result saveChainToFile (ProcessorChain* chain, const juce::File& file);

    /** Replaces the chain's settings and plug-ins by those of a chain file
        (new plug-in instances with new ids; the chain keeps its own id,
        name and order).  Whatever the root is called, the file must hold a
        "ChainSettings" or "ChainPlugins" node that can be read: otherwise
        the chain is left as it was and the user is told.  The file is read
        whole (XmlFileReader) and every setting of the chain and of its
        plug-ins is checked before the chain changes; values limited to
        their range are listed to the user after the load. */
    juce::Result loadChainFromFile (ProcessorChain* chain, const juce::File& file);

    void writeToValueTree (juce::ValueTree& chainsTree) const;
    void readFromValueTree (const juce::ValueTree& chainsTree);

    int getNumChains() const noexcept { return chains.size(); }
    ProcessorChain* getChain (int index) const noexcept { return chains[index]; }

    /** Chains that are added, added by the user or removed are announced
        to the data module's processor add-and-remove listeners: these
        register there (without a data module nothing is told). */
    void addListener (ProcessorAddRemoveListener* listener);
    void removeListener (ProcessorAddRemoveListener* listener);

    /** The one allocator of processor ids: new chains and the data module's
        new plug-in slots draw from it, so no two share an id while any
        graph node or slot in a chain holds it. */
    ProcessorIdAllocator& getProcessorIds() noexcept { return processorIds; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    /** The id a new chain gets: the stored one when asked to keep it and it
        is free, else a new one. */
    int chooseChainId (bool keepStoredId, const juce::ValueTree& state);
    bool isIdInUse (int id) const;
    void tellListeners (const std::function<void (ProcessorAddRemoveListener&)>& call);

    juce::Array<ProcessorChain*> chains;
    Router* graph = nullptr;
    ProcessorHost* owner = nullptr;
    ChainSettingsEditor* settingsEditor = nullptr;
    ListenProcessor* listenBus = nullptr;
    ProcessorIdAllocator processorIds;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChainManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainManager)
};
