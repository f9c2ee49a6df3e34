#pragma once

#include "control/VrController.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "engine/midi/MidiListener.h"
#include "engine/midi/MidiMessageFifo.h"

class MidiHandler;

/** The controller kind driven by MIDI ("Midi Controller", short "MIDI").

    It listens to one MIDI input device, or to all of them, and matches
    every incoming message against the message each of its MidiControls
    has learned; a match becomes an input value in 0..1 for that control.
    Feedback values go back out as messages shaped like the learned ones:
    to every open MIDI output at once, or to one MIDI output device through
    its graph node's MIDI queue, so that they leave with that device's next
    block.

    Threads: handleMidiMessage runs on the MIDI input thread and only pushes
    into a 1024-slot queue; a 50 ms timer on the message thread drains it
    and does everything else (learning, values, listeners, feedback).

    Device ids: 0 none; allDevices (10001) every input or output; otherwise
    the graph node id of one MIDI input device (from 10) or output device
    (from 64).  An id that names no device leaves the controller without
    that input or output, until a device with that id appears: the
    controller registers again whenever the MIDI handler reports a change
    of its devices.

    Controller tree: the base controller's, then "MidiInputId" and
    "MidiOutputId". */
class MidiController : public VrController,
                       public MidiListener,
                       private juce::Timer,
                       private juce::ChangeListener
{
public:
    static constexpr const char* typeName = "Midi Controller";
    static constexpr int allDevices = 10001;
    static constexpr int timerIntervalMs = 50;

    /** No input, no output, no controls; the timer runs. */
    explicit MidiController (DataModule& dataModule);

    /** Stops the timer and stops listening to its input. */
    ~MidiController() override;

    juce::String getTypeName() const override { return typeName; }
    juce::String getShortTypeName() const override { return "MIDI"; }

    /** A new MidiControl with the empty learned message: "Knob" (0),
        "Fader" (1, with the squared curve), "Button" (2) or "Control". */
    VrControl* createControl (int controlStyle) override;

    /** The feedback message of a MidiControl (other controls are ignored):
        with allDevices sent at once to every open output; with one device
        pushed into its node's MIDI queue; nothing without an output, when
        the node has gone, or when the control has learned nothing. */
    void sendControlValue (VrControl* control, const float& value) override;

    void saveToTree (juce::ValueTree& tree) override;

    /** The base loading, then "MidiInputId" and "MidiOutputId" (0 when
        missing), applied through setInputDevice and setOutputDevice. */
    void loadFromTree (const juce::ValueTree& tree, bool asNew) override;

    //==========================================================================
    /** Leaves the current input (when the id changes, which marks the
        project changed) and listens to the new one; a listener is never
        registered twice.  A change message follows. */
    void setInputDevice (int deviceId);

    /** The output for feedback: the id (a new one marks the project
        changed), and the node of the MIDI output device with that id (none
        for 0, allDevices or an id that names no MIDI output device). */
    void setOutputDevice (int deviceId);

    int getInputDeviceId() const noexcept { return midiInputId; }
    int getOutputDeviceId() const noexcept { return midiOutputId; }

    /** MIDI thread: queues the message, whatever the source; dropped when
        the queue is full. */
    void handleMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) override;

    /** Messages queued and not yet dispatched by the timer. */
    int getNumQueued() const noexcept { return queue.getNumReady(); }

private:
    /** Every 50 ms: each queued message, in order, is offered to every
        MidiControl in control order, first to learn, then to match. */
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleMessage (const juce::MidiMessage& message);
    MidiHandler* findMidiHandler() const;
    void listenToInput (int deviceId, bool listen);
    void resolveOutputNode();

    MidiMessageFifo queue;
    int midiInputId = 0;
    int midiOutputId = 0;
    juce::WeakReference<AudioProcessorGraphMultiThreaded::Node> outputNode;

    JUCE_DECLARE_NON_COPYABLE (MidiController)
};
