// MIDI inputs from named pipes: the folder's FIFOs (and nothing else) are
// the ports, and bytes written into a FIFO arrive at the open, started
// port's callback on its own thread; stopping and deleting a port never
// wait for a writer.
#include "engine/midi/PipeMidiPortSystem.h"
#include "support/Deadline.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Collects what a port delivers. The callback runs on the port's thread while the test reads from
// its own, so the messages, thread id and time difference are written under the lock, and the
// flags used outside it are atomic.
struct PipeMessages : public juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        // Counted before the sleep, so a test can tell that a callback is in progress and not just
        // finished.
        ++entered;
        // Group size 0 leaves out the spaces, so the bytes 0x90 0x3c 0x64 read "903c64".
        const auto text = juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 0);
        // Sleeps before taking the lock; otherwise a slow callback would also block all() and
        // waitFor.
        std::this_thread::sleep_for (std::chrono::milliseconds (callbackMs.load()));
        const std::lock_guard<std::mutex> sl (lock);
        messages.add (text);
        onThread = std::this_thread::get_id();
        // JUCE's input time stamps are in seconds, so the millisecond counter is scaled to match
        // before the two are compared.
        timeDifference = message.getTimeStamp() - juce::Time::getMillisecondCounter() * 0.001;
        arrived.notify_all();
        // Cleared as the very last step, so a flag still set after the port is gone means the
        // callback had not finished.
        running = false;
    }

    bool waitFor (int count, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> sl (lock);
        // The count is the total since the start, not the number of new messages. Because of the
        // condition, a message that came before the call counts too, and a wake-up without one
        // does not end the wait.
        return arrived.wait_for (sl, std::chrono::milliseconds (timeoutMs), [&] { return messages.size() >= count; });
    }

    juce::StringArray all()
    {
        const std::lock_guard<std::mutex> sl (lock);
        // Returns a copy made under the lock, so the caller can read it while more messages
        // arrive.
        return messages;
    }

    std::mutex lock;
    std::condition_variable arrived;
    juce::StringArray messages;
    std::thread::id onThread;
    double timeDifference = 0;
    std::atomic<int> callbackMs { 0 };
    // Set by the test before it writes, not by the callback on entry; the callback only clears it.
    std::atomic<bool> running { false };
    std::atomic<int> entered { 0 };
};

class PipeMidiPorts : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override
    {
        // Closes every descriptor still listed, so a test that closes one itself has to take it
        // off the list. A second close could hit a number already reused for another file.
        for (int fd : writers)
            ::close (fd);
        folder.deleteRecursively();
    }

    bool makeFifo (const juce::String& name)
    {
        return ::mkfifo (folder.getChildFile (name).getFullPathName().toRawUTF8(), 0600) == 0;
    }

    /** Opens the FIFO for writing as a player would: without blocking, again
        until the port reads it. */
    int openWriter (const juce::String& name)
    {
        const auto path = folder.getChildFile (name).getFullPathName();
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            // Opening a FIFO for writing without blocking fails at once while nobody reads it, so
            // the loop tries up to 100 times, 20 ms apart, for about two seconds.
            if (const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
            {
                writers.push_back (fd);
                return fd;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return -1;
    }

    static bool writeBytes (int fd, std::initializer_list<juce::uint8> bytes)
    {
        const std::vector<juce::uint8> data (bytes);
        // A write that took only some of the bytes counts as a failure, because the tests depend
        // on exact byte sequences.
        return ::write (fd, data.data(), data.size()) == (ssize_t) data.size();
    }

    const juce::File folder = TestHelpers::unusedTemporaryFile ("velarion-midi-pipes");
    std::vector<int> writers;
};
} // namespace

TEST_F (PipeMidiPorts, OnlyTheFoldersFifosArePortsSortedByName)
{
    ASSERT_TRUE (makeFifo ("Show Pedal"));
    ASSERT_TRUE (makeFifo ("Keys"));
    ASSERT_TRUE (makeFifo (".hidden pipe"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("not a port"));
    ASSERT_TRUE (folder.getChildFile ("a folder").createDirectory());
    // The link points at a FIFO that is a port already; following it would list the same pipe
    // twice.
    ASSERT_TRUE (folder.getChildFile ("Show Pedal").createSymbolicLink (folder.getChildFile ("Linked Pedal"), true));

    PipeMidiPortSystem ports (folder);
    // The sorted position is also the index for openInput. The pipes were made in another order,
    // and a leading dot does not hide a name.
    EXPECT_EQ (ports.getInputNames(), (juce::StringArray { ".hidden pipe", "Keys", "Show Pedal" }));
    EXPECT_TRUE (ports.getOutputNames().isEmpty());
    EXPECT_EQ (ports.findInputIndex ("Show Pedal"), 2);
    EXPECT_EQ (ports.findInputIndex ("Linked Pedal"), -1);

    PipeMessages received;
    // With three ports the last index is 2, so 3 is the first one out of range.
    EXPECT_EQ (ports.openInput (3, received), nullptr);
    EXPECT_EQ (ports.openInput (-1, received), nullptr);
    EXPECT_EQ (ports.openOutput (0), nullptr);

    // A folder that is gone lists nothing.
    PipeMidiPortSystem nowhere (folder.getChildFile ("missing"));
    EXPECT_TRUE (nowhere.getInputNames().isEmpty());
    EXPECT_EQ (nowhere.openInput (0, received), nullptr);
}

TEST_F (PipeMidiPorts, BytesWrittenIntoTheFifoArriveAtTheStartedPort)
{
    ASSERT_TRUE (makeFifo ("Show Pedal"));
    PipeMidiPortSystem ports (folder);
    PipeMessages received;
    auto port = ports.openInput (0, received);
    ASSERT_NE (port, nullptr);
    EXPECT_EQ (port->getName(), "Show Pedal");

    // A writer can connect only if the FIFO has a reader, so this also shows that the port opens
    // its end before it is started.
    const int writer = openWriter ("Show Pedal");
    ASSERT_GE (writer, 0) << "the FIFO has no reader";

    // Not started yet: nothing is delivered (and a started port does not
    // finish what came before).
    ASSERT_TRUE (writeBytes (writer, { 0x90, 0x3c }));
    // Gives the port three poll intervals to read and discard the two bytes. Were they still in
    // the pipe at the start, the next byte would complete them.
    std::this_thread::sleep_for (std::chrono::milliseconds (3 * PipeMidiPortSystem::pollIntervalMs));
    port->start();
    // The leading 0x64 would complete the discarded note-on, so it must be ignored. Then come a
    // whole note-on and the 0x3e of a second one that leaves out its status byte.
    ASSERT_TRUE (writeBytes (writer, { 0x64, 0x90, 0x3c, 0x64, 0x3e }));
    // Its first byte completes that second note, giving 903e64, so a message may be split over two
    // writes. A one-byte clock and a system exclusive message follow.
    ASSERT_TRUE (writeBytes (writer, { 0x64, 0xf8, 0xf0, 0x01, 0x02, 0xf7 }));
    ASSERT_TRUE (received.waitFor (4)) << received.all().joinIntoString (" ");
    EXPECT_EQ (received.all(), (juce::StringArray { "903c64", "903e64", "f8", "f00102f7" }));
    EXPECT_NE (received.onThread, std::this_thread::get_id());
    // A difference within one second is enough to show that the stamp uses the same clock and
    // unit.
    EXPECT_NEAR (received.timeDifference, 0.0, 1.0);

    // A writer that closes and another that comes: the port reads on.
    ::close (writer);
    // This descriptor is closed already and must not be closed again in TearDown.
    writers.clear();
    // Lets the port meet the end of the first writer before the next one connects.
    std::this_thread::sleep_for (std::chrono::milliseconds (3 * PipeMidiPortSystem::pollIntervalMs));
    const int next = openWriter ("Show Pedal");
    ASSERT_GE (next, 0);
    ASSERT_TRUE (writeBytes (next, { 0xb0, 0x07, 0x7f }));
    ASSERT_TRUE (received.waitFor (5));
    EXPECT_EQ (received.all()[4], "b0077f");

    // Stopped: later bytes are dropped.
    port->stop();
    // The write still has to succeed, so the stopped port must keep its end of the pipe open.
    ASSERT_TRUE (writeBytes (next, { 0xc0, 0x01 }));
    std::this_thread::sleep_for (std::chrono::milliseconds (3 * PipeMidiPortSystem::pollIntervalMs));
    EXPECT_EQ (received.all().size(), 5);
}

TEST_F (PipeMidiPorts, StopAndDeleteReturnPromptlyWithAWriterConnected)
{
    ASSERT_TRUE (makeFifo ("Show Pedal"));
    PipeMidiPortSystem ports (folder);
    PipeMessages received;
    auto port = ports.openInput (0, received);
    ASSERT_NE (port, nullptr);
    port->start();
    const int writer = openWriter ("Show Pedal");
    ASSERT_GE (writer, 0);

    // A callback that is running when the port is deleted finishes first;
    // none comes after.
    received.callbackMs = 300;
    // From here until the slow callback ends the flag stays set, which lets the test see after the
    // deletion whether it was waited for.
    received.running = true;
    ASSERT_TRUE (writeBytes (writer, { 0x90, 0x3c, 0x64 }));
    const int enterLimitMs = TestHelpers::generousMs (100);
    // Waits until the callback has been entered. It then has most of its 300 ms left, so the stop
    // below meets it half-way.
    for (int waited = 0; waited < enterLimitMs && received.entered == 0; waited += 5)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_EQ (received.entered, 1) << "waited " << enterLimitMs << " ms for the port's thread to call back";

    const Deadline deadline (5000, "stopping and deleting a pipe port");
    const auto began = juce::Time::getMillisecondCounterHiRes();
    port->stop();
    port.reset();
    const auto tookMs = juce::Time::getMillisecondCounterHiRes() - began;
    EXPECT_FALSE (received.running) << "the port was deleted while its callback ran";
    EXPECT_EQ (received.all().size(), 1);
    // Well above the 300 ms of the callback, but far from endless: the writer stays connected
    // until TearDown, so a port that waited for it to close would never get here.
    EXPECT_LT (tookMs, 2000.0);

    // An open port that was never started goes as promptly.
    auto idle = ports.openInput (0, received);
    ASSERT_NE (idle, nullptr);
    idle.reset();
}

TEST_F (PipeMidiPorts, CallbacksOfTwoPortsNeverRunAtOnce)
{
    // As on ALSA's one MIDI thread: receivers that listen to every input
    // (MIDI learn) are called by one port at a time.
    ASSERT_TRUE (makeFifo ("Keys"));
    ASSERT_TRUE (makeFifo ("Show Pedal"));
    PipeMidiPortSystem ports (folder);

    struct Overlap : public juce::MidiInputCallback
    {
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override
        {
            // fetch_add returns the count from before, so anything above 0 means another callback
            // is already inside.
            if (inside.fetch_add (1) > 0)
                overlapped = true;
            // Stays inside longer than the 5 ms between writes, so both pipes soon have something
            // waiting and an overlap would have every chance to show.
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            inside.fetch_sub (1);
            // Counted after leaving, so a total of 20 also means that no callback is still
            // running.
            ++calls;
        }
        std::atomic<int> inside { 0 }, calls { 0 };
        std::atomic<bool> overlapped { false };
    } shared;

    // The indices follow the sorted names, so 0 is "Keys" and 1 is "Show Pedal". The callback
    // object is declared earlier and outlives both ports.
    auto keys = ports.openInput (0, shared), pedal = ports.openInput (1, shared);
    ASSERT_TRUE (keys != nullptr && pedal != nullptr);
    keys->start();
    pedal->start();
    const int toKeys = openWriter ("Keys"), toPedal = openWriter ("Show Pedal");
    ASSERT_TRUE (toKeys >= 0 && toPedal >= 0);
    for (int i = 0; i < 10; ++i)
    {
        // The byte 0xf8 is a complete message by itself, so ten writes to each pipe give exactly
        // 20 calls.
        ASSERT_TRUE (writeBytes (toKeys, { 0xf8 }));
        ASSERT_TRUE (writeBytes (toPedal, { 0xf8 }));
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // One at a time, 20 calls of 20 ms need at least 400 ms; the loop allows more than ten times
    // that.
    for (int waited = 0; shared.calls < 20 && waited < 5000; waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_EQ (shared.calls, 20);
    EXPECT_FALSE (shared.overlapped);
}

TEST (PipeMidiPortSystemEnvironment, OnlyAnExistingFolderGivesAPortSystem)
{
    const auto folder = TestHelpers::unusedTemporaryFile ("velarion-pipes");
    const auto file = folder.getSiblingFile (folder.getFileName() + ".txt");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));

    // Sets or removes the variable and then asks at once, so every check below sees its own value
    // and not the one before.
    const auto with = [] (const char* value) {
        if (value == nullptr)
            ::unsetenv (PipeMidiPortSystem::environmentVariable);
        else
            ::setenv (PipeMidiPortSystem::environmentVariable, value, 1);
        return PipeMidiPortSystem::createFromEnvironment();
    };

    const auto made = with (folder.getFullPathName().toRawUTF8());
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getFolder(), folder);
    // The path exists but is a file, so existence alone is not enough.
    EXPECT_EQ (with (file.getFullPathName().toRawUTF8()), nullptr);
    EXPECT_EQ (with (folder.getChildFile ("missing").getFullPathName().toRawUTF8()), nullptr);
    EXPECT_EQ (with ("relative/folder"), nullptr);
    EXPECT_EQ (with (""), nullptr);
    // Comes last on purpose of order: it leaves the variable unset for the tests that run
    // afterwards in the same process.
    EXPECT_EQ (with (nullptr), nullptr);

    folder.deleteRecursively();
    file.deleteFile();
}
