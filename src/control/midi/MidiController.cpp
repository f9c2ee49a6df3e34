/*
 * Carries MIDI between the devices and the controls. Incoming messages wait in a queue until the
 * timer offers them to the controls, and feedback takes the opposite way, from a control's learned
 * message to one output node or to all outputs. The chosen device ids are kept apart from the
 * actual registration and node lookup, so both can be repeated whenever the MIDI handler reports a
 * change.
 */
#include "control/midi/MidiController.h"
#include "control/midi/MidiControl.h"
#include "engine/AudioCore.h"
#include "engine/ids/ControllableIds.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/MidiInputDevice.h"
#include "engine/midi/MidiOutputDevice.h"
#include "library/DataModule.h"

MidiController::MidiController (DataModule& owner)
    : VrController (owner)
{
    // Without an audio core there is no handler; the controller then still exists and keeps its
    // ids, but has no devices to reach.
    if (auto* handler = findMidiHandler())
        handler->addChangeListener (this);

    startTimer (timerIntervalMs);
}

MidiController::~MidiController()
{
    // The members, the queue among them, are destroyed before the Timer base class, so the timer
    // has to stop here.
    stopTimer();

    if (auto* handler = findMidiHandler())
        handler->removeChangeListener (this);

    // The input has to drop this listener while the queue still exists, because the MIDI thread
    // pushes into it.
    listenToInput (midiInputId, false);
    outputNode = nullptr;
}

MidiHandler* MidiController::findMidiHandler() const
{
    auto* core = getDataModule().getAudioCore();
    return core != nullptr ? &core->getMidiHandler() : nullptr;
}

//==============================================================================
VrControl* MidiController::createControl (int controlStyle)
{
    return addControlOfStyle (new MidiControl (this), controlStyle);
}

void MidiController::sendControlValue (VrControl* control, const float& value)
{
    auto* midiControl = dynamic_cast<MidiControl*> (control);
    if (midiControl == nullptr || midiOutputId == 0)
        return;

    const auto message = midiControl->createOutputMessage (value);

    // A control that has learned nothing (or nothing with a feedback form)
    // would only send the empty system-exclusive message.
    if (MidiControl::isEmptyMessage (message))
        return;

    if (midiOutputId == allDevices)
    {
        if (auto* handler = findMidiHandler())
            handler->sendToAllOutputs (message);
    }
    else if (auto* node = outputNode.get())
    {
        node->getMidiQueue().push (message);
    }
}

//==============================================================================
void MidiController::saveToTree (juce::ValueTree& tree)
{
    VrController::saveToTree (tree);
    tree.setProperty (ControllableIds::MidiInputId, midiInputId, nullptr);
    tree.setProperty (ControllableIds::MidiOutputId, midiOutputId, nullptr);
}

void MidiController::loadFromTree (const juce::ValueTree& tree, bool asNew)
{
    VrController::loadFromTree (tree, asNew);

    if (! tree.isValid())
        return;

    // Both setters mark the project changed when the id differs from the current one, so loading
    // can do that as well.
    setInputDevice ((int) tree.getProperty (ControllableIds::MidiInputId, 0));
    setOutputDevice ((int) tree.getProperty (ControllableIds::MidiOutputId, 0));
}

//==============================================================================
void MidiController::listenToInput (int deviceId, bool listen)
{
    auto* handler = findMidiHandler();
    // An id that names no device falls through the branches below without effect; it stays in
    // midiInputId for the next device change.
    if (handler == nullptr || deviceId == 0)
        return;

    if (deviceId == allDevices)
    {
        if (listen)
            handler->addListenerToAllInputs (this);
        else
            handler->removeListenerFromAllInputs (this);
    }
    else if (auto* input = handler->getInputList().findDeviceById (deviceId))
    {
        // Adding refuses a listener that is already registered.
        if (listen)
            input->addMidiListener (this);
        else
            input->removeMidiListener (this);
    }
}

void MidiController::setInputDevice (int deviceId)
{
    if (deviceId != midiInputId)
    {
        // This has to run before the assignment, while midiInputId still names the old input.
        // Going from device 12 to allDevices removes the listener from 12 first, then adds it to
        // all inputs.
        listenToInput (midiInputId, false);
        midiInputId = deviceId;
        markEdited();
    }

    // Outside the test on purpose of repetition: setting the same id again registers with a device
    // that has appeared since.
    listenToInput (midiInputId, true);
    sendChangeMessage();
}

void MidiController::setOutputDevice (int deviceId)
{
    if (deviceId != midiOutputId)
    {
        midiOutputId = deviceId;
        markEdited();
    }
    resolveOutputNode();
}

void MidiController::resolveOutputNode()
{
    // Cleared first, so that each early return and failed lookup below leaves no node of an
    // earlier choice behind.
    outputNode = nullptr;

    auto* handler = findMidiHandler();
    // A negative id would wrap in the cast to an unsigned node id: -1 would become 4294967295.
    if (handler == nullptr || midiOutputId == 0 || midiOutputId == allDevices || midiOutputId < 0)
        return;

    // Only a MIDI output device: feedback must not reach a plug-in that a
    // damaged file names.
    if (auto* node = handler->getGraph().getNodeForId ((juce::uint32) midiOutputId))
        if (dynamic_cast<MidiOutputDevice*> (node->getProcessor()) != nullptr)
            outputNode = node;
}

void MidiController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The MIDI handler's devices changed: a device made anew starts without
    // listeners, and a node may have been replaced.
    listenToInput (midiInputId, true);
    resolveOutputNode();
}

//==============================================================================
void MidiController::handleMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    queue.push (message);
}

void MidiController::timerCallback()
{
    juce::MidiMessage message;
    // Runs until the queue is empty, so messages that arrive during the loop are handled in the
    // same turn.
    while (queue.pop (message))
        handleMessage (message);
}

void MidiController::handleMessage (const juce::MidiMessage& message)
{
    // The controls read the status byte without a size check of their own, so an empty message has
    // to stop here.
    if (message.getRawDataSize() <= 0)
        return;

    // The controls' listeners may change the controls: walk weakly.
    for (auto& reference : getControlsWeakly())
    {
        // The reference is null when a listener deleted the control earlier in this walk; the cast
        // passes null on, so one test covers that and controls of another kind.
        auto* control = dynamic_cast<MidiControl*> (reference.get());
        if (control == nullptr)
            continue;

        // Learning comes before matching, so the message just learned can also set the value. A
        // button that learns a note-on of velocity 100 takes 100/127 as the top of its input
        // range, and the same message then gives exactly that input value.
        control->learnFrom (message);

        if (const auto value = control->inputValueFor (message))
            control->setValueFromInput (*value);
    }
}
