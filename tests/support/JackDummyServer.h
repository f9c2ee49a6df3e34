#pragma once

#include <juce_core/juce_core.h>
#include <sys/types.h>

/** A JACK server with the dummy back end (no sound card needed), started for
    one test under a server name of its own, so that tests running at the
    same time never meet.  While it lives, JACK clients of this process
    (JUCE's "JACK" device type among them) reach it through
    JACK_DEFAULT_SERVER.  It is stopped by its process id. */
class JackDummyServer
{
public:
    explicit JackDummyServer (int sampleRate = 48000, int blockSize = 256);
    ~JackDummyServer();

    /** True once the server answers. */
    bool isRunning() const { return running; }

    const juce::String& getName() const { return name; }

private:
    juce::String name;
    pid_t pid = -1;
    bool running = false;
    juce::String previousServer;
    bool hadPreviousServer = false;

    JUCE_DECLARE_NON_COPYABLE (JackDummyServer)
};
