// The least a JACK client costs: two inputs copied to two outputs, nothing
// else.  bench/idle-cpu.sh runs it beside Velarion on the same server, so
// that Velarion's idle load is read against the floor any client pays on
// the machine (the server's wake-up of the client every block).
#include <jack/jack.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
jack_port_t* inputs[2] {};
jack_port_t* outputs[2] {};
volatile std::sig_atomic_t stopped = 0;

int process (jack_nframes_t frames, void*)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[channel], frames));
        auto* out = static_cast<float*> (jack_port_get_buffer (outputs[channel], frames));
        std::memcpy (out, in, frames * sizeof (float));
    }
    return 0;
}
} // namespace

int main()
{
    auto* client = jack_client_open ("jack_idle_client", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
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
        return 1;

    std::signal (SIGTERM, [] (int) { stopped = 1; });
    std::signal (SIGINT, [] (int) { stopped = 1; });
    while (stopped == 0)
        pause();

    jack_client_close (client);
    return 0;
}
