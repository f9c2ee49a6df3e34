#pragma once

#include "control/osc/OSCInputGate.h"
#include "control/osc/OSCPacketReader.h"
#include "control/VrController.h"
#include "library/snapshots/GlobalSnapshotListener.h"
#include <juce_osc/juce_osc.h>
#include <optional>

class GlobalSnapshotList;

/** The controller kind driven by Open Sound Control over UDP from a peer
    control surface ("OSC Controller", short "OSC").

    Each of its OSCcontrols listens to one OSC address: a message whose
    address pattern matches it gives the control an input value.  Feedback
    values go back to the peer as one float on the control's address.
    Besides its controls it answers three fixed families of addresses:

    - containing "/GlobalSnapshots/Recall": one float (rounded to the
      nearest index, a half to the even one) or int32 recalls the global
      snapshot at that 0-based index; one string recalls by name;
    - containing "/Cue/Recall": (cue number) fires that cue of the armed
      cue list, (cue list number, cue number) of the list with that number
      (else of the armed list), without moving the list's next-cue mark;
      numbers are strings or int32;
    - "/Command/" + category + "/" + command: invokes that application
      command (spaces, and other characters that an OSC address cannot hold,
      removed from both names): "Fire Next Cue" of "Cue Lists" answers to
      /Command/CueLists/FireNextCue.

    and it tells the peer every global snapshot name it hears of, as
    "/Velarion/GlobalSnapshots/Name/<index>" with one string.

    Input is handled with care, since anything on the network can send:
    - the receiving port takes packets only from the peer address, or from
      the loopback interface while no peer is set (OSCInputGate); a flood
      is thinned out before it reaches the message thread;
    - an incoming address pattern longer than maxPatternLength characters,
      or with more than maxPatternWildcards of "*", "[" and "{", is ignored
      (OSC pattern matching backtracks on them);
    - "/Command/" addresses invoke only when given literally (no wildcard
      characters), one command per message;
    - floats that are not finite are ignored, as are snapshot indexes
      outside the list; an int32 on a control's address still means 1.0;
    - host and ports are checked before connecting: the host must be a
      dotted IPv4 address (or "localhost"), ports 1..65535, 0 meaning not
      configured; an input port that this program already uses, and an
      output port that would send feedback back into this program, are
      refused.  The connected flags say whether it worked and the status
      texts say why not.

    Controller tree: the base controller's, then "OSCInPort", "OSCOutPort"
    and "OSChostIp".  Message thread only. */
class OSCcontroller : public VrController,
                      public juce::OSCSender,
                      public juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>,
                      public GlobalSnapshotListener
{
public:
    static constexpr const char* typeName = "OSC Controller";
    static constexpr int maxPatternLength = 256;
    static constexpr int maxPatternWildcards = 2;
    static constexpr int maxBundleDepth = OSCPacketReader::maxBundleDepth;

    /** Not connected, no controls, no host, ports 0; the command addresses
        are taken from the program's commands as they are now; listens to
        the global snapshot list. */
    explicit OSCcontroller (DataModule& dataModule);

    /** Disconnects and stops listening to the global snapshot list. */
    ~OSCcontroller() override;

    juce::String getTypeName() const override { return typeName; }
    juce::String getShortTypeName() const override { return "OSC"; }

    /** A new OSCcontrol with the address "/Velarion": "Knob" (0), "Fader"
        (1, with the squared curve), "Button" (2) or "Control". */
    VrControl* createControl (int controlStyle) override;

    /** While the sender is connected, an OSCcontrol's value as one float
        on its address (a failed send is not reported); other controls, and
        every value while the sender is not connected, are ignored. */
    void sendControlValue (VrControl* control, const float& value) override;

    void saveToTree (juce::ValueTree& tree) override;

    /** The base loading, then "OSCInPort", "OSCOutPort" (0 when missing) and
        "OSChostIp" (empty when missing), then connect. */
    void loadFromTree (const juce::ValueTree& tree, bool asNew) override;

    //==========================================================================
    /** Opens the receiving port and points the sender at the peer; the
        connected flags and status texts tell the results. */
    void connect();

    /** A different address becomes the peer: the sender is reconnected, and
        so is an open receiver (which takes packets from the peer only).
        Each of these three setters marks the project changed when the
        value is a new one. */
    void setHostAddress (const juce::String& ip);

    /** A different port becomes the receiving port and is opened. */
    void setInputPort (int port);

    /** A different port becomes the peer's port; the sender is
        reconnected. */
    void setOutputPort (int port);

    const juce::String& getHostAddress() const noexcept { return OSChostIp; }
    int getInputPort() const noexcept { return OSCInPort; }
    int getOutputPort() const noexcept { return OSCOutPort; }
    bool isReceiverConnected() const noexcept { return receiverConnected; }
    bool isSenderConnected() const noexcept { return senderConnected; }

    /** Why the receiver or sender is not connected; empty when it is. */
    const juce::String& getReceiverStatus() const noexcept { return receiverStatus; }
    const juce::String& getSenderStatus() const noexcept { return senderStatus; }

    /** The address of each application command, in the command manager's
        order at construction; empty for a command whose names leave
        nothing. */
    const juce::StringArray& getCommandAddresses() const noexcept { return commandAddresses; }

    const OSCInputGate& getInputGate() const noexcept { return gate; }

    //==========================================================================
    /** Message thread: controls first (learning, then matching), then the
        first fixed address that applies. */
    void oscMessageReceived (const juce::OSCMessage& message) override;

    /** Each element in order; nested bundles deeper than maxBundleDepth are
        ignored.  Time tags are not looked at. */
    void oscBundleReceived (const juce::OSCBundle& bundle) override;

    void globalSnapshotAdded (GlobalSnapshot*) override {}
    void globalSnapshotRemoved (GlobalSnapshot*) override {}
    void globalSnapshotsChanged() override {}
    void globalSnapshotsCleared() override {}

    /** While the sender is connected, tells the peer the snapshot's name. */
    void globalSnapshotRenamed (int index, const juce::String& name) override;

    //==========================================================================
    /** Whether an incoming address pattern is within the limits above. */
    static bool isAcceptablePattern (const juce::OSCAddressPattern& pattern);

    /** The value of a control message's arguments: exactly one float32 (none
        when it is not finite), int32 (1.0), or string (the integer of its
        leading digits); 0 for anything else. */
    static std::optional<float> controlValueOf (const juce::OSCMessage& message);

    /** A category or command name as an address segment: only the
        characters that an OSC address can hold, spaces and "/" removed. */
    static juce::String toAddressSegment (const juce::String& name);

private:
    void handleBundle (const juce::OSCBundle& bundle, int depth);
    void connectReceiver();
    void connectSender();
    void recallSnapshot (const juce::OSCMessage& message);
    void recallCue (const juce::OSCMessage& message);
    void invokeCommand (const juce::OSCMessage& message);
    GlobalSnapshotList* findSnapshotList() const;

    juce::StringArray commandAddresses;
    juce::Array<juce::CommandID> commandIds;
    juce::String OSChostIp;
    int OSCInPort = 0;
    int OSCOutPort = 0;
    bool receiverConnected = false;
    bool senderConnected = false;
    juce::String receiverStatus, senderStatus;
    OSCInputGate gate { *this };

    JUCE_DECLARE_NON_COPYABLE (OSCcontroller)
};
