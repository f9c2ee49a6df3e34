#include "control/osc/OSCcontrol.h"
#include "control/VrController.h"
#include "engine/ids/ControllableIds.h"

namespace
{
/** Characters that an OSC address cannot hold besides its "/" separators. */
bool isAddressCharacter (juce::juce_wchar c)
{
    return c > ' ' && c <= '~' && juce::String (" #*,?[]{}").indexOfChar (c) < 0;
}

/** A valid plain OSC address, or nothing. */
std::optional<juce::OSCAddress> toPlainAddress (const juce::String& text)
{
    if (text.containsAnyOf ("*?{}[]"))
        return std::nullopt;

    try
    {
        return juce::OSCAddress (text);
    }
    catch (const juce::OSCFormatError&)
    {
        return std::nullopt;
    }
}
} // namespace

OSCcontrol::OSCcontrol (VrController* ownerController)
    : VrControl (ownerController)
{
    assign ("/Velarion");
}

OSCcontrol::~OSCcontrol() = default;

void OSCcontrol::assign (const juce::String& text)
{
    address = juce::OSCAddressPattern (text);
    plainAddress = toPlainAddress (text);
}

//==============================================================================
void OSCcontrol::saveToTree (juce::ValueTree& tree)
{
    VrControl::saveToTree (tree);
    tree.setProperty (ControllableIds::OSCAddressPatern, address.toString(), nullptr);
}

void OSCcontrol::loadFromTree (const juce::ValueTree& tree)
{
    VrControl::loadFromTree (tree);

    if (! tree.isValid())
        return;

    const auto text = tree.getProperty (ControllableIds::OSCAddressPatern, "/error").toString();

    try
    {
        assign (text);
    }
    catch (const juce::OSCFormatError&)
    {
        assign ("/error");
    }
}

void OSCcontrol::setAddress (const juce::String& text)
{
    juce::String kept;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c == '/' || isAddressCharacter (c))
            kept << juce::String::charToString (c);

    juce::StringArray segments;
    segments.addTokens (kept, "/", {});
    segments.removeEmptyStrings();

    if (! segments.isEmpty())
        assignAndMark ("/" + segments.joinIntoString ("/"));
}

bool OSCcontrol::takeAddress (const juce::String& text)
{
    if (! toPlainAddress (text).has_value())
        return false;

    assignAndMark (text);
    return true;
}

void OSCcontrol::assignAndMark (const juce::String& text)
{
    const auto before = address.toString();
    assign (text);
    if (address.toString() != before)
        markEdited();
}

bool OSCcontrol::matches (const juce::OSCAddressPattern& incoming) const
{
    return plainAddress.has_value() && incoming.matches (*plainAddress);
}
