#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class DataModule;
class ProcessorAddRemoveListener;
class ProcessorChain;
class Router;

/** The project's signal chains: creates them with their processor ids and
    puts them into the graph, adds chains for the user, removes, duplicates
    and orders them, aligns the latency of time-align groups, stores them in
    the project and in single "*.chain" files.  The graph owns the chains;
    this keeps them in creation order.  Message thread only. */
class ChainManager : public juce::ChangeListener,
                     public juce::ChangeBroadcaster
{
public:
    ChainManager (DataModule* owner, Router* graph);
    ~ChainManager() override;

    ProcessorChain* createChain (const juce::String& name, const juce::AudioProcessor::BusesLayout& layout,
                                 bool restoreState, const juce::ValueTree& state, bool keepIds);
    void userAddNewChain();
    void removeChain (juce::WeakReference<ProcessorChain> chain, bool ask);
    void duplicateChain (ProcessorChain* chain);

    ProcessorChain* getNextChain (ProcessorChain* chain) const;
    ProcessorChain* getPreviousChain (ProcessorChain* chain) const;

    void alignGroupLatency (int group);

    /** Clears the listening flag of every plug-in slot of every chain, each
        told through processorChanged. */
    void clearAllListening();

    void showChainMenu (ProcessorChain* chain);

    void writeToValueTree (juce::ValueTree& chainsTree) const;
    void readFromValueTree (const juce::ValueTree& chainsTree);

    int getNumChains() const noexcept { return chains.size(); }
    ProcessorChain* getChain (int index) const noexcept { return chains[index]; }

    void addListener (ProcessorAddRemoveListener* listener);
    void removeListener (ProcessorAddRemoveListener* listener);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::Array<ProcessorChain*> chains;
    Router* graph = nullptr;
    DataModule* owner = nullptr;
    juce::Array<ProcessorAddRemoveListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainManager)
};
