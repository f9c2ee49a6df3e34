// The equal-work client of bench/show-soak.sh: a plain JACK client that
// copies two inputs to two outputs and, every cycle, keeps its process
// thread busy for a given time of processor work (measured on the thread's
// own clock, so that time it is preempted does not count).  Run on a server
// of its own with the settings of the program's, with the processor time
// per cycle that the program's audio thread was measured to take, it shows
// how often a client doing that much work per cycle is late on this
// machine, whatever the work is.
//
// The time is a number of microseconds, or a file that holds one: the
// client reads it again every second, so that a script can keep it at the
// program's latest measure.
//
//     jack_work_client <microseconds of work per cycle | file> [client name]
#include "StereoJackClient.h"
#include <atomic>
#include <csignal>
#include <fstream>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace
{
jack_port_t* inputs[2] {};
jack_port_t* outputs[2] {};
std::atomic<long long> workNs { 0 };
volatile double sink = 0.0;

long long threadCpuNs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long) now.tv_sec * 1000000000LL + now.tv_nsec;
}

int process (jack_nframes_t frames, void*)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (inputs[channel], frames));
        auto* out = static_cast<float*> (jack_port_get_buffer (outputs[channel], frames));
        std::memcpy (out, in, frames * sizeof (float));
    }

    const long long until = threadCpuNs() + workNs.load (std::memory_order_relaxed);
    double x = sink;
    while (threadCpuNs() < until)
        for (int i = 0; i < 64; ++i)
            x = x * 0.999999 + 1.0e-9;
    sink = x;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: jack_work_client <microseconds of work per cycle | file> [client name]\n");
        return 2;
    }
    const std::string source = argv[1];
    const bool fromFile = source.find_first_not_of ("0123456789.") != std::string::npos;
    const auto readWork = [&] {
        double us = 0.0;
        if (! fromFile)
            us = std::atof (source.c_str());
        else if (std::ifstream file (source); ! (file >> us))
            return;
        if (us >= 0.0 && us < 1.0e6)
            workNs.store ((long long) (us * 1000.0));
    };
    readWork();
    const char* name = argc > 2 ? argv[2] : "jack_work_client";

    auto* client = StereoJackClient::open (name, process, inputs, outputs);
    if (client == nullptr)
        return 1;

    while (StereoJackClient::stopped == 0)
    {
        sleep (1);
        readWork();
    }

    jack_client_close (client);
    return 0;
}
