/*
 * Talks to an image service on a background thread, doing one job per run: offering a picture of
 * one plug-in, or fetching the pictures that known types still lack. The run reads its address,
 * mode and job details from members without a lock, so they have to be set before the thread
 * starts. Both jobs send through the same request object, which polls the thread's exit flag, so
 * stopping the thread also cuts short a transfer.
 */
#include "library/plugins/thumbnailDbAccess.h"
#include "library/plugins/ThumbnailFile.h"
#include "base/SafeFileWriter.h"

thumbnailDbAccess::thumbnailDbAccess (int requestTimeoutMs)
    : juce::Thread ("PluginDbThread"),
      request ([this] { return threadShouldExit(); }, requestTimeoutMs)
{
}

thumbnailDbAccess::~thumbnailDbAccess()
{
    // A pass still inside a name look-up is waited for: killing the thread
    // would leave the framework's locks in unknown states.
    if (! stop (2000))
        stop (-1);
}

bool thumbnailDbAccess::stop (int timeoutMs)
{
    signalThreadShouldExit(); // the running request sees it within milliseconds
    notify();

    // Also true at once when the thread is not running. A false result means it still uses this
    // object, which therefore must not be destroyed yet.
    if (waitForThreadToExit (timeoutMs))
        return true;

    juce::Logger::writeToLog ("PluginDbThread: still finishing a request");
    return false;
}

//==============================================================================
void thumbnailDbAccess::run()
{
    const auto endpoint = PluginDbRequest::endpointFor (serviceAddress);
    if (endpoint.isEmpty())
    {
        // An empty address ends the run silently; only one that endpointFor turns down is logged.
        if (serviceAddress.isNotEmpty())
            juce::Logger::writeToLog ("PluginDbThread: the image service address \"" + serviceAddress
                                      + "\" is not an http address; nothing is sent");
        return;
    }

    if (mode == offerImage)
        offerOneImage (endpoint);
    else if (mode == fetchMissingImages)
        fetchMissingPictures (endpoint);
}

void thumbnailDbAccess::offerOneImage (const juce::String& endpoint)
{
    // Bridged plug-ins show the bridge's window, not their own.
    if (pluginId.contains ("jBridge"))
        return;

    // Asks first and uploads only on the answer "needit", so the picture is not sent needlessly.
    const auto reply = request.post (endpoint, PluginDbRequest::queryPlugin (pluginId, format, vendor, pluginDescription));

    juce::var parsed;
    juce::String answer;
    // A parsed reply without "result" counts as "fail"; one that does not parse is taken as the
    // answer itself, so a bare "needit" works too.
    if (parsePluginDbReply (reply, parsed).wasOk())
        answer = parsed.hasProperty ("result") ? parsed["result"].toString() : juce::String ("fail");
    else
        answer = reply;

    if (answer == "needit" && imageFile.existsAsFile() && ! threadShouldExit())
        request.post (endpoint, PluginDbRequest::uploadImage (pluginId, format, vendor, pluginDescription, imageFile));
}

void thumbnailDbAccess::fetchMissingPictures (const juce::String& endpoint)
{
    for (const auto& type : knownTypes.getTypes())
    {
        if (threadShouldExit())
            return;

        const auto target = ThumbnailFile::forDescription (type);
        // Ends the whole pass, since every target lies in this same folder.
        if (! target.getParentDirectory().createDirectory())
        {
            juce::Logger::writeToLog ("PluginDbThread: cannot create " + target.getParentDirectory().getFullPathName());
            return;
        }
        // A picture already there is never fetched again. This also covers two types that share a
        // file name: the second finds the first one's file.
        if (target.exists())
            continue;

        // An empty reply ends the pass, while a reply that yields no address to fetch skips just
        // this type.
        const auto reply = request.post (
            endpoint, PluginDbRequest::getImage (type.pluginFormatName, type.descriptiveName, type.uniqueId));
        // No connection or no answer: the service is not there now.
        if (reply.isEmpty() || threadShouldExit())
            return;

        juce::var parsed;
        juce::String link;
        if (parsePluginDbReply (reply, parsed).wasOk())
            link = parsed["imgLink"].toString();

        const auto address = PluginDbRequest::imageLinkToFetch (link);
        if (address.isEmpty())
            continue;

        juce::MemoryBlock body, jpeg;
        // A failed download may only mean that the thread was told to stop, so the flag is looked
        // at before the failure is logged as the service's.
        if (! request.get (address, ThumbnailFile::maxDownloadBytes, body))
        {
            if (threadShouldExit())
                return;
            juce::Logger::writeToLog ("PluginDbThread: no picture from " + address);
            continue;
        }

        // Nothing reaches the disk before this check, and what is written is its output, not the
        // downloaded body.
        if (const auto check = ThumbnailFile::makeThumbnailData (body, jpeg); check.failed())
        {
            juce::Logger::writeToLog ("PluginDbThread: the picture from " + address + " is refused: " + check.getErrorMessage());
            continue;
        }

        // A failed write is logged and the loop goes on; the type is tried again in a later pass
        // if its file is still absent.
        if (const auto written = SafeFileWriter::writeData (target, jpeg); written.failed())
            juce::Logger::writeToLog ("PluginDbThread: " + written.getErrorMessage());
    }
}
