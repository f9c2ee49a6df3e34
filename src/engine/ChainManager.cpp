/*
 * Stores the graph and owner pointers and keeps the set of add/remove listeners, which is the
 * state its methods change. Listeners are held as raw pointers without ownership, so one that is
 * going away has to be taken out through removeListener first.
 */
#include "engine/ChainManager.h"
#include "engine/ProcessorChain.h"
#include "engine/Router.h"
#include "library/ProcessorAddRemoveListener.h"

// The initialisers follow the declaration order in the class, graph before owner, while the
// parameters come the other way round.
ChainManager::ChainManager (DataModule* ownerToUse, Router* graphToUse)
    : graph (graphToUse), owner (ownerToUse)
{
}

ChainManager::~ChainManager() = default;

ProcessorChain* ChainManager::createChain (const juce::String&, const juce::AudioProcessor::BusesLayout&, bool,
                                           const juce::ValueTree&, bool)
{
    return nullptr;
}

void ChainManager::userAddNewChain() {}
void ChainManager::removeChain (juce::WeakReference<ProcessorChain>, bool) {}
void ChainManager::duplicateChain (ProcessorChain*) {}
ProcessorChain* ChainManager::getNextChain (ProcessorChain* chain) const { return chain; }
ProcessorChain* ChainManager::getPreviousChain (ProcessorChain* chain) const { return chain; }
void ChainManager::alignGroupLatency (int) {}
void ChainManager::clearAllListening() {}
void ChainManager::showChainMenu (ProcessorChain*) {}
void ChainManager::writeToValueTree (juce::ValueTree&) const {}
void ChainManager::readFromValueTree (const juce::ValueTree&) {}
// Registering the same listener twice keeps one entry, so a single removeListener undoes it.
void ChainManager::addListener (ProcessorAddRemoveListener* listener) { listeners.addIfNotAlreadyThere (listener); }
void ChainManager::removeListener (ProcessorAddRemoveListener* listener) { listeners.removeAllInstancesOf (listener); }
void ChainManager::changeListenerCallback (juce::ChangeBroadcaster*) {}
