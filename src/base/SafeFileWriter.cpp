#include "base/SafeFileWriter.h"
#include <atomic>
#include <unistd.h>

juce::Result SafeFileWriter::write (const juce::File& target, const void* data, size_t numBytes)
{
    auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        auto created = folder.createDirectory();
        if (created.failed())
            return juce::Result::fail ("Cannot create the folder " + folder.getFullPathName() + ": "
                                       + created.getErrorMessage());
    }

    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder");

    // The process id and a counter keep two writers of one file (two threads,
    // or Velarion and Tamblin) from sharing a temporary file.
    static std::atomic<int> counter { 0 };
    auto temp = folder.getNonexistentChildFile ("." + target.getFileName() + "." + juce::String ((int) ::getpid())
                                                    + "-" + juce::String (++counter) + ".tmp",
                                                {}, false);
    {
        juce::FileOutputStream out (temp);
        if (out.failedToOpen())
            return juce::Result::fail ("Cannot write " + temp.getFullPathName() + ": "
                                       + out.getStatus().getErrorMessage());

        bool ok = numBytes == 0 || out.write (data, numBytes);
        out.flush();
        if (! ok || out.getStatus().failed())
        {
            auto message = out.getStatus().failed() ? out.getStatus().getErrorMessage()
                                                    : juce::String ("write failed");
            temp.deleteFile();
            return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": " + message);
        }
    }

    if (! temp.replaceFileIn (target))
    {
        temp.deleteFile();
        return juce::Result::fail ("Cannot replace " + target.getFullPathName());
    }
    return juce::Result::ok();
}

juce::Result SafeFileWriter::writeData (const juce::File& target, const juce::MemoryBlock& data)
{
    return write (target, data.getData(), data.getSize());
}

juce::Result SafeFileWriter::writeText (const juce::File& target, const juce::String& text)
{
    auto utf8 = text.toRawUTF8();
    return write (target, utf8, std::strlen (utf8));
}

juce::Result SafeFileWriter::writeXml (const juce::File& target, const juce::XmlElement& xml)
{
    return writeText (target, xml.toString());
}
