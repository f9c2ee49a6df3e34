// What the bare JACK clients of the benches share: a client of two inputs
// and two outputs on a running server (never one it starts), with its
// process callback, and a stop flag that SIGTERM and SIGINT set.
#pragma once

#include <jack/jack.h>
#include <csignal>
#include <cstdio>

namespace StereoJackClient
{
inline volatile std::sig_atomic_t stopped = 0;

/** The client, active, with its ports in inputs and outputs; null (and a
    line on standard error) when no server takes it. */
inline jack_client_t* open (const char* name, JackProcessCallback process, jack_port_t* (&inputs)[2],
                            jack_port_t* (&outputs)[2])
{
    auto* client = jack_client_open (name, JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return nullptr;
    }

    const char* inNames[] = { "in_1", "in_2" };
    const char* outNames[] = { "out_1", "out_2" };
    for (int channel = 0; channel < 2; ++channel)
    {
        inputs[channel] = jack_port_register (client, inNames[channel], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        outputs[channel] = jack_port_register (client, outNames[channel], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    jack_set_process_callback (client, process, nullptr);
    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        return nullptr;
    }

    std::signal (SIGTERM, [] (int) { stopped = 1; });
    std::signal (SIGINT, [] (int) { stopped = 1; });
    return client;
}
} // namespace StereoJackClient
