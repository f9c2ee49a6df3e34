#include "library/DataModule.h"
#include "engine/chains/ProcessorChain.h"
#include "control/ControllerManager.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/routing/Router.h"
#include "engine/processors/VrProcessorBase.h"
#include "library/ProcessorAddRemoveListener.h"
#include "base/PromptService.h"
#include <juce_audio_processors/juce_audio_processors.h>

DataModule::DataModule (std::unique_ptr<ControllerManager> manager)
    : controllerManager (manager != nullptr ? std::move (manager) : std::make_unique<ControllerManager>()),
      formatManager (std::make_unique<juce::AudioPluginFormatManager>()),
      knownPlugins (std::make_unique<juce::KnownPluginList>()),
      pluginIds ([this] (int id) { return router != nullptr && router->getNodeForId ((juce::uint32) id) != nullptr; })
{
    PluginFormatList::addFormatsTo (*formatManager);
}

DataModule::~DataModule() = default;

void DataModule::setListening (VrProcessorBase* processor, bool on)
{
    if (processor == nullptr)
        return;

    if (on)
        if (auto* previous = listeningProcessor.get(); previous != nullptr && previous != processor)
        {
            previous->setListeningFlag (false);
            previous->notifyProcessorChanged();
        }

    processor->setListeningFlag (on);

    if (on)
        listeningProcessor = processor;
    else if (listeningProcessor.get() == processor)
        listeningProcessor = nullptr;
}

bool DataModule::isListening (VrProcessorBase* processor) const
{
    return processor != nullptr && processor->isListening();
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
std::unique_ptr<juce::PluginDescription> DataModule::choosePlugin (juce::Component*)
{
    return {};
}

PluginContainer* DataModule::chooseAndAddPlugin (juce::Component*, ProcessorChain*)
{
    return nullptr;
}

void DataModule::insertPluginBefore (VrProcessorBase*, VrProcessorBase*) {}

void DataModule::insertPluginAfter (VrProcessorBase*, VrProcessorBase*) {}

void DataModule::replacePlugin (PluginContainer*, const juce::PluginDescription*) {}

PluginContainer* DataModule::duplicatePluginInPlace (PluginContainer*)
{
    return nullptr;
}

void DataModule::removePlugin (PluginContainer*, bool) {}

//==============================================================================
void DataModule::addProcessorAddRemoveListener (ProcessorAddRemoveListener* listener)
{
    addRemoveListeners.addIfNotAlreadyThere (listener);
}

void DataModule::removeProcessorAddRemoveListener (ProcessorAddRemoveListener* listener)
{
    addRemoveListeners.removeAllInstancesOf (listener);
}

PluginContainer* DataModule::loadPlugin (const juce::PluginDescription& description, int uid, bool addToGraph,
                                         ProcessorChain* chain)
{
    juce::Logger::writeToLog ("Loading plugin..");

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::String error = "No compatible plug-in format exists for this plug-in";
    std::unique_ptr<juce::AudioPluginInstance> instance;

    for (int i = 0; i < formatManager->getNumFormats(); ++i)
    {
        auto* format = formatManager->getFormat (i);
        if (format->getName() == description.pluginFormatName
            && format->fileMightContainThisPluginType (description.fileOrIdentifier))
        {
            error.clear();
            instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
            break;
        }
    }

    if (instance == nullptr)
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Error loading plugin"),
                                          TRANS ("The plugin") + " " + description.descriptiveName + " "
                                              + TRANS ("could not be loaded.") + error);
        juce::Logger::writeToLog ("Plugin Loaded " + description.descriptiveName);
        return nullptr;
    }

    auto* slot = new PluginContainer (std::move (instance), this);
    slot->setProcessorId (pluginIds.drawPluginId (uid));

    if (chain != nullptr)
        slot->setOwnerChain (chain);
    slot->setListenBus (chain != nullptr ? chain->getListenBus() : getListenProcessor());

    if (addToGraph && chain == nullptr && router != nullptr)
        router->addNode (slot, (juce::uint32) slot->getProcessorId());

    callProcessorAddRemoveListeners (addRemoveListeners,
                                     [slot] (ProcessorAddRemoveListener& l) { l.processorAdded (slot); });

    juce::Logger::writeToLog ("Plugin Loaded " + description.descriptiveName);
    return slot;
}

std::unique_ptr<juce::PluginDescription> DataModule::findKnownPlugin (const juce::String& typeId,
                                                                      const juce::String& typeName) const
{
    if (auto found = knownPlugins->getTypeForIdentifierString (typeId))
        return found;

    const auto tokens = juce::StringArray::fromTokens (typeId, "-", {});
    const auto types = knownPlugins->getTypes();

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
            description = choosePlugin (nullptr);

        if (description == nullptr)
        {
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Plugin missing"),
                                              TRANS ("The plugin") + " " + pluginName + " (" + typeName + ") "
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
