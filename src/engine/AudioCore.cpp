#include "engine/AudioCore.h"
#include "base/XmlFileReader.h"
#include "base/AppData.h"
#include "engine/processors/AudioHardwareProcessor.h"
#include "engine/chains/ChainManager.h"
#include "engine/player/GraphProcessor.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/midi/MidiHandler.h"
#include "engine/ids/ProjectIds.h"
#include "engine/routing/Router.h"
#include "engine/processors/VrProcessorBase.h"
#include "engine/ProcessorHost.h"
#include "base/PromptService.h"

namespace
{
constexpr int maxDeviceChannels = 64; // asked of the device manager
constexpr double initialSampleRate = 44100.0;
constexpr int initialBlockSize = 512;

/** A stored channel record beyond this (a corrupt file) is ignored when no
    device tells how many channels there are. */
constexpr int maxStoredChannel = 1024;

/** A stored buffer size beyond this (a corrupt file) is not acted upon. */
constexpr int largestBufferSize = 1 << 16;

/** Shortens the list from the end or pads it with empty entries. */
void fitToSize (juce::StringArray& list, int size)
{
    size = juce::jmax (0, size);
    if (list.size() > size)
        list.removeRange (size, list.size() - size);
    while (list.size() < size)
        list.add ({});
}

juce::BigInteger activeChannels (juce::AudioIODevice* device, bool isInput)
{
    if (device == nullptr)
        return {};
    return isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels();
}

int activeChannelIndex (juce::AudioIODevice* device, bool isInput, int n)
{
    const auto bits = activeChannels (device, isInput);
    if (bits.isZero())
        return n;

    int found = 0;
    for (int bit = bits.findNextSetBit (0); bit >= 0; bit = bits.findNextSetBit (bit + 1))
        if (found++ == n)
            return bit;
    return 0;
}

bool channelIsActive (juce::AudioIODevice* device, bool isInput, int channel)
{
    const auto bits = activeChannels (device, isInput);
    return channel >= 0 && channel <= bits.getHighestBit() && bits[channel];
}

juce::StringArray deviceChannelNames (juce::AudioIODevice* device, bool isInput)
{
    if (device == nullptr)
        return {};
    return isInput ? device->getInputChannelNames() : device->getOutputChannelNames();
}
} // namespace

//==============================================================================
AudioCore::AudioCore (ProcessorHost* ownerToUse) : owner (ownerToUse)
{
    graphProcessor = std::make_unique<GraphProcessor>();
    addAudioCallback (graphProcessor.get());

    router = std::make_unique<Router>();
    router->setHardwareChannelNames (&hardwareNames);

    using IO = AudioHardwareProcessor;
    router->addNode (new AudioHardwareProcessor (&hardwareNames, IO::audioInputNode), Router::hardwareInputNodeId);
    router->addNode (new AudioHardwareProcessor (&hardwareNames, IO::audioOutputNode), Router::hardwareOutputNodeId);

    router->setPlayHead (graphProcessor.get());

    midiHandler = std::make_unique<MidiHandler> (*router);
    graphProcessor->setMidiHandler (midiHandler.get());

    router->prepareToPlay (initialSampleRate, initialBlockSize);

    chainManager = std::make_unique<ChainManager> (owner, router.get());

    graphProcessor->setProcessor (router.get());
    addChangeListener (this);

    listenProcessor = new ListenProcessor (owner);
    listenProcessor->followGraph (router.get());
    router->addNode (listenProcessor, Router::listenBusNodeId);
    chainManager->setListenBus (listenProcessor);
    if (owner != nullptr)
        owner->setListenProcessor (listenProcessor);
}

AudioCore::~AudioCore()
{
    deviceRestart.stopTimer();
    removeChangeListener (this);

    // The device stops calling the graph (which releases it) before
    // anything of the engine goes.
    removeAudioCallback (graphProcessor.get());
    graphProcessor->setProcessor (nullptr);
    graphProcessor->setMidiHandler (nullptr);

    chainManager->setListenBus (nullptr);
    if (owner != nullptr && owner->getListenProcessor() == listenProcessor)
        owner->setListenProcessor (nullptr);

    router->stopWorkers();
    router->deleteWorkerThreads();

    inputUserLabels.clear();
    inputChannelNames.clear();
    outputUserLabels.clear();
    outputChannelNames.clear();

    chainManager.reset();
    midiHandler.reset();
    listenProcessor = nullptr;
    router.reset(); // deletes every node's processor
    graphProcessor.reset();
}

//==============================================================================
juce::AudioIODevice* AudioCore::getOpenDevice() const
{
    auto* device = getCurrentAudioDevice();
    return device != nullptr && device->isOpen() ? device : nullptr;
}

bool AudioCore::openDeviceIsListed()
{
    auto* device = getOpenDevice();
    auto* type = getCurrentDeviceTypeObject();
    if (device == nullptr || type == nullptr)
        return true;

    auto listed = [&]
    {
        const auto setup = getAudioDeviceSetup();
        return (setup.inputDeviceName.isEmpty() || type->getDeviceNames (true).contains (setup.inputDeviceName))
               && (setup.outputDeviceName.isEmpty() || type->getDeviceNames (false).contains (setup.outputDeviceName));
    };

    if (listed())
        return true;

    type->scanForDevices();
    return listed();
}

void AudioCore::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != this)
        return;

    auto* device = getCurrentAudioDevice();

    if (device != nullptr && ! device->isOpen() && device == deviceSeenOpen)
    {
        // The device closed itself: its server went away (JACK closes its
        // device on its own thread then).  A dead device must not be asked
        // for anything; the set-up stays, so restartLastAudioDevice opens it
        // again once its server is back.  The graph player releases the
        // graph on the message thread.
        closeAudioDevice();
        device = nullptr;
        sendChangeMessage(); // the device is gone: listeners look again
    }

    device = getOpenDevice();
    deviceSeenOpen = device;

    if (device != nullptr)
    {
        fitToSize (inputUserLabels, device->getInputChannelNames().size());
        fitToSize (outputUserLabels, device->getOutputChannelNames().size());
        graphProcessor->setSampleRate (device->getCurrentSampleRate());
    }
    else
    {
        // Labels belong to the chosen device: they go only when no device
        // is chosen, not while the chosen one is away.
        const auto setup = getAudioDeviceSetup();
        if (setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
        {
            inputUserLabels.clear();
            outputUserLabels.clear();
        }
    }

    const auto namesBefore = std::make_pair (inputChannelNames, outputChannelNames);
    rebuildChannelNames();

    // This object heard the change last of all its listeners (a broadcaster
    // calls the last registered first): those that read the names heard it
    // with the old ones, so they hear of it once more.
    if (namesBefore != std::make_pair (inputChannelNames, outputChannelNames))
        sendChangeMessage();

    // A device stop stopped the workers; a graph not suspended by a project
    // load runs again as soon as a device plays it.
    if (device != nullptr && ! router->isSuspended() && ! router->areWorkersStarted())
        router->startWorkers();
}

//==============================================================================
void AudioCore::rebuildChannelNames()
{
    auto* device = getOpenDevice();
    rebuildNames (true, device);
    rebuildNames (false, device);
}

void AudioCore::rebuildNames (bool isInput, juce::AudioIODevice* device)
{
    auto& names = isInput ? inputChannelNames : outputChannelNames;
    const auto deviceNames = deviceChannelNames (device, isInput);
    const int numActive = isInput ? getNumActiveInputChannels (device) : getNumActiveOutputChannels (device);

    fitToSize (names, numActive);

    for (int i = 0; i < numActive; ++i)
    {
        const int channel = isInput ? getActiveInputChannelIndex (device, i) : getActiveOutputChannelIndex (device, i);
        names.set (i, getDeviceChannelName (isInput, channel, device, deviceNames));
    }
}

juce::String AudioCore::getInputChannelName (int channel, bool fromNameList) const
{
    return getChannelName (true, channel, fromNameList);
}

juce::String AudioCore::getOutputChannelName (int channel, bool fromNameList) const
{
    return getChannelName (false, channel, fromNameList);
}

juce::String AudioCore::getChannelName (bool isInput, int channel, bool fromNameList) const
{
    if (fromNameList)
        return (isInput ? inputChannelNames : outputChannelNames)[channel];

    auto* device = getOpenDevice();
    return getDeviceChannelName (isInput, channel, device, deviceChannelNames (device, isInput));
}

juce::String AudioCore::getDeviceChannelName (bool isInput, int channel, juce::AudioIODevice* device,
                                              const juce::StringArray& deviceNames) const
{
    const auto& labels = isInput ? inputUserLabels : outputUserLabels;

    if (channel < 0 || channel >= labels.size())
        return (isInput ? "Input " : "Output ") + juce::String (channel + 1);

    if (labels[channel].isNotEmpty())
        return labels[channel];

    return device != nullptr ? deviceNames[channel] : juce::String (channel);
}

//==============================================================================
void AudioCore::setInputChannelActive (int deviceChannel, bool active)
{
    juce::BigInteger channel;
    channel.setBit (deviceChannel);
    setChannelsActive (true, channel, active);
}

void AudioCore::setOutputChannelActive (int deviceChannel, bool active)
{
    juce::BigInteger channel;
    channel.setBit (deviceChannel);
    setChannelsActive (false, channel, active);
}

void AudioCore::setChannelsActive (bool isInput, const juce::BigInteger& deviceChannels, bool active)
{
    auto* device = getOpenDevice();
    if (device == nullptr || deviceChannels.getHighestBit() < 0)
        return;

    auto asked = deviceChannels;
    const int numChannels = deviceChannelNames (device, isInput).size();
    if (asked.getHighestBit() >= numChannels)
        asked.setRange (numChannels, asked.getHighestBit() + 1 - numChannels, false);
    if (asked.isZero())
        return;

    // A JACK device reports its channels from its port connections, which
    // lag a reopen made just before (by a cycle of the server, longer on a
    // loaded machine), and the device manager copies that report into its
    // setup.  So while a direction's setup still shows what it showed after
    // our last reopen of this device, or has caught up with what we asked
    // for, the channels we asked for are the ones to start from (for both
    // directions: a reopen opens both); any other change (another device, a
    // project's setup, a port disconnected from outside) is taken as it
    // stands.
    auto setup = getAudioDeviceSetup();
    if (lastAsked.device == device)
    {
        if (setup.inputChannels == lastAsked.seenInputs || setup.inputChannels == lastAsked.inputs)
            setup.inputChannels = lastAsked.inputs;
        if (setup.outputChannels == lastAsked.seenOutputs || setup.outputChannels == lastAsked.outputs)
            setup.outputChannels = lastAsked.outputs;
    }

    auto& wanted = isInput ? setup.inputChannels : setup.outputChannels;
    const auto reported = isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels();
    const auto before = wanted;

    if (active)
    {
        wanted |= asked;
    }
    else
    {
        const auto activeAsked = wanted & asked;
        if (activeAsked.isZero())
            return;

        for (int channel = 0; channel <= asked.getHighestBit(); ++channel)
            if (asked[channel])
                wanted.clearBit (channel);

        // The device always keeps one channel of each direction.
        if (wanted.isZero())
            wanted.setBit (activeAsked.getHighestBit());
    }

    // Reopening a device for channels that already are so would only
    // interrupt the audio: both the setup and the device must say so.
    if (wanted == before && wanted == reported)
        return;

    if (isInput)
        setup.useDefaultInputChannels = false;
    else
        setup.useDefaultOutputChannels = false;

    lastAsked = {};
    if (! openDeviceIsListed())
    {
        juce::Logger::writeToLog ("Audio channels not switched: the audio device list could not be read");
        return;
    }
    // The device manager takes a setup equal to its own as nothing to do,
    // and its own may be the lagging report while the device still has
    // the channels to switch off: closed first, the device is opened anew.
    if (setup == getAudioDeviceSetup())
        closeAudioDevice();

    if (setAudioDeviceSetup (setup, true).isNotEmpty() || getOpenDevice() == nullptr)
        return;

    const auto seen = getAudioDeviceSetup();
    lastAsked = { getOpenDevice(), setup.inputChannels, setup.outputChannels, seen.inputChannels, seen.outputChannels };
}

void AudioCore::setUserLabel (bool isInput, int channel, const juce::String& label)
{
    auto& labels = isInput ? inputUserLabels : outputUserLabels;

    // The device change that fits the list to the device may still be on
    // its way.
    if (auto* device = getOpenDevice(); device != nullptr && labels.size() < deviceChannelNames (device, isInput).size())
        fitToSize (labels, deviceChannelNames (device, isInput).size());

    if (! juce::isPositiveAndBelow (channel, labels.size()))
        return;

    labels.set (channel, label);
    rebuildChannelNames();
}

bool AudioCore::restartDeviceAfter (int milliseconds)
{
    if (deviceRestart.isTimerRunning())
        return false;

    closeAudioDevice();
    deviceRestart.startTimer (juce::jmax (1, milliseconds));
    return true;
}

bool AudioCore::hasDeviceToRestart() const
{
    const auto setup = getAudioDeviceSetup();
    return getCurrentAudioDevice() != nullptr || setup.inputDeviceName.isNotEmpty()
           || setup.outputDeviceName.isNotEmpty();
}

void AudioCore::DeviceRestart::timerCallback()
{
    stopTimer();
    if (core.hasDeviceToRestart())
        core.restartLastAudioDevice();
}

bool AudioCore::setBufferSize (int samples)
{
    auto* device = getOpenDevice();
    if (device == nullptr || ! device->getAvailableBufferSizes().contains (samples))
        return false;

    if (device->getCurrentBufferSizeSamples() == samples)
        return true;

    auto setup = getAudioDeviceSetup();
    setup.bufferSize = samples;

    if (! openDeviceIsListed() || setAudioDeviceSetup (setup, true).isNotEmpty())
        return false;

    device = getOpenDevice();
    return device != nullptr && device->getCurrentBufferSizeSamples() == samples;
}

//==============================================================================
void AudioCore::loadDefaultChannelLabels()
{
    auto refuse = [] (const juce::Result& why)
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Channel labels not loaded"),
                                          getAppDataFile (defaultLabelsFileName).getFullPathName()
                                              + TRANS (" cannot be read:\n") + why.getErrorMessage() + "\n"
                                              + TRANS ("The channel labels were left as they were."));
    };

    auto problem = juce::Result::ok();
    auto file = openAppDataPropertiesFile (defaultLabelsFileName, &problem);
    if (file == nullptr)
        return refuse (problem);

    const auto stored = file->getValue (ProjectIds::UserLabels.toString());
    if (stored.isEmpty())
        return;

    std::unique_ptr<juce::XmlElement> xml;
    if (const auto read = XmlFileReader::readText (stored, xml); read.failed())
        return refuse (read);

    const auto* labels = xml->hasTagName (ProjectIds::AudioUserLabels.toString())
                             ? xml.get()
                             : xml->getChildByName (ProjectIds::AudioUserLabels.toString());
    if (labels == nullptr)
        return;

    auto take = [labels] (juce::StringArray& userLabels, const juce::Identifier& listName)
    {
        for (auto& entry : userLabels)
            entry.clear();

        if (auto* list = labels->getChildByName (listName.toString()))
        {
            int n = 0;
            for (auto* label : list->getChildWithTagNameIterator (ProjectIds::label.toString()))
            {
                if (n >= userLabels.size())
                    break;
                userLabels.set (n++, label->getAllSubText());
            }
        }
    };

    take (inputUserLabels, ProjectIds::InputLabels);
    take (outputUserLabels, ProjectIds::OutputLabels);
    rebuildChannelNames();
}

//==============================================================================
void AudioCore::writeToValueTree (juce::ValueTree& hardwareTree) const
{
    const auto setup = getAudioDeviceSetup();

    juce::ValueTree io (ProjectIds::IOdeviceProperties);
    io.setProperty (ProjectIds::inputDeviceName, setup.inputDeviceName, nullptr);
    io.setProperty (ProjectIds::outputDeviceName, setup.outputDeviceName, nullptr);
    juce::MemoryBlock inputBits = setup.inputChannels.toMemoryBlock();
    juce::MemoryBlock outputBits = setup.outputChannels.toMemoryBlock();
    io.setProperty (ProjectIds::ActiveInputChannels, juce::var (std::move (inputBits)), nullptr);
    io.setProperty (ProjectIds::ActiveOutputChannels, juce::var (std::move (outputBits)), nullptr);
    hardwareTree.appendChild (io, nullptr);

    writeChannelRecords (true, hardwareTree);
    writeChannelRecords (false, hardwareTree);

    juce::ValueTree midi (ProjectIds::MidiDevices);
    midiHandler->writeToValueTree (midi);
    hardwareTree.appendChild (midi, nullptr);
}

void AudioCore::writeChannelRecords (bool isInput, juce::ValueTree& parent) const
{
    auto* device = getOpenDevice();
    const auto& labels = isInput ? inputUserLabels : outputUserLabels;
    const int numActive = isInput ? getNumActiveInputChannels (device) : getNumActiveOutputChannels (device);

    juce::ValueTree records (isInput ? ProjectIds::AudioInputs : ProjectIds::AudioOutputs);
    for (int n = 0; n < numActive; ++n)
    {
        const int channel = isInput ? getActiveInputChannelIndex (device, n) : getActiveOutputChannelIndex (device, n);
        juce::ValueTree record (isInput ? ProjectIds::InputChannel : ProjectIds::OutputChannel);
        record.setProperty (ProjectIds::Index, channel, nullptr);
        // "UserLabel" is the label at the record's position, as projects
        // have always stored it (and older readers expect).  With a channel
        // switched off that is another channel's label, and the labels of
        // later channels would be lost: the record also keeps the label of
        // the channel it names.
        record.setProperty (ProjectIds::UserLabel, labels[n], nullptr);
        record.setProperty (ProjectIds::ChannelUserLabel, labels[channel], nullptr);
        records.appendChild (record, nullptr);
    }
    parent.appendChild (records, nullptr);
}

void AudioCore::readFromValueTree (const juce::ValueTree& hardwareTree)
{
    if (! hardwareTree.isValid())
        return;

    if (const auto io = hardwareTree.getChildWithName (ProjectIds::IOdeviceProperties); io.isValid())
    {
        auto setup = getAudioDeviceSetup();
        const auto storedOutput = io.getProperty (ProjectIds::outputDeviceName, juce::String()).toString();

        if (storedOutput != setup.outputDeviceName)
        {
            // Loading goes on; the warning comes afterwards.
            // A project saved without a device names none.
            const auto message = storedOutput.isNotEmpty()
                                     ? TRANS ("This project was saved using the audio device: ") + storedOutput
                                           + TRANS (". Please check the audio routing after loading")
                                     : TRANS ("This project was saved without an audio device. Please check the audio "
                                              "routing after loading");
            juce::MessageManager::callAsync ([message] {
                PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Audio Device Changed"),
                                                  message);
            });
        }

        auto* device = getOpenDevice();
        auto readBits = [&] (const juce::Identifier& name, bool isInput, juce::BigInteger& channels, bool& useDefault)
        {
            const auto* block = io.getProperty (name).getBinaryData();
            if (block == nullptr)
                return;

            juce::BigInteger bits;
            bits.loadFromMemoryBlock (*block);

            // Channels the current device does not have are left out.
            if (device != nullptr)
            {
                const int numChannels = deviceChannelNames (device, isInput).size();
                if (bits.getHighestBit() >= numChannels)
                    bits.setRange (numChannels, bits.getHighestBit() + 1 - numChannels, false);
            }

            if (bits.isZero())
                useDefault = true;
            else if (bits != channels)
            {
                channels = bits;
                useDefault = false;
            }
        };

        readBits (ProjectIds::ActiveInputChannels, true, setup.inputChannels, setup.useDefaultInputChannels);
        readBits (ProjectIds::ActiveOutputChannels, false, setup.outputChannels, setup.useDefaultOutputChannels);

        if (setup != getAudioDeviceSetup() && openDeviceIsListed())
            setAudioDeviceSetup (setup, true);
    }

    readChannelRecords (true, hardwareTree.getChildWithName (ProjectIds::AudioInputs));
    readChannelRecords (false, hardwareTree.getChildWithName (ProjectIds::AudioOutputs));

    rebuildChannelNames();

    midiHandler->readFromValueTree (hardwareTree.getChildWithName (ProjectIds::MidiDevices), true);
}

void AudioCore::readChannelRecords (bool isInput, const juce::ValueTree& records)
{
    auto& labels = isInput ? inputUserLabels : outputUserLabels;

    // Switching channels on reopens the device, but with the channels it has.
    auto* device = getOpenDevice();
    const int limit = device != nullptr ? deviceChannelNames (device, isInput).size() : maxStoredChannel;
    juce::BigInteger recorded;

    for (int n = 0; n < records.getNumChildren(); ++n)
    {
        const auto record = records.getChild (n);

        // A number, or its text when the tree was read from XML.
        const auto index = record.getProperty (ProjectIds::Index).toString().trim();
        if (index.isEmpty() || index.length() > 9 || ! index.containsOnly ("0123456789"))
            continue;

        const int channel = index.getIntValue();
        if (! juce::isPositiveAndBelow (channel, limit))
            continue;

        recorded.setBit (channel);

        // The channel's own label where the record has it; an older record
        // only has the label at its position in the list.
        const bool ownLabel = record.hasProperty (ProjectIds::ChannelUserLabel);
        const int labelIndex = ownLabel ? channel : n;
        if (labels.size() <= labelIndex)
            fitToSize (labels, labelIndex + 1);
        labels.set (labelIndex,
                    record.getProperty (ownLabel ? ProjectIds::ChannelUserLabel : ProjectIds::UserLabel, juce::String())
                        .toString());
    }

    // One reopen for all of them.
    setChannelsActive (isInput, recorded, true);
}

//==============================================================================
void AudioCore::initialiseDevices (const juce::XmlElement* settings)
{
    const juce::XmlElement* state = nullptr;
    if (settings != nullptr)
        if (auto* deviceState = settings->getChildByName (ProjectIds::AudioDeviceState.toString()))
            state = deviceState->getFirstChildElement();

    initialise (maxDeviceChannels, maxDeviceChannels, state, false, {}, nullptr);
}

void AudioCore::saveDeviceState (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement (ProjectIds::AudioDeviceState.toString());
    if (auto state = createStateXml())
        element->addChildElement (state.release());
}

void AudioCore::stopGraphThreads()
{
    router->suspendAndStopWorkers();
    router->deleteWorkerThreads();
}

//==============================================================================
void AudioCore::setListenProcessor (VrProcessorBase* processor, bool listen)
{
    if (processor == nullptr)
        return;

    chainManager->clearAllListening();

    for (int i = 0;; ++i)
    {
        VrProcessorBase* node = nullptr;
        {
            const juce::ScopedLock sl (router->getListLock());
            if (i >= router->getNumNodes())
                break;
            node = dynamic_cast<VrProcessorBase*> (router->getNode (i)->getProcessor());
        }

        if (node != nullptr)
        {
            node->setListeningFlag (false);
            node->notifyProcessorChanged();
        }
    }

    processor->setListeningFlag (listen);
    processor->notifyProcessorChanged();
}

juce::String AudioCore::getNodeNameOrDeviceNotFound (Router* graph, juce::uint32 nodeId)
{
    if (graph != nullptr)
        if (auto* node = graph->getNodeForId (nodeId))
            if (auto* processor = node->getProcessor())
                return processor->getName();

    return TRANS ("Device Not Found");
}

//==============================================================================
void AudioCore::writeBufferSize (juce::ValueTree& projectSettings) const
{
    auto* device = getOpenDevice();
    projectSettings.setProperty (ProjectIds::BufferSize,
                                 device != nullptr ? device->getCurrentBufferSizeSamples() : bufferSizeWithoutDevice,
                                 nullptr);
}

void AudioCore::readBufferSize (const juce::ValueTree& projectSettings)
{
    auto* device = getOpenDevice();

    // Without a device the system counts as running at 512 samples.
    const int current = device != nullptr ? device->getCurrentBufferSizeSamples() : bufferSizeWithoutDevice;
    const int stored = projectSettings.getProperty (ProjectIds::BufferSize, current);

    if (stored != current && stored > 0 && stored <= largestBufferSize)
    {
        const auto storedText = juce::String (stored), currentText = juce::String (current);

        if (device != nullptr && ! device->getAvailableBufferSizes().contains (stored))
        {
            // A device that offers no such size (a JACK server sets its
            // own): one notice, no question it could not act on.
            PromptService::get().showMessage (
                juce::MessageBoxIconType::InfoIcon, TRANS ("Audio Buffer Size Mismatch"),
                TRANS ("This project was last saved with a buffer size of") + " " + storedText + " "
                    + TRANS ("samples.") + "\n" + TRANS ("The audio device runs at") + " " + currentText + " "
                    + TRANS ("samples and offers no other size, so the project runs at that size."));
        }
        else if (PromptService::get().showAlert (
                     { juce::MessageBoxIconType::InfoIcon, TRANS ("Audio Buffer Size Mismatch"),
                       TRANS ("This project was last saved with a buffer size of ") + storedText
                           + TRANS (" samples.\nThe system is currently running with a buffer size of ")
                           + currentText
                           + TRANS (" samples. \n\nDo you want to change the system buffer size to match the "
                                    "saved project ?"),
                       { { TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey) },
                         { TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey) } } })
                 == 1)
        {
            // The device's size is compared afterwards, since a device may
            // accept a size without taking it; without a device nothing can
            // be set.
            if (! setBufferSize (stored))
                PromptService::get().showMessage (
                    juce::MessageBoxIconType::WarningIcon, TRANS ("Can't set buffer size"),
                    TRANS ("The buffer size could not be changed, try to do it manually through the audio "
                           "device' control panel"));
        }
    }
}

//==============================================================================
void AudioCore::writeTransportToValueTree (juce::ValueTree& tempoAndSync) const
{
    graphProcessor->writeTransportToValueTree (tempoAndSync);
}

void AudioCore::readTransportFromValueTree (const juce::ValueTree& tempoAndSync)
{
    graphProcessor->readTransportFromValueTree (tempoAndSync);
}

void AudioCore::resetTransport()
{
    graphProcessor->resetTransport();
}

void AudioCore::setMidiClockInputDevice (int deviceId)
{
    graphProcessor->setMidiClockInputDevice (deviceId);
}

//==============================================================================
int AudioCore::getNumActiveInputChannels (juce::AudioIODevice* device)
{
    return activeChannels (device, true).countNumberOfSetBits();
}

int AudioCore::getNumActiveOutputChannels (juce::AudioIODevice* device)
{
    return activeChannels (device, false).countNumberOfSetBits();
}

int AudioCore::getActiveInputChannelIndex (juce::AudioIODevice* device, int n)
{
    return activeChannelIndex (device, true, n);
}

int AudioCore::getActiveOutputChannelIndex (juce::AudioIODevice* device, int n)
{
    return activeChannelIndex (device, false, n);
}

bool AudioCore::isInputChannelActive (juce::AudioIODevice* device, int channel)
{
    return channelIsActive (device, true, channel);
}

bool AudioCore::isOutputChannelActive (juce::AudioIODevice* device, int channel)
{
    return channelIsActive (device, false, channel);
}
