#pragma once

#include <juce_core/juce_core.h>

/** Writes a file so that the old one survives any failure: the new content
    goes to a temporary file beside the target, is flushed to disk and checked,
    and only then renamed over the target.  The old file is never deleted
    first.  Every call reports failure through its result.

    A temporary file is named "." + the target's name + "." + the writer's
    process id + "-" + a counter + ".tmp".  A save that is killed leaves
    its temporary file behind; a writer removes the ones of its own target
    before it writes, and removeStaleTemporaryFilesIn clears a whole folder
    at start-up.  A temporary file is stale when the process that wrote it
    is no longer running: another program's save in progress (Tamblin's,
    or a second thread's) is never touched. */
class SafeFileWriter
{
public:
    static juce::Result write (const juce::File& target, const void* data, size_t numBytes);
    static juce::Result writeData (const juce::File& target, const juce::MemoryBlock& data);
    /** UTF-8 text, written as given (no line-ending conversion). */
    static juce::Result writeText (const juce::File& target, const juce::String& text);
    /** An XML document in UTF-8. */
    static juce::Result writeXml (const juce::File& target, const juce::XmlElement& xml);

    /** Removes the stale temporary files of this target; returns how many. */
    static int removeStaleTemporaryFiles (const juce::File& target);

    /** Removes the stale temporary files of every target in the folder and
        its sub-folders; returns how many. */
    static int removeStaleTemporaryFilesIn (const juce::File& folder);

    /** The target whose temporary file this is, or a default File when the
        name is not one of a temporary file. */
    static juce::File getTargetOfTemporaryFile (const juce::File& file);
};
