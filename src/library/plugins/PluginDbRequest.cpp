#include "library/plugins/PluginDbRequest.h"
#include "library/plugins/ThumbnailFile.h"
#include <chrono>
#include <thread>

namespace
{
bool hasWhiteSpaceOrControl (const juce::String& text)
{
    for (auto c : text)
        if (c <= ' ' || c == 0x7f || juce::CharacterFunctions::isWhitespace (c))
            return true;
    return false;
}

bool isHttpAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}
} // namespace

PluginDbRequest::PluginDbRequest (std::function<bool()> stopRequestedToUse, int timeoutMsToUse)
    : stopRequested (std::move (stopRequestedToUse)), timeoutMs (juce::jmax (1, timeoutMsToUse))
{
}

//==============================================================================
juce::URL PluginDbRequest::endpointFor (const juce::String& serviceAddress)
{
    auto address = serviceAddress.trim();
    if (! isHttpAddress (address) || hasWhiteSpaceOrControl (address) || address.contains ("?") || address.contains ("#"))
        return {};

    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);

    if (address.fromFirstOccurrenceOf ("://", false, false).isEmpty())
        return {};

    return juce::URL (address + endpointPath);
}

juce::URL PluginDbRequest::queryPlugin (const juce::URL& endpoint, const juce::String& pluginId,
                                        const juce::String& format, const juce::String& vendor,
                                        const juce::String& pluginDescription)
{
    return endpoint.withParameter ("action", "queryPlugin")
        .withParameter ("pluginId", pluginId)
        .withParameter ("format", format)
        .withParameter ("vendor", vendor)
        .withParameter ("pluginDescription", pluginDescription);
}

juce::URL PluginDbRequest::uploadImage (const juce::URL& endpoint, const juce::String& pluginId,
                                        const juce::String& format, const juce::String& vendor,
                                        const juce::String& pluginDescription, const juce::File& imageFile)
{
    return endpoint.withParameter ("action", "uploadImage")
        .withParameter ("pluginId", pluginId)
        .withParameter ("format", format)
        .withParameter ("vendor", vendor)
        .withParameter ("pluginDescription", pluginDescription)
        .withFileToUpload ("imageFile", imageFile, "image/jpeg");
}

juce::URL PluginDbRequest::getImage (const juce::URL& endpoint, const juce::String& format,
                                     const juce::String& descriptiveName, int uid)
{
    return endpoint.withParameter ("action", "getImage")
        .withParameter ("format", format)
        .withParameter ("pluginDescription", descriptiveName)
        .withParameter ("descriptionHash", ThumbnailFile::hashText (descriptiveName))
        .withParameter ("uid", juce::String (uid));
}

juce::String PluginDbRequest::imageLinkToFetch (const juce::String& link)
{
    if (! juce::URL::isProbablyAWebsiteURL (link) || hasWhiteSpaceOrControl (link))
        return {};

    if (isHttpAddress (link))
        return link.fromFirstOccurrenceOf ("://", false, false).isEmpty() ? juce::String() : link;

    // Any other scheme ("ftp://", "file:", "mailto:") is refused; a link
    // without one is an http address, whose host may carry a port.
    if (link.contains ("://"))
        return {};
    const auto host = link.upToFirstOccurrenceOf ("/", false, false);
    if (host.containsChar (':'))
    {
        const auto port = host.fromLastOccurrenceOf (":", false, false);
        if (port.isEmpty() || ! port.containsOnly ("0123456789"))
            return {};
    }

    return "http://" + link;
}

//==============================================================================
juce::String PluginDbRequest::post (const juce::URL& request)
{
    juce::MemoryBlock body;
    if (! fetch (request, true, maxReplyBytes, body))
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize());
}

bool PluginDbRequest::get (const juce::URL& address, size_t maxBytes, juce::MemoryBlock& body)
{
    return fetch (address, false, maxBytes, body);
}

void PluginDbRequest::cancel()
{
    std::lock_guard<std::mutex> lock (activeLock);
    if (active != nullptr)
        active->cancel();
}

bool PluginDbRequest::fetch (const juce::URL& address, bool postFields, size_t maxBytes, juce::MemoryBlock& body)
{
    body.reset();

    juce::WebInputStream stream (address, postFields);
    stream.withConnectionTimeout (timeoutMs);

    {
        std::lock_guard<std::mutex> lock (activeLock);
        // Asked under the lock that cancel takes: a stop signalled before
        // this point is seen here, one signalled after it finds the stream.
        if (stopRequested != nullptr && stopRequested())
            return false;
        active = &stream;
    }

    // The watchdog: cancels the stream when the time is up before the
    // exchange has ended.
    bool ended = false;
    std::thread watchdog ([this, &ended, &stream]
    {
        std::unique_lock<std::mutex> lock (activeLock);
        if (! activeEnded.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&ended] { return ended; }))
            stream.cancel();
    });

    const auto finish = [&] (bool complete)
    {
        {
            std::lock_guard<std::mutex> lock (activeLock);
            ended = true;
            active = nullptr;
        }
        activeEnded.notify_all();
        watchdog.join();

        if (stopRequested != nullptr && stopRequested())
            complete = false;
        if (! complete)
            body.reset();
        return complete;
    };

    if (! stream.connect (nullptr))
        return finish (false);

    const auto status = stream.getStatusCode();
    if (status < 200 || status > 299)
        return finish (false);

    const auto announced = stream.getTotalLength();
    if (announced > (juce::int64) maxBytes)
        return finish (false);

    juce::MemoryOutputStream out (body, false);
    char buffer[8192];
    for (;;)
    {
        const auto n = stream.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            break;
        if (out.getDataSize() + (size_t) n > maxBytes)
            return finish (false);
        out.write (buffer, (size_t) n);
    }
    out.flush();

    // A read that returned nothing before the end (a time-out, a cancel or
    // a closed connection) and a reply shorter than announced are no reply.
    // (A cancelled stream counts as exhausted: its status is then -1.)
    const bool complete = stream.isExhausted() && ! stream.isError() && stream.getStatusCode() == status
                          && (announced < 0 || (juce::int64) out.getDataSize() == announced);
    return finish (complete);
}

//==============================================================================
juce::Result parsePluginDbReply (juce::String text, juce::var& result)
{
    result = juce::var();

    if (const auto brace = text.indexOfChar ('{'); brace >= 0)
        text = text.substring (brace);

    auto p = text.getCharPointer();
    while (*p == ' ' || (*p >= 9 && *p <= 13))
        ++p;

    if (p.isEmpty())
        return juce::Result::ok();

    if (*p != '{' && *p != '[')
        return juce::Result::fail ("Expected '{' or '['");

    return juce::JSON::parse (juce::String (p), result);
}
