#pragma once

#include <string>
#include <sys/types.h>

/** A JACK server with the dummy backend, started by a test and stopped by
    its process id.  Each server gets a name of its own, and while it runs
    the process's JACK clients (JUCE's JACK device type among them) connect
    to it, so tests running side by side never share a server.

    JACK servers started side by side disturb each other (a client of one
    is refused, or the other dies while starting), so only one test server
    runs on the machine at a time: start waits for a lock file that the
    running one holds until it is stopped (or its test program ends). */
class JackDummyServer
{
public:
    JackDummyServer();
    ~JackDummyServer();

    /** Starts the server and waits until it takes clients; false (with the
        reason in getError) when it could not be started within 10 s. */
    bool start (int sampleRate = 48000, int blockSize = 256);

    /** Stops the server (SIGTERM, then waits for it). */
    void stop();

    const std::string& getName() const noexcept { return name; }
    const std::string& getError() const noexcept { return error; }

private:
    std::string name, error;
    pid_t pid = -1;
    int lockFile = -1;
};
