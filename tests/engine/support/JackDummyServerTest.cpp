// The tests' JACK servers on a machine whose JACK registry keeps what
// killed servers left in it.

#include "engine/support/JackDummyServer.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

namespace
{
// JACK frees a server's registry entry only when the server ends normally;
// one killed outright (as one given up while it starts on a loaded machine,
// or killed with its test) leaves its entry, and the registry holds eight.
// More killed servers than that in a row must not refuse the next one.
TEST (JackDummyServer, ServersKilledOutrightLeaveNoEntryThatRefusesTheNext)
{
    for (int round = 0; round < 10; ++round)
    {
        JackDummyServer server;
        ASSERT_TRUE (server.start()) << "server " << round << ": " << server.getError();
        // ("[j]ackd": the shell running pkill must not match its own line.)
        const auto kill = "pkill -KILL -f '^[j]ackd .*-n " + server.getName() + " '";
        ASSERT_EQ (std::system (kill.c_str()), 0) << "no jackd named " << server.getName();
    }
}
} // namespace
