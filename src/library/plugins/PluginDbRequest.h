#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <utility>
#include <vector>

/** One exchange with the plug-in image service, made on the image database
    thread: an HTTP POST of form fields to the service's endpoint (the
    address from the settings followed by endpointPath), or the GET of a
    picture the service named.

    The service's three requests, with their fields in this order:
    - "queryPlugin": "pluginId", "format", "vendor", "pluginDescription";
      the reply's "result" is "needit" when the service wants the picture;
    - "uploadImage": the same fields, then the file part "imageFile" with
      the content type "image/jpeg" (a multipart form); the reply is not
      used;
    - "getImage": "format", "pluginDescription" (descriptive name),
      "descriptionHash" (ThumbnailFile::hashText), "uid" (decimal); the
      reply's "imgLink" is the address of the picture.

    The exchange is plain HTTP/1.0 over a socket of its own: JUCE's own
    client on Linux puts a stray line break in front of every POST body
    that its Content-Length does not count, so a server reads the body
    shifted and cut by two bytes.  Only http addresses are reached (the
    program has no TLS); a picture's address may redirect up to three
    times.

    Every request is bounded: the whole exchange (the name look-up aside)
    ends after its time-out, a reply is refused beyond its size limit, and
    the request ends within a few milliseconds once stopRequested is true.
    Every wait is a short poll that checks both.  A failed, refused,
    stopped or over-long exchange, and a reply whose status is not 2xx,
    give no reply at all. */
class PluginDbRequest
{
public:
    static constexpr const char* endpointPath = "/velarion/pluginDb/pluginDb.php";
    static constexpr int defaultTimeoutMs = 20000;
    /** The most a service reply may hold. */
    static constexpr size_t maxReplyBytes = 64 * 1024;

    /** The fields of one request to the service, in their order, and the
        picture to upload (uploadImage only). */
    struct Form
    {
        std::vector<std::pair<juce::String, juce::String>> fields;
        juce::File imageFile;
        /** The form field and content type of the uploaded file. */
        juce::String fileField { "imageFile" }, fileContentType { "image/jpeg" };
    };

    /** stopRequested is asked all along every request (any thread may make
        it true); null for never. */
    explicit PluginDbRequest (std::function<bool()> stopRequested = nullptr, int timeoutMs = defaultTimeoutMs);

    /** The endpoint for the service address from the settings (e.g.
        "http://images.example.com" or "http://host:8080/"); empty when the
        address is empty or not an http(s) address. */
    static juce::String endpointFor (const juce::String& serviceAddress);

    static Form queryPlugin (const juce::String& pluginId, const juce::String& format, const juce::String& vendor,
                             const juce::String& pluginDescription);
    static Form uploadImage (const juce::String& pluginId, const juce::String& format, const juce::String& vendor,
                             const juce::String& pluginDescription, const juce::File& imageFile);
    static Form getImage (const juce::String& format, const juce::String& descriptiveName, int uid);

    /** The address of a picture the service named, when it may be fetched:
        it passes the framework's web-address test, holds no white space or
        control characters, and is an http or https address.  A link
        without a scheme (e.g. "images.example.com/a.jpg") becomes an http
        address.  Empty for any other link. */
    static juce::String imageLinkToFetch (const juce::String& link);

    /** POSTs the form and gives the reply as text (UTF-8); empty when no
        reply came.  The fields go URL-encoded, or as a multipart form
        when there is a picture to upload. */
    juce::String post (const juce::String& endpoint, const Form& form);

    /** GETs at most maxBytes; false when no complete reply came. */
    bool get (const juce::String& address, size_t maxBytes, juce::MemoryBlock& body);

private:
    bool exchange (const juce::String& address, const juce::String& method, const juce::String& contentType,
                   const juce::MemoryBlock& content, size_t maxBytes, juce::MemoryBlock& body, int redirectsLeft);

    std::function<bool()> stopRequested;
    const int timeoutMs;

    JUCE_DECLARE_NON_COPYABLE (PluginDbRequest)
};

/** Reads a reply of the image service: the text is cut to begin at its
    first "{" (it stays whole when it has none); after leading white space
    (codes 9 to 13 and space) "{" starts an object and "[" an array,
    parsed as JSON into result; any other first character fails with
    "Expected '{' or '['"; nothing at all succeeds with a void result. */
juce::Result parsePluginDbReply (juce::String text, juce::var& result);
