// The tests' JACK servers on a machine whose JACK registry keeps what
// killed servers left in it.

#include "engine/support/JackDummyServer.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>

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

// The server of a test that ended gets SIGTERM with it, but on a loaded
// machine it can take its time to go, while the next test already holds
// the place.  A server started then under the same name exits at once, and
// the next test's clients would reach the old server until it went (JUCE's
// device then dies under the test).  The new server must be the one that
// answers.
TEST (JackDummyServer, AServerStartedWhileTheOldOneOfItsNameStillGoesIsItsOwn)
{
    JackDummyServer server;
    ASSERT_TRUE (server.start()) << server.getError();
    server.stop(); // keeps the place

    // The old server is up before the new one is asked for (started as
    // the helper starts its own).
    std::string whyNot;
    const auto old = JackDummyServer::startProcessUntilItAnswers (
        { "jackd", "--no-realtime", "-n", server.getName(), "-d", "dummy" }, server.getName(), {}, whyNot);
    ASSERT_GT (old, 0) << "the old server: " << whyNot;

    // The old server goes after JACK's own wait for it would have given up.
    std::atomic<bool> oldEnded { false };
    std::thread ending ([old, &oldEnded] {
        std::this_thread::sleep_for (std::chrono::seconds (25));
        kill (old, SIGTERM);
        if (waitpid (old, nullptr, 0) == old)
            oldEnded = true;
    });

    const bool started = server.start();
    const bool oldStillRuns = ! oldEnded && kill (old, 0) == 0; // (reaped, its flag not yet set)
    ending.join();

    ASSERT_TRUE (started) << server.getError();
    EXPECT_FALSE (oldStillRuns) << "the new server was taken while the old one of its name still ran";
}

// A server can stay up yet refuse every client (seen on a loaded machine: a
// new one in its place took the next client at once).  One that takes no
// client of an open (here one that went away before it) is started again,
// and the device opens on the new one.
TEST (JackDummyServer, AServerThatTakesNoClientIsStartedAgainForTheDevice)
{
    JackDummyServer server;
    ASSERT_TRUE (server.start()) << server.getError();

    // Ended normally, and gone before any client looks: a server killed
    // outright leaves its shared memory behind, and a client that maps it
    // while a new server reclaims it can die of a bus error.
    const auto pattern = "'^[j]ackd .*-n " + server.getName() + " '";
    ASSERT_EQ (std::system (("pkill -TERM -f " + pattern).c_str()), 0) << "no jackd named " << server.getName();
    const auto stillRuns = "pgrep -f " + pattern + " > /dev/null";
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (std::system (stillRuns.c_str()) == 0)
    {
        ASSERT_LT (std::chrono::steady_clock::now(), giveUpAt) << "the server did not end";
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    juce::AudioDeviceManager devices;
    auto* device = server.openDevice (devices, 2, 2);
    ASSERT_NE (device, nullptr) << server.getError();
    EXPECT_EQ (device->getTypeName(), "JACK");
}
} // namespace
