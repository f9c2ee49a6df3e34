/*
 * Plays a counter signal into another JACK client's inputs and judges what comes back on its
 * outputs. The test calls open, then connectTo, then the recording methods. From open on, JACK's
 * thread runs process, which writes the signal and, while a recording is on, copies the inputs
 * into buffers allocated beforehand. The two threads share atomics: process publishes the sample
 * count after the samples, and the test reads no further than that count. The checks turn samples
 * back into counters, so they need the gain but not the moment the recording began.
 */
#include "engine/support/JackTestClient.h"
#include "support/TestHelpers.h"
#include <jack/jack.h>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <thread>

// Allocates the full recording length per channel here, so process can copy into the buffers on
// JACK's thread without allocating.
JackTestClient::JackTestClient (int channels) : numChannels (channels)
{
    for (int c = 0; c < numChannels; ++c)
        recordings.emplace_back ((size_t) maxRecording, 0.0f);
}

JackTestClient::~JackTestClient()
{
    close();
}

bool JackTestClient::open (const std::string& clientName)
{
    // Makes a second open start afresh: without it the port lists would keep old ports in front of
    // the new ones.
    close();

    // A loaded server can refuse a client now and then ("Cannot open ...
    // client"): the client asks again for a while before giving up.
    jack_status_t status {};
    // JackNoStartServer keeps the library from launching a server of its own when none answers.
    // The first try comes before the time check, so there is at least one.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (TestHelpers::generousMs (2000));
    while ((client = jack_client_open (clientName.c_str(), JackNoStartServer, &status)) == nullptr
           && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (200));

    if (client == nullptr)
    {
        error = "the test client could not join the JACK server within "
                + std::to_string (TestHelpers::generousMs (2000) / 1000) + " s (status " + std::to_string ((int) status) + ")";
        return false;
    }

    // All ports must exist before activation, because process indexes both lists up to numChannels
    // without checking them.
    for (int c = 0; c < numChannels; ++c)
    {
        outputs.push_back (jack_port_register (client, ("out_" + std::to_string (c + 1)).c_str(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        inputs.push_back (jack_port_register (client, ("in_" + std::to_string (c + 1)).c_str(),
                                              JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        if (outputs.back() == nullptr || inputs.back() == nullptr)
        {
            error = "the test client's ports could not be registered";
            close();
            return false;
        }
    }

    // JACK wants callbacks set while the client is inactive, so both come before jack_activate.
    jack_set_process_callback (client, process, this);
    jack_set_xrun_callback (client, xrun, this);
    if (jack_activate (client) != 0)
    {
        error = "the test client could not be activated";
        close();
        return false;
    }
    return true;
}

void JackTestClient::close()
{
    if (client != nullptr)
    {
        // The client leaves JACK before the port lists are cleared, since process uses them in
        // every cycle until then.
        jack_deactivate (client);
        jack_client_close (client);
        client = nullptr;
    }
    outputs.clear();
    inputs.clear();
}

bool JackTestClient::connectTo (const std::string& programClient)
{
    if (client == nullptr)
    {
        error = "the test client is not open";
        return false;
    }

    // The name goes into a regular expression, ended by the colon: "Velarion" finds
    // "Velarion:in_1" but not "Velarion-2:in_1". JACK returns null when nothing matches, which
    // gives an empty list and then the "fewer than" error below.
    const auto portsOf = [this, &programClient] (unsigned long flags) {
        std::vector<std::string> names;
        if (const char** ports = jack_get_ports (client, ("^" + programClient + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, flags))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                names.push_back (ports[i]);
            jack_free (ports);
        }
        return names;
    };

    const auto programInputs = portsOf (JackPortIsInput);
    const auto programOutputs = portsOf (JackPortIsOutput);
    if ((int) programInputs.size() < numChannels || (int) programOutputs.size() < numChannels)
    {
        error = "the program has fewer than " + std::to_string (numChannels) + " input or output ports";
        return false;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        // Pairs ports by their place in JACK's list, not by name. A failure part way leaves the
        // channels already connected as they are.
        const auto& programIn = programInputs[(size_t) c];
        if (jack_connect (client, jack_port_name (outputs[(size_t) c]), programIn.c_str()) != 0
            || jack_connect (client, programOutputs[(size_t) c].c_str(), jack_port_name (inputs[(size_t) c])) != 0)
        {
            error = "the test client could not connect to " + programIn;
            return false;
        }

        // Only this client feeds the program's input from now on.
        if (const char** sources = jack_port_get_all_connections (client, jack_port_by_name (client, programIn.c_str())))
        {
            // Asks for all connections because the port belongs to another client. The port's
            // other sources are dropped, while the program's outputs keep their other connections.
            for (int i = 0; sources[i] != nullptr; ++i)
                if (std::string (sources[i]) != jack_port_name (outputs[(size_t) c]))
                    jack_disconnect (client, sources[i], programIn.c_str());
            jack_free (sources);
        }
    }
    return true;
}

// Sample 0 of channel 1 is (1000 + 1) / 8192, and at n = 3096 that channel wraps to 1 / 8192.
// Values run from 1 / 8192 to 0.5 and are never zero, so silence can't pass for signal.
float JackTestClient::signalValue (long long n, int channel)
{
    return (float) ((n + (long long) channel * channelOffset) % period + 1) / scale;
}

// Undoes signalValue: 1001 / 16384 at gain 0.5 gives 1001 - 1 = 1000. Silence gives -1 before the
// range check and is refused, as is a value more than 0.001 away from a whole counter.
int JackTestClient::counterOf (float value, float gain)
{
    const float counter = value / gain * scale - 1.0f;
    const float rounded = std::round (counter);
    if (std::abs (counter - rounded) > 1.0e-3f || rounded < 0.0f || rounded >= (float) period)
        return -1;
    return (int) rounded;
}

void JackTestClient::startRecording (int numSamples)
{
    recording.store (false, std::memory_order_release);
    // A process cycle that saw the old recording running may still write to
    // it (a loaded machine can hold one up for long): wait until the cycle
    // under way has ended.  A client whose server no longer runs cycles
    // writes nothing, so the wait has a limit.
    const auto seen = cycles.load (std::memory_order_acquire);
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (cycles.load (std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // The xrun count is never reset, so hadXRun compares it with this mark.
    xrunsAtStart.store (xruns.load (std::memory_order_acquire), std::memory_order_release);
    recorded.store (0, std::memory_order_release);
    capacity.store (std::min (numSamples, maxRecording), std::memory_order_release);
    // Set last: a cycle that sees this flag also sees the count of zero and the new capacity.
    recording.store (true, std::memory_order_release);
}

std::string JackTestClient::checkContiguous (int channel, float gain) const
{
    const int length = getNumRecorded();
    const auto& samples = recordings[(size_t) channel];
    if (length == 0)
        return "nothing was recorded";

    // -1 means no sample yet, so a recording may begin at any counter. After that, 4095 must be
    // followed by 0.
    int previous = -1;
    for (int i = 0; i < length; ++i)
    {
        const int counter = counterOf (samples[(size_t) i], gain);
        if (counter < 0)
            return "sample " + std::to_string (i) + " is " + std::to_string (samples[(size_t) i])
                   + ", not the signal at gain " + std::to_string (gain);
        if (previous >= 0 && counter != (previous + 1) % period)
            return "sample " + std::to_string (i) + " follows counter " + std::to_string (previous) + " with "
                   + std::to_string (counter) + ": samples were lost or repeated";
        previous = counter;
    }
    return {};
}

// Needs numSamples of at least 1, as it reads the last recorded sample. False also when the
// recording isn't full in time.
bool JackTestClient::recordsSound (int numSamples)
{
    startRecording (numSamples);
    if (! TestHelpers::runMessageLoopUntil ([this] { return isRecordingDone(); }, 2000))
        return false;
    return recordings[0][(size_t) getNumRecorded() - 1] != 0.0f;
}

// Expects no more gains than the client has channels. A timeout ends it at once, without another
// attempt.
std::string JackTestClient::recordWithoutXRun (int numSamples, const std::vector<float>& gains,
                                               const std::function<int()>& programXRuns, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        const int xrunsBefore = programXRuns();
        startRecording (numSamples);
        if (! TestHelpers::runMessageLoopUntil ([this] { return isRecordingDone(); }, 5000))
            return "no recording";
        std::string fault;
        for (size_t c = 0; c < gains.size() && fault.empty(); ++c)
            fault = checkContiguous ((int) c, gains[c]);
        // Looked at after the check, so a fault found in a recording with an xrun is dropped and
        // the next attempt decides.
        if (programXRuns() == xrunsBefore && ! hadXRun())
            return fault;
    }
    return "skip";
}

int JackTestClient::process (unsigned int numFrames, void* arg)
{
    auto& self = *static_cast<JackTestClient*> (arg);

    for (int c = 0; c < self.numChannels; ++c)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (self.outputs[(size_t) c], numFrames));
        for (unsigned int i = 0; i < numFrames; ++i)
            out[i] = signalValue (self.position + i, c);
    }
    // Advances whether or not a recording runs, so the signal continues unbroken from one
    // recording to the next.
    self.position += numFrames;

    if (self.recording.load (std::memory_order_acquire))
    {
        const int start = self.recorded.load (std::memory_order_acquire);
        // Cuts the last block to fit: with capacity 1000 and 768 recorded, a block of 256 gives
        // 232 samples, and later cycles give 0.
        const int n = std::min ((int) numFrames, self.capacity.load (std::memory_order_acquire) - start);
        if (n > 0)
        {
            for (int c = 0; c < self.numChannels; ++c)
            {
                const auto* in = static_cast<const float*> (jack_port_get_buffer (self.inputs[(size_t) c], numFrames));
                std::copy (in, in + n, self.recordings[(size_t) c].begin() + start);
            }
            self.recorded.store (start + n, std::memory_order_release);
        }
    }
    // Counted after the last write to the recordings, because startRecording takes a change here
    // as the end of the cycle it waits for.
    self.cycles.fetch_add (1, std::memory_order_release);
    return 0;
}

int JackTestClient::xrun (void* arg)
{
    static_cast<JackTestClient*> (arg)->xruns.fetch_add (1, std::memory_order_release);
    return 0;
}
