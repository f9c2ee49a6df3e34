/*
 * Builds, removes, copies and stores the signal chains of a project and keeps the plain pointer
 * list, the graph nodes and the order indices in step with one another. New chains from the add
 * dialog, a duplicate and a project load pass through createChain, which picks an id, puts the
 * chain into the list and the graph, tells the listeners and only then reads stored state. Removal
 * runs the other way round and holds the chain through a weak reference, because prompts and
 * listeners may delete it on the way. Chain files are read and checked completely before the chain
 * they are meant for is touched. Listeners are not kept here but reached through the owner, so
 * without one those calls do nothing.
 */
#include "engine/chains/ChainManager.h"
#include "base/XmlFileReader.h"
#include "engine/chains/ChainSettingsEditor.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/hosting/RemovalPause.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/ids/ProjectIds.h"
#include "engine/routing/Router.h"
#include "base/SafeFileWriter.h"
#include "engine/chains/ChainSettingsContainer.h"
#include "engine/ProcessorHost.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "base/PromptService.h"

namespace
{
// Stand in for the device's rate and block size while there is no graph, or while the graph
// reports zero for either of them.
constexpr double defaultSampleRate = 48000.0;
constexpr int defaultBlockSize = 512;

/** The part of a stored chain that holds its id. */
juce::ValueTree storedIdentityOf (const juce::ValueTree& state)
{
    // A missing child gives an invalid tree, and looking inside that gives another invalid one, so
    // callers need no check before reading a property. The result shares its data with the tree
    // passed in: setting a property on it changes that tree.
    return state.getChildWithName (ProjectIds::ChainSettings).getChildWithName (ProjectIds::ProcessorSettingsContainer);
}
} // namespace

// The allocator asks back through this callback whether an id is taken, so it sees the graph and
// the chains as they are at the time of each call. It is the last member declared, so the list and
// the graph pointer it depends on are set up before it.
ChainManager::ChainManager (ProcessorHost* ownerToUse, Router* graphToUse)
    : graph (graphToUse), owner (ownerToUse), processorIds ([this] (int id) { return isIdInUse (id); })
{
}

ChainManager::~ChainManager()
{
    // Chains hold a weak reference to this manager in their group aligner. Clearing it first makes
    // a late call from a chain find null instead of a half-destroyed object. The chains themselves
    // are not deleted here, as the graph owns them.
    masterReference.clear();
}

//==============================================================================
bool ChainManager::isIdInUse (int id) const
{
    // A chain's own id is found here, since createChain registers the chain as a graph node under
    // that id. Plug-in slots are looked up in the loop below.
    if (graph != nullptr && graph->getNodeForId ((juce::uint32) id) != nullptr)
        return true;

    for (auto* chain : chains)
        for (int i = 0; i < chain->getNumPlugins(); ++i)
            if (chain->getPlugin (i)->getProcessorId() == id)
                return true;

    return false;
}

// Must run before the new chain joins the list and the graph, so that the id is tested only
// against the others.
int ChainManager::chooseChainId (bool keepStoredId, const juce::ValueTree& state)
{
    if (keepStoredId)
    {
        // Read as 64 bits so that the range test sees the whole number. A stored 4294967301, for
        // example, would turn into 5 if narrowed to int first; here it is above 0x7fffffff, the
        // largest int, and is refused. A missing property reads as 0.
        const auto stored = storedIdentityOf (state)[ProjectIds::id].toString().getLargeIntValue();

        // A stored id already in use would replace that node in the graph:
        // such a chain (or one without a stored id) gets a new id instead.
        if (stored >= ProcessorIdAllocator::firstProcessorId && stored <= 0x7fffffff && ! isIdInUse ((int) stored))
            return processorIds.drawPluginId ((int) stored);

        juce::Logger::writeToLog ("Chain stored without a usable id gets a new one");
    }

    return processorIds.drawChainId();
}

// The order of steps matters: the chain has its rate, id, name and router before the graph and the
// listeners get to see it, and its stored state comes last. The returned pointer is for use only,
// not for deleting.
ProcessorChain* ChainManager::createChain (const juce::String& name, const juce::AudioProcessor::BusesLayout&,
                                           bool restoreState, const juce::ValueTree& state, bool keepIds)
{
    auto* chain = new ProcessorChain (owner);
    chain->setListenBus (listenBus);

    // Rate and block size are taken from the graph only as a pair; if one is missing, both
    // defaults are used.
    const bool running = graph != nullptr && graph->getSampleRate() > 0.0 && graph->getBlockSize() > 0;
    // Prepared at once, so that delays and plug-ins loaded into it before
    // the graph prepares it work at the device's rate.
    chain->prepareToPlay (running ? graph->getSampleRate() : defaultSampleRate,
                          running ? graph->getBlockSize() : defaultBlockSize);

    // The stored id is considered only when state is restored and ids are to be kept. A duplicate
    // restores state without keeping ids, so it draws a new one and cannot clash with its source.
    const int id = chooseChainId (restoreState && keepIds, state);
    chain->setProcessorId (id);
    chain->setProcessorName (name, false);
    chain->setRouter (graph);

    // Held weakly because the graph owns the chain, which may therefore outlive this manager; the
    // callback then does nothing.
    juce::WeakReference<ChainManager> manager (this);
    chain->setGroupAligner ([manager] (int group)
                            {
                                if (auto* m = manager.get())
                                    m->alignGroupLatency (group);
                            });

    chains.add (chain);
    // Puts the chain at the end of the order: with two chains already there the size is now 3 and
    // the new one gets index 2.
    chain->setOrderIndex (chains.size() - 1);

    if (graph != nullptr)
        graph->addNode (chain, (juce::uint32) id);

    sendChangeMessage();
    // Comes before the stored state is read, so a listener must not expect the restored content
    // yet. During a project load the chain is still called "tmp" at this point.
    tellListeners ([chain] (ProcessorAddRemoveListener& l) { l.processorAdded (chain); });

    if (restoreState)
    {
        auto toRead = state;

        // The chain keeps the id it was given, whatever the tree says.
        if (keepIds)
        {
            // Needed when chooseChainId turned the stored id down. If the tree says 1200 but the
            // chain was given 1350, reading the tree unchanged would bring 1200 back, while the
            // graph knows the node as 1350.
            const auto identity = storedIdentityOf (state);
            if (identity.isValid() && identity[ProjectIds::id].toString().getLargeIntValue() != id)
            {
                // A ValueTree is a handle to shared data, so the id is corrected in a deep copy;
                // otherwise the caller's project tree would change as well.
                toRead = state.createCopy();
                storedIdentityOf (toRead).setProperty (ProjectIds::id, (juce::int64) id, nullptr);
            }
        }

        chain->readFromValueTree (toRead, keepIds);
    }

    return chain;
}

//==============================================================================
void ChainManager::setListenBus (ListenProcessor* bus)
{
    listenBus = bus;

    for (auto* chain : chains)
        chain->setListenBus (bus);
}

void ChainManager::userAddNewChain()
{
    juce::Logger::writeToLog ("userAddNewChain");

    ChainSettingsData defaults;
    // Turns the hue of a fixed colour by a random amount, so saturation and brightness stay the
    // same from one new chain to the next.
    defaults.colour = juce::Colour (0xff99eb3f).withRotatedHue (juce::Random::getSystemRandom().nextFloat()).getARGB();
    defaults.inputBuses = { juce::AudioChannelSet::mono() };
    defaults.outputBuses = { juce::AudioChannelSet::mono() };
    defaults.inputSourceNode = 0;
    defaults.outputDestinationNode = 0;
    // -1 stands for "not connected" for both the input and the output, and is tested for below
    // before any connection is made.
    defaults.firstInputChannel = -1;
    defaults.firstOutputChannel = -1;
    defaults.numberOfChains = 1;
    defaults.name = "Chain";
    defaults.delayMode = 0;
    defaults.timeAlignGroup = 0;
    defaults.manualDelayMs = 0.0f;

    auto settings = defaults;
    // The dialog edits the settings in place. When it returns false, or there is no dialog, no
    // chain is created.
    if (settingsEditor != nullptr && settingsEditor->editChainSettings (settings, owner, true))
    {
        auto colour = juce::Colour (settings.colour);
        // How many channels each further chain moves on, taken from the first bus. With a stereo
        // bus starting at channel 0, three chains begin at channels 0, 2 and 4. Without a bus the
        // step is 0 and all chains share the same start.
        const int inputStep = settings.inputBuses.isEmpty() ? 0 : settings.inputBuses.getReference (0).size();
        const int outputStep = settings.outputBuses.isEmpty() ? 0 : settings.outputBuses.getReference (0).size();

        for (int i = 0; i < settings.numberOfChains; ++i)
        {
            auto chainSettings = settings;
            // Numbers are added only for several chains, counting from 1: "Chain 1", "Chain 2".
            chainSettings.name = settings.numberOfChains > 1 ? settings.name + " " + juce::String (i + 1) : settings.name;
            chainSettings.colour = colour.getARGB();

            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses = settings.inputBuses;
            layout.outputBuses = settings.outputBuses;

            auto* chain = createChain (chainSettings.name, layout, false, {}, false);
            chain->applyChainSettings (chainSettings, false, false);

            if (graph != nullptr)
            {
                // The connections need the node that createChain added, and they come after
                // applyChainSettings so that the channel counts are those of the configured chain.
                const auto chainId = (juce::uint32) chain->getProcessorId();

                // Joins consecutive channels one to one: with a first channel of 2 and a stereo
                // bus, source channel 2 goes to chain channel 0 and 3 to 1.
                if (settings.firstInputChannel != -1)
                    for (int c = 0; c < chain->getChannelCountOfBus (true, 0); ++c)
                        graph->addConnection ((juce::uint32) settings.inputSourceNode, chainId,
                                              settings.firstInputChannel + c, c, 0);

                if (settings.firstOutputChannel != -1)
                    for (int c = 0; c < chain->getChannelCountOfBus (false, 0); ++c)
                        graph->addConnection (chainId, (juce::uint32) settings.outputDestinationNode, c,
                                              settings.firstOutputChannel + c, 0);
            }

            // A twentieth of the colour circle, or 18 degrees, so neighbouring chains differ
            // visibly and the colours repeat after twenty chains.
            colour = colour.withRotatedHue (0.05f);
            // The second announcement for this chain: processorAdded came from createChain before
            // the settings were applied, while chainAdded finds them and the connections in place.
            tellListeners ([chain] (ProcessorAddRemoveListener& l) { l.chainAdded (chain); });

            // The test keeps -1 as it is. Adding a stereo step would turn it into 1, and the next
            // chain would be connected although no input was chosen.
            if (settings.firstInputChannel != -1)
                settings.firstInputChannel += inputStep;
            if (settings.firstOutputChannel != -1)
                settings.firstOutputChannel += outputStep;
        }

        if (graph != nullptr)
            graph->sendChangeMessage();

        sendChangeMessage();
    }

    juce::Logger::writeToLog ("Chain add done");
}

// Takes a weak reference and fetches the pointer again after each step that can run foreign code
// (the question, the listeners, the pause), since any of them may delete the chain.
void ChainManager::removeChain (juce::WeakReference<ProcessorChain> chainReference, bool ask)
{
    auto* chain = chainReference.get();
    if (chain == nullptr)
        return;

    if (ask)
    {
        const auto name = chain->getName();
        const int answer = PromptService::get().showAlert (
            { juce::MessageBoxIconType::QuestionIcon, TRANS ("Remove the signal chain ") + name + "?",
              TRANS ("Do you want to remove ") + name + TRANS (" from the project?"),
              { { TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey) },
                { TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey) } } });

        // The chain may have gone while the question was open.
        chain = chainReference.get();
        if (answer != 1 || chain == nullptr)
            return;
    }

    juce::Logger::writeToLog ("Delete Chain");

    if (chain->isSelected())
        chain->setSelected (false);

    // Read now because the chain may no longer exist when the order is closed up and the node is
    // removed.
    const int removedOrder = chain->getOrderIndex();
    const auto removedId = (juce::uint32) chain->getProcessorId();

    // Listeners hear of the chain while it is still whole, before anything
    // of it goes (as the data module tells them of plug-ins).
    tellListeners ([chainReference] (ProcessorAddRemoveListener& l) { l.processorRemoved (chainReference.get()); });

    // Pending user-interface work (closing plug-in windows) finishes first.
    if (auto* stillWhole = chainReference.get())
    {
        juce::Array<PluginContainer*> plugins;
        for (int i = 0; i < stillWhole->getNumPlugins(); ++i)
            plugins.add (stillWhole->getPlugin (i));
        RemovalPause::before (plugins);
    }

    // ... and may have deleted the chain: then only the list is tidied up.
    if (auto* stillThere = chainReference.get())
    {
        // The graph node goes last: the graph owns the chain, so the pointer must not be used
        // after removeNode.
        stillThere->removeAllPlugins();
        chains.removeFirstMatchingValue (stillThere);

        if (graph != nullptr)
            graph->removeNode (removedId);
    }
    else
    {
        // The pointer may dangle here; it is only compared with the list entries and must not be
        // dereferenced.
        chains.removeFirstMatchingValue (chain);
    }

    // Closes the gap so that getNextChain and getPreviousChain still find a neighbour one index
    // away. Removing index 1 from 0, 1, 2, 3 turns 2 into 1 and 3 into 2.
    for (auto* other : chains)
        if (other->getOrderIndex() > removedOrder)
            other->setOrderIndex (other->getOrderIndex() - 1);

    sendChangeMessage();
}

// Copies by writing the chain to a temporary tree and restoring a new chain from it, so whatever
// writeToValueTree leaves out is not duplicated.
void ChainManager::duplicateChain (ProcessorChain* chain)
{
    if (chain == nullptr)
        return;

    juce::ValueTree buffer (ProjectIds::Buffer);
    chain->writeToValueTree (buffer);

    auto* copy = createChain (chain->getName() + "Copy", chain->getBusesLayout(), true, buffer, false);
    copy->updateLatency();
    copy->updateHostDisplay();
    sendChangeMessage();
}

//==============================================================================
ProcessorChain* ChainManager::getNextChain (ProcessorChain* chain) const
{
    // A lone chain is its own neighbour, and null comes back as null, so callers must be ready for
    // both.
    if (chain == nullptr || chains.size() < 2)
        return chain;

    // Neighbours are found by order index, not by place in the list. When no chain has the next
    // index, the first list entry is returned, so stepping past the end starts again.
    for (auto* other : chains)
        if (other->getOrderIndex() == chain->getOrderIndex() + 1)
            return other;

    return chains.getFirst();
}

ProcessorChain* ChainManager::getPreviousChain (ProcessorChain* chain) const
{
    if (chain == nullptr || chains.size() < 2)
        return chain;

    for (auto* other : chains)
        if (other->getOrderIndex() == chain->getOrderIndex() - 1)
            return other;

    return chains.getLast();
}

void ChainManager::alignGroupLatency (int group)
{
    // Also the target of the callback createChain gives each chain: a chain knows only itself,
    // whereas aligning a group needs the whole list.
    ProcessorChain::alignGroup (chains, group);
}

void ChainManager::clearAllListening()
{
    for (auto* chain : chains)
        for (int i = 0; i < chain->getNumPlugins(); ++i)
            if (auto* slot = chain->getPlugin (i))
            {
                // Cleared before the notification, so that whoever reacts to it reads the new
                // value.
                slot->setListeningFlag (false);
                slot->notifyProcessorChanged();
            }
}

//==============================================================================
void ChainManager::performChainMenuItem (ProcessorChain* chain, int itemId)
{
    // A chain removed while its menu was open may outlive its removal for
    // a while (the graph lets go of it later): it is no longer ours to act on.
    if (chain == nullptr || ! chains.contains (chain))
        return;

    auto& prompts = PromptService::get();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    switch (itemId)
    {
        case settingsItem:
        {
            ChainSettingsData settings;
            chain->getChainSettings (settings);
            // Works on a copy of the settings, so a cancelled dialog leaves the chain as it is.
            if (settingsEditor != nullptr && settingsEditor->editChainSettings (settings, nullptr, false))
            {
                chain->applyChainSettings (settings, true, true);
                chain->notifyProcessorChanged();
            }
            break;
        }

        case removeItem:
            removeChain (chain, true);
            break;

        case duplicateItem:
            duplicateChain (chain);
            break;

        case saveToFileItem:
            // No file comes back when the user cancels. The result of saving or loading is not
            // looked at here because both methods report a failure to the user themselves.
            if (auto file = prompts.chooseFileToSave (TRANS ("Save Chain To File"), home, "*.chain"))
                saveChainToFile (chain, *file);
            break;

        case loadFromFileItem:
            if (auto file = prompts.chooseFileToOpen (TRANS ("Load Chain From File"), home, "*.chain"))
                loadChainFromFile (chain, *file);
            break;

        default:
            break;
    }
}

juce::Result ChainManager::saveChainToFile (ProcessorChain* chain, const juce::File& file)
{
    if (chain == nullptr)
        return juce::Result::fail ("No chain");

    juce::ValueTree tree (ProjectIds::VelarionChain);
    chain->writeToValueTree (tree);

    // Starts out as a failure, so that a tree that gives no XML takes the same path to the message
    // as a failed write.
    auto result = juce::Result::fail ("The chain could not be turned into XML.");
    if (auto xml = tree.createXml())
        result = SafeFileWriter::writeXml (file, *xml);

    if (result.failed())
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Chain not saved"),
                                          TRANS ("The chain could not be saved to ") + file.getFullPathName()
                                              + ":\n" + result.getErrorMessage() + "\n"
                                              + TRANS ("A file that was there before is left as it was."));
    return result;
}

// Works in two phases: reading and checking, where the first failure decides the result, and then
// replacing, which starts only when everything has passed.
juce::Result ChainManager::loadChainFromFile (ProcessorChain* chain, const juce::File& file)
{
    if (chain == nullptr)
        return juce::Result::fail ("No chain");

    juce::ValueTree tree;
    auto result = XmlFileReader::readValueTree (file, tree);
    // Safe to look up before the result is tested, as an invalid tree just yields an invalid
    // child.
    const auto settingsTree = tree.getChildWithName (ProjectIds::ChainSettings);

    if (result.failed())
    {
        result = juce::Result::fail (TRANS ("The file cannot be read as XML. ") + result.getErrorMessage());
    }
    else if (! settingsTree.isValid() && ! tree.getChildWithName (ProjectIds::ChainPlugins).isValid())
    {
        // One of the two nodes is enough: a file with settings alone, or with plug-ins alone, is
        // accepted.
        result = juce::Result::fail (TRANS ("The file holds no chain settings and no plug-ins."));
    }

    juce::StringArray corrections;
    if (result.wasOk() && settingsTree.isValid())
    {
        // Read into a throwaway container, which tells whether the settings are acceptable and
        // which values were limited, without touching the chain.
        ChainSettingsContainer check;
        result = check.readFromValueTree (settingsTree);
        corrections.addArray (check.getCorrections());
    }

    // Every plug-in's settings are checked too, so that a file refused for
    // any of them changes nothing.
    for (const auto& pluginTree : tree.getChildWithName (ProjectIds::ChainPlugins))
    {
        // Also stops at once when an earlier check failed, so the first error is the one reported.
        // Without a plug-in node the loop has nothing to visit.
        if (result.failed())
            break;
        // A plug-in stored without settings has nothing to check and does not make the file fail.
        if (! pluginTree.getChildWithName (ProjectIds::ProcessorSettingsContainer).isValid())
            continue;

        PluginSettingsContainer check;
        result = check.readPluginTree (pluginTree);
        if (result.failed())
            result = juce::Result::fail (TRANS ("The plug-in ") + pluginTree[ProjectIds::pluginTypeName].toString().quoted()
                                         + ": " + result.getErrorMessage());
        for (const auto& line : check.getCorrections())
            corrections.add (pluginTree[ProjectIds::pluginTypeName].toString().quoted() + ": " + line);
    }

    if (result.failed())
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Chain not loaded"),
                                          file.getFullPathName() + TRANS (" is not a chain file that can be loaded: ")
                                              + result.getErrorMessage() + "\n"
                                              + TRANS ("The chain was left as it was."));
        return result;
    }

    // The first change to the chain; every refusal has to come before this line, because the old
    // plug-ins cannot be brought back afterwards.
    chain->removeAllPlugins();
    chain->readFromValueTree (tree, false);

    // Reached only after a successful load: a refused file reports its error alone, without the
    // corrections collected so far.
    if (! corrections.isEmpty())
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Chain loaded with corrections"),
                                          file.getFullPathName()
                                              + TRANS (" holds values outside their range; they were limited:\n")
                                              + corrections.joinIntoString ("\n"));
    return result;
}

//==============================================================================
void ChainManager::writeToValueTree (juce::ValueTree& chainsTree) const
{
    if (! chainsTree.isValid())
        return;

    for (auto* chain : chains)
    {
        // Each chain needs a fresh tree, since a ValueTree can have only one parent. They are
        // appended in list order, which is the order in which readFromValueTree creates them
        // again.
        juce::ValueTree chainTree (ProjectIds::Chain);
        chain->writeToValueTree (chainTree);
        chainsTree.appendChild (chainTree, nullptr);
    }
}

void ChainManager::readFromValueTree (const juce::ValueTree& chainsTree)
{
    if (! chainsTree.isValid())
        return;

    // Adds to the chains already here rather than replacing them; a stored id that clashes with
    // one in use is exchanged in createChain. "tmp" only fills the name until the stored state is
    // read.
    for (const auto& chainTree : chainsTree)
        createChain ("tmp", {}, true, chainTree, true);
}

void ChainManager::addListener (ProcessorAddRemoveListener* listener)
{
    if (owner != nullptr)
        owner->addProcessorAddRemoveListener (listener);
}

void ChainManager::removeListener (ProcessorAddRemoveListener* listener)
{
    if (owner != nullptr)
        owner->removeProcessorAddRemoveListener (listener);
}

void ChainManager::tellListeners (const std::function<void (ProcessorAddRemoveListener&)>& call)
{
    if (owner != nullptr)
        owner->callProcessorAddRemoveListeners (call);
}

// ChangeListener declares this as pure virtual, so a body is required; change messages that arrive
// here have no effect.
void ChainManager::changeListenerCallback (juce::ChangeBroadcaster*) {}
