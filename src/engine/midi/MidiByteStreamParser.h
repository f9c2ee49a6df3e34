#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

/** Turns a stream of raw MIDI bytes, as a serial line or a pipe carries
    them, into whole messages for a juce::MidiInputCallback (called with a
    null source), as a MIDI driver does:

    - channel messages with running status (data bytes after a complete
      message reuse its status byte);
    - system common messages (F1, F2, F3, F6), which end running status;
    - system real-time bytes (F8 to FF) delivered alone at once, even in the
      middle of another message, which then goes on;
    - system exclusive from F0 to F7, delivered whole; one longer than the
      cap is dropped, as is one cut short by another status byte;
    - stray data bytes (no status), a stray F7, the undefined F4 and F5 and a
      message cut short by a new status byte are dropped.

    The parser keeps its state between calls, so a message may come in
    pieces.  Every message carries the time given with the piece that
    completes it.  The sysex buffer is allocated once, at construction.
    One thread at a time. */
class MidiByteStreamParser
{
public:
    /** The default longest system-exclusive message kept, F0 and F7 included. */
    static constexpr int defaultMaxSysexBytes = 64 * 1024;

    explicit MidiByteStreamParser (int maxSysexBytes = defaultMaxSysexBytes);

    void push (const juce::uint8* data, int numBytes, double time, juce::MidiInputCallback& callback);

    /** Forgets a message in progress and the running status. */
    void reset();

private:
    void pushSysexByte (juce::uint8 byte, double time, juce::MidiInputCallback& callback);

    const int maxSysexBytes;
    juce::uint8 message[3] {};
    int messageLength = 0;  // bytes of message[] held; 0: no status
    int expectedLength = 0; // the length of the message with that status
    bool runningStatus = false;

    std::vector<juce::uint8> sysex; // F0 and the bytes after it
    bool inSysex = false, sysexTooLong = false;
};
