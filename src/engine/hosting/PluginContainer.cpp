#include "engine/hosting/PluginContainer.h"
#include "base/HotPath.h"
#include "engine/hosting/PluginSettingsContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/processors/ControllableHost.h"
#include "engine/processors/ControllerTransformOptions.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/ids/ProjectIds.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/ProcessorHost.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "base/PromptService.h"
#include <cmath>
#include <utility>

namespace
{
// The widest bus a plug-in is asked about.
constexpr int maxBusChannels = 35;
} // namespace

juce::AudioProcessor::BusesProperties PluginContainer::busesOf (const juce::AudioPluginInstance* plugin)
{
    BusesProperties buses;

    if (plugin != nullptr)
        for (const bool isInput : { true, false })
            for (int i = 0; i < plugin->getBusCount (isInput); ++i)
                if (auto* bus = plugin->getBus (isInput, i))
                    buses.addBus (isInput, bus->getName(), bus->getDefaultLayout(), bus->isEnabledByDefault());

    return buses;
}

//==============================================================================
PluginContainer::PluginContainer (std::unique_ptr<juce::AudioPluginInstance> pluginToHost, ProcessorHost* ownerToUse,
                                  const juce::PluginDescription& loadedFrom)
    : PluginContainerBase (std::move (pluginToHost), ownerToUse, busesOf (pluginToHost.get())),
      snapshotList (std::make_unique<PluginSnapshotList> (this))
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return;

    description = loadedFrom.fileOrIdentifier.isNotEmpty() ? loadedFrom : plugin->getPluginDescription();
    plugin->setPlayHead (getSlotPlayHead());

    if (plugin->getLatencySamples() != getLatencySamples())
        setLatencySamples (plugin->getLatencySamples()); // also tells the host display

    markMatchingSnapshots();
    numChannelsChanged();
    notifyProcessorChanged();
    notifyChannelsChanged();
    notifyContentChanged (ProcessorChangeType::pluginCreated);

    takeWidestLayout();
}

void PluginContainer::markMatchingSnapshots()
{
    snapshotList->markMatchingSnapshots (this);
}

PluginContainer::~PluginContainer()
{
    masterReference.clear();
    programChangeFollowUp.reset();
    snapshotList.reset();
}

void PluginContainer::takeWidestLayout()
{
    auto* plugin = getPlugin();

    for (const bool isInput : { true, false })
    {
        auto* pluginBus = plugin->getBus (isInput, 0);
        auto* slotBus = getBus (isInput, 0);
        if (pluginBus == nullptr || slotBus == nullptr)
            continue;

        for (int channels = maxBusChannels; channels >= 1; --channels)
        {
            const auto layout = pluginBus->supportedLayoutWithChannels (channels);
            if (layout.isDisabled())
                continue;

            if (channels != slotBus->getNumberOfChannels() && pluginBus->setCurrentLayout (layout))
            {
                slotBus->setCurrentLayout (layout);
                numChannelsChanged();
                notifyChannelsChanged();
            }

            break;
        }
    }
}

//==============================================================================
const juce::String PluginContainer::getName() const
{
    const auto userName = VrProcessorBase::getName();
    return userName.isNotEmpty() ? userName : description.descriptiveName;
}

juce::String PluginContainer::getDisplayName() const
{
    if (auto* chain = getSlotOwner(); chain != nullptr && isInsideChain())
        return chain->getSlotOwnerName() + " - " + getName();

    return getName();
}

juce::String PluginContainer::getDescriptionText() const
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return {};

    auto manufacturer = description.manufacturerName;
    if (manufacturer.length() > 10)
        manufacturer = manufacturer.substring (0, 10) + ".";

    auto text = description.descriptiveName + " by " + manufacturer + ".";

    if (const double sampleRate = getSampleRate(); sampleRate > 0.0)
        text << " Latency: " << juce::String (plugin->getLatencySamples() / sampleRate * 1000.0, 1) << "ms";

    return text;
}

juce::String PluginContainer::getPluginIdentifier() const
{
    return getPlugin() != nullptr ? description.createIdentifierString() : juce::String();
}

bool pluginTypesMatch (const juce::String& identifierA, const juce::String& identifierB)
{
    if (! identifierA.containsChar ('-') || ! identifierB.containsChar ('-'))
        return false;

    auto format = [] (const juce::String& id) { return id.upToFirstOccurrenceOf ("-", false, false); };
    auto name = [] (const juce::String& id)
    { return id.fromFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("-", false, false); };

    return format (identifierA).equalsIgnoreCase (format (identifierB))
        && name (identifierA).equalsIgnoreCase (name (identifierB));
}

//==============================================================================
bool PluginContainer::hasRoutableAudioInputs()
{
    return ! isInsideChain() && getPlugin() != nullptr && getTotalNumInputChannels() > 0;
}

bool PluginContainer::hasRoutableAudioOutputs()
{
    return ! isInsideChain() && getPlugin() != nullptr && getTotalNumOutputChannels() > 0;
}

bool PluginContainer::hasRoutableMidiInput() { return ! isInsideChain() && acceptsMidi(); }

bool PluginContainer::hasRoutableMidiOutput() { return ! isInsideChain() && producesMidi(); }

//==============================================================================
VR_HOT_PATH
void PluginContainer::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return;

    // Never wait for the plug-in: while the message thread holds it (the
    // slot is going) or the buffer is too narrow for it, it does not run.
    const juce::ScopedTryLock pluginLock (plugin->getCallbackLock());
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();

    if (! pluginLock.isLocked() || plugin->isSuspended()
        || buffer.getNumChannels() < juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()))
    {
        silenceOutputs (buffer, numOutputs, buffer.getNumSamples());
        return;
    }

    pushMidiActivity (midi);
    auto& rules = getMidiProperties();
    rules.processIncomingMidi (midi);

    const auto state = takeProcessingState();
    bool changed = state.stateChanged;

    if (state.enabled || changed)
    {
        applyInputGainRamp (buffer);
        pushInputLevels (buffer, numInputs);

        // A bypassed slot runs the plug-in normally once more in the block
        // of a change, and then takes the change without a fade.
        if (state.bypassed && ! changed)
            plugin->processBlockBypassed (buffer, midi);
        else
            plugin->processBlock (buffer, midi);

        // See ProgramChangeFollowUp.  Only the slot's renderer writes the
        // count, one block after another, so no locked increment is needed.
        pluginBlocksRun.store (pluginBlocksRun.load (std::memory_order_relaxed) + 1, std::memory_order_release);

        if (state.bypassed)
            changed = false;

        ListenProcessor::feedIfListening (*this, buffer);
        applyOutputGainRamp (buffer);
        pushOutputLevels (buffer, numOutputs);
    }

    // Going off fades out the block the plug-in has just processed.  (Its
    // bypassed processing is not run over that block first: an instrument's
    // is silence, so the fade would start from nothing and click.)
    const bool off = (! state.enabled && ! state.bypassed) || state.audioMuted;
    if (off || changed)
        switchOutput (buffer, off, changed);
    rules.finishOutgoingMidi (midi);
}

void PluginContainer::switchOutput (juce::AudioBuffer<float>& buffer, bool off, bool changed) noexcept
{
    // The slot's output channels: wider buffers (a chain's) pass the rest.
    const int numChannels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    if (off && changed)
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, 1.0f, 0.0f); // sample k of n: 1 - k/n
    else if (off)
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.clear (channel, 0, numSamples);
    else if (changed)
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, 0.0f, 1.0f); // sample k of n: k/n
}

//==============================================================================
// Hand-over of a recall that changed a VST3 plug-in's program.  The host
// queues the program change, like every parameter change, for the plug-in's
// next processing block, and the plug-in applies it after the other values
// of that block: the program's own values would replace the recalled ones.
// So the recall's writes go in once more after the plug-in has taken the
// program change.
//
// The audio side only counts the blocks in which the plug-in ran
// (pluginBlocksRun, one atomic increment: no allocation, no lock).  The
// message side notes the count when the recall arms the follow-up and polls
// it on a message-thread timer.  A block that was running while the recall
// queued its changes may have collected the queue before them and counts
// once; so two more blocks mean that one whole block started after the
// recall and delivered the program change.  The follow-up then runs the
// recall's writes once and goes away.  It lives in the slot: a new recall
// takes its writes over (and writes them again before its own), and the
// slot's end deletes it with its timer.
class PluginContainer::ProgramChangeFollowUp : private juce::Timer
{
public:
    ProgramChangeFollowUp (PluginContainer& slotToFollow, std::function<void (PluginContainer&)> writeAgainToUse)
        : slot (slotToFollow),
          writeAgain (std::move (writeAgainToUse)),
          blocksAtRecall (slot.pluginBlocksRun.load (std::memory_order_acquire))
    {
        startTimer (pollIntervalMs);
    }

    ~ProgramChangeFollowUp() override { stopTimer(); }

    std::function<void (PluginContainer&)> takeWrite() { return std::exchange (writeAgain, nullptr); }

private:
    void timerCallback() override
    {
        if (slot.pluginBlocksRun.load (std::memory_order_acquire) - blocksAtRecall < 2)
            return;

        // The writes may start another recall, which replaces the follow-up:
        // this one is gone before they run.
        auto write = takeWrite();
        auto& owner = slot;
        owner.programChangeFollowUp.reset(); // deletes this

        write (owner);
    }

    static constexpr int pollIntervalMs = 5;

    PluginContainer& slot;
    std::function<void (PluginContainer&)> writeAgain;
    const juce::uint32 blocksAtRecall;
};

bool PluginContainer::takesProgramChangesInNextBlock() const
{
    return getPlugin() != nullptr
        && PluginFormatList::getIndexOfFormat (description.pluginFormatName) == PluginFormatList::vst3Index;
}

void PluginContainer::writeAgainAfterProgramChange (std::function<void (PluginContainer&)> writeAgain)
{
    programChangeFollowUp.reset();

    if (writeAgain != nullptr && isOnMessageThread())
        programChangeFollowUp = std::make_unique<ProgramChangeFollowUp> (*this, std::move (writeAgain));
}

void PluginContainer::writeAgainAfterPrepare (std::function<void (PluginContainer&)> write)
{
    if (write == nullptr || ! isOnMessageThread())
        return;

    if (writeAfterPrepare == nullptr)
    {
        writeAfterPrepare = std::move (write);
        return;
    }

    writeAfterPrepare = [earlier = std::move (writeAfterPrepare), later = std::move (write)] (PluginContainer& slot)
    {
        earlier (slot);
        later (slot);
    };
}

void PluginContainer::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const bool wasPrepared = isPluginPrepared();
    PluginContainerBase::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);

    if (wasPrepared || ! isPluginPrepared())
        return;

    const auto writeKept = [] (PluginContainer& slot)
    {
        if (auto write = std::exchange (slot.writeAfterPrepare, nullptr))
            write (slot);
    };

    // Chains and the graph prepare on the message thread; a device that
    // starts on a thread of its own has the writes follow as a message.
    if (isOnMessageThread())
    {
        writeKept (*this);
        return;
    }

    juce::MessageManager::callAsync ([self = juce::WeakReference<PluginContainer> (this), writeKept]
                                     {
                                         if (auto* slot = self.get(); slot != nullptr && slot->isPluginPrepared())
                                             writeKept (*slot);
                                     });
}

std::function<void (PluginContainer&)> PluginContainer::takePendingWriteAfterProgramChange()
{
    if (programChangeFollowUp == nullptr)
        return nullptr;

    auto pending = programChangeFollowUp->takeWrite();
    programChangeFollowUp.reset();
    return pending;
}

//==============================================================================
juce::String PluginContainer::getControllableTypeId()
{
    if (getPlugin() == nullptr)
        return "no plugin";

    return "plugin-UID" + juce::String (description.uniqueId);
}

void PluginContainer::getParameterTree (juce::ValueTree& parent)
{
    VrProcessorBase::getParameterTree (parent);

    auto group = createParameterNode (-1, "Plugin Parameters");
    const int count = juce::jmin (getNumParameters(), maxControllerParameters);

    for (int index = 0; index < count; ++index)
        if (auto* parameter = getPluginParameter (index))
            group.appendChild (createParameterNode (index, parameter->getName (1024)), nullptr);

    if (parent.isValid())
        parent.appendChild (group, nullptr);
}

bool PluginContainer::setParameterFromControl (int parameterId, ControllerTransformOptions& transform,
                                               VrControl* source, float controlValue)
{
    if (VrProcessorBase::setParameterFromControl (parameterId, transform, source, controlValue))
        return true;

    auto* parameter = juce::isPositiveAndBelow (parameterId, maxControllerParameters) ? getPluginParameter (parameterId)
                                                                                      : nullptr;
    if (parameter == nullptr)
        return false;

    const float value = transform.applyTransform (controlValue, parameter->getValue());

    // A transform can reach past the parameter's range (relative mode).
    if (std::isfinite (value))
        parameter->setValue (juce::jlimit (0.0f, 1.0f, value));

    parameterValueChanged (parameterId, source, controlValue);
    return true;
}

float PluginContainer::getParameterValue (int parameterId)
{
    if (parameterId >= ProcessorParameterId::enableProcessing)
        return VrProcessorBase::getParameterValue (parameterId);

    auto* parameter = parameterId >= 0 ? getPluginParameter (parameterId) : nullptr;
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

void PluginContainer::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (! juce::isPositiveAndBelow (parameterIndex, maxControllerParameters))
        return;

    if (isOnMessageThread())
    {
        handlePendingPluginCalls();
        touchParameter (parameterIndex);
    }
    else
    {
        touchedParameter.store (parameterIndex, std::memory_order_release);
        deferPluginCall (parameterTouchedCall);
    }
}

void PluginContainer::handleDeferredPluginCalls (juce::uint32 calls)
{
    PluginContainerBase::handleDeferredPluginCalls (calls);

    if ((calls & parameterTouchedCall) != 0)
        if (const int index = touchedParameter.exchange (-1, std::memory_order_acq_rel); index >= 0)
            touchParameter (index);
}

void PluginContainer::touchParameter (int parameterIndex)
{
    if (auto* host = getControllableHost())
        host->setTouchAndTurnTarget (this, parameterIndex, getParameterValue (parameterIndex));
}

//==============================================================================
void PluginContainer::writeToValueTree (juce::ValueTree& pluginTree)
{
    if (! pluginTree.isValid())
        return;

    pluginTree.setProperty (ProjectIds::pluginTypeId, getPluginIdentifier(), nullptr);
    pluginTree.setProperty (ProjectIds::pluginTypeName, description.descriptiveName, nullptr);
    pluginTree.setProperty (ProjectIds::pluginUid, getProcessorId(), nullptr);
    pluginTree.setProperty (ProjectIds::pluginName, getName(), nullptr);

    PluginSettingsContainer (this).writeToValueTree (pluginTree);
}

//==============================================================================
void PluginContainer::performContextMenuItem (int itemId, juce::Rectangle<int> screenArea)
{
    auto* dataModule = getOwner();

    switch (itemId)
    {
        case renameItem:
            showRenameDialog();
            break;

        case insertBeforeItem:
        case insertAfterItem:
            if (dataModule != nullptr && ! isInsideChain())
            {
                auto* inserted = dataModule->chooseAndAddPlugin (screenArea, nullptr);

                if (itemId == insertBeforeItem)
                    dataModule->insertPluginBefore (this, inserted);
                else
                    dataModule->insertPluginAfter (this, inserted);
            }
            break;

        case replaceItem:
            if (dataModule != nullptr)
                if (auto newType = dataModule->choosePlugin (screenArea))
                    dataModule->replacePlugin (this, newType.get());
            break;

        case duplicateItem:
            if (dataModule != nullptr)
                dataModule->duplicatePluginInPlace (this);
            break;

        case removeItem:
            if (dataModule != nullptr)
                dataModule->removePlugin (this, true);
            break;

        case showButtonsItem:
            hideWindowButtons = ! hideWindowButtons;
            notifyProcessorChanged();
            break;

        default: // dismissed
            break;
    }
}
