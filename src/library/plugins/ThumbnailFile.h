#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The pictures of plug-in editors that the plug-in chooser shows: one JPEG
    file per plug-in type in "Thumbnails/" of the application-support
    folder, named format + "-" + hash + ".jpg".  The hash is that of the
    type's descriptive name (see hashText), so two types with the same
    format and descriptive name share one picture; the image service knows
    pictures by the same hash.

    The format name comes from the known list, which another program
    (Tamblin) writes as well: it is made a plain file name, so that no name
    leads out of "Thumbnails/" or hides the file.  The usual names
    ("AudioUnit", "VST", "VST3") stay as they are.

    Pictures from outside (the image service) are written only after they
    have been checked (makeThumbnailData): a JPEG or PNG of at most
    maxDownloadBytes whose size is at most maxImageSide each way and which
    decodes.  Every write goes through SafeFileWriter, so a failed write
    leaves the old picture, or none, never a part of one. */
class ThumbnailFile
{
public:
    static constexpr const char* folderName = "Thumbnails";
    static constexpr size_t maxDownloadBytes = 4 * 1024 * 1024;
    static constexpr int maxImageSide = 4096;

    /** The decimal text of the name's hash: start at 0 and for every
        Unicode code point c, hash = hash * 31 + c, wrapping around as a
        signed 32-bit integer (so the text may start with "-").  "abc"
        gives "96354". */
    static juce::String hashText (const juce::String& descriptiveName);

    /** format + "-" + hash + ".jpg", the format made a plain file name. */
    static juce::String fileNameFor (const juce::PluginDescription& description);

    /** "Thumbnails/" in the application-support folder (not created). */
    static juce::File getFolder();

    /** The type's picture in getFolder() (which may not exist yet). */
    static juce::File forDescription (const juce::PluginDescription& description);

    /** Writes an image as JPEG (default quality) through SafeFileWriter. */
    static juce::Result writeImage (const juce::File& target, const juce::Image& image);

    /** Checks a picture that came from outside and gives the JPEG data to
        store: the bytes as they came for a JPEG, a PNG re-encoded as JPEG.
        Fails, naming the reason, for anything else, for more than
        maxDownloadBytes, for a size beyond maxImageSide (checked in the
        header, before anything is decoded) and for data that does not
        decode. */
    static juce::Result makeThumbnailData (const juce::MemoryBlock& body, juce::MemoryBlock& jpeg);

    ThumbnailFile() = delete;
};
