#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests of
    programs' web requests: it records every request, with its form fields
    (URL-encoded or multipart), and answers each with what the test's
    handler returns: a reply, a dropped connection (no answer at all), or a
    connection held open without an answer until the server ends.
    One connection at a time; every reply closes its connection.  A request
    line that names a whole address (as sent through a proxy) is recorded
    with the address's path and its target. */
class LocalHttpServer : private juce::Thread
{
public:
    struct FormField
    {
        juce::String name;
        juce::MemoryBlock data;     // the value's bytes
        juce::String fileName;      // of a file part
        juce::String contentType;   // of a file part

        juce::String text() const { return data.toString(); }
    };

    struct Request
    {
        juce::String method, path;  // e.g. "POST", "/a/b.php"
        juce::String target;        // as in the request line: the path, or a whole address through a proxy
        juce::StringPairArray headers;
        juce::MemoryBlock body;
        std::vector<FormField> fields;

        /** The value of the first field of that name, empty when none. */
        juce::String field (const juce::String& name) const;
        juce::StringArray fieldNames() const;
        const FormField* findField (const juce::String& name) const;
    };

    struct Response
    {
        enum class Kind { reply, dropConnection, holdOpen };
        Kind kind = Kind::reply;
        int status = 200;
        juce::String contentType = "text/plain";
        juce::MemoryBlock body;

        static Response text (const juce::String& text, int status = 200);
        static Response bytes (const juce::MemoryBlock& data, const juce::String& contentType);
        static Response drop();
        static Response hold();
    };

    using Handler = std::function<Response (const Request&)>;

    /** Listens at once; the handler runs on the server's thread. */
    explicit LocalHttpServer (Handler handler = nullptr);
    ~LocalHttpServer() override;

    void setHandler (Handler handler);

    /** A request whose body is longer is recorded without its body and
        its connection closed at once, unread (the sender then meets a
        reset connection). */
    void refuseBodiesOver (juce::int64 bytes);

    int getPort() const noexcept { return port; }
    /** "http://127.0.0.1:<port>" */
    juce::String getAddress() const;

    std::vector<Request> getRequests() const;
    /** Waits until at least count requests have come; false when the time
        ran out first. */
    bool waitForRequests (size_t count, int timeoutMs) const;

private:
    void run() override;
    void serve (std::unique_ptr<juce::StreamingSocket> client);
    bool readRequest (juce::StreamingSocket& client, Request& request);
    static void parseForm (Request& request);

    juce::StreamingSocket listener;
    int port = 0;
    mutable std::mutex lock;
    Handler handler;
    std::atomic<juce::int64> bodyLimit { -1 };
    std::vector<Request> requests;
    std::vector<std::unique_ptr<juce::StreamingSocket>> heldOpen;

    JUCE_DECLARE_NON_COPYABLE (LocalHttpServer)
};
