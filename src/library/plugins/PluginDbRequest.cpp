/*
 * Talks to the plug-in image service over sockets and reads its answers. The form builders name
 * the fields, post() turns them into a body, and post() and get() both hand over to exchange(),
 * which connects, sends, reads and checks the reply. HttpAddress::parse() takes an address apart
 * before a socket is opened, and a redirect passes through it again. Failure shows as empty text
 * from post() and as false from get(); parsePluginDbReply() turns reply text into a var.
 */
#include "library/plugins/PluginDbRequest.h"
#include "library/plugins/ThumbnailFile.h"
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
/** The longest wait between two looks at the time-out and the stop. */
constexpr int pollSliceMs = 20;
/** The most a reply's status line and headers may take. */
constexpr size_t maxHeaderBytes = 16 * 1024;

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

/** An http address taken apart: host, port and the request target (path
    and query). */
struct HttpAddress
{
    juce::String host;
    int port = 80;
    juce::String target;

    static bool parse (const juce::String& address, HttpAddress& result)
    {
        if (! address.startsWithIgnoreCase ("http://") || hasWhiteSpaceOrControl (address))
            return false;

        const auto rest = address.substring (7).upToFirstOccurrenceOf ("#", false, false);
        auto authority = rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false);
        result.target = rest.substring (authority.length());
        if (! result.target.startsWithChar ('/'))
            result.target = "/" + result.target;
        if (authority.containsChar ('@'))
            return false;

        result.port = 80;
        // A closing bracket at the end means an IPv6 address without a port, as in "[::1]", whose
        // colons belong to the host. In "[::1]:8080" the last colon does start the port.
        if (const auto colon = authority.lastIndexOfChar (':'); colon >= 0 && ! authority.endsWithChar (']'))
        {
            const auto port = authority.substring (colon + 1);
            // The length is tested before the value, so getIntValue() cannot overflow; "99999" is
            // read and then refused as above 65535.
            if (port.isEmpty() || ! port.containsOnly ("0123456789") || port.length() > 5 || port.getIntValue() < 1
                || port.getIntValue() > 65535)
                return false;
            result.port = port.getIntValue();
            authority = authority.substring (0, colon);
        }
        result.host = authority.unquoted().removeCharacters ("[]");
        return result.host.isNotEmpty();
    }
};

/** A socket descriptor, closed with its owner. */
struct Socket
{
    // -1 stands for no socket, and the destructor then closes nothing. The struct must not be
    // copied, or two owners would close one descriptor.
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close (fd);
    }
};

/** Where the blank line after a reply's headers starts; -1 before it came. */
juce::int64 findHeaderEnd (const juce::MemoryBlock& reply)
{
    const auto* bytes = static_cast<const char*> (reply.getData());
    // Adding 4 to i, rather than taking 4 from the size, keeps the unsigned size of a very short
    // reply from wrapping. For "HTTP/1.0 200 OK" and a blank line the result is 15, and the body
    // starts at 19.
    for (size_t i = 0; i + 4 <= reply.getSize(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n' && bytes[i + 2] == '\r' && bytes[i + 3] == '\n')
            return (juce::int64) i;
    return -1;
}

juce::String urlEncoded (const PluginDbRequest::Form& form)
{
    juce::StringArray pairs;
    for (auto& [name, value] : form.fields)
        pairs.add (juce::URL::addEscapeChars (name, true) + "=" + juce::URL::addEscapeChars (value, true));
    return pairs.joinIntoString ("&");
}
} // namespace

PluginDbRequest::PluginDbRequest (std::function<bool()> stopRequestedToUse, int timeoutMsToUse)
    : stopRequested (std::move (stopRequestedToUse)), timeoutMs (juce::jmax (1, timeoutMsToUse))
{
}

//==============================================================================
juce::String PluginDbRequest::endpointFor (const juce::String& serviceAddress)
{
    auto address = serviceAddress.trim();
    // The endpoint path is appended at the end, so it would become part of any query or fragment
    // the address had.
    if (! isHttpAddress (address) || hasWhiteSpaceOrControl (address) || address.containsAnyOf ("?#"))
        return {};

    while (address.endsWithChar ('/'))
        address = address.dropLastCharacters (1);

    if (address.fromFirstOccurrenceOf ("://", false, false).isEmpty())
        return {};

    return address + endpointPath;
}

PluginDbRequest::Form PluginDbRequest::queryPlugin (const juce::String& pluginId, const juce::String& format,
                                                    const juce::String& vendor, const juce::String& pluginDescription)
{
    return { { { "action", "queryPlugin" }, { "pluginId", pluginId }, { "format", format }, { "vendor", vendor },
               { "pluginDescription", pluginDescription } },
             {} };
}

PluginDbRequest::Form PluginDbRequest::uploadImage (const juce::String& pluginId, const juce::String& format,
                                                    const juce::String& vendor, const juce::String& pluginDescription,
                                                    const juce::File& imageFile)
{
    // The action has to stay the first field in queryPlugin(), because that entry is replaced
    // here. Setting imageFile is what makes post() choose the multipart body.
    auto form = queryPlugin (pluginId, format, vendor, pluginDescription);
    form.fields[0].second = "uploadImage";
    form.imageFile = imageFile;
    return form;
}

PluginDbRequest::Form PluginDbRequest::getImage (const juce::String& format, const juce::String& descriptiveName, int uid)
{
    return { { { "action", "getImage" }, { "format", format }, { "pluginDescription", descriptiveName },
               { "descriptionHash", ThumbnailFile::hashText (descriptiveName) }, { "uid", juce::String (uid) } },
             {} };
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
    // Only the part before the first "/" is tested, so a colon later in the path does not matter.
    // Text other than digits after the last colon, as behind a scheme name, refuses the link.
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
juce::String PluginDbRequest::post (const juce::String& endpoint, const Form& form)
{
    juce::MemoryBlock content, body;
    juce::String contentType;

    if (form.imageFile == juce::File())
    {
        contentType = "application/x-www-form-urlencoded";
        const auto text = urlEncoded (form);
        content.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    else
    {
        juce::MemoryBlock picture;
        if (! form.imageFile.loadFileAsData (picture))
            return {};

        // The picture's bytes are sent as they are, so the boundary must not occur in them; the
        // random 64-bit part makes that very unlikely.
        const auto boundary = "----VelarionFormBoundary" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
        contentType = "multipart/form-data; boundary=" + boundary;

        // The stream may leave content larger than the data written until it is destroyed.
        // exchange() takes the Content-Length from content.getSize(), so the stream has to end
        // with this branch, before that call.
        juce::MemoryOutputStream out (content, false);
        for (auto& [name, value] : form.fields)
            out << "--" << boundary << "\r\nContent-Disposition: form-data; name=\"" << name << "\"\r\n\r\n"
                << value << "\r\n";
        out << "--" << boundary << "\r\nContent-Disposition: form-data; name=\"" << form.fileField
            << "\"; filename=\"" << form.imageFile.getFileName().removeCharacters ("\"\r\n")
            << "\"\r\nContent-Type: " << form.fileContentType << "\r\n\r\n";
        out << picture;
        out << "\r\n--" << boundary << "--\r\n";
    }

    if (! exchange (endpoint, "POST", contentType, content, maxReplyBytes, body, 0))
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize());
}

bool PluginDbRequest::get (const juce::String& address, size_t maxBytes, juce::MemoryBlock& body)
{
    return exchange (address, "GET", {}, {}, maxBytes, body, 3);
}

bool PluginDbRequest::exchange (const juce::String& address, const juce::String& method, const juce::String& contentType,
                                const juce::MemoryBlock& content, size_t maxBytes, juce::MemoryBlock& body,
                                int redirectsLeft)
{
    // Emptied first, so that after a failure the caller finds no bytes of an earlier call.
    body.reset();

    HttpAddress target;
    if (! HttpAddress::parse (address, target))
    {
        juce::Logger::writeToLog ("PluginDbThread: cannot reach " + address + " (only http addresses are)");
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const auto goOn = [&]
    {
        return juce::Time::getMillisecondCounter() < deadline && ! (stopRequested != nullptr && stopRequested());
    };
    // Waits in short slices for the socket to be ready; false at the
    // time-out, at a stop, and on an error of the connection.
    const auto waitFor = [&] (int fd, short events)
    {
        // A result of 0 from poll() means only that a slice has passed, so the loop asks goOn()
        // again; an interrupting signal is treated the same way.
        while (goOn())
        {
            pollfd watched { fd, events, 0 };
            const auto ready = ::poll (&watched, 1, pollSliceMs);
            if (ready > 0) // ready, or an error that the next call reports
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    };

    // The name look-up is the one wait that cannot be cut short.
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo (target.host.toRawUTF8(), juce::String (target.port).toRawUTF8(), &hints, &found) != 0)
        return false;
    std::unique_ptr<addrinfo, void (*) (addrinfo*)> addresses (found, ::freeaddrinfo);

    Socket socket;
    for (auto* candidate = found; candidate != nullptr && socket.fd < 0 && goOn(); candidate = candidate->ai_next)
    {
        Socket attempt;
        attempt.fd = ::socket (candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                               candidate->ai_protocol);
        if (attempt.fd < 0)
            continue;
        // A non-blocking connect usually answers EINPROGRESS. The socket turning writable says
        // only that the attempt is over, so SO_ERROR has to be read to learn whether it worked.
        if (::connect (attempt.fd, candidate->ai_addr, candidate->ai_addrlen) != 0 && errno != EINPROGRESS)
            continue;
        if (! waitFor (attempt.fd, POLLOUT))
            continue;
        int error = 0;
        socklen_t length = sizeof (error);
        if (::getsockopt (attempt.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            continue;
        // The temporary now holds -1, so its destructor leaves the connected descriptor open for
        // the rest of the exchange.
        std::swap (socket.fd, attempt.fd);
    }
    if (socket.fd < 0)
        return false;

    // The request: HTTP/1.0, so that the reply comes whole (never chunked)
    // and ends with the connection.
    juce::MemoryOutputStream request;
    request << method << " " << target.target << " HTTP/1.0\r\n"
            << "Host: " << target.host << (target.port != 80 ? ":" + juce::String (target.port) : juce::String()) << "\r\n"
            << "User-Agent: Velarion\r\n"
            << "Connection: close\r\n";
    if (method == "POST")
        request << "Content-Type: " << contentType << "\r\n"
                << "Content-Length: " << (juce::int64) content.getSize() << "\r\n";
    request << "\r\n";
    request << content;

    const auto* toSend = static_cast<const char*> (request.getData());
    size_t sent = 0;
    // send() may take only part of the data, so sent marks where the next call goes on.
    // MSG_NOSIGNAL turns a connection closed by the server into an error return; without it
    // SIGPIPE could end the whole program.
    while (sent < request.getDataSize())
    {
        if (! waitFor (socket.fd, POLLOUT))
            return false;
        const auto n = ::send (socket.fd, toSend + sent, request.getDataSize() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        sent += (size_t) n;
    }

    // The reply, read to the end of the connection.
    juce::MemoryBlock reply;
    juce::int64 headerEnd = -1;
    char buffer[16384];
    // Only recv() giving 0, the server's orderly close, leads on to reading the reply; a time-out
    // or a stop before that drops what has arrived.
    for (;;)
    {
        if (! waitFor (socket.fd, POLLIN))
            return false;
        const auto n = ::recv (socket.fd, buffer, sizeof (buffer), 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        reply.append (buffer, (size_t) n);

        if (headerEnd < 0)
        {
            // The search starts from the first byte each time, since the blank line may be split
            // between two reads.
            headerEnd = findHeaderEnd (reply);
            if (headerEnd < 0 && reply.getSize() > maxHeaderBytes)
                return false;
        }
        // Checked after each read, so an endless body is not collected. A found headerEnd has four
        // more bytes behind it, so the subtraction cannot wrap: 21 bytes with headerEnd 15 hold a
        // body of 2.
        if (headerEnd >= 0 && reply.getSize() - (size_t) headerEnd - 4 > maxBytes)
            return false;
    }
    if (headerEnd < 0)
        return false;

    const auto headerLines = juce::StringArray::fromLines (
        juce::String::fromUTF8 (static_cast<const char*> (reply.getData()), (int) headerEnd));
    if (! headerLines[0].startsWith ("HTTP/"))
        return false;
    // "HTTP/1.1 404 Not Found" gives 404; a line without a number gives 0, which fails the 2xx
    // test below.
    const auto status = headerLines[0].fromFirstOccurrenceOf (" ", false, false).substring (0, 3).getIntValue();

    juce::StringPairArray headers (false);
    for (int i = 1; i < headerLines.size(); ++i)
        headers.set (headerLines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                     headerLines[i].fromFirstOccurrenceOf (":", false, false).trim());

    // get() starts with 3, so it makes at most four requests. post() starts with 0, so a redirect
    // falls through to the status test and fails.
    if (status >= 300 && status < 400 && redirectsLeft > 0 && headers["Location"].isNotEmpty())
    {
        auto location = headers["Location"];
        if (location.startsWithChar ('/'))
            location = "http://" + target.host + ":" + juce::String (target.port) + location;
        return exchange (location, method, contentType, content, maxBytes, body, redirectsLeft - 1);
    }

    // Nothing here decodes chunks, so a reply with a Transfer-Encoding is refused; its chunk sizes
    // would otherwise end up in the body.
    if (status < 200 || status > 299 || headers["Transfer-Encoding"].isNotEmpty())
        return false;

    body.append (static_cast<const char*> (reply.getData()) + headerEnd + 4, reply.getSize() - (size_t) headerEnd - 4);

    // A reply shorter than it announced was cut off.
    if (const auto announced = headers["Content-Length"]; announced.isNotEmpty()
        && announced.getLargeIntValue() != (juce::int64) body.getSize())
    {
        // A body longer than announced is refused as well. Without a Content-Length there is
        // nothing to compare, and the body is taken as it came.
        body.reset();
        return false;
    }
    return true;
}

//==============================================================================
juce::Result parsePluginDbReply (juce::String text, juce::var& result)
{
    // Empty text leaves this void value and still succeeds. Since post() gives empty text on
    // failure, a caller has to test the var as well as the Result.
    result = juce::var();

    if (const auto brace = text.indexOfChar ('{'); brace >= 0)
        text = text.substring (brace);

    auto p = text.getCharPointer();
    while (*p == ' ' || (*p >= 9 && *p <= 13))
        ++p;

    if (p.isEmpty())
        return juce::Result::ok();

    // Only text without any "{" can fail here, since the cut above otherwise puts one first.
    if (*p != '{' && *p != '[')
        return juce::Result::fail ("Expected '{' or '['");

    return juce::JSON::parse (juce::String (p), result);
}
