/*
 * Builds the model's managers in dependency order, passes the engine's calls on to them and takes
 * them down again in a fixed order. One private constructor serves both ways of making the object,
 * so code here that needs the audio core first checks whether there is one. The listening and
 * plug-in calls go straight to the listen logic and the plug-in slots and keep no state of their
 * own here. The device set-up makes a round trip: it is written as a properties file on request
 * and at destruction, and read back when the devices are opened.
 */
#include "library/DataModule.h"
#include "base/XmlFileReader.h"
#include "base/AppData.h"
#include "base/SafeFileWriter.h"
#include "control/ControllerManager.h"
#include "cues/audio/AudioCueEngine.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/ListenSoloMute.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/routing/Router.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/PluginSlots.h"
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
// When the cache is full, a new thumbnail takes the place of the one unused for longest.
constexpr int thumbnailCacheEntries = 50;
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

// The order of the steps matters: the plug-in manager must exist before the listen logic is given
// its list of loaded plug-ins, and the audio core before the cue engine is given its router.
DataModule::DataModule (const std::function<std::unique_ptr<ControllerManager> (DataModule&)>& makeControllers,
                        std::unique_ptr<PluginManager> plugins, bool withAudioCore)
{
    // A factory runs while every other manager is still null, so it may keep the reference but
    // must not call getters such as getCueListManager, which dereference their pointer. It must
    // not hold the module in a temporary Ptr either: the reference count is still 0, and letting
    // go of that Ptr would delete the half-built object.
    controllerManager = makeControllers != nullptr ? makeControllers (*this) : std::make_unique<ControllerManager> (*this);

    pluginManager = plugins != nullptr ? std::move (plugins) : std::make_unique<PluginManager>();
    pluginManager->setOwner (this);

    if (withAudioCore)
    {
        audioCore = std::make_unique<AudioCore> (this);
        audioCueEngine = new AudioCueEngine (*this, &audioCore->getRouter()); // owned by the graph
    }

    listenSoloMute = std::make_unique<ListenSoloMute> (audioCore.get(), pluginManager->getLoadedPlugins(),
                                                       projectOptions.useSIPmode);
    pluginSlots = std::make_unique<PluginSlots> (*this);
    cueListManager = std::make_unique<CueListManager> (*this);
    // Listeners are called from the last registered to the first, so the project hears of a change
    // after those that registered later.
    project = std::make_unique<VrProject> (*this); // the first add-and-remove listener
    thumbnailCache = std::make_unique<juce::AudioThumbnailCache> (thumbnailCacheEntries);
}

juce::Result DataModule::saveDeviceSettings() const
{
    if (audioCore == nullptr)
        return juce::Result::ok();

    juce::XmlElement settings (ProjectIds::AudioMidiSettings.toString());
    audioCore->saveDeviceState (settings);

    // The layout of a properties file, as the start-up reads it.
    juce::XmlElement document ("PROPERTIES");
    auto* value = document.createNewChildElement ("VALUE");
    value->setAttribute ("name", ProjectIds::AudioMidiSettings.toString());
    // The document deletes its children, so it gets a heap copy and not the local element.
    value->addChildElement (new juce::XmlElement (settings));

    const auto result = SafeFileWriter::writeXml (getDeviceSettingsFile(), document);
    if (result.failed())
        juce::Logger::writeToLog ("Audio device set-up not saved: " + result.getErrorMessage());
    return result;
}

ControllableHost* DataModule::getControllableHost() const noexcept
{
    return controllerManager.get();
}

DataModule::~DataModule()
{
    if (audioCore != nullptr)
    {
        // The set-up is read from the audio core while the device is still open. The result is
        // dropped, as a failure has already been logged.
        saveDeviceSettings();
        audioCore->closeAudioDevice();
    }

    // With the list empty, nothing deleted below can reach a listener that has already gone.
    addRemoveListeners.clear();
    thumbnailCache.reset();
    project.reset(); // it listens to the managers below
    controllerManager.reset();
    cueListManager.reset(); // its lists leave their MIDI devices
    // The graph owns the engine, so the pointer is only forgotten here; the engine itself goes
    // with the audio core on the next line.
    audioCueEngine = nullptr;
    audioCore.reset(); // deletes every processor of the graph
    pluginSlots.reset();
    listenSoloMute.reset();
    // The list can still name processors deleted with the graph, so its entries are dropped before
    // the manager goes.
    pluginManager->getLoadedPlugins().clear();
    pluginManager.reset();
}

// Defined here because the call needs the full AudioCore class, which the header only
// forward-declares.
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
            // A value stored as a child element comes back from getValue as XML text, which
            // readText then parses. A file without this entry gives an empty text: nothing is
            // logged and settings stays null.
            juce::PropertiesFile stored (file, appDataPropertiesOptions());
            const auto text = stored.getValue (ProjectIds::AudioMidiSettings.toString());
            if (text.isNotEmpty())
                read = XmlFileReader::readText (text, settings);
        }
        if (read.failed())
            juce::Logger::writeToLog (file.getFullPathName() + " cannot be read; the default device is opened: "
                                      + read.getErrorMessage());
    }

    // Null here leads to the default device. The element stays owned by this method and is deleted
    // when it returns.
    audioCore->initialiseDevices (settings.get());
}

//==============================================================================
void DataModule::setListening (VrProcessorBase* processor, bool on)
{
    listenSoloMute->setListening (processor, on);
}

bool DataModule::isListening (VrProcessorBase* processor) const
{
    return listenSoloMute->isListening (processor);
}

void DataModule::selectProcessor (VrProcessorBase* processor)
{
    listenSoloMute->selectProcessor (processor);
}

//==============================================================================
PluginContainer* DataModule::loadPluginFromValueTree (const juce::ValueTree& tree, bool addToGraph, bool restoreUid,
                                                      bool newUid, ProcessorChain* chain)
{
    return pluginSlots->loadPluginFromValueTree (tree, addToGraph, restoreUid, newUid, chain);
}

std::unique_ptr<juce::PluginDescription> DataModule::choosePlugin (juce::Rectangle<int> screenArea)
{
    return pluginSlots->choosePlugin (screenArea);
}

PluginContainer* DataModule::chooseAndAddPlugin (juce::Rectangle<int> screenArea, ProcessorChain* chain)
{
    return pluginSlots->chooseAndAddPlugin (screenArea, chain);
}

void DataModule::removePlugin (PluginContainer* plugin, bool ask)
{
    pluginSlots->removePlugin (plugin, ask);
}

void DataModule::replacePlugin (PluginContainer* oldPlugin, const juce::PluginDescription* newType)
{
    pluginSlots->replacePlugin (oldPlugin, newType);
}

PluginContainer* DataModule::duplicatePluginInPlace (PluginContainer* source)
{
    return pluginSlots->duplicatePluginInPlace (source);
}

void DataModule::insertPluginAfter (VrProcessorBase* existing, VrProcessorBase* inserted)
{
    pluginSlots->insertPluginAfter (existing, inserted);
}

void DataModule::insertPluginBefore (VrProcessorBase* existing, VrProcessorBase* inserted)
{
    pluginSlots->insertPluginBefore (existing, inserted);
}

//==============================================================================
void DataModule::addProcessorAddRemoveListener (ProcessorAddRemoveListener* listener)
{
    // A listener registered twice is kept once, at its first position, and so is called once per
    // event.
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
        // A call may shorten the list by more than one. With four listeners, if the call at index
        // 3 removes three, the loop steps to 2 and this line lowers it to 0, the only one left. If
        // all have gone it gives -1 and the loop ends.
        i = juce::jmin (i, addRemoveListeners.size() - 1);
        if (i < 0)
            break;
        call (*addRemoveListeners.getUnchecked (i));
    }
}

VrProcessorBase* DataModule::findProcessorById (int id) const
{
    // The first match wins, so a plug-in hides a chain with the same id.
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
void DataModule::removeAllProcessors()
{
    if (audioCore == nullptr)
        return;

    // The graph's workers stop before the first processor is removed, and nothing in this method
    // starts them again.
    audioCore->stopGraphThreads();

    auto& chains = audioCore->getChainManager();
    while (chains.getNumChains() > 0)
    {
        const int before = chains.getNumChains();
        chains.removeChain (chains.getChain (0), false);
        // Ends the loop when a removal did not shorten the list; otherwise the same chain would be
        // tried forever.
        if (chains.getNumChains() >= before)
            break;
    }

    auto& loaded = pluginManager->getLoadedPlugins();
    while (! loaded.isEmpty())
    {
        const int before = loaded.size();
        pluginSlots->removePlugin (loaded.getFirst(), false);
        // Unlike the chain loop, this one goes on: an entry that is still counted after its
        // removal is taken off the list by hand, so each round shortens it and the loop must end.
        if (loaded.size() >= before)
            loaded.remove (0);
    }

    audioCore->getRouter().disconnectHardwareOutputs();

    // The list belongs to its owner and is null until that owner sets it.
    if (globalSnapshotList != nullptr)
        globalSnapshotList->clear();
    cueListManager->clear();
    controllerManager->resetToDefaultMap();
}

