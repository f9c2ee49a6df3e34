#include "engine/support/JackDummyServer.h"
#include "support/TestHelpers.h"
#include <juce_audio_devices/juce_audio_devices.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
/** Starts the program with its output thrown away; with `started` it
    returns at once and gives the process id, else it waits and gives the
    exit code.  A server started with `dieWithTheTest` gets SIGTERM when the
    test program ends, also when it is killed for its time limit, so that no
    server outlives its test and holds one of JACK's few server places. */
int run (std::vector<std::string> arguments, pid_t* started = nullptr, bool dieWithTheTest = false,
         const std::string& outputFile = {})
{
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    const auto parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;

    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        if (dieWithTheTest)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit (127);
        }
        const int output = outputFile.empty() ? open ("/dev/null", O_WRONLY)
                                              : open (outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output >= 0)
        {
            dup2 (output, STDOUT_FILENO);
            dup2 (output, STDERR_FILENO);
        }
        execvp (argv[0], argv.data());
        _exit (127);
    }

    if (started != nullptr)
    {
        *started = pid;
        return 0;
    }

    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) != 127 ? WEXITSTATUS (status) : -1;
}

/** JUCE's JACK device type in the manager; null when it has none. */
juce::AudioIODeviceType* jackTypeOf (juce::AudioDeviceManager& devices)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            return type;
    return nullptr;
}
} // namespace

JackDummyServer::JackDummyServer() = default;

JackDummyServer::~JackDummyServer()
{
    stop();

    if (lockFile >= 0)
        close (lockFile); // lets the next server start
}

bool JackDummyServer::start (int sampleRate, int blockSize, int numCapturePorts, int numPlaybackPorts)
{
    stop();
    started = { sampleRate, blockSize, numCapturePorts, numPlaybackPorts };

    // A server started again (a test that stops its server and brings it
    // back) keeps its place, instead of queueing behind other tests for it.
    if (lockFile < 0 && ! takeAPlace())
        return false;

    // The server of the test that held the place before ends with that
    // test's program, a moment after the place came free: a client asking
    // for this name must not find that one, and a server started while it
    // runs exits at once ("server already active") while clients still
    // reach the old one until it goes.  JACK's own wait cannot tell a
    // server that is gone from one that refuses clients for a while, so
    // the wait is for its process.
    if (! waitForOtherServersOfThisName())
        return false;

    // Synchronous unless the test asks otherwise: a cycle waits for every
    // client (up to 10 s) instead of playing a late client's output of the
    // cycle before, so a loaded machine makes cycles late, never a block
    // lost or repeated.
    std::vector<std::string> args { "jackd", "--no-realtime" };
    if (synchronous)
        args.insert (args.end(), { "--sync", "-t", "10000" });
    args.insert (args.end(), { "-n", name, "-d", "dummy", "-r", std::to_string (sampleRate), "-p",
                               std::to_string (blockSize), "-C", std::to_string (numCapturePorts), "-P",
                               std::to_string (numPlaybackPorts) });

    pid = startProcessUntilItAnswers (args, name, logFile, error);
    if (pid <= 0)
    {
        error += serverOutput();
        stop();
        return false;
    }

    setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
    return true;
}

pid_t JackDummyServer::startProcessUntilItAnswers (const std::vector<std::string>& arguments,
                                                   const std::string& serverName, const std::string& outputFile,
                                                   std::string& whyNot)
{
    // A server refused a place in JACK's registry (servers that are not
    // ours can fill it) gives up at once: it is started again until the
    // limit, as is one that a loaded machine starts slowly.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    for (;;)
    {
        pid_t process = -1;
        if (run (arguments, &process, true, outputFile) != 0)
        {
            whyNot = "jackd could not be started (is jackd2 installed?)";
            return -1;
        }

        // The server that answers must be this one, not one that another
        // program started under the name meanwhile.
        const bool answered = run ({ "jack_wait", "-s", serverName, "-w", "-t", "20" }) == 0;
        const bool ended = waitpid (process, nullptr, WNOHANG) == process;
        if (answered && ! ended)
            return process;

        if (! ended)
        {
            kill (process, SIGTERM);
            waitpid (process, nullptr, 0);
        }
        if (std::chrono::steady_clock::now() > giveUpAt)
        {
            whyNot = "the JACK server " + serverName + " did not come up within 120 s";
            return -1;
        }
        std::this_thread::sleep_for (std::chrono::seconds (1));
    }
}

bool JackDummyServer::takeAPlace()
{
    // JACK keeps its servers in one registry of eight places per machine,
    // and a ninth server started beside them is refused; with many servers
    // up, a new client is now and then refused too ("Cannot open ...
    // client", its shared memory not found).  Test servers take one of
    // five places (lock files closed on exec, so the server itself never
    // holds one): two test runs side by side start their two end-to-end
    // shows each first, and those hold a place for minutes; the fifth keeps
    // the other JACK tests going meanwhile.  Three stay for servers that
    // are not the tests'.
    constexpr int numPlaces = 5;
    const auto fileOfPlace = [] (size_t place, const char* extension) {
        return "/tmp/velarion-jack-test-" + std::to_string (getuid()) + "-" + std::to_string (place) + extension;
    };
    std::vector<std::string> places;
    for (size_t place = 0; place < numPlaces; ++place)
        places.push_back (fileOfPlace (place, ".lock"));

    size_t place = 0;
    lockFile = TestHelpers::lockOneOf (places, "one of " + std::to_string (numPlaces) + " test JACK server places", &place);
    if (lockFile < 0)
        error = "no lock file of the test JACK server places could be opened";

    // The server is named after its place.  JACK frees a server's entry in
    // its registry when the server ends normally, but a server killed while
    // it starts (its start given up on a loaded machine, or its test killed)
    // leaves the entry behind, and JACK reclaims a dead server's entry only
    // for a new server of the same name: with a new name for every server,
    // eight such entries would refuse every later server on the machine.
    name = "velarion-test-" + std::to_string (getuid()) + "-" + std::to_string (place);
    logFile = fileOfPlace (place, ".log");
    return lockFile >= 0;
}

bool JackDummyServer::waitForOtherServersOfThisName()
{
    // Servers are found by their command line: "jackd ... -n <name> ...".
    // A server on its way out has no command line any more while its
    // threads end, yet JACK still counts it (its process answers), so a
    // jackd without one counts too; a zombie has ended and does not.
    const auto otherServers = [this] {
        std::vector<pid_t> found;
        std::error_code noThrow;
        for (std::filesystem::directory_iterator entry ("/proc", noThrow), end; entry != end; entry.increment (noThrow))
        {
            const auto pidName = entry->path().filename().string();
            if (pidName.empty() || pidName.find_first_not_of ("0123456789") != std::string::npos)
                continue;
            std::ifstream stat (entry->path() / "stat");
            std::string statLine;
            std::getline (stat, statLine);
            const auto nameEnds = statLine.rfind (')');
            if (statLine.find ("(jackd)") == std::string::npos || nameEnds == std::string::npos
                || nameEnds + 2 >= statLine.size() || statLine[nameEnds + 2] == 'Z' || statLine[nameEnds + 2] == 'X')
                continue;
            std::ifstream file (entry->path() / "cmdline", std::ios::binary);
            std::vector<std::string> arguments;
            for (std::string argument; std::getline (file, argument, '\0');)
                arguments.push_back (argument);
            bool named = arguments.empty();
            for (size_t i = 0; i + 1 < arguments.size(); ++i)
                named = named || (arguments[i] == "-n" && arguments[i + 1] == name);
            if (named)
                found.push_back ((pid_t) std::stoi (pidName));
        }
        return found;
    };

    // The old server got SIGTERM when its test program ended; one that a
    // stalled client holds up is killed after a minute (its test is gone,
    // and its registry entry is reclaimed by the server started here).
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    const auto giveUpAt = killAt + std::chrono::seconds (20);
    for (auto servers = otherServers(); ! servers.empty(); servers = otherServers())
    {
        const auto now = std::chrono::steady_clock::now();
        if (now > giveUpAt)
        {
            error = "an old JACK server named " + name + " did not go within 80 s";
            return false;
        }
        if (now > killAt)
            for (auto old : servers)
                kill (old, SIGKILL);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    return true;
}

void JackDummyServer::stop()
{
    if (pid > 0)
    {
        unsetenv ("JACK_DEFAULT_SERVER");
        kill (pid, SIGTERM);

        // A server now and then ignores SIGTERM (seen after a window test
        // failed beside it): it is killed after 20 s, its registry entry
        // reclaimed by the next server of its place.
        int status = 0;
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (waitpid (pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > giveUpAt)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        pid = -1;
    }
}

juce::AudioIODevice* JackDummyServer::openDevice (juce::AudioDeviceManager& devices, int numInputs, int numOutputs)
{
    const auto failed = [this] (const std::string& why) -> juce::AudioIODevice* {
        error = why + serverOutput();
        return nullptr;
    };

    if (pid <= 0)
        return failed ("the JACK server is not running");

    // A new server can refuse a client for a moment while other servers
    // start beside it: a device that does not open here is opened again
    // below.
    const auto initError = devices.initialise (numInputs, numOutputs, nullptr, false);

    // Devices are scanned once per manager: scan JACK again, as this server
    // may have come up after that.
    auto* jack = jackTypeOf (devices);
    if (jack == nullptr)
        return failed ("JUCE has no JACK device type");

    const auto isOpen = [&] {
        auto* current = devices.getCurrentAudioDevice();
        return current != nullptr && current->getTypeName() == "JACK";
    };
    const auto channelsAreActive = [&] {
        auto* current = devices.getCurrentAudioDevice();
        return current != nullptr && current->getActiveInputChannels().countNumberOfSetBits() == numInputs
               && current->getActiveOutputChannels().countNumberOfSetBits() == numOutputs;
    };

    // A loaded machine's server can also refuse the client of the device's
    // restart with its real channels (see waitUntilItTakesClients), and the
    // device then stays without them: it is closed and opened again once the
    // server takes clients.
    constexpr int attempts = 3;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
        {
            // A server that refused every client of the attempt before can
            // go on refusing them for good (seen once in a loaded CI run:
            // 140 clients in five minutes, each "Cannot open ... client",
            // none of its shared memory found), while a new server in its
            // place took the next client at once: such a server is started
            // again.  No client of the test can be on it yet.
            const bool refusedEveryClient = ! isOpen();
            devices.closeAudioDevice();
            if (! waitUntilItTakesClients (devices, refusedEveryClient ? 1000 : 10000) && refusedEveryClient
                && ! start (started.sampleRate, started.blockSize, started.numCapturePorts, started.numPlaybackPorts))
            {
                // Not failed (): start's error already carries the server's output.
                error = "the JACK server refused every client and could not be started again: " + error;
                return nullptr;
            }
        }

        jack->scanForDevices();
        devices.setCurrentAudioDeviceType ("JACK", true);

        // The scan's client can be refused for a moment too: scan and open
        // again until the device opens.
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (3000);
        while (! isOpen() && devices.getCurrentAudioDeviceType() == "JACK"
               && juce::Time::getMillisecondCounter() < giveUpAt)
        {
            TestHelpers::runMessageLoopFor (200);
            jack->scanForDevices();
            auto setup = devices.getAudioDeviceSetup();
            setup.inputDeviceName = jack->getDeviceNames (true)[jack->getDefaultDeviceIndex (true)];
            setup.outputDeviceName = jack->getDeviceNames (false)[jack->getDefaultDeviceIndex (false)];
            devices.setAudioDeviceSetup (setup, true);
        }

        // A scan whose client the server refused leaves the JACK type listing
        // no device while the device plays; the device manager closes a device
        // that its type does not list at the next change of the device list (a
        // port connection changing is one, a server going away another), and
        // then forgets it.  The list must name the open "system" device.
        if (isOpen() && TestHelpers::runMessageLoopUntil (channelsAreActive, 5000)
            && waitUntilItTakesClients (devices, 3000))
            return devices.getCurrentAudioDevice();
    }

    if (! isOpen())
        return failed ("no JACK device could be opened"
                       + (initError.isNotEmpty() ? " (the device manager said: " + initError.toStdString() + ")"
                                                 : std::string()));

    return failed ("the JACK device did not connect " + std::to_string (numInputs) + " inputs and "
                   + std::to_string (numOutputs) + " outputs (" + std::to_string (attempts) + " opens)");
}

bool JackDummyServer::waitUntilItTakesClients (juce::AudioDeviceManager& devices, int quietMachineMs)
{
    const bool took = TestHelpers::runMessageLoopUntil (
        [&] {
            auto* jack = jackTypeOf (devices);
            if (jack == nullptr)
                return false;
            jack->scanForDevices();
            return jack->getDeviceNames (false).contains ("system");
        },
        quietMachineMs);
    if (! took)
        error = "the JACK server " + name + " took no new client within "
                + std::to_string (TestHelpers::generousMs (quietMachineMs) / 1000) + " s" + serverOutput();
    return took;
}

std::string JackDummyServer::serverOutput() const
{
    // Its last lines: why it refused a client ("Cannot allocate synchro",
    // "Driver is not running", ...) is said there, not to the client.
    constexpr std::streamoff lastChars = 1500;
    std::ifstream log (logFile, std::ios::binary | std::ios::ate);
    if (logFile.empty() || ! log)
        return {};
    const auto size = (std::streamoff) log.tellg();
    log.seekg (std::max<std::streamoff> (0, size - lastChars));
    std::string text ((std::istreambuf_iterator<char> (log)), std::istreambuf_iterator<char>());
    return text.empty() ? "; the server said nothing" : "; the server's last output:\n" + text;
}
