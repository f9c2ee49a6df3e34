#pragma once

#include "engine/midi/MidiInputDeviceList.h"
#include "engine/midi/MidiLearnerSender.h"
#include "engine/midi/MidiOutputDeviceList.h"
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <utility>

class AudioProcessorGraphMultiThreaded;
class MidiDeviceIdAllocator;

/** The owner of the MIDI set-up: the MIDI input devices and the MIDI output
    devices in their order, each of them also a node of the audio graph, and
    the program-wide MIDI learn sender.

    Devices are added with unique ids (inputs from 10, outputs from 64, see
    MidiDeviceIdAllocator), written into the project and read back: a stored
    device finds its system port by name, so a set-up survives ports that
    were unplugged or renumbered; a stored port that is not there leaves the
    device without a port (index -2) but keeps its id, label and place.  The
    user's default set-up "DefaultMidiDeviceSetup.xml" replaces the devices
    when a project closes; without one, every port present gets a device.
    With no MIDI ports at all everything works, with devices without ports.

    The devices belong to the graph: removing a device removes its node,
    which deletes it.  Listeners registered with inputs stay with those input
    objects only; devices made later start without listeners (the handler's
    change message tells listeners to register again).

    Message thread only. */
class MidiHandler : public juce::ChangeListener,
                    public juce::ChangeBroadcaster
{
public:
    /** The default set-up file in the application-support folder. */
    static inline const juce::String defaultSetupFileName { "DefaultMidiDeviceSetup.xml" };

    explicit MidiHandler (AudioProcessorGraphMultiThreaded& graph);
    ~MidiHandler() override;

    //==============================================================================
    /** A new input device for the system port at hardwareIndex (-1: none),
        appended to the inputs and added to the graph with node id = device
        id.  A deviceId below 0 takes the first free input id from 10; a given
        id is kept when it is an input id that no graph node uses, else the
        device gets a free one (a device never replaces another node).  A
        non-empty label replaces the port's name.  Null, with the reason in
        error, when every input id is taken. */
    MidiInputDevice* addInputDevice (int hardwareIndex, int deviceId, const juce::String& label, bool enabled,
                                     juce::String* error = nullptr);

    /** The same for an output device, with ids from 64. */
    MidiOutputDevice* addOutputDevice (int hardwareIndex, int deviceId, const juce::String& label, bool enabled,
                                       juce::String* error = nullptr);

    /** Closes the device's port and removes it from the list and the graph;
        nothing for an index out of range.  Listeners hear of it at once. */
    void removeInputDevice (int index);
    void removeOutputDevice (int index);
    void removeAllInputDevices();
    void removeAllOutputDevices();

    //==============================================================================
    /** Adds the children "MidiInputDevices" and "MidiOutputDevices". */
    void writeToValueTree (juce::ValueTree& parent) const;

    /** Replaces the devices of each direction whose child the tree has
        ("MidiOutputDevices" first, then "MidiInputDevices", whose thru links
        refer to the outputs just read).  With notifyNow the listeners hear
        of it at once, else by an asynchronous change message.  The result
        lists the devices that could not be added. */
    juce::Result readFromValueTree (const juce::ValueTree& parent, bool notifyNow);

    /** Reads "DefaultMidiDeviceSetup.xml" as a stored set-up.  False, and
        nothing changes, when the file is missing, is not XML or holds
        neither device list. */
    bool loadDefaultDeviceSetup();

    /** Writes the current set-up as "DefaultMidiDeviceSetup.xml" (a tree
        "MidiDeviceSetup"); the old file survives a failed write. */
    juce::Result saveDefaultDeviceSetup() const;

    /** A project closed: every device is removed, then the default set-up is
        loaded, or, without one, every system input and output port gets an
        enabled device labelled with the port's name. */
    void resetToDefaultDevices();

    //==============================================================================
    /** Registers (or unregisters) the listener with every input device there
        is now. */
    void addListenerToAllInputs (MidiListener* listener);
    void removeListenerFromAllInputs (MidiListener* listener);

    /** The first input with that id, else the first output with it; null
        when none. */
    MidiDeviceProcessor* findDeviceById (int id) const;

    /** "No Device Selected" for 0, "Not Connected" for -1, the input's label
        when an input has that id, else "Device Not Found". */
    juce::String getInputDeviceName (int id) const;

    /** Sends the message at once on every output device that has a port, in
        list order. */
    void sendToAllOutputs (const juce::MidiMessage& message);

    MidiInputDeviceList& getInputList() noexcept { return *inputList; }
    MidiOutputDeviceList& getOutputList() noexcept { return *outputList; }
    const MidiInputDeviceList& getInputList() const noexcept { return *inputList; }
    const MidiOutputDeviceList& getOutputList() const noexcept { return *outputList; }
    MidiLearnerSender& getLearnSender() noexcept { return *learnSender; }

    AudioProcessorGraphMultiThreaded& getGraph() noexcept { return graph; }

    /** The input or output lists sent a change (an edit in the options
        tables): the handler's listeners hear of it. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    bool isIdInUse (int id) const;
    MidiInputDevice* addInput (int hardwareIndex, int id, const juce::String& label, bool enabled);
    MidiOutputDevice* addOutput (int hardwareIndex, int id, const juce::String& label, bool enabled);
    void removeDevice (MidiDeviceProcessor* device);
    /** Synchronously, replacing a pending message. */
    void notifyNow();

    AudioProcessorGraphMultiThreaded& graph;
    std::unique_ptr<MidiOutputDeviceList> outputList;
    std::unique_ptr<MidiInputDeviceList> inputList;
    std::unique_ptr<MidiLearnerSender> learnSender;
    bool suppressChangeMessages = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiHandler)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiHandler)
};
