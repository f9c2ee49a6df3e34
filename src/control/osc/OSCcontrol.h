#pragma once

#include "control/VrControl.h"
#include <juce_osc/juce_osc.h>
#include <optional>

/** One control of an OSC controller: it listens to one OSC address and
    sends its feedback values to the peer on that address.

    The address is an OSC address pattern.  A control matches an incoming
    pattern only while its own address is a plain address (no wildcard
    characters), which every address entered through setAddress or learned
    is; a stored address with wildcards is kept and used for feedback only.

    Control tree: the base control's properties, then "OSCAddressPatern"
    (spelt so), the address text.  Message thread only. */
class OSCcontrol : public VrControl
{
public:
    /** The address "/Velarion". */
    explicit OSCcontrol (VrController* owner);
    ~OSCcontrol() override;

    void saveToTree (juce::ValueTree& tree) override;

    /** The base loading, then the address from "OSCAddressPatern":
        "/error" when it is missing or not a valid OSC address pattern. */
    void loadFromTree (const juce::ValueTree& tree) override;

    /** The address editor's entry point.  Trailing "/" are removed, so are
        the wildcard characters "*?{}[]", the other characters that an OSC
        address cannot hold (space, "#", ",", anything outside printable
        ASCII) and empty segments; a leading "/" is added when missing.  When
        nothing is left the address stays as it was.  So "page/fader[1]/"
        gives "/page/fader1".  A new address marks the project changed. */
    void setAddress (const juce::String& address);

    /** Takes an incoming plain address as it stands (learning; a new one
        marks the project changed).  False, and nothing changes, for a text
        that is not a valid plain address. */
    bool takeAddress (const juce::String& address);

    const juce::OSCAddressPattern& getAddress() const noexcept { return address; }

    /** Whether an incoming address pattern matches this control's address
        by OSC pattern matching. */
    bool matches (const juce::OSCAddressPattern& incoming) const;

private:
    void assign (const juce::String& text);
    /** assign, marking the project changed when the address is a new one. */
    void assignAndMark (const juce::String& text);

    juce::OSCAddressPattern address { "/Velarion" };
    std::optional<juce::OSCAddress> plainAddress; // for matching; none with wildcards

    JUCE_DECLARE_NON_COPYABLE (OSCcontrol)
};
