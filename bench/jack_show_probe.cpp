// What reaches the audience in bench/show-soak.sh: a JACK client that plays
// a signal (a 440 Hz sine at -12 dBFS on both channels) into a program's
// first two inputs and watches the program's first two outputs, block by
// block.  Each output block is counted as exact silence, as holding a NaN or
// an infinity, as a sample-exact copy of the signal of a recent block (the
// dry input reaching the outputs), or as sound.  Every ten seconds it prints
// one line of running totals:
//
//     probe <seconds> blocks <n> sound <n> silent <n> nan <n> dry <n> sound1 <n> sound2 <n>
//
// (blocks and the rest summed over both channels, then the blocks of sound
// of each channel).  It ends on SIGTERM or
// SIGINT.
//
//     jack_show_probe <program client name>
#include <jack/jack.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int numChannels = 2;
constexpr int recentBlocks = 4; // how far back a dry copy is looked for
constexpr float amplitude = 0.25f;
constexpr double frequency = 440.0;

jack_port_t* inputs[numChannels] {};
jack_port_t* outputs[numChannels] {};
double phase = 0.0, phaseStep = 0.0;

// The signal of the last blocks, as played (the process thread's own).
std::vector<float> played[numChannels][recentBlocks];
int newest = 0;
jack_nframes_t blockCapacity = 0;

std::atomic<long long> blocks { 0 }, sound { 0 }, silent { 0 }, nonFinite { 0 }, dry { 0 };
std::atomic<long long> channelSound[numChannels] {};
volatile std::sig_atomic_t stopped = 0;

bool isDryCopy (const float* block, jack_nframes_t frames, int channel)
{
    for (int back = 0; back < recentBlocks; ++back)
    {
        const auto& signal = played[channel][(newest - back + recentBlocks) % recentBlocks];
        if (std::memcmp (block, signal.data(), frames * sizeof (float)) == 0)
            return true;
    }
    return false;
}

int process (jack_nframes_t frames, void*)
{
    const bool fits = frames <= blockCapacity;

    // Reads this cycle's outputs of the program first: the signal of this
    // block is not played yet, so a copy of it would be of an earlier one.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[channel], frames));
        bool allZero = true, anyNan = false;
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            allZero = allZero && in[i] == 0.0f;
            anyNan = anyNan || ! std::isfinite (in[i]);
        }

        blocks.fetch_add (1, std::memory_order_relaxed);
        if (anyNan)
            nonFinite.fetch_add (1, std::memory_order_relaxed);
        else if (allZero)
            silent.fetch_add (1, std::memory_order_relaxed);
        else if (fits && isDryCopy (in, frames, channel))
            dry.fetch_add (1, std::memory_order_relaxed);
        else
        {
            sound.fetch_add (1, std::memory_order_relaxed);
            channelSound[channel].fetch_add (1, std::memory_order_relaxed);
        }
    }

    newest = (newest + 1) % recentBlocks;
    const double start = phase;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (outputs[channel], frames));
        phase = start;
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            out[i] = amplitude * (float) std::sin (phase);
            phase += phaseStep;
        }
        if (fits)
            std::memcpy (played[channel][newest].data(), out, frames * sizeof (float));
    }
    phase = std::fmod (phase, 2.0 * M_PI);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: jack_show_probe <program client name>\n");
        return 2;
    }
    const std::string program = argv[1];

    auto* client = jack_client_open ("jack_show_probe", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }

    phaseStep = 2.0 * M_PI * frequency / jack_get_sample_rate (client);
    blockCapacity = jack_get_buffer_size (client);
    for (auto& channel : played)
        for (auto& block : channel)
            block.assign (blockCapacity, 0.0f);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto n = std::to_string (channel + 1);
        inputs[channel] = jack_port_register (client, ("in_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        outputs[channel] = jack_port_register (client, ("out_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    jack_set_process_callback (client, process, nullptr);
    if (jack_activate (client) != 0)
        return 1;

    // The probe alone feeds the program's inputs.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto n = std::to_string (channel + 1);
        const auto programIn = program + ":in_" + n;
        if (const char** sources = jack_port_get_all_connections (client, jack_port_by_name (client, programIn.c_str())))
        {
            for (int i = 0; sources[i] != nullptr; ++i)
                jack_disconnect (client, sources[i], programIn.c_str());
            jack_free (sources);
        }
        if (jack_connect (client, jack_port_name (outputs[channel]), programIn.c_str()) != 0
            || jack_connect (client, (program + ":out_" + n).c_str(), jack_port_name (inputs[channel])) != 0)
        {
            std::fprintf (stderr, "could not connect to %s's ports\n", program.c_str());
            jack_client_close (client);
            return 1;
        }
    }

    std::signal (SIGTERM, [] (int) { stopped = 1; });
    std::signal (SIGINT, [] (int) { stopped = 1; });
    const auto start = std::chrono::steady_clock::now();
    auto report = [&] {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds> (std::chrono::steady_clock::now() - start);
        std::printf ("probe %lld blocks %lld sound %lld silent %lld nan %lld dry %lld sound1 %lld sound2 %lld\n",
                     (long long) seconds.count(), blocks.load(), sound.load(), silent.load(), nonFinite.load(),
                     dry.load(), channelSound[0].load(), channelSound[1].load());
        std::fflush (stdout);
    };
    for (int tenths = 1; stopped == 0; ++tenths)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        if (tenths % 100 == 0)
            report();
    }
    report();

    jack_client_close (client);
    return 0;
}
