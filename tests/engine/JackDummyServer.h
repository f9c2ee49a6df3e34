#pragma once

#include <string>
#include <sys/types.h>

/** A JACK server with the dummy backend, started by a test and stopped by
    its process id.  Each server gets a name of its own, and while it runs
    the process's JACK clients (JUCE's JACK device type among them) connect
    to it, so tests running side by side never share a server. */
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
};
