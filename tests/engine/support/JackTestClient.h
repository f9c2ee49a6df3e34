#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

/** A small JACK client of a test, beside the program on the test's JACK
    server: it plays a known signal into the program's input ports and
    records what the program plays on its output ports.

    The signal is a running counter, one per channel: sample n of channel c
    is ((n + c * channelOffset) % period + 1) / scale, a value that a gain of
    a power of two (or a sum of such gains) leaves exact, so the recording
    tells which sample of the signal came out, with which gain, and whether
    any sample was lost or repeated on the way.

    The client connects its ports to the program's before it takes the
    server's "system" ports off the program's inputs, so the program's
    ports never go unconnected (a JACK device's channels are its connected
    ports). */
class JackTestClient
{
public:
    static constexpr int period = 4096;
    static constexpr float scale = 8192.0f;
    static constexpr int channelOffset = 1000;

    explicit JackTestClient (int numChannels = 2);
    ~JackTestClient();

    /** Opens the client on the running server (JACK_DEFAULT_SERVER) and
        activates it; false with the reason in getError. */
    bool open (const std::string& clientName = "velarion-test-client");
    void close();

    /** Feeds the program's inputs from this client alone and records its
        outputs: the first numChannels input and output ports of the client
        whose name starts with programClient. */
    bool connectTo (const std::string& programClient = "Velarion");

    /** The value the signal has at sample n of a channel. */
    static float signalValue (long long n, int channel);
    /** The counter (0 .. period - 1) that a value of the signal, after the
        given gain, stands for; -1 when it stands for none. */
    static int counterOf (float value, float gain);

    /** The longest recording, in samples per channel. */
    static constexpr int maxRecording = 48000 * 4;

    /** Starts a new recording of up to numSamples samples per channel. */
    void startRecording (int numSamples);
    int getNumRecorded() const noexcept { return recorded.load (std::memory_order_acquire); }
    bool isRecordingDone() const noexcept { return getNumRecorded() >= capacity; }
    /** Valid up to getNumRecorded(). */
    const std::vector<float>& getRecording (int channel) const { return recordings[(size_t) channel]; }
    /** True when the server reported an xrun since the recording started:
        a cycle may have been skipped, so the recording proves nothing. */
    bool hadXRun() const noexcept
    {
        return xruns.load (std::memory_order_acquire) != xrunsAtStart.load (std::memory_order_acquire);
    }

    /** Checks a finished recording of one channel: every sample is the
        signal after the gain, each the one after the one before.  Empty
        when so, else what was wrong. */
    std::string checkContiguous (int channel, float gain) const;

    /** Records numSamples (running the message loop meanwhile) and tells
        whether the last sample of channel 0 is sound: for waiting until a
        change of routing is heard. */
    bool recordsSound (int numSamples);

    /** Records numSamples and checks channel c against gains[c], again
        until a recording had no xrun, neither here nor in the program
        (whose count programXRuns gives): an xrun may skip a cycle, so such
        a recording proves nothing.  What the clean recording found (empty
        when it was the signal), "no recording" when none came in time, or
        "skip" when every one of the attempts had an xrun (a busy machine). */
    std::string recordWithoutXRun (int numSamples, const std::vector<float>& gains,
                                   const std::function<int()>& programXRuns, int attempts = 30);

    const std::string& getError() const noexcept { return error; }

private:
    static int process (unsigned int numFrames, void* arg);
    static int xrun (void* arg);

    const int numChannels;
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> outputs, inputs;
    long long position = 0; // the process thread's
    std::vector<std::vector<float>> recordings;
    std::atomic<int> capacity { 0 };
    std::atomic<int> recorded { 0 };
    std::atomic<bool> recording { false };
    std::atomic<unsigned int> cycles { 0 };
    std::atomic<int> xruns { 0 }, xrunsAtStart { 0 };
    std::string error;
};
