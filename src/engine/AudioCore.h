#pragma once

#include "engine/processors/HardwareChannelNames.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

class ChainManager;
class ProcessorHost;
class GraphProcessor;
class ListenProcessor;
class MidiHandler;
class Router;
class VrProcessorBase;

/** The program's audio device manager and the owner of the real-time
    engine: the graph player that the device calls back, the routing graph
    with its hardware input and output nodes (1 and 2) and the listen bus
    (158), the MIDI handler and the chain manager.

    It also keeps the names that the user sees for the device's channels:
    one user label per device channel (empty: none), and the names of the
    hardware nodes' graph channels, graph channel i being the i-th active
    device channel.  It stores the device set-up, the active channels and
    their labels in projects, and the device manager's state in the
    program's settings.

    The engine follows the device: a device stop releases the graph (the
    graph player hands that to the message thread when the device stops on
    another thread, as JACK does when its server goes away); a device start
    prepares it again with the device's channels, and the change message
    that follows renames the channels and starts the graph's workers.  A
    JACK device may restart with other channels some time after it was
    opened (its channels are the connected ports), so nothing here assumes
    that the channels stay what they were when the device was opened.  A
    device that went away (its server stopped) is deleted on the message
    thread; the set-up stays, so restartLastAudioDevice opens it again.

    Message thread only; the audio thread enters only through the graph
    player and the graph. */
class AudioCore : public juce::AudioDeviceManager,
                  public juce::ChangeListener
{
public:
    /** The file of the user's default channel labels, in the
        application-support folder. */
    static inline const juce::String defaultLabelsFileName { "DefaultAudioLabels.xml" };

    /** The settings file that holds the device state, in the
        application-support folder. */
    static inline const juce::String deviceSettingsFileName { "AudioMidiSettings.xml" };

    /** Builds the engine; the graph's workers are not started, so every
        block is silence until resumeAndStartWorkers (or a device change once
        the graph has been resumed). */
    explicit AudioCore (ProcessorHost* owner);
    ~AudioCore() override;

    /** Device changes (from this manager only): user labels fitted to the
        device's channels, channel names rebuilt, the graph player's sample
        rate updated, the workers started when the graph runs.  When the
        names changed, the listeners hear of the change once more: they
        heard it before this object rebuilt them. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    GraphProcessor& getGraphProcessor() noexcept { return *graphProcessor; }
    Router& getRouter() noexcept { return *router; }
    MidiHandler& getMidiHandler() noexcept { return *midiHandler; }
    ChainManager& getChainManager() noexcept { return *chainManager; }
    ListenProcessor* getListenProcessor() const noexcept { return listenProcessor; }

    //==============================================================================
    /** Refills the names of the hardware nodes' graph channels. */
    void rebuildChannelNames();

    /** With fromNameList, channel is a graph channel of the hardware input
        node: its name (empty outside the list).  Without it, channel is a
        device channel: "Input " + (channel + 1) when it has no user label
        entry, else its user label, else the device's own name for it (its
        index as text with no open device). */
    juce::String getInputChannelName (int channel, bool fromNameList) const;
    juce::String getOutputChannelName (int channel, bool fromNameList) const;

    /** One entry per device channel; empty entries are channels without a
        label. */
    const juce::StringArray& getInputUserLabels() const noexcept { return inputUserLabels; }
    const juce::StringArray& getOutputUserLabels() const noexcept { return outputUserLabels; }

    /** Switches one device channel on or off.  Refused (nothing happens)
        without an open device, for a channel the device does not have, and
        when switching off while at most one channel of that direction is
        active: the device always keeps one. */
    void setInputChannelActive (int deviceChannel, bool active);
    void setOutputChannelActive (int deviceChannel, bool active);

    /** Switches several device channels of one direction on or off with one
        reopen of the device (none when they already are so).  Channels the
        device does not have are left out; switching off never leaves the
        direction without a channel: the highest of the active channels
        asked to go stays on. */
    void setChannelsActive (bool isInput, const juce::BigInteger& deviceChannels, bool active);

    /** Gives device channel channel of that direction the label (empty:
        none, so the device's own name shows again) and rebuilds the channel
        names.  Nothing for a channel the device does not have. */
    void setUserLabel (bool isInput, int channel, const juce::String& label);

    /** Closes the device now and opens the last one again once the delay
        has passed, from a timer of this core: the message loop runs on in
        between, and whoever asked may be gone by then.  While a restart is
        pending a second request does nothing and returns false. */
    bool restartDeviceAfter (int milliseconds);
    bool isDeviceRestartPending() const noexcept { return deviceRestart.isTimerRunning(); }

    /** Whether restartLastAudioDevice has a device to open: one is open, or
        the set-up names one.  Not so while no device was ever opened (a
        device type without devices), when the framework would assert. */
    bool hasDeviceToRestart() const;

    /** Runs the open device at this buffer size.  True only when the device
        runs at that size afterwards: false without an open device, and
        false, leaving the device alone, when it does not offer that size
        (a JACK device offers only its server's size). */
    bool setBufferSize (int samples);

    /** Takes the labels of "DefaultAudioLabels.xml": every label is cleared,
        then the file's labels fill the channels the device has.  Nothing
        changes when the file has no labels. */
    void loadDefaultChannelLabels();

    //==============================================================================
    /** Appends "IOdeviceProperties", "AudioInputs", "AudioOutputs" and
        "MidiDevices" to the project's hardware tree. */
    void writeToValueTree (juce::ValueTree& hardwareTree) const;

    /** Restores a project's set-up onto the current device (a project from
        another device only brings the warning "Audio Device Changed"; its
        channels are applied as far as the device has them), then its channel
        labels and MIDI devices. */
    void readFromValueTree (const juce::ValueTree& hardwareTree);

    /** Opens the device stored by saveDeviceState (the element that holds
        "AudioDeviceState"), for up to 64 inputs and 64 outputs; without a
        stored state the default device.  A failure is not reported here. */
    void initialiseDevices (const juce::XmlElement* settings);

    /** Appends "AudioDeviceState" holding the device manager's state (empty
        when the manager has none). */
    void saveDeviceState (juce::XmlElement& parent) const;

    /** Suspends the graph, stops its workers and deletes them; the next
        resumeAndStartWorkers makes new ones (project close and load). */
    void stopGraphThreads();

    /** Pre-fade listening to one processor at a time: every plug-in of every
        chain and every processor node of the graph stops listening (each
        told through processorChanged), then the processor's flag is set to
        listen.  Nothing for a null processor. */
    void setListenProcessor (VrProcessorBase* processor, bool listen);

    /** The name of the node's processor, or "Device Not Found". */
    static juce::String getNodeNameOrDeviceNotFound (Router* router, juce::uint32 nodeId);

    /** "BufferSize" of a project's settings: the open device's size, or
        bufferSizeWithoutDevice. */
    void writeBufferSize (juce::ValueTree& projectSettings) const;

    /** A project's stored "BufferSize" that differs from the size running
        now (bufferSizeWithoutDevice without a device): a device that does
        not offer it brings one notice; otherwise the user is asked
        ("Audio Buffer Size Mismatch") whether to run at it, and told when
        it cannot be set ("Can't set buffer size").  Sizes outside 1 ..
        65536 are not acted upon. */
    void readBufferSize (const juce::ValueTree& projectSettings);

    /** The buffer size a project stores and compares with when no device
        is open. */
    static constexpr int bufferSizeWithoutDevice = 512;

    //==============================================================================
    // The transport, kept by the graph player.
    void writeTransportToValueTree (juce::ValueTree& tempoAndSync) const;
    void readTransportFromValueTree (const juce::ValueTree& tempoAndSync);
    void resetTransport();
    void setMidiClockInputDevice (int deviceId);

    //==============================================================================
    // The active channels of a device (any may be null: no channels).
    static int getNumActiveInputChannels (juce::AudioIODevice* device);
    static int getNumActiveOutputChannels (juce::AudioIODevice* device);
    /** The device channel of the n-th active channel: 0 when fewer are
        active, n itself when none is. */
    static int getActiveInputChannelIndex (juce::AudioIODevice* device, int n);
    static int getActiveOutputChannelIndex (juce::AudioIODevice* device, int n);
    static bool isInputChannelActive (juce::AudioIODevice* device, int channel);
    static bool isOutputChannelActive (juce::AudioIODevice* device, int channel);

    /** The current device when it is open (a device whose server went away
        is not), else null. */
    juce::AudioIODevice* getOpenDevice() const;

    /** Whether the device list of the open device's type names it, after
        one more scan when it did not: a scan that could not reach the
        server (JACK's opens a client of its own) leaves the list empty, and
        the device manager closes a device missing from its list inside the
        next reopen, which then reads the device it deleted.  Call before
        changing the open device's setup, and after scanning its type.
        True without an open device. */
    bool openDeviceIsListed();

private:
    /** The hardware nodes' view of the channel names. */
    struct HardwareNames : public HardwareChannelNames
    {
        explicit HardwareNames (const AudioCore& c) : core (c) {}
        juce::String getInputChannelName (int channel) const override { return core.getInputChannelName (channel, true); }
        juce::String getOutputChannelName (int channel) const override { return core.getOutputChannelName (channel, true); }
        const AudioCore& core;
    };

    /** The channels setChannelsActive last asked of the open device, and
        what the device manager's setup showed right after (a JACK device's
        report can lag). */
    struct AskedChannels
    {
        juce::AudioIODevice* device = nullptr;
        juce::BigInteger inputs, outputs, seenInputs, seenOutputs;
    };
    AskedChannels lastAsked;

    juce::String getChannelName (bool isInput, int channel, bool fromNameList) const;
    /** The name of a device channel: its label, else the device's name. */
    juce::String getDeviceChannelName (bool isInput, int channel, juce::AudioIODevice* device,
                                       const juce::StringArray& deviceNames) const;
    void rebuildNames (bool isInput, juce::AudioIODevice* device);
    void readChannelRecords (bool isInput, const juce::ValueTree& records);
    void writeChannelRecords (bool isInput, juce::ValueTree& parent) const;

    ProcessorHost* const owner;
    HardwareNames hardwareNames { *this };

    std::unique_ptr<GraphProcessor> graphProcessor;
    std::unique_ptr<Router> router;
    std::unique_ptr<MidiHandler> midiHandler;
    std::unique_ptr<ChainManager> chainManager;
    ListenProcessor* listenProcessor = nullptr; // node 158, owned by the graph

    /** The device that was open at the last device change: when it is found
        closed, its server went away. */
    juce::AudioIODevice* deviceSeenOpen = nullptr;

    struct DeviceRestart : public juce::Timer
    {
        explicit DeviceRestart (AudioCore& c) : core (c) {}
        void timerCallback() override;
        AudioCore& core;
    };
    DeviceRestart deviceRestart { *this };

    juce::StringArray inputUserLabels, inputChannelNames;
    juce::StringArray outputUserLabels, outputChannelNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCore)
};
