#pragma once

#include <juce_osc/juce_osc.h>
#include <optional>

/** Reads one OSC packet (a UDP datagram) into a message or a bundle, by the
    same rules as JUCE's OSC receiver, so that a packet the receiver takes
    is taken here unchanged and one it refuses is refused: OSC 1.0 with a
    type tag string, the argument types i, f, s, b and r only, strings and
    blobs padded with zeros to four bytes, bundles ("#bundle", time tag,
    elements each with its size).  Bundles nested deeper than
    maxBundleDepth (the packet itself being depth 1) are left out unread,
    so that a packet costs time in proportion to its size whatever it
    nests; everything else in it is read.

    The OSC input gate reads its port itself, to see each sender, and
    parses here; JUCE keeps its own parser private.  Any thread. */
class OSCPacketReader
{
public:
    static constexpr int maxBundleDepth = 8;

    /** The packet's content, or nothing when it is malformed. */
    static std::optional<juce::OSCBundle::Element> read (const void* data, size_t size);
};
