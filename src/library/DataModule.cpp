#include "library/DataModule.h"
#include "control/ControllerManager.h"
#include "engine/VrProcessorBase.h"
#include <juce_audio_processors/juce_audio_processors.h>

DataModule::DataModule (std::unique_ptr<ControllerManager> manager)
    : controllerManager (manager != nullptr ? std::move (manager) : std::make_unique<ControllerManager>())
{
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
