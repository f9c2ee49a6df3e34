/*
 * Names, writes and checks the JPEG files that hold one picture per plug-in type. The naming
 * functions build on each other: the cleaned format name and the hash give the file name, which is
 * joined to the folder to give the full path. Pictures made here go through writeImage, which
 * encodes and stores them, while downloaded bytes go through makeThumbnailData, which only returns
 * data and leaves the writing to its caller. The helpers at the top read picture headers straight
 * from the bytes, so that the size is known before a decoder runs.
 */
#include "library/plugins/ThumbnailFile.h"
#include "base/AppData.h"
#include "base/SafeFileWriter.h"
#include <cstdint>
#include <cstring>

namespace
{
/** The format name as a plain file name: only letters, digits, "-" and
    "_" (anything else becomes "_"), at most 64 characters, never empty. */
juce::String plainFormatName (const juce::String& format)
{
    // "Audio Unit/2" becomes "Audio_Unit_2". The test c < 128 is needed because isLetterOrDigit
    // also accepts letters outside ASCII.
    juce::String plain;
    for (auto c : format.substring (0, 64))
        plain += (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128) || c == '-' || c == '_'
                     ? juce::String::charToString (c)
                     : juce::String ("_");
    return plain.isEmpty() ? juce::String ("_") : plain;
}

// The casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow a
// plain int.
uint32_t bigEndian32 (const uint8_t* p) { return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | p[3]; }
int bigEndian16 (const uint8_t* p) { return (p[0] << 8) | p[1]; }

bool isPng (const uint8_t* data, size_t size)
{
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    return size >= 8 && std::memcmp (data, signature, 8) == 0;
}

bool isJpeg (const uint8_t* data, size_t size) { return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff; }

/** The picture's width and height from its header; false when the header
    does not give them. */
bool readPngSize (const uint8_t* data, size_t size, int& width, int& height)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    if (size < 24 || std::memcmp (data + 12, "IHDR", 4) != 0)
        return false;
    // The chunk type at 12 follows the 8-byte signature and the 4-byte length, so width starts at
    // 16 and height ends at 23, hence the minimum of 24 bytes.
    const auto w = bigEndian32 (data + 16), h = bigEndian32 (data + 20);
    // Rejected before the narrowing, as a larger value would turn negative in an int.
    if (w > (uint32_t) INT32_MAX || h > (uint32_t) INT32_MAX)
        return false;
    width = (int) w;
    height = (int) h;
    return true;
}

bool readJpegSize (const uint8_t* data, size_t size, int& width, int& height)
{
    // Markers after SOI: 0xff, the marker code, a two-byte length that
    // counts itself, the segment.  A start-of-frame segment (c0..cf except
    // c4, c8 and cc) holds precision, height and width.
    size_t at = 2;
    while (at + 4 <= size)
    {
        if (data[at] != 0xff)
            return false;
        const auto marker = data[at + 1];
        if (marker == 0xff) // fill byte
        {
            // Moves one byte only, since the next 0xff may be the one that starts the marker.
            ++at;
            continue;
        }
        const auto length = (size_t) bigEndian16 (data + at + 2);
        // The length counts its own two bytes, so a smaller value would make the next step land
        // inside this segment.
        if (length < 2)
            return false;
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
        {
            // Seven is two length bytes, one of precision and four of size; the last byte read is
            // at + 8. Height is stored before width.
            if (at + 9 > size || length < 7)
                return false;
            height = bigEndian16 (data + at + 5);
            width = bigEndian16 (data + at + 7);
            return true;
        }
        // The frame header has to come before the scan, whose compressed data cannot be walked as
        // segments.
        if (marker == 0xd9 || marker == 0xda) // end of image, start of scan
            return false;
        // The marker's two bytes are not in the length: a segment at 2 with length 16 leads to 20.
        at += 2 + length;
    }
    return false;
}
} // namespace

juce::String ThumbnailFile::hashText (const juce::String& descriptiveName)
{
    // Summed unsigned because that wraps by definition, where signed overflow would be undefined;
    // the cast at the end only gives the sign. "ab" gives 97 * 31 + 98 = 3105.
    uint32_t hash = 0;
    for (auto c : descriptiveName)
        hash = hash * 31u + (uint32_t) c;
    return juce::String ((int32_t) hash);
}

juce::String ThumbnailFile::fileNameFor (const juce::PluginDescription& description)
{
    return plainFormatName (description.pluginFormatName) + "-" + hashText (description.descriptiveName) + ".jpg";
}

juce::File ThumbnailFile::getFolder()
{
    return getAppDataFolder().getChildFile (folderName);
}

juce::File ThumbnailFile::forDescription (const juce::PluginDescription& description)
{
    return getFolder().getChildFile (fileNameFor (description));
}

juce::Result ThumbnailFile::writeImage (const juce::File& target, const juce::Image& image)
{
    if (! image.isValid())
        return juce::Result::fail ("no picture to write");

    // Encoded in memory first, so a failed encoding never touches the target.
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat format;
    if (! format.writeImageToStream (image, jpeg))
        return juce::Result::fail ("the picture could not be made a JPEG");

    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create " + target.getParentDirectory().getFullPathName());

    return SafeFileWriter::write (target, jpeg.getData(), jpeg.getDataSize());
}

// The output block is assigned only on the two successful paths; after a failure it still holds
// what the caller had in it.
juce::Result ThumbnailFile::makeThumbnailData (const juce::MemoryBlock& body, juce::MemoryBlock& jpeg)
{
    const auto* data = static_cast<const uint8_t*> (body.getData());
    const auto size = body.getSize();

    if (size == 0)
        return juce::Result::fail ("no data");
    if (size > maxDownloadBytes)
        return juce::Result::fail ("more than " + juce::String ((juce::int64) maxDownloadBytes) + " bytes");

    const bool png = isPng (data, size);
    if (! png && ! isJpeg (data, size))
        return juce::Result::fail ("not a JPEG or PNG picture");

    int width = 0, height = 0;
    if (! (png ? readPngSize (data, size, width, height) : readJpegSize (data, size, width, height)))
        return juce::Result::fail ("the picture's size cannot be read");
    // Bounds the memory that decoding can take: a header may claim a huge picture in very few
    // bytes. It also catches a zero side, which the header readers let through.
    if (width < 1 || height < 1 || width > maxImageSide || height > maxImageSide)
        return juce::Result::fail ("a picture of " + juce::String (width) + " x " + juce::String (height) + " pixels");

    // For a JPEG the decoded image serves as a check alone and is dropped; for a PNG it is the
    // source of the re-encoding.
    const auto image = juce::ImageFileFormat::loadFrom (body.getData(), size);
    if (! image.isValid())
        return juce::Result::fail ("the picture does not decode");

    if (! png)
    {
        jpeg = body;
        return juce::Result::ok();
    }

    juce::MemoryOutputStream out;
    juce::JPEGImageFormat format;
    if (! format.writeImageToStream (image, out))
        return juce::Result::fail ("the picture could not be made a JPEG");
    jpeg = out.getMemoryBlock();
    return juce::Result::ok();
}
