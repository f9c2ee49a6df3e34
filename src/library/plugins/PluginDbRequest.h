#pragma once

#include <juce_core/juce_core.h>
#include <condition_variable>
#include <functional>
#include <mutex>

/** One exchange with the plug-in image service, made on the image database
    thread: an HTTP POST of form fields to the service's endpoint (the
    address from the settings followed by endpointPath), or the GET of a
    picture the service named.

    Every request is bounded: the whole exchange (name look-up aside) ends
    after its time-out, and a reply is refused beyond its size limit.  A
    request also ends at once when its owner asks to stop (cancel, from any
    thread).  Both close the connection under the reading thread's feet
    (JUCE's WebInputStream::cancel, which interrupts a blocking connect or
    receive); for the time-out a small watchdog thread waits beside each
    request.  A failed, refused, cancelled or over-long request, and a reply
    whose status is not 2xx, give no reply at all.

    The three requests of the service, with their fields in this order:
    - "queryPlugin": "pluginId", "format", "vendor", "pluginDescription";
      the reply's "result" is "needit" when the service wants the picture;
    - "uploadImage": the same fields, then the file part "imageFile" with
      the content type "image/jpeg"; the reply is not used;
    - "getImage": "format", "pluginDescription" (descriptive name),
      "descriptionHash" (ThumbnailFile::hashText), "uid" (decimal); the
      reply's "imgLink" is the address of the picture. */
class PluginDbRequest
{
public:
    static constexpr const char* endpointPath = "/velarion/pluginDb/pluginDb.php";
    static constexpr int defaultTimeoutMs = 20000;
    /** The most a service reply may hold. */
    static constexpr size_t maxReplyBytes = 64 * 1024;

    /** stopRequested is asked before a connection is made; cancel ends a
        running one. */
    explicit PluginDbRequest (std::function<bool()> stopRequested = nullptr, int timeoutMs = defaultTimeoutMs);

    /** The endpoint for the service address from the settings (e.g.
        "http://images.example.com" or "https://host:8080/"); invalid (an
        empty URL) when the address is empty or not an http(s) address. */
    static juce::URL endpointFor (const juce::String& serviceAddress);

    static juce::URL queryPlugin (const juce::URL& endpoint, const juce::String& pluginId, const juce::String& format,
                                  const juce::String& vendor, const juce::String& pluginDescription);
    static juce::URL uploadImage (const juce::URL& endpoint, const juce::String& pluginId, const juce::String& format,
                                  const juce::String& vendor, const juce::String& pluginDescription,
                                  const juce::File& imageFile);
    static juce::URL getImage (const juce::URL& endpoint, const juce::String& format,
                               const juce::String& descriptiveName, int uid);

    /** The address of a picture the service named, when it may be fetched:
        it passes the framework's web-address test, holds no white space or
        control characters, and is an http or https address.  A link
        without a scheme (e.g. "images.example.com/a.jpg") becomes an http
        address.  Empty for any other link. */
    static juce::String imageLinkToFetch (const juce::String& link);

    /** POSTs the request's fields and gives the reply as text (UTF-8);
        empty when no reply came. */
    juce::String post (const juce::URL& request);

    /** GETs at most maxBytes; false when no complete reply came. */
    bool get (const juce::URL& address, size_t maxBytes, juce::MemoryBlock& body);

    /** Ends the running request at once (any thread). */
    void cancel();

private:
    bool fetch (const juce::URL& address, bool postFields, size_t maxBytes, juce::MemoryBlock& body);

    std::function<bool()> stopRequested;
    const int timeoutMs;
    std::mutex activeLock;
    std::condition_variable activeEnded;
    juce::WebInputStream* active = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PluginDbRequest)
};

/** Reads a reply of the image service: the text is cut to begin at its
    first "{" (it stays whole when it has none); after leading white space
    (codes 9 to 13 and space) "{" starts an object and "[" an array,
    parsed as JSON into result; any other first character fails with
    "Expected '{' or '['"; nothing at all succeeds with a void result. */
juce::Result parsePluginDbReply (juce::String text, juce::var& result);
