#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** Documents that once hung, crashed or threw out of the program's XML
    readers, for every reader's tests. */
namespace HostileXml
{
/** Kept JUCE's own parser looping for ever in its white-space skipping. */
inline juce::String hanging() { return "<VelarionChain><ChainSettings/<?x?>/></VelarionChain>"; }

/** Overflowed the stack of JUCE's recursive parser. */
inline juce::String deep (int levels = 100000)
{
    juce::String text;
    text.preallocateBytes ((size_t) levels * 8);
    for (int i = 0; i < levels; ++i)
        text << "<a>";
    for (int i = 0; i < levels; ++i)
        text << "</a>";
    return text;
}

/** Made juce::ValueTree::fromXml throw std::bad_alloc. */
inline juce::String badBinary()
{
    return "<VelarionChain><ChainSettings base64:chunkData=\"-5.abc\"/></VelarionChain>";
}

struct Case
{
    const char* label;
    juce::String text;
};

/** The three, each also wrapped as the root element a reader looks for
    (root), so that each reaches past a reader's first check. */
inline std::vector<Case> all (const juce::String& root = "VelarionChain")
{
    return {
        { "hanging", hanging().replace ("VelarionChain", root) },
        { "100,000 levels deep", "<" + root + ">" + deep() + "</" + root + ">" },
        { "bad binary attribute", badBinary().replace ("VelarionChain", root) },
    };
}
} // namespace HostileXml
