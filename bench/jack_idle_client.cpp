// The least a JACK client costs: two inputs copied to two outputs, nothing
// else.  bench/idle-cpu.sh runs it beside Velarion on the same server, so
// that Velarion's idle load is read against the floor any client pays on
// the machine (the server's wake-up of the client every block).
#include "StereoJackClient.h"
#include <cstring>
#include <unistd.h>

namespace
{
jack_port_t* inputs[2] {};
jack_port_t* outputs[2] {};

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
    auto* client = StereoJackClient::open ("jack_idle_client", process, inputs, outputs);
    if (client == nullptr)
        return 1;

    while (StereoJackClient::stopped == 0)
        pause();

    jack_client_close (client);
    return 0;
}
