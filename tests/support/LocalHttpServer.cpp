/*
 * Answers HTTP requests on a loopback port from a single thread. For each connection it accepts,
 * that thread reads and parses one request, records it, asks the handler for a response and then
 * replies, drops the connection or keeps it open in silence. The recorded requests and the handler
 * are shared with the test's threads under lock. Since the handler runs on the server thread, one
 * that blocks holds up every later client.
 */
#include "support/LocalHttpServer.h"
#include "support/TestHelpers.h"
#include <csignal>
#include <cstring>
#include <pthread.h>

namespace
{
/** Where a byte sequence starts in data at or after from; -1 when not. */
juce::int64 find (const juce::MemoryBlock& data, const juce::String& text, size_t from = 0)
{
    const auto needle = text.toStdString();
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();
    if (needle.empty() || size < needle.size())
        return -1;
    // The bound keeps memcmp inside data, and a start beyond the end falls through to -1.
    for (size_t i = from; i + needle.size() <= size; ++i)
        if (std::memcmp (bytes + i, needle.data(), needle.size()) == 0)
            return (juce::int64) i;
    return -1;
}

juce::MemoryBlock slice (const juce::MemoryBlock& data, size_t from, size_t to)
{
    return juce::MemoryBlock (static_cast<const char*> (data.getData()) + from, to - from);
}

/** The value of name="..." in a header line, empty when absent. */
juce::String quotedAttribute (const juce::String& line, const juce::String& name)
{
    // The leading space keeps a search for name from matching inside filename. The 3 added below
    // stands for the space, the equals sign and the opening quote, so for name the value starts 7
    // characters after the match.
    const auto at = line.indexOfIgnoreCase (" " + name + "=\"");
    if (at < 0)
        return {};
    const auto start = at + name.length() + 3;
    return line.substring (start, line.indexOfChar (start, '"'));
}

const char* reasonFor (int status) { return status == 200 ? "OK" : status == 404 ? "Not Found" : "Status"; }
} // namespace

//==============================================================================
juce::String LocalHttpServer::Request::field (const juce::String& name) const
{
    const auto* found = findField (name);
    return found != nullptr ? found->text() : juce::String();
}

juce::StringArray LocalHttpServer::Request::fieldNames() const
{
    juce::StringArray names;
    for (auto& f : fields)
        names.add (f.name);
    return names;
}

// The first field wins when a name occurs twice. The pointer leads into fields, so it holds only
// while this request lives and its fields are not changed.
const LocalHttpServer::FormField* LocalHttpServer::Request::findField (const juce::String& name) const
{
    for (auto& f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

LocalHttpServer::Response LocalHttpServer::Response::text (const juce::String& text, int status)
{
    Response r;
    r.status = status;
    r.body = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return r;
}

LocalHttpServer::Response LocalHttpServer::Response::bytes (const juce::MemoryBlock& data, const juce::String& contentType)
{
    Response r;
    r.body = data;
    r.contentType = contentType;
    return r;
}

// serve returns without writing anything, and destroying the client socket closes the connection.
LocalHttpServer::Response LocalHttpServer::Response::drop()
{
    Response r;
    r.kind = Kind::dropConnection;
    return r;
}

// serve moves the socket to heldOpen, so the client stays connected without an answer until run
// ends.
LocalHttpServer::Response LocalHttpServer::Response::hold()
{
    Response r;
    r.kind = Kind::holdOpen;
    return r;
}

//==============================================================================
LocalHttpServer::LocalHttpServer (Handler handlerToUse)
    : juce::Thread ("LocalHttpServer"), handler (std::move (handlerToUse))
{
    // Port 0 lets the system pick a free port, so servers in tests running side by side do not
    // collide.
    if (listener.createListener (0, "127.0.0.1"))
        port = listener.getBoundPort();
    jassert (port > 0);
    // Comes last because run uses the listener and the handler at once.
    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    // Waits without a limit: an idle run sees the signal within about 20 ms, but a running handler
    // has to return first. The listener is closed only after that, when the thread no longer uses
    // it.
    waitForThreadToExit (-1);
    listener.close();
}

void LocalHttpServer::refuseBodiesOver (juce::int64 bytes)
{
    bodyLimit = bytes;
}

void LocalHttpServer::setHandler (Handler newHandler)
{
    // A request already being answered keeps the copy of the old handler that serve took.
    std::lock_guard<std::mutex> guard (lock);
    handler = std::move (newHandler);
}

juce::String LocalHttpServer::getAddress() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

std::vector<LocalHttpServer::Request> LocalHttpServer::getRequests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return requests;
}

bool LocalHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (timeoutMs);
    while (juce::Time::getMillisecondCounter() < end)
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            if (requests.size() >= count)
                return true;
        }
        juce::Thread::sleep (5);
    }
    // One last look after the deadline counts a request that arrived during the final sleep.
    std::lock_guard<std::mutex> guard (lock);
    return requests.size() >= count;
}

//==============================================================================
void LocalHttpServer::run()
{
    // A client that goes away while it is answered must not end the test
    // program with SIGPIPE.
    sigset_t pipe;
    sigemptyset (&pipe);
    sigaddset (&pipe, SIGPIPE);
    // Blocks the signal for this thread alone; a write to a closed connection then fails and ends
    // the sending loop in serve.
    pthread_sigmask (SIG_BLOCK, &pipe, nullptr);

    while (! threadShouldExit())
    {
        // The short wait lets the loop check for the exit signal about every 20 ms.
        if (listener.waitUntilReady (true, 20) != 1)
            continue;
        if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            serve (std::move (client));
    }

    std::lock_guard<std::mutex> guard (lock);
    heldOpen.clear();
}

void LocalHttpServer::serve (std::unique_ptr<juce::StreamingSocket> client)
{
    Request request;
    if (! readRequest (*client, request))
        return;

    Handler current;
    {
        // The request is recorded before it is answered, so waitForRequests can return while the
        // reply is still to come. The handler is copied so that it runs without the lock and may
        // itself call getRequests or setHandler.
        std::lock_guard<std::mutex> guard (lock);
        requests.push_back (request);
        current = handler;
    }

    const auto response = current != nullptr ? current (request) : Response::text ("", 404);

    switch (response.kind)
    {
        case Response::Kind::dropConnection:
            return;

        case Response::Kind::holdOpen:
        {
            std::lock_guard<std::mutex> guard (lock);
            heldOpen.push_back (std::move (client));
            return;
        }

        case Response::Kind::reply:
            break;
    }

    juce::MemoryOutputStream out;
    out << "HTTP/1.1 " << response.status << " " << reasonFor (response.status) << "\r\n"
        << "Content-Type: " << response.contentType << "\r\n"
        << "Content-Length: " << (int) response.body.getSize() << "\r\n"
        << "Connection: close\r\n\r\n";
    out << response.body;

    const auto* data = static_cast<const char*> (out.getData());
    int sent = 0;
    // A write may take only part of the data, so the rest is sent from where it stopped.
    while (sent < (int) out.getDataSize())
    {
        const auto n = client->write (data + sent, (int) out.getDataSize() - sent);
        if (n <= 0)
            break;
        sent += n;
    }
}

bool LocalHttpServer::readRequest (juce::StreamingSocket& client, Request& request)
{
    // One deadline for the whole request, so a client that trickles bytes cannot extend it.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (5000);
    juce::MemoryBlock received;
    juce::int64 headerEnd = -1;
    juce::int64 bodyLength = -1;

    while (juce::Time::getMillisecondCounter() < end)
    {
        // The header is parsed once, when its closing blank line has arrived; until then headerEnd
        // stays -1.
        if (headerEnd < 0 && (headerEnd = find (received, "\r\n\r\n")) >= 0)
        {
            const auto lines = juce::StringArray::fromLines (slice (received, 0, (size_t) headerEnd).toString());
            const auto first = juce::StringArray::fromTokens (lines[0], " ", {});
            request.method = first[0];
            request.target = first[1];
            auto path = request.target;
            if (path.startsWithIgnoreCase ("http://"))
                path = "/" + path.fromFirstOccurrenceOf ("://", false, false).fromFirstOccurrenceOf ("/", false, false);
            request.path = path.upToFirstOccurrenceOf ("?", false, false);
            for (int i = 1; i < lines.size(); ++i)
                request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                     lines[i].fromFirstOccurrenceOf (":", false, false).trim());
            bodyLength = request.headers.getValue ("Content-Length", "0").getLargeIntValue();
            if (bodyLimit >= 0 && bodyLength > bodyLimit)
            {
                // serve records nothing when this method returns false, so the refused request is
                // added here, with its body empty.
                std::lock_guard<std::mutex> guard (lock);
                requests.push_back (request);
                return false; // closed with the body unread
            }
        }

        // With headerEnd at 100 and a body of 20 bytes, the request is whole at 124 bytes, 4 being
        // the blank line's break characters.
        if (headerEnd >= 0 && (juce::int64) received.getSize() >= headerEnd + 4 + bodyLength)
        {
            request.body = slice (received, (size_t) headerEnd + 4, (size_t) (headerEnd + 4 + bodyLength));
            parseForm (request);
            return true;
        }

        if (client.waitUntilReady (true, 20) != 1)
            continue;
        char buffer[4096];
        const auto n = client.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            return false;
        received.append (buffer, (size_t) n);
    }
    return false;
}

void LocalHttpServer::parseForm (Request& request)
{
    const auto type = request.headers.getValue ("Content-Type", {});

    if (type.startsWithIgnoreCase ("application/x-www-form-urlencoded"))
    {
        // Pairs are split before they are unescaped, so an escaped & or = stays part of its name
        // or value.
        for (auto& pair : juce::StringArray::fromTokens (request.body.toString(), "&", {}))
        {
            FormField f;
            f.name = juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false));
            const auto value = juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false));
            f.data = juce::MemoryBlock (value.toRawUTF8(), value.getNumBytesAsUTF8());
            request.fields.push_back (f);
        }
        return;
    }

    if (! type.startsWithIgnoreCase ("multipart/form-data"))
        return;

    const auto boundary = "--" + type.fromFirstOccurrenceOf ("boundary=", false, true).unquoted();
    // The first boundary may open the body with no line break before it; later ones are searched
    // for with theirs.
    auto at = find (request.body, boundary);
    while (at >= 0)
    {
        const auto partStart = (size_t) at + (size_t) boundary.length() + 2; // after the line break
        const auto next = find (request.body, "\r\n" + boundary, partStart);
        // This also ends the loop after the closing boundary, since no further one follows it.
        if (next < 0)
            break;
        const auto part = slice (request.body, partStart, (size_t) next);
        const auto headerEnd = find (part, "\r\n\r\n");
        if (headerEnd >= 0)
        {
            FormField f;
            for (auto& line : juce::StringArray::fromLines (slice (part, 0, (size_t) headerEnd).toString()))
            {
                if (line.startsWithIgnoreCase ("Content-Disposition:"))
                {
                    f.name = quotedAttribute (line, "name");
                    f.fileName = quotedAttribute (line, "filename");
                }
                else if (line.startsWithIgnoreCase ("Content-Type:"))
                {
                    f.contentType = line.fromFirstOccurrenceOf (":", false, false).trim();
                }
            }
            // The part stops before the line break that belongs to the next boundary, so the data
            // keeps exactly the bytes sent.
            f.data = slice (part, (size_t) headerEnd + 4, part.getSize());
            request.fields.push_back (f);
        }
        // Skips that line break, so that at again points to the boundary itself.
        at = next + 2;
    }
}
