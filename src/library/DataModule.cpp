#include "library/DataModule.h"
#include "base/XmlFileReader.h"
#include "base/AppData.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "base/SafeFileWriter.h"
#include "control/ControllerManager.h"
#include "cues/audio/AudioCueEngine.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/processors/processorSettingsContainer.h"
#include "engine/routing/Router.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "engine/hosting/RemovalPause.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
constexpr double sampleRateWithoutDevice = 48000.0;
constexpr int blockSizeWithoutDevice = 512;
constexpr int thumbnailCacheEntries = 50;

bool askYesNo (const juce::String& title, const juce::String& message)
{
    return PromptService::get().showAlert (
               { juce::MessageBoxIconType::QuestionIcon, title, message,
                 { { TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey) },
                   { TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey) } } })
           == 1;
}
} // namespace

//==============================================================================
DataModule::DataModule (std::unique_ptr<PluginManager> manager)
    : DataModule (nullptr, std::move (manager), true)
{
}

DataModule::Ptr DataModule::createWithoutAudioCore (
    std::function<std::unique_ptr<ControllerManager> (DataModule&)> makeControllerManager)
{
    return new DataModule (makeControllerManager, std::make_unique<PluginManager> (juce::File(), juce::File()), false);
}

DataModule::DataModule (const std::function<std::unique_ptr<ControllerManager> (DataModule&)>& makeControllers,
                        std::unique_ptr<PluginManager> plugins, bool withAudioCore)
{
    controllerManager = makeControllers != nullptr ? makeControllers (*this) : std::make_unique<ControllerManager> (*this);

    pluginManager = plugins != nullptr ? std::move (plugins) : std::make_unique<PluginManager>();
    pluginManager->setOwner (this);

    if (withAudioCore)
    {
        audioCore = std::make_unique<AudioCore> (this);
        audioCueEngine = new AudioCueEngine (*this, &audioCore->getRouter()); // owned by the graph
    }
    else
        idsWithoutAudioCore = std::make_unique<ProcessorIdAllocator> (nullptr);

    cueListManager = std::make_unique<CueListManager> (*this);
    project = std::make_unique<VrProject> (*this); // the first add-and-remove listener
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache> (thumbnailCacheEntries);
}

ControllableHost* DataModule::getControllableHost() const noexcept
{
    return controllerManager.get();
}

DataModule::~DataModule()
{
    if (audioCore != nullptr)
    {
        juce::XmlElement settings (ProjectIds::AudioMidiSettings.toString());
        audioCore->saveDeviceState (settings);

        // The layout of a properties file, as the start-up reads it.
        juce::XmlElement document ("PROPERTIES");
        auto* value = document.createNewChildElement ("VALUE");
        value->setAttribute ("name", ProjectIds::AudioMidiSettings.toString());
        value->addChildElement (new juce::XmlElement (settings));

        if (const auto result = SafeFileWriter::writeXml (getDeviceSettingsFile(), document); result.failed())
            juce::Logger::writeToLog ("Audio device set-up not saved: " + result.getErrorMessage());

        audioCore->closeAudioDevice();
    }

    addRemoveListeners.clear();
    thumbnailCache.reset();
    project.reset(); // it listens to the managers below
    controllerManager.reset();
    cueListManager.reset(); // its lists leave their MIDI devices
    audioCueEngine = nullptr;
    audioCore.reset(); // deletes every processor of the graph
    pluginManager->getLoadedPlugins().clear();
    pluginManager.reset();
}

Router* DataModule::getRouter() const noexcept
{
    return audioCore != nullptr ? &audioCore->getRouter() : nullptr;
}

juce::File DataModule::getDeviceSettingsFile()
{
    return getAppDataFile (AudioCore::deviceSettingsFileName);
}

void DataModule::initialiseDevices()
{
    if (audioCore == nullptr)
        return;

    // A stored state that cannot be read whole opens the default device.
    std::unique_ptr<juce::XmlElement> settings;
    const auto file = getDeviceSettingsFile();
    if (file.existsAsFile())
    {
        auto read = XmlFileReader::checkPropertiesFile (file);
        if (read.wasOk())
        {
            juce::PropertiesFile stored (file, appDataPropertiesOptions());
            const auto text = stored.getValue (ProjectIds::AudioMidiSettings.toString());
            if (text.isNotEmpty())
                read = XmlFileReader::readText (text, settings);
        }
        if (read.failed())
            juce::Logger::writeToLog (file.getFullPathName() + " cannot be read; the default device is opened: "
                                      + read.getErrorMessage());
    }

    audioCore->initialiseDevices (settings.get());
}

ProcessorIdAllocator& DataModule::getProcessorIds()
{
    return audioCore != nullptr ? audioCore->getChainManager().getProcessorIds() : *idsWithoutAudioCore;
}

//==============================================================================
void DataModule::setListening (VrProcessorBase* processor, bool on)
{
    if (processor == nullptr || (! on && ! isListening (processor)))
        return;

    auto* chain = dynamic_cast<ProcessorChain*> (processor);
    if (projectOptions.useSIPmode && chain != nullptr && audioCore != nullptr)
    {
        setSoloInPlace (chain, on);
        return;
    }

    if (audioCore != nullptr)
    {
        audioCore->setListenProcessor (processor, on);
        return;
    }

    // Without an audio core there is no graph to walk: the processor that
    // listened last is the only other one that may.
    if (on)
        if (auto* previous = listeningProcessor.get(); previous != nullptr && previous != processor)
        {
            previous->setListeningFlag (false);
            previous->notifyProcessorChanged();
        }

    processor->setListeningFlag (on);
    listeningProcessor = on ? processor : nullptr;
}

void DataModule::setSoloInPlace (ProcessorChain* soloed, bool on)
{
    auto& chains = audioCore->getChainManager();

    for (int i = 0; i < chains.getNumChains(); ++i)
    {
        auto* chain = chains.getChain (i);

        if (chain == soloed)
        {
            chain->setSoloed (on);
            if (on)
                chain->setSoloMuted (false);
        }
        else
        {
            chain->setSoloMuted (on);
            if (on)
                chain->setSoloed (false);
            chain->notifyProcessorChanged();
        }
    }
}

bool DataModule::isListening (VrProcessorBase* processor) const
{
    if (processor == nullptr)
        return false;

    if (projectOptions.useSIPmode)
        if (auto* chain = dynamic_cast<ProcessorChain*> (processor))
            return chain->isSoloed();

    return processor->isListening();
}

void DataModule::toggleMidiMute (VrProcessorBase* processor)
{
    const auto modifiers = juce::ModifierKeys::getCurrentModifiers();
    toggleMidiMute (processor, modifiers.isCommandDown() || modifiers.isRightButtonDown());
}

void DataModule::toggleMidiMute (VrProcessorBase* processor, bool exclusive)
{
    if (processor == nullptr)
        return;

    if (! exclusive)
    {
        processor->setMidiMuted (! processor->isMidiMuted(), true);
        exclusiveMidiMute = false;
        return;
    }

    const bool muteOthers = ! exclusiveMidiMute || processor->isMidiMuted();
    exclusiveMidiMute = muteOthers;

    auto* chain = dynamic_cast<ProcessorChain*> (processor);
    auto* slot = dynamic_cast<PluginContainer*> (processor);
    auto* ownChain = slot != nullptr && slot->isInsideChain() ? slot->getOwnerChain() : nullptr;

    for (auto* loaded : pluginManager->getLoadedPlugins())
        if (loaded != processor)
            loaded->setMidiMuted (chain != nullptr && loaded->getOwnerChain() == chain && loaded->isInsideChain()
                                      ? ! muteOthers
                                      : muteOthers,
                                  true);

    if (audioCore != nullptr)
    {
        auto& chains = audioCore->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
        {
            auto* other = chains.getChain (i);
            if (other == processor)
                continue;

            if (chain != nullptr)
                other->setMidiMuted (muteOthers, true);
            else if (other == ownChain)
                other->setMidiMuted (! muteOthers, true);
        }
    }

    processor->setMidiMuted (! muteOthers, true);
}

void DataModule::selectProcessor (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;

    if (auto* previous = selectedProcessor.get(); previous != nullptr && previous != processor)
    {
        previous->setSelected (false);
        previous->refreshControlFeedback();
    }

    selectedProcessor = processor;
    processor->setSelected (true);
    processor->refreshControlFeedback();
}

VrProcessorBase* DataModule::getSelectedProcessor() const
{
    return selectedProcessor.get();
}

//==============================================================================
void DataModule::addProcessorAddRemoveListener (ProcessorAddRemoveListener* listener)
{
    if (listener != nullptr)
        addRemoveListeners.addIfNotAlreadyThere (listener);
}

void DataModule::removeProcessorAddRemoveListener (ProcessorAddRemoveListener* listener)
{
    addRemoveListeners.removeAllInstancesOf (listener);
}

void DataModule::callProcessorAddRemoveListeners (const std::function<void (ProcessorAddRemoveListener&)>& call)
{
    for (int i = addRemoveListeners.size(); --i >= 0;)
    {
        i = juce::jmin (i, addRemoveListeners.size() - 1);
        if (i < 0)
            break;
        call (*addRemoveListeners.getUnchecked (i));
    }
}

//==============================================================================
PluginContainer* DataModule::loadPlugin (const juce::PluginDescription& description, int uid, bool addToGraph,
                                         ProcessorChain* chain)
{
    juce::Logger::writeToLog ("Loading plugin..");

    double sampleRate = sampleRateWithoutDevice;
    int blockSize = blockSizeWithoutDevice;
    if (audioCore != nullptr)
        if (auto* device = audioCore->getOpenDevice())
        {
            sampleRate = device->getCurrentSampleRate();
            blockSize = device->getCurrentBufferSizeSamples();
        }

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    bool formatKnown = false;

    auto& formats = pluginManager->getFormatManager();
    for (int i = 0; i < formats.getNumFormats(); ++i)
    {
        auto* format = formats.getFormat (i);
        if (format->getName() != description.pluginFormatName)
            continue;

        formatKnown = true;
        if (format->fileMightContainThisPluginType (description.fileOrIdentifier))
        {
            instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
            break;
        }
    }

    if (instance == nullptr)
    {
        const auto& path = description.fileOrIdentifier;
        // The format's own text follows the message at once; this one, in
        // its place, brings its own space.
        if (formatKnown && juce::File::isAbsolutePath (path) && ! juce::File (path).exists())
            error = " " + TRANS ("The plug-in file") + " " + path + " " + TRANS ("is missing");
        else if (error.isEmpty())
            error = TRANS ("No compatible plug-in format exists for this plug-in");

        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Error loading plugin"),
                                          TRANS ("The plugin") + " " + description.descriptiveName + " "
                                              + TRANS ("could not be loaded.") + error);
        juce::Logger::writeToLog ("Plugin Loaded " + description.descriptiveName);
        return nullptr;
    }

    auto* slot = new PluginContainer (std::move (instance), this, description);
    pluginManager->getLoadedPlugins().add (slot);
    pluginManager->addRecentPlugin (description.createIdentifierString());

    slot->setProcessorId (getProcessorIds().drawPluginId (uid));

    if (chain != nullptr)
        slot->setOwnerChain (chain);
    slot->setListenBus (chain != nullptr ? chain->getListenBus() : getListenProcessor());

    if (addToGraph && chain == nullptr)
        if (auto* router = getRouter())
            router->addNode (slot, (juce::uint32) slot->getProcessorId());

    callProcessorAddRemoveListeners ([slot] (ProcessorAddRemoveListener& l) { l.processorAdded (slot); });

    juce::Logger::writeToLog ("Plugin Loaded " + description.descriptiveName);
    return slot;
}

PluginContainer* DataModule::addPlugin (const juce::PluginDescription& description, bool addToGraph,
                                        ProcessorChain* chain)
{
    auto* slot = loadPlugin (description, 0, addToGraph, chain);
    if (slot == nullptr)
        return nullptr;

    if (chain == nullptr && addToGraph)
        applyDefaultRouting (*slot);

    callProcessorAddRemoveListeners ([slot] (ProcessorAddRemoveListener& l) { l.processorAddedByUser (slot); });
    return slot;
}

void DataModule::applyDefaultRouting (PluginContainer& slot)
{
    auto* router = getRouter();
    if (router == nullptr)
        return;

    auto& settings = ProgramSettings::get();
    const int input = settings.getIntValue (SettingsKeys::defaultInputPatchCh, SettingsKeys::Defaults::defaultInputPatchCh);
    const int output = settings.getIntValue (SettingsKeys::defaultOutputPatchCh, SettingsKeys::Defaults::defaultOutputPatchCh);
    const int midi = settings.getIntValue (SettingsKeys::defaultMidiPatchCh, SettingsKeys::Defaults::defaultMidiPatchCh);

    // The graph's channels are the device's active ones (none without a device).
    const auto id = (juce::uint32) slot.getProcessorId();

    if (input >= 0)
    {
        const int available = router->getTotalNumInputChannels();
        for (int j = 0; j < slot.getChannelCountOfBus (true, 0); ++j)
            if (input + j < available)
                router->addConnection (Router::hardwareInputNodeId, id, input + j, j, 0);
    }

    if (output >= 0)
    {
        const int available = router->getTotalNumOutputChannels();
        for (int j = 0; j < slot.getChannelCountOfBus (false, 0); ++j)
            if (output + j < available)
                router->addConnection (id, Router::hardwareOutputNodeId, j, output + j, 0);
    }

    if (midi >= 1)
    {
        router->disconnectMidiInput (id, 0);
        router->connectMidi ((juce::uint32) midi, id, false, 0);
    }
}

std::unique_ptr<juce::PluginDescription> DataModule::findKnownPlugin (const juce::String& typeId,
                                                                      const juce::String& typeName) const
{
    auto& known = pluginManager->getKnownList();
    if (auto found = known.getTypeForIdentifierString (typeId))
        return found;

    const auto tokens = juce::StringArray::fromTokens (typeId, "-", {});
    const auto types = known.getTypes();

    if (tokens.size() >= 2)
    {
        for (const auto& type : types)
        {
            int score = tokens[0] == type.pluginFormatName ? 1 : 0;
            score += tokens[1] == type.name ? 1 : 0;
            if (tokens.size() >= 4)
                score += tokens[3] == juce::String::toHexString (type.uniqueId) ? 1 : 0;

            if (score >= 2)
                return std::make_unique<juce::PluginDescription> (type);
        }
    }

    const auto format = tokens.isEmpty() ? juce::String() : tokens[0];
    for (const auto& type : types)
        if (type.descriptiveName == typeName && type.pluginFormatName == format)
            return std::make_unique<juce::PluginDescription> (type);

    return {};
}

PluginContainer* DataModule::loadPluginFromValueTree (const juce::ValueTree& tree, bool addToGraph, bool restoreUid,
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
        const auto stored = tree[ProjectIds::pluginUid].toString().getLargeIntValue();
        uid = stored > 0 && stored <= 0x7fffffff ? (int) stored : 0;
    }

    auto description = findKnownPlugin (typeId, typeName);

    if (description == nullptr)
    {
        const auto tokens = juce::StringArray::fromTokens (typeId, "-", {});
        const auto format = tokens.isEmpty() ? juce::String() : tokens[0];

        if (PromptService::get().askOkCancel (
                juce::MessageBoxIconType::QuestionIcon, TRANS ("Plugin not found"),
                TRANS ("The plugin") + " " + typeName + "(" + format + ")"
                    + TRANS (" could not be found on this system.\nDo you want to select a different plugin to "
                             "replace it?\nTo make sure the new plugin can load existing snapshots, please make "
                             "sure to replace with the same format (AU/VST)\n \n(Full id ")
                    + typeId + ")"))
            description = choosePlugin (juce::Rectangle<int>());

        if (description == nullptr)
        {
            // Files written before slots stored their names carry none: the
            // stored identifier names the plug-in then.
            const auto shownName = pluginName.isNotEmpty() ? pluginName : typeId;
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Plugin missing"),
                                              TRANS ("The plugin") + " " + shownName + " (" + typeName + ") "
                                                  + TRANS ("can not be found on this system and will not be loaded"));
            return nullptr;
        }
    }

    auto* slot = loadPlugin (*description, uid, addToGraph, chain);
    if (slot == nullptr)
        return nullptr;

    PluginSettingsContainer settings;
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

//==============================================================================
std::unique_ptr<juce::PluginDescription> DataModule::choosePlugin (juce::Rectangle<int> screenArea)
{
    return askForPlugin (screenArea, {});
}

std::unique_ptr<juce::PluginDescription> DataModule::choosePlugin (juce::Component* anchor)
{
    return choosePlugin (anchor != nullptr ? anchor->getScreenBounds() : juce::Rectangle<int>());
}

std::unique_ptr<juce::PluginDescription> DataModule::askForPlugin (juce::Rectangle<int> screenArea,
                                                                   juce::Point<int> size)
{
    if (pluginChooser)
        return pluginChooser (screenArea, size);

    juce::Array<juce::PluginDescription> offered;
    for (const auto& type : pluginManager->getKnownList().getTypes())
        if (! PluginManager::isExcludedPluginType (type) && ! PluginManager::isPluginHidden (type))
            offered.add (type);

    juce::PopupMenu menu;
    juce::KnownPluginList::addToMenu (menu, offered, juce::KnownPluginList::sortByManufacturer);

    const int index = juce::KnownPluginList::getIndexChosenByMenu (offered, PromptService::get().showMenu (menu));
    if (! juce::isPositiveAndBelow (index, offered.size()))
        return {};

    return std::make_unique<juce::PluginDescription> (offered.getReference (index));
}

PluginContainer* DataModule::chooseAndAddPlugin (juce::Rectangle<int> screenArea, ProcessorChain* chain)
{
    auto description = askForPlugin (screenArea, { 600, 600 });
    if (description == nullptr)
        return nullptr;

    auto* slot = addPlugin (*description, chain == nullptr, chain);
    if (slot != nullptr && chain != nullptr)
        chain->addPlugin (slot, -1);

    return slot;
}

PluginContainer* DataModule::chooseAndAddPlugin (juce::Component* anchor, ProcessorChain* chain)
{
    return chooseAndAddPlugin (anchor != nullptr ? anchor->getScreenBounds() : juce::Rectangle<int>(), chain);
}

VrProcessorBase* DataModule::findProcessorById (int id) const
{
    for (auto* slot : pluginManager->getLoadedPlugins())
        if (slot->getProcessorId() == id)
            return slot;

    if (audioCore != nullptr)
    {
        auto& chains = audioCore->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
            if (chains.getChain (i)->getProcessorId() == id)
                return chains.getChain (i);
    }

    return nullptr;
}

//==============================================================================
void DataModule::removePlugin (PluginContainer* plugin, bool ask)
{
    if (plugin == nullptr)
        return;

    juce::WeakReference<PluginContainer> slot (plugin);

    if (ask && ! askYesNo (TRANS ("Remove plugin?"),
                           TRANS ("Do you want to remove ") + plugin->getName() + TRANS (" from the project?")))
        return;

    if (slot.get() != nullptr)
        callProcessorAddRemoveListeners ([plugin] (ProcessorAddRemoveListener& l) { l.processorRemoved (plugin); });

    if (slot.get() != nullptr)
        RemovalPause::before (*plugin);

    // The pause (or the question) may have let something else delete it:
    // then only the list is tidied up.
    pluginManager->getLoadedPlugins().removeAllInstancesOf (plugin);
    if (slot.get() == nullptr)
    {
        juce::Logger::writeToLog ("A plug-in went before it was removed");
        return;
    }

    if (auto* chain = plugin->getOwnerChain(); chain != nullptr && plugin->isInsideChain())
    {
        chain->removePlugin (plugin);
        return;
    }

    if (auto* router = getRouter())
        if (auto* node = router->getNodeForId ((juce::uint32) plugin->getProcessorId());
            node != nullptr && node->getProcessor() == plugin)
            router->removeNode ((juce::uint32) plugin->getProcessorId());
}

void DataModule::removeAllProcessors()
{
    if (audioCore == nullptr)
        return;

    audioCore->stopGraphThreads();

    auto& chains = audioCore->getChainManager();
    while (chains.getNumChains() > 0)
    {
        const int before = chains.getNumChains();
        chains.removeChain (chains.getChain (0), false);
        if (chains.getNumChains() >= before)
            break;
    }

    auto& loaded = pluginManager->getLoadedPlugins();
    while (! loaded.isEmpty())
    {
        const int before = loaded.size();
        removePlugin (loaded.getFirst(), false);
        if (loaded.size() >= before)
            loaded.remove (0);
    }

    audioCore->getRouter().disconnectHardwareOutputs();

    if (globalSnapshotList != nullptr)
        globalSnapshotList->clear();
    cueListManager->clear();
    controllerManager->resetToDefaultMap();
}

void DataModule::replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType)
{
    juce::Logger::writeToLog ("Replacing plugin");

    if (oldPlugin == nullptr || newType == nullptr)
        return;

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
    auto* replacement = loadPlugin (*newType, id, false, nullptr);
    if (replacement == nullptr)
        return;

    processorSettingsContainer identity;
    identity.captureFrom (oldPlugin);
    identity.applyTo (replacement, true);

    if (auto* chain = oldPlugin->getOwnerChain(); chain != nullptr && oldPlugin->isInsideChain())
    {
        const int index = chain->indexOfPlugin (oldPlugin);
        removePlugin (oldPlugin, false);
        chain->addPlugin (replacement, index);
    }
    else if (auto* router = getRouter())
    {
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

    callProcessorAddRemoveListeners ([replacement] (ProcessorAddRemoveListener& l) { l.processorReplaced (replacement); });
    juce::Logger::writeToLog ("Replacing plugin - DONE!");
}

PluginContainer* DataModule::duplicatePlugin (PluginContainer* source, bool addToGraph, ProcessorChain* chain)
{
    juce::Logger::writeToLog ("duplicatePlugin");

    if (source == nullptr)
        return nullptr;

    auto* copy = addPlugin (source->getPluginDescription(), addToGraph, chain);
    if (copy == nullptr)
        return nullptr;

    PluginSettingsContainer settings (source);
    settings.applyTo (copy, false);
    return copy;
}

PluginContainer* DataModule::duplicatePluginInPlace (PluginContainer* source)
{
    if (source == nullptr)
        return nullptr;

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

void DataModule::insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted)
{
    auto* router = getRouter();
    if (existing == nullptr || inserted == nullptr || router == nullptr)
        return;

    router->copyOutputConnections (existing, inserted, false);
    router->disconnectAllOutputs (existing, false);
    router->connectInSeries (existing, inserted, true);
}

void DataModule::insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted)
{
    auto* router = getRouter();
    if (existing == nullptr || inserted == nullptr || router == nullptr)
        return;

    router->copyInputConnections (existing, inserted, false);
    for (int c = 0; c < existing->getTotalNumInputChannels(); ++c)
        router->disconnectInput ((juce::uint32) existing->getProcessorId(), c, 0);
    router->connectInSeries (inserted, existing, true);
}
