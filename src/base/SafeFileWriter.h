#pragma once

#include <juce_core/juce_core.h>

/** Writes a file so that the old one survives any failure: the new content
    goes to a temporary file beside the target, is flushed to disk and checked,
    and only then renamed over the target.  The old file is never deleted
    first.  Every call reports failure through its result. */
class SafeFileWriter
{
public:
    static juce::Result write (const juce::File& target, const void* data, size_t numBytes);
    static juce::Result writeData (const juce::File& target, const juce::MemoryBlock& data);
    /** UTF-8 text, written as given (no line-ending conversion). */
    static juce::Result writeText (const juce::File& target, const juce::String& text);
    /** An XML document in UTF-8. */
    static juce::Result writeXml (const juce::File& target, const juce::XmlElement& xml);
};
