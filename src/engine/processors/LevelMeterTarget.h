#pragma once

/** One channel of a level meter, as the meter feed sees it.  The user
    interface's meter components implement it; a processor's MeterSource
    writes block peaks to the targets registered with it.

    Real-time rules: getChannel, getLevel and setLevel are called on the audio
    and worker threads.  They may only read and store numbers (atomics): never
    repaint, post a message, take a lock or allocate. */
class LevelMeterTarget
{
public:
    virtual ~LevelMeterTarget() = default;

    /** The processor channel this meter shows (midiActivityChannel for the
        MIDI activity light). */
    virtual int getChannel() const noexcept = 0;

    virtual float getLevel() const noexcept = 0;

    /** Stores a new level; the meter's own timer decays and repaints it. */
    virtual void setLevel (float newLevel) = 0;
};
