/*
 * Creates, restores, replaces, duplicates and removes plug-in slots, and wires them into the graph
 * or a chain. New slots come out of loadPlugin, which gives them an id and a listen bus and enters
 * them in the plug-in manager's loaded list; addPlugin adds default routing,
 * loadPluginFromValueTree adds stored settings, and replacePlugin hands over the old slot's
 * identity and place. A slot meant for a chain is only assigned to it by loadPlugin: the caller
 * inserts it. The flag askAboutMissingPlugins decides whether failures open dialogs or, in a
 * restore, are collected in treesNotLoaded.
 */
#include "library/plugins/PluginSlots.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/graph/ProcessorIdAllocator.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/hosting/RemovalPause.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/processors/processorSettingsContainer.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Used when there is no audio core or no open device, so that a plug-in can still be created and
// prepared.
constexpr double sampleRateWithoutDevice = 48000.0;
constexpr int blockSizeWithoutDevice = 512;

// Only the Yes button gives 1, so every other result counts as No.
bool askYesNo (const juce::String& title, const juce::String& message)
{
    return PromptService::get().showAlert (
               { juce::MessageBoxIconType::QuestionIcon, title, message,
                 { { TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey) },
                   { TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey) } } })
           == 1;
}
} // namespace

PluginSlots::PluginSlots (DataModule& o) : owner (o)
{
    // Decided once, at construction: an owner that has an audio core now must still have it
    // whenever getProcessorIds is called, since no fallback allocator exists then.
    if (owner.getAudioCore() == nullptr)
        idsWithoutAudioCore = std::make_unique<ProcessorIdAllocator> (nullptr);
}

// Defined here, where ProcessorIdAllocator is a complete type, as the unique_ptr needs that to
// delete it.
PluginSlots::~PluginSlots() = default;

ProcessorIdAllocator& PluginSlots::getProcessorIds()
{
    if (auto* core = owner.getAudioCore())
        return core->getChainManager().getProcessorIds();
    return *idsWithoutAudioCore;
}

//==============================================================================
PluginContainer* PluginSlots::loadPlugin (const juce::PluginDescription& description, int uid, bool addToGraph,
                                         ProcessorChain* chain)
{
    juce::Logger::writeToLog ("Loading plugin..");

    double sampleRate = sampleRateWithoutDevice;
    int blockSize = blockSizeWithoutDevice;
    if (auto* core = owner.getAudioCore())
        if (auto* device = core->getOpenDevice())
        {
            sampleRate = device->getCurrentSampleRate();
            blockSize = device->getCurrentBufferSizeSamples();
        }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Separates the two ways to end without an instance: no hosted format has the wanted name, or
    // one has it but could not deliver. Only in the second case is a missing file given as the
    // reason.
    bool formatKnown = false;

    auto& formats = owner.getPluginManager().getFormatManager();
    for (int i = 0; i < formats.getNumFormats(); ++i)
    {
        auto* format = formats.getFormat (i);
        if (format->getName() != description.pluginFormatName)
            continue;

        formatKnown = true;
        // The loop stops at the first format that accepts the file, even when creation fails, so
        // error keeps that format's text.
        if (format->fileMightContainThisPluginType (description.fileOrIdentifier))
        {
            instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
            break;
        }
    }

    // A file that is gone outranks whatever the format reported. The absolute-path test keeps
    // identifiers that are not paths, such as those of Audio Units, away from juce::File.
    if (instance == nullptr)
    {
        const auto& path = description.fileOrIdentifier;
        // The format's own text follows the message at once; this one, in
        // its place, brings its own space.
        if (formatKnown && juce::File::isAbsolutePath (path) && ! juce::File (path).exists())
            error = " " + TRANS ("The plug-in file") + " " + path + " " + TRANS ("is missing");
        else if (error.isEmpty())
            error = TRANS ("No compatible plug-in format exists for this plug-in");

        // The dialog depends on the flag, the log entry below does not: a silent restore still
        // leaves a trace of each failure.
        if (askAboutMissingPlugins)
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Error loading plugin"),
                                              TRANS ("The plugin") + " " + description.descriptiveName + " "
                                                  + TRANS ("could not be loaded.") + error);
        juce::Logger::writeToLog ("Plugin not loaded: " + description.descriptiveName + ". " + error.trim());
        return nullptr;
    }

    // From here on the slot is a raw pointer. The loaded list does not own it, so it has to end up
    // in the graph or in a chain; with addToGraph false or a chain given, that step is left to the
    // caller.
    auto* slot = new PluginContainer (std::move (instance), &owner, description);
    owner.getPluginManager().getLoadedPlugins().add (slot);
    owner.getPluginManager().addRecentPlugin (description.createIdentifierString());

    // Must precede addNode, which files the node under this id. A uid of 0 asks for a free id;
    // replacePlugin passes the old slot's id instead.
    slot->setProcessorId (getProcessorIds().drawPluginId (uid));

    if (chain != nullptr)
        slot->setOwnerChain (chain);
    slot->setListenBus (chain != nullptr ? chain->getListenBus() : owner.getListenProcessor());

    // A chain overrides addToGraph: such a slot never becomes a node of its own here.
    if (addToGraph && chain == nullptr)
        if (auto* router = owner.getRouter())
            router->addNode (slot, (juce::uint32) slot->getProcessorId());

    // Told once id, listen bus and graph node are settled. Default routing, stored settings and
    // the insertion into a chain all come later, so a listener must not count on them yet.
    owner.callProcessorAddRemoveListeners ([slot] (ProcessorAddRemoveListener& l) { l.processorAdded (slot); });

    juce::Logger::writeToLog ("Plugin Loaded " + description.descriptiveName);
    return slot;
}

PluginContainer* PluginSlots::addPlugin (const juce::PluginDescription& description, bool addToGraph,
                                        ProcessorChain* chain)
{
    auto* slot = loadPlugin (description, 0, addToGraph, chain);
    if (slot == nullptr)
        return nullptr;

    // Routed before processorAddedByUser goes out, so those listeners find the connections in
    // place, unlike at the earlier processorAdded call.
    if (chain == nullptr && addToGraph)
        applyDefaultRouting (*slot);

    owner.callProcessorAddRemoveListeners ([slot] (ProcessorAddRemoveListener& l) { l.processorAddedByUser (slot); });
    return slot;
}

void PluginSlots::applyDefaultRouting (PluginContainer& slot)
{
    auto* router = owner.getRouter();
    if (router == nullptr)
        return;

    auto& settings = ProgramSettings::get();
    const int input = settings.getIntValue (SettingsKeys::defaultInputPatchCh, SettingsKeys::Defaults::defaultInputPatchCh);
    const int output = settings.getIntValue (SettingsKeys::defaultOutputPatchCh, SettingsKeys::Defaults::defaultOutputPatchCh);
    const int midi = settings.getIntValue (SettingsKeys::defaultMidiPatchCh, SettingsKeys::Defaults::defaultMidiPatchCh);

    // The graph's channels are the device's active ones (none without a device).
    const auto id = (juce::uint32) slot.getProcessorId();

    // A negative setting means no input connection. With input 2, a stereo slot and 4 device
    // channels, hardware 2 goes to slot channel 0 and 3 to 1; with only 3 device channels the
    // second pair is skipped and the slot's channel 1 stays open.
    if (input >= 0)
    {
        const int available = router->getTotalNumInputChannels();
        for (int j = 0; j < slot.getChannelCountOfBus (true, 0); ++j)
            if (input + j < available)
                router->addConnection (Router::hardwareInputNodeId, id, input + j, j, 0);
    }

    // The same scheme in the other direction: slot channel j goes to hardware channel output + j
    // as long as the device has it.
    if (output >= 0)
    {
        const int available = router->getTotalNumOutputChannels();
        for (int j = 0; j < slot.getChannelCountOfBus (false, 0); ++j)
            if (output + j < available)
                router->addConnection (id, Router::hardwareOutputNodeId, j, output + j, 0);
    }

    // Here values below 1 mean none, whereas audio channels count from 0. The existing MIDI input
    // is dropped first so that the default replaces it and does not add to it.
    if (midi >= 1)
    {
        router->disconnectMidiInput (id, 0);
        router->connectMidi ((juce::uint32) midi, id, false, 0);
    }
}

std::unique_ptr<juce::PluginDescription> PluginSlots::findKnownPlugin (const juce::String& typeId,
                                                                      const juce::String& typeName) const
{
    auto& known = owner.getPluginManager().getKnownList();
    // The exact identifier contains a hash of the file's path, so it stops matching once the
    // plug-in has moved or the project comes from another computer. The looser searches below
    // cover that.
    if (auto found = known.getTypeForIdentifierString (typeId))
        return found;

    // The parts are format, name, path hash and uid. A name that itself contains a hyphen shifts
    // the later parts and scores low; the search by typeName can still find it.
    const auto tokens = juce::StringArray::fromTokens (typeId, "-", {});
    const auto types = known.getTypes();

    if (tokens.size() >= 2)
    {
        for (const auto& type : types)
        {
            // One point each for format, name and uid, and two are enough. For a moved plug-in the
            // hash is ignored and all three match, giving 3; an update that changed its uid still
            // gives 2. The first type in list order to reach 2 wins, even if a later one would
            // score higher. With only two or three parts, format and name must both match.
            int score = tokens[0] == type.pluginFormatName ? 1 : 0;
            score += tokens[1] == type.name ? 1 : 0;
            if (tokens.size() >= 4)
                score += tokens[3] == juce::String::toHexString (type.uniqueId) ? 1 : 0;

            if (score >= 2)
                return std::make_unique<juce::PluginDescription> (type);
        }
    }

    // Last resort: the stored type name must equal the descriptive name, and the format has to
    // agree as well, so a VST is not swapped for a VST3 of the same name at this stage.
    const auto format = tokens.isEmpty() ? juce::String() : tokens[0];
    for (const auto& type : types)
        if (type.descriptiveName == typeName && type.pluginFormatName == format)
            return std::make_unique<juce::PluginDescription> (type);

    return {};
}

PluginContainer* PluginSlots::loadPluginFromValueTree (const juce::ValueTree& tree, bool addToGraph, bool restoreUid,
                                                      bool newUid, ProcessorChain* chain)
{
    if (! tree.isValid())
        return nullptr;

    const auto typeId = tree[ProjectIds::pluginTypeId].toString();
    const auto typeName = tree[ProjectIds::pluginTypeName].toString();
    const auto pluginName = tree[ProjectIds::pluginName].toString();

    // Without a stored id (or with newUid) the allocator draws a free one.
    int uid = 0;
    if (restoreUid && ! newUid)
    {
        // Read as 64 bits so that an oversized number is recognised and not wrapped. 2147483647 is
        // accepted; 2147483648, a negative number or missing text gives 0, and a free id is drawn.
        const auto stored = tree[ProjectIds::pluginUid].toString().getLargeIntValue();
        uid = stored > 0 && stored <= 0x7fffffff ? (int) stored : 0;
    }

    auto description = findKnownPlugin (typeId, typeName);

    if (description == nullptr)
    {
        const auto tokens = juce::StringArray::fromTokens (typeId, "-", {});
        const auto format = tokens.isEmpty() ? juce::String() : tokens[0];

        // With the flag off the condition fails before any dialog opens, and description stays
        // null.
        if (askAboutMissingPlugins
            && PromptService::get().askOkCancel (
                juce::MessageBoxIconType::QuestionIcon, TRANS ("Plugin not found"),
                TRANS ("The plugin") + " " + typeName + " (" + format + ")"
                    + TRANS (" could not be found on this system.\nDo you want to select a different plugin to "
                             "replace it?\nTo make sure the new plugin can load existing snapshots, please make "
                             "sure to replace with the same format (VST or VST3)\n \n(Full id ")
                    + typeId + ")"))
            description = choosePlugin (juce::Rectangle<int>());

        // Reached when the question was declined, was not asked, or the chooser returned nothing.
        // The tree is recorded only in silent mode; otherwise the user is told right here.
        if (description == nullptr)
        {
            // Files written before slots stored their names carry none: the
            // stored identifier names the plug-in then.
            const auto shownName = pluginName.isNotEmpty() ? pluginName : typeId;
            juce::Logger::writeToLog ("Plugin missing: " + shownName + " (" + typeId + ")");
            if (askAboutMissingPlugins)
                PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Plugin missing"),
                                                  TRANS ("The plugin") + " " + shownName + " (" + typeName + ") "
                                                      + TRANS ("can not be found on this system and will not be loaded"));
            else
                treesNotLoaded.push_back (tree);
            return nullptr;
        }
    }

    auto* slot = loadPlugin (*description, uid, addToGraph, chain);
    if (slot == nullptr)
    {
        // When asking is on, loadPlugin has already shown its own message, so nothing more is done
        // here.
        if (! askAboutMissingPlugins)
            treesNotLoaded.push_back (tree);
        return nullptr;
    }

    PluginSettingsContainer settings;
    // Unreadable settings do not cost the user the plug-in: the slot stays loaded in its initial
    // state and is returned, with the reason in the log.
    if (const auto result = settings.readPluginTree (tree); result.wasOk())
    {
        // The slot's id was settled above: a stored one is only taken with restoreUid.
        if (! restoreUid)
            settings.id = slot->getProcessorId();
        settings.applyTo (slot, restoreUid);
    }
    else
    {
        juce::Logger::writeToLog ("Stored settings of " + typeName + " not used: " + result.getErrorMessage());
    }

    return slot;
}

// Gives a phrase to follow a plug-in's name, for trees such as those in treesNotLoaded. The known
// list is asked first; the search through the plug-in folders runs only for a type it does not
// hold.
juce::String PluginSlots::describeWhyNotLoaded (const juce::ValueTree& tree)
{
    const auto typeId = tree[ProjectIds::pluginTypeId].toString();

    if (const auto known = findKnownPlugin (typeId, tree[ProjectIds::pluginTypeName].toString()))
    {
        const auto& path = known->fileOrIdentifier;
        if (juce::File::isAbsolutePath (path) && ! juce::File (path).exists())
            return TRANS ("its file") + " " + path + " " + TRANS ("is missing");
        return TRANS ("could not be loaded");
    }

    if (const auto file = owner.getPluginManager().findUnlistedPluginFile (typeId); file != juce::File())
        return TRANS ("not in the plugin list: a plugin scan will find it in") + " " + file.getFullPathName();

    return TRANS ("can not be found on this system");
}

//==============================================================================
std::unique_ptr<juce::PluginDescription> PluginSlots::choosePlugin (juce::Rectangle<int> screenArea)
{
    return askForPlugin (screenArea, {});
}

std::unique_ptr<juce::PluginDescription> PluginSlots::askForPlugin (juce::Rectangle<int> screenArea,
                                                                   juce::Point<int> size)
{
    // The chooser is a replaceable callback. Without one the result is null, which callers treat
    // just like a cancelled choice.
    if (pluginChooser)
        return pluginChooser (screenArea, size);

    juce::Logger::writeToLog ("No plug-in chooser: no plug-in type is chosen");
    return {};
}

PluginContainer* PluginSlots::chooseAndAddPlugin (juce::Rectangle<int> screenArea, ProcessorChain* chain)
{
    auto description = askForPlugin (screenArea, { 600, 600 });
    if (description == nullptr)
        return nullptr;

    // Either the graph or the chain takes the slot, never both. Default routing therefore happens
    // only without a chain, and the chain insertion follows once the slot is fully loaded.
    auto* slot = addPlugin (*description, chain == nullptr, chain);
    if (slot != nullptr && chain != nullptr)
        chain->addPlugin (slot, -1);

    return slot;
}

void PluginSlots::removePlugin (PluginContainer* plugin, bool ask)
{
    if (plugin == nullptr)
        return;

    // The question, the listeners and the pause can each run code that deletes the slot. The weak
    // reference notices that, so it is tested again before each use of the raw pointer.
    juce::WeakReference<PluginContainer> slot (plugin);

    if (ask && ! askYesNo (TRANS ("Remove plugin?"),
                           TRANS ("Do you want to remove ") + plugin->getName() + TRANS (" from the project?")))
        return;

    // Listeners hear of the removal while the slot is still whole and connected, so they can let
    // go of it before it is taken apart.
    if (slot.get() != nullptr)
        owner.callProcessorAddRemoveListeners (
            [plugin] (ProcessorAddRemoveListener& l) { l.processorRemoved (plugin); });

    if (slot.get() != nullptr)
        RemovalPause::before (*plugin);

    // The pause (or the question) may have let something else delete it:
    // then only the list is tidied up.
    owner.getPluginManager().getLoadedPlugins().removeAllInstancesOf (plugin);
    if (slot.get() == nullptr)
    {
        juce::Logger::writeToLog ("A plug-in went before it was removed");
        return;
    }

    // Having an owner chain is not enough, as loadPlugin sets one before the slot is inserted;
    // isInsideChain tells whether the chain really holds it.
    if (auto* chain = plugin->getOwnerChain(); chain != nullptr && plugin->isInsideChain())
    {
        chain->removePlugin (plugin);
        return;
    }

    // The node is compared with the slot and not just looked up by id, because during a
    // replacement two slots are created with the same id in mind. Another slot's node is left
    // alone.
    if (auto* router = owner.getRouter())
        if (auto* node = router->getNodeForId ((juce::uint32) plugin->getProcessorId());
            node != nullptr && node->getProcessor() == plugin)
            router->removeNode ((juce::uint32) plugin->getProcessorId());
}

void PluginSlots::replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType)
{
    juce::Logger::writeToLog ("Replacing plugin");

    if (oldPlugin == nullptr || newType == nullptr)
        return;

    // Guards against the old slot vanishing while the question is open or pending work is being
    // finished.
    juce::WeakReference<PluginContainer> old (oldPlugin);

    if (ProgramSettings::get().getBoolValue (SettingsKeys::PluginReplacementConfirm,
                                             SettingsKeys::Defaults::PluginReplacementConfirm)
        && ! askYesNo (TRANS ("Do you want to replace the selected plugin?"),
                       TRANS ("Do you want to replace the selected plugin?")))
        return;

    RemovalPause::full(); // pending work (closing windows, async calls) finishes first
    if (old.get() == nullptr)
        return;

    const int id = oldPlugin->getProcessorId();
    // Loaded before the old slot is touched, so a failure leaves the project as it was. It stays
    // out of the graph because the old slot's node still occupies the id.
    auto* replacement = loadPlugin (*newType, id, false, nullptr);
    if (replacement == nullptr)
        return;

    // Copied while the old slot is still alive, as removePlugin may delete it.
    processorSettingsContainer identity;
    identity.captureFrom (oldPlugin);
    identity.applyTo (replacement, true);

    if (auto* chain = oldPlugin->getOwnerChain(); chain != nullptr && oldPlugin->isInsideChain())
    {
        // The position has to be read before the removal, after which the chain no longer knows
        // the old slot. The new one then goes in at that same index.
        const int index = chain->indexOfPlugin (oldPlugin);
        removePlugin (oldPlugin, false);
        chain->addPlugin (replacement, index);
    }
    else if (auto* router = owner.getRouter())
    {
        // Captured first, because removing the node also takes its connections away. The
        // replacement then enters under the old id before applyPatch, which is not told which slot
        // is new. removePlugin gets false so that the user is not asked a second time.
        PatchContainer patch;
        router->captureProcessorAudioPatch (oldPlugin, &patch);
        router->captureProcessorMidiPatch (oldPlugin, &patch);

        removePlugin (oldPlugin, false);
        router->addNode (replacement, (juce::uint32) id);
        router->applyPatch (&patch, nullptr, true, true, false);
        replacement->processorLayoutsChanged();
        replacement->notifyChannelsChanged();
    }
    else
    {
        removePlugin (oldPlugin, false);
    }

    // Comes last: listeners have by now had processorAdded for the new slot and processorRemoved
    // for the old one, and find the replacement in its final place.
    owner.callProcessorAddRemoveListeners (
        [replacement] (ProcessorAddRemoveListener& l) { l.processorReplaced (replacement); });
    juce::Logger::writeToLog ("Replacing plugin - DONE!");
}

// The copy goes through addPlugin, so processorAddedByUser is sent before the source's settings
// arrive. When a chain is given, the caller still has to insert the copy.
PluginContainer* PluginSlots::duplicatePlugin (PluginContainer* source, bool addToGraph, ProcessorChain* chain)
{
    juce::Logger::writeToLog ("duplicatePlugin");

    if (source == nullptr)
        return nullptr;

    auto* copy = addPlugin (source->getPluginDescription(), addToGraph, chain);
    if (copy == nullptr)
        return nullptr;

    PluginSettingsContainer settings (source);
    // With false, as in a restore without restoreUid, the copy keeps the id drawn for it and does
    // not take the source's.
    settings.applyTo (copy, false);
    return copy;
}

PluginContainer* PluginSlots::duplicatePluginInPlace (PluginContainer* source)
{
    if (source == nullptr)
        return nullptr;

    // The copy of a chained slot joins the same chain, after its settings are applied; a slot
    // outside a chain gets a node and default routing instead.
    if (auto* chain = source->getOwnerChain(); chain != nullptr && source->isInsideChain())
    {
        auto* copy = duplicatePlugin (source, false, chain);
        if (copy != nullptr)
        {
            chain->addPlugin (copy, -1);
            copy->notifyChannelsChanged();
        }
        return copy;
    }

    return duplicatePlugin (source, true, nullptr);
}

void PluginSlots::insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted)
{
    auto* router = owner.getRouter();
    if (existing == nullptr || inserted == nullptr || router == nullptr)
        return;

    // Order matters: the outputs are copied before they are cut, or there would be nothing left to
    // copy. A feeding C becomes A feeding B feeding C, where B is the inserted slot.
    router->copyOutputConnections (existing, inserted, false);
    router->disconnectAllOutputs (existing, false);
    router->connectInSeries (existing, inserted, true);
}

void PluginSlots::insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted)
{
    auto* router = owner.getRouter();
    if (existing == nullptr || inserted == nullptr || router == nullptr)
        return;

    // The mirror image: the inserted slot first takes over the inputs, then they are cut one
    // channel at a time, and only then are the two joined. Cutting after the join would sever the
    // new link as well.
    router->copyInputConnections (existing, inserted, false);
    for (int c = 0; c < existing->getTotalNumInputChannels(); ++c)
        router->disconnectInput ((juce::uint32) existing->getProcessorId(), c, 0);
    router->connectInSeries (inserted, existing, true);
}
