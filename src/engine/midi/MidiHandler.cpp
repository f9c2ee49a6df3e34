/*
 * Creates, removes, stores and restores the MIDI devices of the audio graph. Each device sits in
 * two places, an ordered list for its direction and a graph node that owns it, and both carry the
 * same id. Ids come from an allocator that sees the graph and the lists through isIdInUse. Stored
 * outputs are read before inputs, because an input may link to an output as its thru. Batch
 * operations set suppressChangeMessages, so that listeners hear of the finished set-up and not of
 * each step.
 */
#include "engine/midi/MidiHandler.h"
#include "base/XmlFileReader.h"
#include "engine/ids/ProjectIds.h"
#include "base/AppData.h"
#include "engine/graph/AudioProcessorGraphMultiThreaded.h"
#include "engine/midi/MidiDeviceIdAllocator.h"
#include "engine/midi/MidiPortSystem.h"
#include "base/SafeFileWriter.h"
#include "base/PromptService.h"
#include <limits>

namespace
{
using DeviceKind = MidiDeviceIdAllocator::Kind;

/** The port a stored device opens: none when it was stored without one,
    else the first system port of its name, or "missing" when there is no
    such port any more.  The stored index only says whether there was a
    port: the system renumbers its ports as they come and go. */
int portForStoredDevice (const juce::ValueTree& device, bool isInput)
{
    // A missing index reads as 0, so the device counts as having had a port and its name is looked
    // up. A stored -2 takes the same path, which lets a port that has come back be found again.
    const int storedIndex = device.getProperty (ProjectIds::HWindex, 0);
    if (storedIndex == MidiDeviceProcessor::noPort)
        return MidiDeviceProcessor::noPort;

    const auto name = device[ProjectIds::HWname].toString();
    auto& ports = MidiPortSystem::get();
    const int index = isInput ? ports.findInputIndex (name) : ports.findOutputIndex (name);
    return index >= 0 ? index : MidiDeviceProcessor::missingPort;
}

/** A stored set-up read from a file carries its numbers and flags as text:
    one that is not what its property needs refuses the whole set-up,
    before any device changes. */
juce::Result checkStoredSetup (const juce::ValueTree& setup)
{
    // Numbers are compared in 64 bits before they are accepted as an int, so 3000000000 is refused
    // and not wrapped to a negative value. Text has to parse and reach the same minimum.
    auto isWhole = [] (const juce::var& value, int minimum)
    {
        int number = 0;
        if (value.isInt() || value.isInt64())
            return (juce::int64) value >= minimum && (juce::int64) value <= std::numeric_limits<int>::max();
        return XmlFileReader::parseInt (value.toString(), number) && number >= minimum;
    };

    // An absent list is an invalid tree without children, so its loop body does not run and the
    // set-up can still pass.
    for (auto* listType : { &ProjectIds::MidiInputDevices, &ProjectIds::MidiOutputDevices })
    {
        for (const auto& device : setup.getChildWithName (*listType))
        {
            const auto name = "\"" + device[ProjectIds::UserLabel].toString() + "\"";
            auto fail = [&] (const juce::Identifier& property, const juce::String& what)
            {
                return juce::Result::fail (TRANS ("The device ") + name + TRANS (" has a \"") + property.toString()
                                           + "\" (" + device[property].toString().quoted() + ") "
                                           + what + ".");
            };

            // Properties may be left out, since the reading code has a default for each; only
            // those present are checked. An id starts at 0, while the port index and the thru id
            // may also be -1 or -2.
            if (device.hasProperty (ProjectIds::ID) && ! isWhole (device[ProjectIds::ID], 0))
                return fail (ProjectIds::ID, TRANS ("that is not a device id"));
            if (device.hasProperty (ProjectIds::HWindex)
                && ! isWhole (device[ProjectIds::HWindex], MidiDeviceProcessor::missingPort))
                return fail (ProjectIds::HWindex, TRANS ("that is not a port index"));
            if (device.hasProperty (ProjectIds::ThruDeviceId)
                && ! isWhole (device[ProjectIds::ThruDeviceId], MidiDeviceProcessor::missingPort))
                return fail (ProjectIds::ThruDeviceId, TRANS ("that is not a device id"));

            if (device.hasProperty (ProjectIds::Enabled))
            {
                const auto flag = device[ProjectIds::Enabled];
                const auto text = flag.toString().trim();
                if (! flag.isBool() && ! flag.isInt()
                    && ! (text == "0" || text == "1" || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("false")))
                    return fail (ProjectIds::Enabled, TRANS ("that is neither on nor off"));
            }
        }
    }

    return juce::Result::ok();
}
} // namespace

//==============================================================================
MidiHandler::MidiHandler (AudioProcessorGraphMultiThreaded& g) : graph (g)
{
    // The input list is given a reference to the output list, so the output list has to exist
    // first.
    outputList = std::make_unique<MidiOutputDeviceList>();
    inputList = std::make_unique<MidiInputDeviceList> (*outputList);
    learnSender = std::make_unique<MidiLearnerSender>();

    inputList->addChangeListener (this);
    outputList->addChangeListener (this);
}

MidiHandler::~MidiHandler()
{
    // The inputs belong to the graph and may outlive this handler, so they must let go of the
    // sender before it is deleted.
    removeListenerFromAllInputs (learnSender.get());
    inputList->removeChangeListener (this);
    outputList->removeChangeListener (this);

    // The input list refers to the output list.
    inputList.reset();
    outputList.reset();
    learnSender.reset();
}

//==============================================================================
bool MidiHandler::isIdInUse (int id) const
{
    // The lists are asked as well as the graph, so a device that is listed but has no node still
    // blocks its id.
    return graph.getNodeForId ((juce::uint32) id) != nullptr || findDeviceById (id) != nullptr;
}

MidiInputDevice* MidiHandler::addInputDevice (int hardwareIndex, int deviceId, const juce::String& label,
                                              bool enabled, juce::String* error)
{
    MidiDeviceIdAllocator ids ([this] (int id) { return isIdInUse (id); });
    // A negative id asks for a new one. Any other id is a wish: when it is taken or out of range
    // the device gets another, so callers should read the id from the returned device.
    const auto result = deviceId < 0 ? ids.allocateNew (DeviceKind::input) : ids.allocateStored (DeviceKind::input, deviceId);

    if (! result.wasOk())
    {
        if (error != nullptr)
            *error = result.error;
        return nullptr;
    }

    return addInput (hardwareIndex, result.id, label, enabled);
}

MidiOutputDevice* MidiHandler::addOutputDevice (int hardwareIndex, int deviceId, const juce::String& label,
                                                bool enabled, juce::String* error)
{
    MidiDeviceIdAllocator ids ([this] (int id) { return isIdInUse (id); });
    const auto result = deviceId < 0 ? ids.allocateNew (DeviceKind::output) : ids.allocateStored (DeviceKind::output, deviceId);

    if (! result.wasOk())
    {
        if (error != nullptr)
            *error = result.error;
        return nullptr;
    }

    return addOutput (hardwareIndex, result.id, label, enabled);
}

// Builds the device completely before the graph gets it. The id must already be allocated, as no
// check for a clash is made here.
MidiInputDevice* MidiHandler::addInput (int hardwareIndex, int id, const juce::String& label, bool enabled)
{
    auto device = std::make_unique<MidiInputDevice> (hardwareIndex);
    // An empty label leaves the device with the one its constructor set.
    if (label.isNotEmpty())
        device->setLabel (label);
    device->setDeviceId ((juce::uint32) id);
    device->setEnabled (enabled);

    // The plain pointer is kept because release() empties the unique_ptr when the graph takes the
    // device over. The node gets the device's own id, which removeDevice later uses to find it.
    auto* added = device.get();
    inputList->add (added);
    graph.addNode (device.release(), (juce::uint32) id);

    // Additions notify asynchronously, so several in a row can merge into one message; removals
    // notify at once.
    if (! suppressChangeMessages)
        sendChangeMessage();

    return added;
}

// Takes the same steps as addInput, with the output list; the id must come from the output range.
MidiOutputDevice* MidiHandler::addOutput (int hardwareIndex, int id, const juce::String& label, bool enabled)
{
    auto device = std::make_unique<MidiOutputDevice> (hardwareIndex);
    if (label.isNotEmpty())
        device->setLabel (label);
    device->setDeviceId ((juce::uint32) id);
    device->setEnabled (enabled);

    auto* added = device.get();
    outputList->add (added);
    graph.addNode (device.release(), (juce::uint32) id);

    if (! suppressChangeMessages)
        sendChangeMessage();

    return added;
}

//==============================================================================
void MidiHandler::removeDevice (MidiDeviceProcessor* device)
{
    // The port is closed first, while the device is still whole, because the graph may delete it
    // later than this call. The device must not be null.
    device->setHardwareIndex (MidiDeviceProcessor::noPort);

    if (auto* input = dynamic_cast<MidiInputDevice*> (device))
        inputList->remove (input);
    else if (auto* output = dynamic_cast<MidiOutputDevice*> (device))
        outputList->remove (output);

    // Removing the node deletes the device (now or after the next rebuild).
    const auto id = device->getDeviceId();
    // The processor is compared as well as the id, so a different node that happens to carry the
    // id is not removed in the device's place.
    if (auto* node = graph.getNodeForId (id); node != nullptr && node->getProcessor() == device)
        graph.removeNode (id);
    else
        delete device; // never was a node

    // Listeners run before this method returns, so they can drop what they hold of the device
    // straight away.
    if (! suppressChangeMessages)
        notifyNow();
}

void MidiHandler::removeInputDevice (int index)
{
    if (auto* device = inputList->getDevice (index))
        removeDevice (device);
}

void MidiHandler::removeOutputDevice (int index)
{
    if (auto* device = outputList->getDevice (index))
        removeDevice (device);
}

void MidiHandler::removeAllInputDevices()
{
    if (inputList->size() == 0)
        return;

    // The old flag is restored afterwards instead of being cleared, so a caller that suppressed
    // messages itself, such as readFromValueTree, stays silent. Without suppression each removed
    // device would send its own message.
    const bool wasSuppressed = std::exchange (suppressChangeMessages, true);
    // Removing row 0 moves the rest down, so the loop ends once every device has left the list.
    while (inputList->size() > 0)
        removeInputDevice (0);
    suppressChangeMessages = wasSuppressed;

    if (! suppressChangeMessages)
        notifyNow();
}

void MidiHandler::removeAllOutputDevices()
{
    if (outputList->size() == 0)
        return;

    // Works like removeAllInputDevices: one message for the whole batch, or none when the caller
    // suppresses them.
    const bool wasSuppressed = std::exchange (suppressChangeMessages, true);
    while (outputList->size() > 0)
        removeOutputDevice (0);
    suppressChangeMessages = wasSuppressed;

    if (! suppressChangeMessages)
        notifyNow();
}

//==============================================================================
void MidiHandler::writeToValueTree (juce::ValueTree& parent) const
{
    // Old lists are taken out first, so writing twice into the same parent replaces the set-up and
    // does not add a second one. The null arguments mean that no undo manager records the changes.
    parent.removeChild (parent.getChildWithName (ProjectIds::MidiInputDevices), nullptr);
    parent.removeChild (parent.getChildWithName (ProjectIds::MidiOutputDevices), nullptr);

    juce::ValueTree inputs (ProjectIds::MidiInputDevices);
    for (int i = 0; i < inputList->size(); ++i)
    {
        auto* device = inputList->getDevice (i);
        juce::ValueTree child (ProjectIds::InputDevice);
        // A var has no unsigned 32-bit form, so the id is widened to 64 bits and keeps its value.
        child.setProperty (ProjectIds::ID, (juce::int64) device->getDeviceId(), nullptr);
        child.setProperty (ProjectIds::HWname, device->getHardwareName(), nullptr);
        child.setProperty (ProjectIds::HWindex, device->getHardwareIndex(), nullptr);
        child.setProperty (ProjectIds::UserLabel, device->getLabel(), nullptr);
        child.setProperty (ProjectIds::ThruDeviceId, device->getThruDeviceId(), nullptr);
        child.setProperty (ProjectIds::ThruDeviceName, device->getThruDeviceName(), nullptr);
        child.setProperty (ProjectIds::Enabled, device->isEnabled(), nullptr);
        inputs.appendChild (child, nullptr);
    }

    juce::ValueTree outputs (ProjectIds::MidiOutputDevices);
    for (int i = 0; i < outputList->size(); ++i)
    {
        // Outputs are stored like inputs but without the thru properties, since the link is kept
        // on the input's side.
        auto* device = outputList->getDevice (i);
        juce::ValueTree child (ProjectIds::OutputDevice);
        child.setProperty (ProjectIds::ID, (juce::int64) device->getDeviceId(), nullptr);
        child.setProperty (ProjectIds::HWname, device->getHardwareName(), nullptr);
        child.setProperty (ProjectIds::HWindex, device->getHardwareIndex(), nullptr);
        child.setProperty (ProjectIds::UserLabel, device->getLabel(), nullptr);
        child.setProperty (ProjectIds::Enabled, device->isEnabled(), nullptr);
        outputs.appendChild (child, nullptr);
    }

    parent.appendChild (inputs, nullptr);
    parent.appendChild (outputs, nullptr);
}

// Replaces the devices of each direction that the tree holds and leaves a direction without a list
// as it is. A failed result names the devices that got no id; the others have been added by then,
// so failure does not mean that nothing changed.
juce::Result MidiHandler::readFromValueTree (const juce::ValueTree& parent, bool notify)
{
    const bool wasSuppressed = std::exchange (suppressChangeMessages, true);

    // One allocator for the whole set-up: it keeps stored ids where it can
    // and remembers which new id a clashing stored id was given, so that
    // thru links still find their outputs.
    MidiDeviceIdAllocator ids ([this] (int id) { return isIdInUse (id); });
    juce::StringArray refused;
    bool changed = false;

    auto readCommon = [] (const juce::ValueTree& child, juce::int64& storedId, juce::String& label, bool& enabled)
    {
        // A missing id becomes -1, which lies outside both ranges, so allocateStored picks a new
        // one.
        storedId = child.getProperty (ProjectIds::ID, -1);
        label = child[ProjectIds::UserLabel].toString();
        enabled = child.getProperty (ProjectIds::Enabled, true);
    };

    // Outputs come before inputs, so that the thru links below can find them.
    const auto storedOutputs = parent.getChildWithName (ProjectIds::MidiOutputDevices);
    if (storedOutputs.isValid())
    {
        // The present outputs go before any id is allocated; otherwise they would hold the very
        // ids that the stored devices ask for.
        removeAllOutputDevices();
        changed = true;

        for (const auto& child : storedOutputs)
        {
            juce::int64 storedId;
            juce::String label;
            bool enabled;
            readCommon (child, storedId, label, enabled);

            const auto id = ids.allocateStored (DeviceKind::output, storedId);
            // A refused device is noted and skipped, so one full range does not stop the rest of
            // the set-up.
            if (! id.wasOk())
            {
                refused.add ("\"" + label + "\": " + id.error);
                continue;
            }

            addOutput (portForStoredDevice (child, false), id.id, label, enabled);
        }
    }

    const auto storedInputs = parent.getChildWithName (ProjectIds::MidiInputDevices);
    if (storedInputs.isValid())
    {
        removeAllInputDevices();
        changed = true;

        for (const auto& child : storedInputs)
        {
            juce::int64 storedId;
            juce::String label;
            bool enabled;
            readCommon (child, storedId, label, enabled);

            const auto id = ids.allocateStored (DeviceKind::input, storedId);
            if (! id.wasOk())
            {
                refused.add ("\"" + label + "\": " + id.error);
                continue;
            }

            auto* device = addInput (portForStoredDevice (child, true), id.id, label, enabled);

            const juce::int64 storedThru = child.getProperty (ProjectIds::ThruDeviceId, -1);
            // This case is taken before any lookup, because an output stored without an id is also
            // recorded under -1 and would be found as the thru.
            if (storedThru == -1)
            {
                device->setThruDevice (nullptr, false);
            }
            else
            {
                // Outputs read with this set-up may have been given new ids.
                int thruId = -1;
                // For example, an output stored with 200 takes the free id 64, and the next one,
                // stored with 64, moves to 65. A thru of 64 must then lead to 65. When no outputs
                // were stored, the number refers to a present output and needs only the range
                // test.
                if (storedOutputs.isValid())
                    thruId = ids.getIdForStoredId (DeviceKind::output, storedThru);
                else if (MidiDeviceIdAllocator::isInRange (DeviceKind::output, storedThru))
                    thruId = (int) storedThru;

                auto* thru = thruId >= 0 ? outputList->findDeviceById (thruId) : nullptr;
                // The second argument is true when a link was stored but its output cannot be
                // found, which sets this case apart from an input stored without a thru.
                device->setThruDevice (thru, thru == nullptr);
            }
        }
    }

    suppressChangeMessages = wasSuppressed;

    // With notify set, the message goes out at once, even if nothing was replaced or an outer call
    // suppresses messages. Otherwise it is asynchronous, and is sent only after a change and
    // outside an outer batch.
    if (notify)
        notifyNow();
    else if (changed && ! suppressChangeMessages)
        sendChangeMessage();

    if (refused.isEmpty())
        return juce::Result::ok();

    return juce::Result::fail ("These MIDI devices could not be restored:\n" + refused.joinIntoString ("\n"));
}

// Returns true when the file was used and false when the caller has to find devices another way.
// Every check comes before readFromValueTree, so an unusable file leaves the present devices
// alone.
bool MidiHandler::loadDefaultDeviceSetup()
{
    const auto file = getAppDataFile (defaultSetupFileName);
    if (! file.existsAsFile())
        return false;

    juce::ValueTree tree;
    auto check = XmlFileReader::readValueTree (file, tree);
    // One of the two lists is enough, and it may be empty: a set-up stored without devices is
    // still a set-up.
    if (check.wasOk() && ! tree.getChildWithName (ProjectIds::MidiInputDevices).isValid()
        && ! tree.getChildWithName (ProjectIds::MidiOutputDevices).isValid())
        check = juce::Result::fail (TRANS ("It holds no MIDI devices."));

    // This has to precede the reading, which converts the properties without checking them.
    if (check.wasOk())
        check = checkStoredSetup (tree);

    if (check.failed())
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("MIDI set-up not loaded"),
                                          file.getFullPathName() + TRANS (" cannot be used:\n")
                                              + check.getErrorMessage() + "\n"
                                              + TRANS ("The file was left as it is."));
        return false;
    }

    const auto result = readFromValueTree (tree, false);
    // Devices that were refused are only logged. The result stays true, so resetToDefaultDevices
    // does not add the system's ports on top of those restored.
    if (result.failed())
        juce::Logger::writeToLog (defaultSetupFileName + ": " + result.getErrorMessage());

    return true;
}

// Writes the present devices under a root of their own, in the form that loadDefaultDeviceSetup
// reads back.
juce::Result MidiHandler::saveDefaultDeviceSetup() const
{
    juce::ValueTree tree (ProjectIds::MidiDeviceSetup);
    writeToValueTree (tree);

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("The MIDI device set-up could not be turned into XML.");

    return SafeFileWriter::writeXml (getAppDataFile (defaultSetupFileName), *xml);
}

void MidiHandler::resetToDefaultDevices()
{
    // Covers the removals, the loading and the additions, so listeners get the single message at
    // the end.
    const bool wasSuppressed = std::exchange (suppressChangeMessages, true);

    removeAllInputDevices();
    removeAllOutputDevices();

    // Without a usable file, each system port gets an enabled device. The lists are already empty
    // here, so the old devices do not hold on to the ids.
    if (! loadDefaultDeviceSetup())
    {
        MidiDeviceIdAllocator ids ([this] (int id) { return isIdInUse (id); });
        auto& ports = MidiPortSystem::get();

        const auto inputNames = ports.getInputNames();
        // Port i asks for id 10 + i, so port 2 gets 12 when that is free and a later one when it
        // is not. The input range has 54 ids; ports beyond the free ones are left out without a
        // message.
        for (int i = 0; i < inputNames.size(); ++i)
            if (const auto id = ids.allocateNew (DeviceKind::input, MidiDeviceIdAllocator::firstInputId + i); id.wasOk())
                addInput (i, id.id, {}, true);

        // The same allocator serves the outputs, whose ids start at 64: port 2 asks for 66.
        const auto outputNames = ports.getOutputNames();
        for (int i = 0; i < outputNames.size(); ++i)
            if (const auto id = ids.allocateNew (DeviceKind::output, MidiDeviceIdAllocator::firstOutputId + i); id.wasOk())
                addOutput (i, id.id, {}, true);
    }

    suppressChangeMessages = wasSuppressed;
    // Sent in every case, even when an outer call had messages suppressed.
    notifyNow();
}

//==============================================================================
void MidiHandler::addListenerToAllInputs (MidiListener* listener)
{
    // Reaches only the inputs present now; addInput attaches no listener, so this has to be called
    // again after devices are added or replaced.
    for (int i = 0; i < inputList->size(); ++i)
        inputList->getDevice (i)->addMidiListener (listener);
}

void MidiHandler::removeListenerFromAllInputs (MidiListener* listener)
{
    for (int i = 0; i < inputList->size(); ++i)
        inputList->getDevice (i)->removeMidiListener (listener);
}

MidiDeviceProcessor* MidiHandler::findDeviceById (int id) const
{
    // The id ranges of the two directions do not overlap, so for allocated ids the order of the
    // two searches does not matter.
    if (auto* input = inputList->findDeviceById (id))
        return input;

    return outputList->findDeviceById (id);
}

juce::String MidiHandler::getInputDeviceName (int id) const
{
    // The ids 0 and -1 lie below the first input id, 10, so these two texts cannot hide an
    // allocated device.
    if (id == 0)
        return TRANS ("No Device Selected");

    if (id == -1)
        return TRANS ("Not Connected");

    if (auto* input = inputList->findDeviceById (id))
        return input->getLabel();

    return TRANS ("Device Not Found");
}

void MidiHandler::sendToAllOutputs (const juce::MidiMessage& message)
{
    // Outputs without an open port are passed over.
    for (int i = 0; i < outputList->size(); ++i)
        if (auto* output = outputList->getDevice (i); output != nullptr && output->hasPort())
            output->sendMessageNow (message);
}

//==============================================================================
void MidiHandler::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Passes on edits made directly in a list, such as a changed label. Messages that arrive
    // during a batch are dropped, because the batch's owner decides what is sent at its end.
    if ((source == inputList.get() || source == outputList.get()) && ! suppressChangeMessages)
        sendChangeMessage();
}

void MidiHandler::notifyNow()
{
    sendSynchronousChangeMessage(); // also drops a pending asynchronous message
}
