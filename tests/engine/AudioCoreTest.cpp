// The audio core without a real audio server: the engine it builds, the
// channel names and labels, the stored set-up and the exclusive listen, on
// no device at all and on a scripted device type whose devices have as
// many channels as a test asks.
#include "base/AppData.h"
#include "engine/AudioCore.h"
#include "engine/processors/AudioHardwareProcessor.h"
#include "engine/chains/ChainManager.h"
#include "engine/player/GraphProcessor.h"
#include "engine/processors/ListenProcessor.h"
#include "engine/midi/MidiHandler.h"
#include "engine/chains/ProcessorChain.h"
#include "base/ProgramSettings.h"
#include "engine/ids/ProjectIds.h"
#include "engine/routing/Router.h"
#include "engine/ids/SettingsKeys.h"
#include "control/ControllerManager.h"
#include "library/DataModule.h"
#include "support/Deadline.h"
#include "support/HostileXml.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace
{
/** How the scripted devices behave like JACK's: a report of the active
    channels that lags a reopen (it leaves out the channels the reopen
    added until caughtUp), a device list that a scan could not read, and a
    device that tells the type's listeners of its new channels inside its
    open, as JACK's does. */
struct JackLikeness
{
    static inline bool reportLags = false;
    static inline bool scanFails = false;
    static inline std::function<void()> announceChannels;
};

/** A device that opens at once and never plays: its channels are the
    requested ones it has.  It can also go away, as a JACK device does when
    its server stops. */
class ScriptedDevice : public juce::AudioIODevice
{
public:
    ScriptedDevice (const juce::String& deviceName, int ins, int outs)
        : AudioIODevice (deviceName, "Scripted"), numIns (ins), numOuts (outs)
    {
    }

    ~ScriptedDevice() override { close(); }

    static juce::StringArray names (const juce::String& prefix, int count)
    {
        juce::StringArray result;
        for (int i = 0; i < count; ++i)
            result.add (prefix + juce::String (i + 1));
        return result;
    }

    juce::StringArray getOutputChannelNames() override { return names ("out", numOuts); }
    juce::StringArray getInputChannelNames() override { return names ("in", numIns); }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 128, 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int bufferSize) override
    {
        const auto insBefore = activeIns, outsBefore = activeOuts;
        activeIns = ins;
        activeIns.setRange (numIns, juce::jmax (0, activeIns.getHighestBit() + 1 - numIns), false);
        activeOuts = outs;
        activeOuts.setRange (numOuts, juce::jmax (0, activeOuts.getHighestBit() + 1 - numOuts), false);
        lagging = JackLikeness::reportLags;
        laggingIns = activeIns & insBefore;
        laggingOuts = activeOuts & outsBefore;
        currentBufferSize = bufferSize;
        opened = true;
        if (JackLikeness::announceChannels)
            JackLikeness::announceChannels();
        return {};
    }

    void caughtUp() { lagging = false; }

    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == callback)
            return;
        if (newCallback != nullptr)
            newCallback->audioDeviceAboutToStart (this);
        auto* old = std::exchange (callback, newCallback);
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    void stop() override { start (nullptr); }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return currentBufferSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return lagging ? laggingOuts : activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return lagging ? laggingIns : activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    const int numIns, numOuts;
    juce::BigInteger activeIns, activeOuts;
    bool lagging = false; // reporting the channels of before the last open
    juce::BigInteger laggingIns, laggingOuts;
    int currentBufferSize = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** Devices "Big" (8 in, 8 out) and "Small" (2 in, 2 out). */
class ScriptedDeviceType : public juce::AudioIODeviceType
{
public:
    ScriptedDeviceType() : AudioIODeviceType ("Scripted") {}

    void scanForDevices() override { scanned = ! JackLikeness::scanFails; }
    juce::StringArray getDeviceNames (bool) const override
    {
        return scanned ? juce::StringArray { "Big", "Small" } : juce::StringArray();
    }
    void announce() { callDeviceChangeListeners(); }
    bool scanned = true;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? getDeviceNames (true).indexOf (device->getName()) : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        const auto name = outputName.isNotEmpty() ? outputName : inputName;
        if (name == "Big")
            return new ScriptedDevice (name, 8, 8);
        if (name == "Small")
            return new ScriptedDevice (name, 2, 2);
        return nullptr;
    }
};

/** An audio core on the scripted device type (no device open yet). */
class AudioCoreTest : public ::testing::Test
{
protected:
    AudioCoreTest()
    {
        core = std::make_unique<AudioCore> (dataModule.get());
        core->addAudioDeviceType (std::make_unique<ScriptedDeviceType>());
    }

    ~AudioCoreTest() override
    {
        core.reset();
        JackLikeness::reportLags = JackLikeness::scanFails = false;
        JackLikeness::announceChannels = nullptr;
    }

    /** Opens a scripted device with the given active channels and lets the
        device change reach the core. */
    ScriptedDevice* openDevice (const juce::String& name, int ins, int outs)
    {
        core->setCurrentAudioDeviceType ("Scripted", true);
        auto setup = core->getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = name;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, ins, true);
        setup.outputChannels.clear();
        setup.outputChannels.setRange (0, outs, true);
        EXPECT_EQ (core->setAudioDeviceSetup (setup, true), "");
        settle();
        return dynamic_cast<ScriptedDevice*> (core->getCurrentAudioDevice());
    }

    /** Delivers the pending change messages. */
    void settle() { TestHelpers::runMessageLoopUntil ([] { return false; }, 30); }

    juce::StringArray namesFromList (bool inputs) const
    {
        juce::StringArray names;
        for (int i = 0; i < 16; ++i)
            if (auto name = inputs ? core->getInputChannelName (i, true) : core->getOutputChannelName (i, true); name.isNotEmpty())
                names.add (name);
        return names;
    }

    static juce::ValueTree channelRecords (const juce::Identifier& type, const juce::Identifier& recordType,
                                           std::initializer_list<std::pair<juce::var, juce::String>> records)
    {
        juce::ValueTree list (type);
        for (auto& [index, label] : records)
            list.appendChild (juce::ValueTree (recordType, { { ProjectIds::Index, index },
                                                             { ProjectIds::UserLabel, label },
                                                             { ProjectIds::ChannelUserLabel, label } }),
                              nullptr);
        return list;
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule { DataModule::createWithoutAudioCore() };
    std::unique_ptr<AudioCore> core;
};
} // namespace

TEST_F (AudioCoreTest, BuildsTheEngineWithItsFixedNodesAndNoRunningWorkers)
{
    auto& router = core->getRouter();

    auto* input = dynamic_cast<AudioHardwareProcessor*> (router.getNodeForId (Router::hardwareInputNodeId)->getProcessor());
    auto* output = dynamic_cast<AudioHardwareProcessor*> (router.getNodeForId (Router::hardwareOutputNodeId)->getProcessor());
    ASSERT_NE (input, nullptr);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (input->getHardwareKind(), AudioHardwareProcessor::audioInputNode);
    EXPECT_EQ (output->getHardwareKind(), AudioHardwareProcessor::audioOutputNode);

    ASSERT_NE (core->getListenProcessor(), nullptr);
    EXPECT_EQ (router.getNodeForId (Router::listenBusNodeId)->getProcessor(), core->getListenProcessor());
    EXPECT_EQ (dataModule->getListenProcessor(), core->getListenProcessor()); // plug-ins loaded alone get it there

    // Chains, and the slots put into them, hold the bus they feed.
    auto* chain = core->getChainManager().createChain ("Listened", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getListenBus(), core->getListenProcessor());

    EXPECT_EQ (router.getPlayHead(), &core->getGraphProcessor());
    EXPECT_EQ (core->getGraphProcessor().getCurrentProcessor(), &router);
    EXPECT_EQ (router.getSampleRate(), 44100.0);
    EXPECT_EQ (router.getBlockSize(), 512);
    EXPECT_FALSE (router.areWorkersStarted());

    // Without a device: names by number, no names in the graph.
    EXPECT_EQ (core->getInputChannelName (3, false), "Input 4");
    EXPECT_EQ (core->getOutputChannelName (0, false), "Output 1");
    EXPECT_EQ (core->getInputChannelName (0, true), "");
    EXPECT_EQ (AudioCore::getNodeNameOrDeviceNotFound (&router, 158), "Listen Bus");
    EXPECT_EQ (AudioCore::getNodeNameOrDeviceNotFound (&router, 4711), "Device Not Found");
    EXPECT_EQ (AudioCore::getNodeNameOrDeviceNotFound (nullptr, 1), "Device Not Found");

    core.reset();
    EXPECT_EQ (dataModule->getListenProcessor(), nullptr); // no dangling bus after the core
}

TEST_F (AudioCoreTest, ActiveChannelHelpersCountTheDevicesBits)
{
    ScriptedDevice device ("Big", 8, 8);
    device.activeIns.setBit (1).setBit (3);

    struct Case { int n, index; };
    for (auto [n, index] : { Case { 0, 1 }, Case { 1, 3 }, Case { 2, 0 }, Case { 7, 0 } })
        EXPECT_EQ (AudioCore::getActiveInputChannelIndex (&device, n), index) << n;

    EXPECT_EQ (AudioCore::getNumActiveInputChannels (&device), 2);
    EXPECT_EQ (AudioCore::getNumActiveOutputChannels (&device), 0);
    EXPECT_EQ (AudioCore::getActiveOutputChannelIndex (&device, 5), 5); // no bit set
    EXPECT_EQ (AudioCore::getActiveInputChannelIndex (nullptr, 2), 2);
    EXPECT_EQ (AudioCore::getNumActiveInputChannels (nullptr), 0);

    for (auto [channel, active] : std::initializer_list<std::pair<int, bool>> { { -1, false }, { 1, true }, { 2, false }, { 3, true }, { 4, false }, { 100, false } })
        EXPECT_EQ (AudioCore::isInputChannelActive (&device, channel), active) << channel;
    EXPECT_FALSE (AudioCore::isOutputChannelActive (nullptr, 0));
}

TEST_F (AudioCoreTest, ChannelNamesFollowTheDeviceAndTheUserLabels)
{
    auto* device = openDevice ("Big", 4, 2);
    ASSERT_NE (device, nullptr);

    EXPECT_EQ (core->getInputUserLabels().size(), 8); // one per device channel
    EXPECT_EQ (namesFromList (true), juce::StringArray ({ "in1", "in2", "in3", "in4" }));
    EXPECT_EQ (namesFromList (false), juce::StringArray ({ "out1", "out2" }));
    EXPECT_EQ (core->getRouter().getHardwareInputName (2), "in3");
    EXPECT_EQ (core->getInputChannelName (6, false), "in7"); // not active, still named
    EXPECT_EQ (core->getInputChannelName (8, false), "Input 9");
    EXPECT_TRUE (core->getRouter().areWorkersStarted()); // the device change started the engine

    // Labels from a project: the record names its channel.
    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    hardware.appendChild (channelRecords (ProjectIds::AudioInputs, ProjectIds::InputChannel,
                                          { { 1, "Kick" }, { 5, "Vocal" } }),
                          nullptr);
    core->readFromValueTree (hardware);
    settle();

    // Channel 5 was switched on for its record; graph channel 4 is device channel 5.
    EXPECT_TRUE (AudioCore::isInputChannelActive (device = dynamic_cast<ScriptedDevice*> (core->getCurrentAudioDevice()), 5));
    EXPECT_EQ (namesFromList (true), juce::StringArray ({ "in1", "Kick", "in3", "in4", "Vocal" }));
    EXPECT_EQ (core->getInputChannelName (1, false), "Kick");

    // A smaller device: labels shortened from the end, the others kept.
    device = openDevice ("Small", 2, 2);
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (core->getInputUserLabels(), juce::StringArray ({ "", "Kick" }));
    EXPECT_EQ (namesFromList (true), juce::StringArray ({ "in1", "Kick" }));

    // No device chosen at all: the labels go.
    core->closeAudioDevice();
    auto none = core->getAudioDeviceSetup();
    none.inputDeviceName = none.outputDeviceName = {};
    core->setAudioDeviceSetup (none, true);
    settle();
    EXPECT_TRUE (core->getInputUserLabels().isEmpty());
    EXPECT_TRUE (namesFromList (true).isEmpty());
}

TEST_F (AudioCoreTest, TheLastActiveChannelCannotBeSwitchedOff)
{
    auto* device = openDevice ("Big", 2, 1);
    ASSERT_NE (device, nullptr);

    core->setInputChannelActive (1, false);
    settle();
    device = dynamic_cast<ScriptedDevice*> (core->getCurrentAudioDevice());
    EXPECT_EQ (AudioCore::getNumActiveInputChannels (device), 1);

    core->setInputChannelActive (0, false); // the only one: refused
    core->setOutputChannelActive (0, false);
    settle();
    device = dynamic_cast<ScriptedDevice*> (core->getCurrentAudioDevice());
    EXPECT_TRUE (AudioCore::isInputChannelActive (device, 0));
    EXPECT_TRUE (AudioCore::isOutputChannelActive (device, 0));

    core->setOutputChannelActive (3, true);
    core->setOutputChannelActive (99, true); // not a channel of the device
    core->setOutputChannelActive (-1, true);
    settle();
    device = dynamic_cast<ScriptedDevice*> (core->getCurrentAudioDevice());
    EXPECT_EQ (device->activeOuts, juce::BigInteger().setBit (0).setBit (3));
    EXPECT_EQ (namesFromList (false), juce::StringArray ({ "out1", "out4" }));

    // Buffer sizes: only those the device offers.
    EXPECT_TRUE (core->setBufferSize (128));
    EXPECT_EQ (core->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);
    EXPECT_FALSE (core->setBufferSize (300));
    EXPECT_EQ (core->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);

    core->closeAudioDevice();
    core->setInputChannelActive (1, true); // no device: nothing
    EXPECT_FALSE (core->setBufferSize (256));
}

// A JACK device reports its channels from its port connections, a server
// cycle after a reopen, and the device manager copies that report into its
// setup: channels switched one after another before the report caught up
// are all kept, and a report that changed for another reason is followed.
TEST_F (AudioCoreTest, ChannelsSwitchedBeforeTheDevicesReportCaughtUpAreKept)
{
    ASSERT_NE (openDevice ("Big", 1, 1), nullptr);
    JackLikeness::reportLags = true;
    // (A switch can open the device anew.)
    auto device = [this] { return dynamic_cast<ScriptedDevice*> (core->getCurrentAudioDevice()); };

    for (int channel = 1; channel < 4; ++channel)
        core->setOutputChannelActive (channel, true);
    core->setInputChannelActive (2, true);
    core->setInputChannelActive (0, false);
    EXPECT_EQ (device()->activeOuts, juce::BigInteger().setBit (0).setBit (1).setBit (2).setBit (3));
    EXPECT_EQ (device()->activeIns, juce::BigInteger().setBit (2));

    // Several at once: one reopen.
    juce::BigInteger many;
    many.setRange (4, 4, true);
    core->setChannelsActive (false, many, true);
    EXPECT_EQ (device()->activeOuts.countNumberOfSetBits(), 8);
    core->setChannelsActive (false, many, false);
    EXPECT_EQ (device()->activeOuts, juce::BigInteger().setBit (0).setBit (1).setBit (2).setBit (3));

    // All asked off: the highest of them stays.
    juce::BigInteger all;
    all.setRange (0, 8, true);
    core->setChannelsActive (false, all, false);
    EXPECT_EQ (device()->activeOuts, juce::BigInteger().setBit (3));

    // The report caught up, then a channel went for another reason (a port
    // disconnected from outside): the next switch starts from the report.
    core->setInputChannelActive (5, true);
    device()->caughtUp();
    device()->activeIns.clearBit (2);
    // The device tells of its changed connections: the manager reads its report again.
    dynamic_cast<ScriptedDeviceType&> (*core->getCurrentDeviceTypeObject()).announce();
    core->setInputChannelActive (6, true);
    EXPECT_EQ (device()->activeIns, juce::BigInteger().setBit (5).setBit (6));
}

// A scan that could not read the device list (JACK's opens a client of its
// own) left the open device unlisted; the device manager then closed it
// inside the next reopen and read the device it had deleted.
TEST_F (AudioCoreTest, ADeviceListThatAScanCouldNotReadIsReadAgainBeforeAReopen)
{
    auto* device = openDevice ("Big", 2, 2);
    ASSERT_NE (device, nullptr);
    auto* type = dynamic_cast<ScriptedDeviceType*> (core->getCurrentDeviceTypeObject());
    ASSERT_NE (type, nullptr);
    JackLikeness::announceChannels = [type] { type->announce(); };

    JackLikeness::scanFails = true;
    type->scanForDevices();
    JackLikeness::scanFails = false;

    core->setInputChannelActive (1, false);
    ASSERT_EQ (core->getCurrentAudioDevice(), device);
    EXPECT_EQ (device->activeIns, juce::BigInteger().setBit (0));
    EXPECT_TRUE (core->setBufferSize (128));

    // A list that cannot be read at all: the channels are left as they are.
    JackLikeness::scanFails = true;
    type->scanForDevices();
    core->setInputChannelActive (1, true);
    ASSERT_EQ (core->getCurrentAudioDevice(), device);
    EXPECT_EQ (device->activeIns, juce::BigInteger().setBit (0));
}

// "Use More Threads" restarts the device through restartDeviceAfter.  With
// no device ever opened (a device type that has none) there is nothing to
// open again: the restart must not ask the framework to, which asserts.
TEST_F (AudioCoreTest, ARestartWithNoDeviceEverOpenedOpensNothingAndAssertsNothing)
{
    std::ostringstream written;
    auto* const standardError = std::cerr.rdbuf (written.rdbuf()); // where JUCE writes a failed assertion
    const bool asked = core->restartDeviceAfter (1);
    TestHelpers::runMessageLoopUntil ([&] { return ! core->isDeviceRestartPending(); }, 5000);
    std::cerr.rdbuf (standardError);

    EXPECT_TRUE (asked);
    EXPECT_FALSE (core->isDeviceRestartPending());
    EXPECT_EQ (core->getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE (written.str().find ("JUCE Assertion failure") != std::string::npos) << written.str();
}

TEST_F (AudioCoreTest, TheHardwareTreeRoundTripsChannelsLabelsAndMidiDevices)
{
    auto* device = openDevice ("Big", 4, 4);
    ASSERT_NE (device, nullptr);

    // Channels 0, 2, 3 active with labels, channel 1 off but labelled.
    core->setInputChannelActive (1, false);
    settle();
    juce::ValueTree labels (ProjectIds::AudioMidiHardware);
    labels.appendChild (channelRecords (ProjectIds::AudioInputs, ProjectIds::InputChannel,
                                        { { 0, "Kick" }, { 2, "Snare" }, { 3, "Vocal" } }),
                        nullptr);
    core->readFromValueTree (labels);
    core->getMidiHandler().addOutputDevice (-1, -1, "Stage Box", true);

    juce::ValueTree saved (ProjectIds::AudioMidiHardware);
    core->writeToValueTree (saved);

    ASSERT_EQ (saved.getNumChildren(), 4);
    const juce::Identifier order[] = { ProjectIds::IOdeviceProperties, ProjectIds::AudioInputs, ProjectIds::AudioOutputs,
                                       ProjectIds::MidiDevices };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (saved.getChild (i).getType(), order[i]);

    const auto io = saved.getChild (0);
    EXPECT_EQ (io[ProjectIds::outputDeviceName].toString(), "Big");
    const auto* bits = io[ProjectIds::ActiveInputChannels].getBinaryData();
    ASSERT_NE (bits, nullptr);
    ASSERT_EQ (bits->getSize(), 1u);
    EXPECT_EQ ((juce::uint8) (*bits)[0], 0b1101);

    const auto inputs = saved.getChild (1);
    ASSERT_EQ (inputs.getNumChildren(), 3);
    EXPECT_EQ ((int) inputs.getChild (1)[ProjectIds::Index], 2);
    EXPECT_EQ (inputs.getChild (1)[ProjectIds::ChannelUserLabel].toString(), "Snare"); // the label of channel 2 itself
    EXPECT_EQ (inputs.getChild (2)[ProjectIds::ChannelUserLabel].toString(), "Vocal");
    // ... and, for older readers, the label at the record's position.
    EXPECT_EQ (inputs.getChild (1)[ProjectIds::UserLabel].toString(), core->getInputUserLabels()[1]);
    EXPECT_EQ (inputs.getChild (2)[ProjectIds::UserLabel].toString(), "Snare");

    // Into another core on the same device, also through XML (as a saved
    // channels file is).
    for (const bool viaXml : { false, true })
    {
        SCOPED_TRACE (viaXml ? "via XML" : "value tree");
        core.reset();
        core = std::make_unique<AudioCore> (dataModule.get());
        core->addAudioDeviceType (std::make_unique<ScriptedDeviceType>());
        ASSERT_NE (openDevice ("Big", 8, 8), nullptr);

        const auto tree = viaXml ? juce::ValueTree::fromXml (*saved.createXml()) : saved;
        core->readFromValueTree (tree);
        settle();

        device = dynamic_cast<ScriptedDevice*> (core->getCurrentAudioDevice());
        EXPECT_EQ (device->activeIns, juce::BigInteger().setBit (0).setBit (2).setBit (3));
        EXPECT_EQ (namesFromList (true), juce::StringArray ({ "Kick", "Snare", "Vocal" }));
        EXPECT_EQ (core->getInputUserLabels()[1], "");
        ASSERT_EQ (core->getMidiHandler().getOutputList().size(), 1);
        EXPECT_TRUE (prompts.getAsked().empty()); // same device: no warning
    }
}

// Earlier projects keep in each record only the label at the record's
// position in the label list: they are read that way.
TEST_F (AudioCoreTest, LabelsOfAnEarlierProjectAreReadByTheirPosition)
{
    ASSERT_NE (openDevice ("Big", 4, 4), nullptr);

    juce::ValueTree inputs (ProjectIds::AudioInputs);
    for (auto [index, label] : { std::pair<int, const char*> { 0, "Kick" }, { 2, "Snare" }, { 3, "" } })
        inputs.appendChild (juce::ValueTree (ProjectIds::InputChannel, { { ProjectIds::Index, index }, { ProjectIds::UserLabel, label } }),
                            nullptr);
    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    hardware.appendChild (inputs, nullptr);

    core->readFromValueTree (hardware);
    settle();
    const auto& labels = core->getInputUserLabels();
    EXPECT_EQ (juce::StringArray (labels.strings.getRawDataPointer(), 4), juce::StringArray ({ "Kick", "Snare", "", "" }))
        << labels.joinIntoString ("|");
}

// A project saved without a device names none in its warning.
TEST_F (AudioCoreTest, AProjectSavedWithoutADeviceDoesNotNameAnEmptyOne)
{
    ASSERT_NE (openDevice ("Small", 2, 2), nullptr);

    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    hardware.appendChild (juce::ValueTree (ProjectIds::IOdeviceProperties, { { ProjectIds::outputDeviceName, "" } }),
                          nullptr);

    prompts.replyAlert (1);
    core->readFromValueTree (hardware);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! prompts.getAsked().empty(); }, 2000));
    EXPECT_EQ (prompts.getAsked()[0].title, "Audio Device Changed");
    EXPECT_EQ (prompts.getAsked()[0].message,
               "This project was saved without an audio device. Please check the audio routing after loading");
}

TEST_F (AudioCoreTest, AProjectFromAnotherDeviceWarnsAfterLoadingAndFitsItsChannels)
{
    ASSERT_NE (openDevice ("Small", 2, 2), nullptr);

    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    juce::BigInteger many;
    many.setRange (0, 12, true);
    hardware.appendChild (juce::ValueTree (ProjectIds::IOdeviceProperties,
                                           { { ProjectIds::inputDeviceName, "Old Interface" },
                                             { ProjectIds::outputDeviceName, "Old Interface" },
                                             { ProjectIds::ActiveInputChannels, juce::var (many.toMemoryBlock()) } }),
                          nullptr);
    hardware.appendChild (channelRecords (ProjectIds::AudioInputs, ProjectIds::InputChannel,
                                          { { 0, "Kick" }, { 11, "Far away" }, { -1, "Bad" }, { "x", "Bad" },
                                            { "99999999999", "Bad" } }),
                          nullptr);

    prompts.replyAlert (1);
    core->readFromValueTree (hardware);
    EXPECT_TRUE (prompts.getAsked().empty()); // loading went on without waiting

    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! prompts.getAsked().empty(); }, 2000));
    EXPECT_EQ (prompts.getAsked()[0].title, "Audio Device Changed");
    EXPECT_EQ (prompts.getAsked()[0].message,
               "This project was saved using the audio device: Old Interface. Please check the audio routing after loading");

    // The device kept its own name and took the channels it has.
    auto* device = core->getCurrentAudioDevice();
    EXPECT_EQ (device->getName(), "Small");
    EXPECT_EQ (AudioCore::getNumActiveInputChannels (device), 2);
    EXPECT_EQ (core->getInputUserLabels(), juce::StringArray ({ "Kick", "" }));
}

TEST_F (AudioCoreTest, AProjectWithoutDevicePropertiesStillRestoresLabelsAndMidi)
{
    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    hardware.appendChild (channelRecords (ProjectIds::AudioOutputs, ProjectIds::OutputChannel, { { 1, "Monitors" } }), nullptr);
    juce::ValueTree midi (ProjectIds::MidiDevices);
    {
        AudioCore other (dataModule.get());
        other.getMidiHandler().addInputDevice (-1, -1, "Pads", true);
        other.getMidiHandler().writeToValueTree (midi);
    }
    hardware.appendChild (midi, nullptr);

    core->readFromValueTree (hardware);
    core->readFromValueTree (juce::ValueTree()); // nothing

    EXPECT_EQ (core->getOutputUserLabels(), juce::StringArray ({ "", "Monitors" }));
    ASSERT_EQ (core->getMidiHandler().getInputList().size(), 1);
    EXPECT_TRUE (prompts.getAsked().empty());

    // The labels wait for a device with that channel.
    ASSERT_NE (openDevice ("Small", 2, 2), nullptr);
    EXPECT_EQ (namesFromList (false), juce::StringArray ({ "out1", "Monitors" }));
}

TEST_F (AudioCoreTest, DefaultLabelsFillTheDevicesChannels)
{
    ASSERT_NE (openDevice ("Small", 2, 2), nullptr);
    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    hardware.appendChild (channelRecords (ProjectIds::AudioOutputs, ProjectIds::OutputChannel, { { 0, "Old" } }), nullptr);
    core->readFromValueTree (hardware);

    core->loadDefaultChannelLabels(); // no file: nothing changes
    EXPECT_EQ (core->getOutputUserLabels()[0], "Old");

    auto writeFile = [] (const juce::String& xmlText)
    {
        auto file = openAppDataPropertiesFile (AudioCore::defaultLabelsFileName);
        auto xml = juce::parseXML (xmlText);
        file->setValue ("UserLabels", xml.get());
        ASSERT_TRUE (file->saveIfNeeded());
    };

    writeFile ("<Something/>");
    core->loadDefaultChannelLabels();
    EXPECT_EQ (core->getOutputUserLabels()[0], "Old");

    writeFile ("<AudioUserLabels><InputLabels><label>Guitar</label></InputLabels>"
               "<OutputLabels><label></label><label>Wedge</label><label>Extra</label></OutputLabels></AudioUserLabels>");
    core->loadDefaultChannelLabels();
    EXPECT_EQ (core->getInputUserLabels(), juce::StringArray ({ "Guitar", "" }));
    EXPECT_EQ (core->getOutputUserLabels(), juce::StringArray ({ "", "Wedge" })); // "Old" cleared, extra ignored
    EXPECT_EQ (namesFromList (true), juce::StringArray ({ "Guitar", "in2" }));
    EXPECT_EQ (namesFromList (false), juce::StringArray ({ "out1", "Wedge" }));
}

// A labels file that cannot be read whole, or labels stored as XML that
// cannot, leave the labels and the file as they were, and say so.
TEST_F (AudioCoreTest, UnreadableDefaultLabelsChangeNothingAndAreReported)
{
    ASSERT_NE (openDevice ("Small", 2, 2), nullptr);
    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    hardware.appendChild (channelRecords (ProjectIds::AudioOutputs, ProjectIds::OutputChannel, { { 0, "Old" } }), nullptr);
    core->readFromValueTree (hardware);

    // Labels stored as text: JUCE's writer escapes it into the attribute.
    auto storedAsText = [] (const juce::String& text)
    {
        juce::XmlElement properties ("PROPERTIES");
        auto* value = properties.createNewChildElement ("VALUE");
        value->setAttribute ("name", "UserLabels");
        value->setAttribute ("val", text);
        return properties.toString();
    };
    juce::StringArray contents;
    for (const auto& hostile : HostileXml::all ("PROPERTIES"))
        if (! hostile.text.contains ("base64:"))
            contents.add (hostile.text);
    for (const auto& hostile : HostileXml::all ("AudioUserLabels"))
        if (! hostile.text.contains ("base64:"))
            contents.add (storedAsText (hostile.text));
    contents.add ("<PROPERTIES><VALUE name=\"UserLabels\" val=\"&lt;AudioUserLabels&gt;\"/></PROPERTIES>");
    contents.add ("<PROPERTIES><VALUE name=\"UserLabels\"><AudioUserLabels/></VALUE></PROPERTIES><more/>");

    const auto file = getAppDataFile (AudioCore::defaultLabelsFileName);
    for (const auto& content : contents)
    {
        SCOPED_TRACE (content.substring (0, 100));
        ASSERT_TRUE (file.replaceWithData (content.toRawUTF8(), content.getNumBytesAsUTF8()));
        prompts.replyAlert (1);
        {
            Deadline deadline (10000, "reading the default labels");
            core->loadDefaultChannelLabels();
        }
        EXPECT_EQ (core->getOutputUserLabels()[0], "Old");
        ASSERT_FALSE (prompts.getAsked().empty());
        EXPECT_EQ (prompts.getAsked().back().title, "Channel labels not loaded");
        EXPECT_EQ (prompts.getNumPending(), 0);
        EXPECT_EQ (file.loadFileAsString(), content);
    }
}

TEST_F (AudioCoreTest, TheDeviceStateIsStoredAndRestored)
{
    juce::XmlElement empty ("AudioMidiSettings");
    core->saveDeviceState (empty);
    ASSERT_NE (empty.getChildByName ("AudioDeviceState"), nullptr);
    EXPECT_EQ (empty.getChildByName ("AudioDeviceState")->getNumChildElements(), 0);

    ASSERT_NE (openDevice ("Small", 2, 1), nullptr);
    juce::XmlElement settings ("AudioMidiSettings");
    core->saveDeviceState (settings);

    core.reset();
    core = std::make_unique<AudioCore> (dataModule.get());
    core->addAudioDeviceType (std::make_unique<ScriptedDeviceType>());
    core->initialiseDevices (&settings);
    settle();

    auto* device = core->getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Small");
    EXPECT_EQ (AudioCore::getNumActiveOutputChannels (device), 1);
    EXPECT_EQ (namesFromList (true), juce::StringArray ({ "in1", "in2" }));
}

TEST_F (AudioCoreTest, ADeviceThatWentAwayIsClosedAndTheLabelsWaitForIt)
{
    auto* device = openDevice ("Small", 2, 2);
    ASSERT_NE (device, nullptr);
    juce::ValueTree hardware (ProjectIds::AudioMidiHardware);
    hardware.appendChild (channelRecords (ProjectIds::AudioInputs, ProjectIds::InputChannel, { { 1, "Bass" } }), nullptr);
    core->readFromValueTree (hardware);

    // The device closes itself (as JACK's does when its server stops).
    device->close();
    settle();
    EXPECT_EQ (core->getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (namesFromList (true).isEmpty());
    EXPECT_FALSE (core->getRouter().areWorkersStarted());
    EXPECT_EQ (core->getInputUserLabels(), juce::StringArray ({ "", "Bass" }));

    core->restartLastAudioDevice();
    settle();
    ASSERT_NE (core->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (namesFromList (true), juce::StringArray ({ "in1", "Bass" }));
    EXPECT_TRUE (core->getRouter().areWorkersStarted());
}

TEST_F (AudioCoreTest, ListeningIsExclusiveAcrossTheGraph)
{
    struct Counter : vrProcessorListener
    {
        void processorChanged (VrProcessorBase*) override { ++changes; }
        int changes = 0;
    };

    auto& router = core->getRouter();
    auto* a = new ProcessorChain (dataModule.get());
    auto* b = new ProcessorChain (dataModule.get());
    a->setProcessorId (500);
    b->setProcessorId (501);
    router.addNode (a, 500);
    router.addNode (b, 501);
    Counter heardA;
    a->addProcessorListener (&heardA);

    core->setListenProcessor (a, true);
    EXPECT_TRUE (a->isListening());

    core->setListenProcessor (b, true);
    EXPECT_FALSE (a->isListening());
    EXPECT_TRUE (b->isListening());
    EXPECT_GE (heardA.changes, 2);

    core->setListenProcessor (nullptr, true); // nothing
    EXPECT_TRUE (b->isListening());

    core->setListenProcessor (b, false);
    EXPECT_FALSE (b->isListening());
    EXPECT_FALSE (core->getListenProcessor()->isListening());

    a->removeProcessorListener (&heardA);
}

TEST_F (AudioCoreTest, StoppingTheGraphThreadsDeletesTheWorkersUntilTheGraphResumes)
{
    ProgramSettings::get().setValue (SettingsKeys::UseMoreThreads, true);
    ProgramSettings::get().setValue (SettingsKeys::NumberOfThreads, 2);
    core.reset();
    core = std::make_unique<AudioCore> (dataModule.get());
    auto& router = core->getRouter();

    router.resumeAndStartWorkers();
    EXPECT_TRUE (router.areWorkersStarted());
    EXPECT_EQ (router.getNumWorkers(), 2);

    core->stopGraphThreads();
    EXPECT_TRUE (router.isSuspended());
    EXPECT_FALSE (router.areWorkersStarted());
    EXPECT_EQ (router.getNumWorkers(), 0);

    router.resumeAndStartWorkers();
    EXPECT_FALSE (router.isSuspended());
    EXPECT_EQ (router.getNumWorkers(), 2);
}
