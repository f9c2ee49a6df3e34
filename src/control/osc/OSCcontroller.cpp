#include "control/osc/OSCcontroller.h"
#include "base/ProgramSettings.h"
#include "control/ControllerManager.h"
#include "control/osc/OSCcontrol.h"
#include "control/program/ProgramCommands.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include <cmath>

namespace
{
const juce::String snapshotRecallAddress ("/GlobalSnapshots/Recall");
const juce::String cueRecallAddress ("/Cue/Recall");
const juce::String commandPrefix ("/Command/");
const juce::String snapshotNamePrefix ("/Velarion/GlobalSnapshots/Name/");

/** The integer of a string's leading digits, as C's atoi reads it (leading
    white space, an optional sign), limited so that it cannot overflow. */
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = juce::jmin ((juce::int64) 1000000000, value * 10 + (*p - '0'));
        ++p;
    }

    return (int) (negative ? -value : value);
}

/** A cue list or cue number from an argument: a string as it stands, an
    int32 as its decimal text; nothing for other types. */
std::optional<juce::String> numberText (const juce::OSCArgument& argument)
{
    if (argument.isString())
        return argument.getString();
    if (argument.isInt32())
        return juce::String (argument.getInt32());
    return std::nullopt;
}
} // namespace

OSCcontroller::OSCcontroller (DataModule& owner)
    : VrController (owner)
{
    if (auto* manager = getControllerManager())
        if (auto* commands = manager->getProgramCommands())
            for (const auto& command : commands->getProgramCommands())
            {
                const auto category = toAddressSegment (command.categoryName);
                const auto name = toAddressSegment (command.shortName);
                commandAddresses.add (category.isEmpty() || name.isEmpty()
                                          ? juce::String()
                                          : commandPrefix + category + "/" + name);
                commandIds.add (command.id);
            }

    if (auto* snapshots = findSnapshotList())
        snapshots->addListener (this);
}

OSCcontroller::~OSCcontroller()
{
    gate.close();
    juce::OSCSender::disconnect();

    if (auto* snapshots = findSnapshotList())
        snapshots->removeListener (this);
}

GlobalSnapshotList* OSCcontroller::findSnapshotList() const
{
    return getDataModule().getGlobalSnapshotList();
}

juce::String OSCcontroller::toAddressSegment (const juce::String& name)
{
    juce::String segment;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c > ' ' && c <= '~' && juce::String ("#*,?/[]{}").indexOfChar (c) < 0)
            segment << juce::String::charToString (c);
    }
    return segment;
}

//==============================================================================
VrControl* OSCcontroller::createControl (int controlStyle)
{
    return addControlOfStyle (new OSCcontrol (this), controlStyle);
}

void OSCcontroller::sendControlValue (VrControl* control, const float& value)
{
    // Without a connected output there is nowhere to send to.
    if (! senderConnected)
        return;

    if (auto* oscControl = dynamic_cast<OSCcontrol*> (control))
        send (oscControl->getAddress(), value);
}

//==============================================================================
void OSCcontroller::saveToTree (juce::ValueTree& tree)
{
    VrController::saveToTree (tree);
    tree.setProperty (ControllableIds::OSCInPort, OSCInPort, nullptr);
    tree.setProperty (ControllableIds::OSCOutPort, OSCOutPort, nullptr);
    tree.setProperty (ControllableIds::OSChostIp, OSChostIp, nullptr);
}

void OSCcontroller::loadFromTree (const juce::ValueTree& tree, bool asNew)
{
    VrController::loadFromTree (tree, asNew);

    if (! tree.isValid())
        return;

    OSCInPort = (int) tree.getProperty (ControllableIds::OSCInPort, 0);
    OSCOutPort = (int) tree.getProperty (ControllableIds::OSCOutPort, 0);
    OSChostIp = tree.getProperty (ControllableIds::OSChostIp, juce::String()).toString();
    connect();
}

//==============================================================================
void OSCcontroller::connect()
{
    connectReceiver();
    connectSender();
}

void OSCcontroller::connectReceiver()
{
    gate.close();
    receiverConnected = false;

    if (OSCInPort == 0)
    {
        receiverStatus = TRANS ("No input port is set.");
        return;
    }

    const auto result = gate.open (OSCInPort, OSCInputGate::parsePeerAddress (OSChostIp));
    receiverConnected = result.wasOk();
    receiverStatus = result.getErrorMessage();

    if (result.failed())
        juce::Logger::writeToLog ("OSC controller \"" + getName() + "\": " + receiverStatus);
}

void OSCcontroller::connectSender()
{
    juce::OSCSender::disconnect();
    senderConnected = false;

    const auto peer = OSCInputGate::parsePeerAddress (OSChostIp);

    if (OSChostIp.trim().isEmpty() || OSCOutPort == 0)
        senderStatus = TRANS ("No peer address or output port is set.");
    else if (peer.isEmpty())
        senderStatus = TRANS ("The peer address must be an IPv4 address such as 192.168.1.20.");
    else if (OSCOutPort < 1 || OSCOutPort > 65535)
        senderStatus = TRANS ("The output port must be between 1 and 65535.");
    else if (peer.startsWith ("127.") && OSCInputGate::isPortOpenInThisProgram (OSCOutPort))
        senderStatus = TRANS ("The output port is an input port of this program: feedback would come back to it.");
    else if (! juce::OSCSender::connect (peer, OSCOutPort))
        senderStatus = TRANS ("The sender cannot be opened.");
    else
        senderConnected = true;

    if (senderConnected)
        senderStatus.clear();
    else if (OSChostIp.isNotEmpty() || OSCOutPort != 0)
        juce::Logger::writeToLog ("OSC controller \"" + getName() + "\": " + senderStatus);
}

void OSCcontroller::setHostAddress (const juce::String& ip)
{
    if (ip == OSChostIp)
        return;

    OSChostIp = ip;
    markEdited();
    connectSender();

    // The receiver takes packets from the peer only.
    if (receiverConnected)
        connectReceiver();
}

void OSCcontroller::setInputPort (int port)
{
    if (port == OSCInPort)
        return;

    OSCInPort = port;
    markEdited();
    connectReceiver();
}

void OSCcontroller::setOutputPort (int port)
{
    if (port == OSCOutPort)
        return;

    OSCOutPort = port;
    markEdited();
    connectSender();
}

//==============================================================================
bool OSCcontroller::isAcceptablePattern (const juce::OSCAddressPattern& pattern)
{
    const auto text = pattern.toString();
    if (text.length() > maxPatternLength)
        return false;

    int wildcards = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c == '*' || c == '[' || c == '{')
            ++wildcards;

    return wildcards <= maxPatternWildcards;
}

std::optional<float> OSCcontroller::controlValueOf (const juce::OSCMessage& message)
{
    if (message.size() != 1)
        return 0.0f;

    const auto& argument = message[0];

    if (argument.isFloat32())
    {
        const float value = argument.getFloat32();
        return std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
    }

    if (argument.isInt32())
        return 1.0f; // whatever the integer: an on-message

    if (argument.isString())
        return (float) leadingInteger (argument.getString());

    return 0.0f;
}

void OSCcontroller::oscMessageReceived (const juce::OSCMessage& message)
{
    const auto& pattern = message.getAddressPattern();
    if (! isAcceptablePattern (pattern))
        return;

    // The controls' listeners may change the controls: walk weakly.
    for (auto& reference : getControlsWeakly())
    {
        auto* control = dynamic_cast<OSCcontrol*> (reference.get());
        if (control == nullptr)
            continue;

        if (control->isLearning())
        {
            if (! pattern.containsWildcards() && control->takeAddress (pattern.toString()))
            {
                control->setLearning (false);

                if (ProgramSettings::get().getBoolValue (SettingsKeys::renameOSCLearn,
                                                         SettingsKeys::Defaults::renameOSCLearn))
                    if (const auto name = pattern.toString().fromLastOccurrenceOf ("/", false, false); name.isNotEmpty())
                        control->setName (name);
            }

            control->sendChangeMessage();
        }

        if (control->matches (pattern))
            if (const auto value = controlValueOf (message))
                control->setValueFromInput (*value);
    }

    const auto text = pattern.toString();

    if (text.contains (snapshotRecallAddress))
        recallSnapshot (message);
    else if (text.contains (cueRecallAddress))
        recallCue (message);
    else if (text.contains (commandPrefix))
        invokeCommand (message);
}

void OSCcontroller::oscBundleReceived (const juce::OSCBundle& bundle)
{
    handleBundle (bundle, 1);
}

void OSCcontroller::handleBundle (const juce::OSCBundle& bundle, int depth)
{
    if (depth > maxBundleDepth)
        return;

    const juce::WeakReference<VrController> self (this);

    for (const auto& element : bundle)
    {
        if (element.isMessage())
            oscMessageReceived (element.getMessage());
        else if (element.isBundle())
            handleBundle (element.getBundle(), depth + 1);

        if (self == nullptr)
            return;
    }
}

void OSCcontroller::recallSnapshot (const juce::OSCMessage& message)
{
    auto* snapshots = findSnapshotList();
    if (snapshots == nullptr || message.size() != 1)
        return;

    const auto& argument = message[0];

    if (argument.isString())
    {
        snapshots->recallSnapshotByName (argument.getString());
        return;
    }

    double index = -1.0;
    if (argument.isFloat32())
        index = std::nearbyint ((double) argument.getFloat32()); // a half to the even neighbour
    else if (argument.isInt32())
        index = argument.getInt32();
    else
        return;

    // NaN fails both tests, as does anything beyond the list.
    if (index >= 0.0 && index < (double) snapshots->getNumSnapshots())
        snapshots->recallSnapshot (snapshots->getSnapshot ((int) index));
}

void OSCcontroller::recallCue (const juce::OSCMessage& message)
{
    auto& lists = getDataModule().getCueListManager();
    CueList* list = nullptr;
    std::optional<juce::String> cueNumber;

    if (message.size() == 1)
    {
        list = lists.getArmedList();
        cueNumber = numberText (message[0]);
    }
    else if (message.size() == 2)
    {
        if (const auto listNumber = numberText (message[0]))
            list = lists.findCueListByNumber (*listNumber);
        if (list == nullptr)
            list = lists.getArmedList();
        cueNumber = numberText (message[1]);
    }

    if (list == nullptr || ! cueNumber.has_value())
        return;

    if (auto* cue = list->findCueByNumber (*cueNumber))
        list->fireCue (cue, false);
}

void OSCcontroller::invokeCommand (const juce::OSCMessage& message)
{
    // Only a literal address, and so one command: a pattern such as
    // "/Command/*/*" would invoke every command, quitting included.
    const auto& pattern = message.getAddressPattern();
    if (pattern.containsWildcards())
        return;

    const int index = commandAddresses.indexOf (pattern.toString());
    if (index < 0)
        return;

    if (auto* manager = getControllerManager())
        if (auto* commands = manager->getProgramCommands())
            commands->invokeProgramCommand (commandIds[index]);
}

//==============================================================================
void OSCcontroller::globalSnapshotRenamed (int index, const juce::String& name)
{
    if (senderConnected)
        send (snapshotNamePrefix + juce::String (index), name);
}
