#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

namespace juce
{
class AudioDeviceManager;
class AudioIODevice;
} // namespace juce

/** A JACK server with the dummy backend, started by a test and stopped by
    its process id.  Each running server has a name no other has (that of
    the place below it holds), and while it runs the process's JACK clients
    (JUCE's JACK device type among them) connect to it, so tests running
    side by side never share a server.

    JACK keeps at most eight servers on a machine, and the ninth refuses
    its clients (with many up, a client now and then too), so at most five
    test servers run at a time (across test runs side by side too): start
    waits for one of five lock files, held
    until the server object goes or its test program ends (a server
    stopped and started again keeps its place).  A server dies
    with its test program. */
class JackDummyServer
{
public:
    JackDummyServer();
    ~JackDummyServer();

    /** An asynchronous server (set before start) runs its cycles on time
        and never waits for a late client: what a stage's server does, and
        what a reader of the program's outputs then sees of a late block.
        The default is synchronous (see start). */
    void setSynchronous (bool shouldWaitForClients) noexcept { synchronous = shouldWaitForClients; }

    /** Starts the server, with that many capture and playback ports, and
        waits until it takes clients; false (with the reason in getError)
        when it could not be started within 120 s. */
    bool start (int sampleRate = 48000, int blockSize = 256, int numCapturePorts = 2, int numPlaybackPorts = 2);

    /** Stops the server (SIGTERM, then waits for it; SIGKILL after 20 s). */
    void stop();

    /** Opens this server's "system" device in the manager through JUCE's
        JACK type, with the given numbers of inputs and outputs, and runs the
        message loop until the device's active channels are those numbers:
        JACK may report the connections that open() made only a cycle later,
        and the device then restarts with its real channels from the message
        thread.  A server that refuses every client of an open is started
        again (with start's settings) before the next.  Null (with the
        reason in getError) when that fails. */
    juce::AudioIODevice* openDevice (juce::AudioDeviceManager& devices, int numInputs, int numOutputs);

    /** Runs the message loop until the manager's JACK type finds this
        server's "system" device again: a synchronous server on a loaded
        machine can refuse new clients for seconds after one closed (a
        stalled client holds its cycle, and no open is answered meanwhile),
        and a device opened then rightly fails.  False when it did not
        within generousMs of the time given (with the server's last output
        in getError). */
    bool waitUntilItTakesClients (juce::AudioDeviceManager& devices, int quietMachineMs = 10000);

    /** The server's last output (its standard output and error go to a
        file of its place), for a failure's message: why it refused a
        client is said there, not to the client.  Empty without one. */
    std::string serverOutput() const;

    /** Starts jackd with these arguments (its output into outputFile, none
        when empty; it gets SIGTERM when the test program ends) and waits
        until the server of that name answers.  One that gives up at once
        (refused a place in JACK's registry) or does not answer is ended
        and started again, for up to 120 s.  Its process id, or -1 with the
        reason in whyNot. */
    static pid_t startProcessUntilItAnswers (const std::vector<std::string>& arguments, const std::string& serverName,
                                             const std::string& outputFile, std::string& whyNot);

    const std::string& getName() const noexcept { return name; }
    const std::string& getError() const noexcept { return error; }

private:
    bool takeAPlace();
    bool waitForOtherServersOfThisName();

    struct StartSettings
    {
        int sampleRate, blockSize, numCapturePorts, numPlaybackPorts;
    };

    std::string name, logFile, error;
    StartSettings started {};
    pid_t pid = -1;
    int lockFile = -1;
    bool synchronous = true;
};
