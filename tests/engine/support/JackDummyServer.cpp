#include "engine/support/JackDummyServer.h"
#include "support/TestHelpers.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
std::atomic<int> serversStarted { 0 };

int run (std::vector<std::string> arguments, pid_t* started = nullptr)
{
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    const int result = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0)
        return -1;

    if (started != nullptr)
    {
        *started = pid;
        return 0;
    }

    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

JackDummyServer::JackDummyServer()
    : name ("velarion-test-" + std::to_string (getpid()) + "-" + std::to_string (serversStarted++))
{
}

JackDummyServer::~JackDummyServer()
{
    stop();
}

bool JackDummyServer::start (int sampleRate, int blockSize, int numCapturePorts, int numPlaybackPorts)
{
    stop();

    // Closed on exec, so that the server never holds it after its test.
    const auto lockPath = "/tmp/velarion-jack-test-" + std::to_string (getuid()) + ".lock";
    lockFile = open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFile < 0 || flock (lockFile, LOCK_EX) != 0)
    {
        error = "the lock file " + lockPath + " could not be taken";
        stop();
        return false;
    }

    if (run ({ "jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", std::to_string (sampleRate), "-p",
               std::to_string (blockSize), "-C", std::to_string (numCapturePorts), "-P",
               std::to_string (numPlaybackPorts) },
             &pid)
        != 0)
    {
        error = "jackd could not be started (is jackd2 installed?)";
        pid = -1;
        stop();
        return false;
    }

    if (run ({ "jack_wait", "-s", name, "-w", "-t", "10" }) != 0)
    {
        error = "the JACK server " + name + " did not come up within 10 s";
        stop();
        return false;
    }

    setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
    return true;
}

void JackDummyServer::stop()
{
    if (pid > 0)
    {
        unsetenv ("JACK_DEFAULT_SERVER");
        kill (pid, SIGTERM);

        int status = 0;
        waitpid (pid, &status, 0);
        pid = -1;
    }

    if (lockFile >= 0)
    {
        close (lockFile); // lets the next server start
        lockFile = -1;
    }
}

juce::AudioIODevice* JackDummyServer::openDevice (juce::AudioDeviceManager& devices, int numInputs, int numOutputs)
{
    const auto failed = [this] (const std::string& why) -> juce::AudioIODevice* {
        error = why;
        return nullptr;
    };

    if (pid <= 0)
        return failed ("the JACK server is not running");

    const auto initError = devices.initialise (numInputs, numOutputs, nullptr, false);
    if (initError.isNotEmpty())
        return failed ("the device manager could not start: " + initError.toStdString());

    // Devices are scanned once per manager: scan JACK again, as this server
    // may have come up after that.
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            type->scanForDevices();
    devices.setCurrentAudioDeviceType ("JACK", true);

    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr || device->getTypeName() != "JACK")
        return failed ("no JACK device could be opened");

    const auto channelsAreActive = [&] {
        auto* current = devices.getCurrentAudioDevice();
        return current != nullptr && current->getActiveInputChannels().countNumberOfSetBits() == numInputs
               && current->getActiveOutputChannels().countNumberOfSetBits() == numOutputs;
    };
    if (! TestHelpers::runMessageLoopUntil (channelsAreActive, 10000))
        return failed ("the JACK device did not connect " + std::to_string (numInputs) + " inputs and "
                       + std::to_string (numOutputs) + " outputs");

    return devices.getCurrentAudioDevice();
}
