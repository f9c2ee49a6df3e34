#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The audio device's figures that the status bar shows: the share of the
    block time that the device callback takes, the overruns counted so far
    and the open device (for its buffer size and sample rate).  The program
    reads them from the audio core; tests give their own figures.

    The load and the overrun count are written by the audio thread and read
    here without a lock, only to be displayed.  Called on the message
    thread. */
class DeviceLoadSource
{
public:
    virtual ~DeviceLoadSource() = default;

    /** The device callback's share of the block time, 0 to 1. */
    virtual double getCpuUsage() = 0;

    /** The overruns counted so far.  It falls back when the device is
        restarted, which starts its count again. */
    virtual int getXRunCount() = 0;

    /** The open device, or null when there is none. */
    virtual juce::AudioIODevice* getOpenDevice() = 0;
};
