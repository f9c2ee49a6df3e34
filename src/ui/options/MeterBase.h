#pragma once

#include "engine/processors/MeterSource.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

/** A level meter: the level, the peak since the last click and the clip
    indication of one channel of a processor.

    Threads: setLevel is called on the audio and worker threads by the
    processor's MeterSource; it only stores numbers (never repaints, posts or
    allocates).  The shared MeterUpdater decays the level, repaints what
    changed and advances the hold counters on the message thread.  Level,
    peak, clip and the clip hold counter are atomics, so both sides can write
    them without a common lock; a decay that races a push keeps the push.

    Life: the owner configures the meter, registers it with the MeterSource
    and the MeterUpdater, and removes it from both before deleting it. */
class MeterBase : public juce::Component,
                  public LevelMeterTarget
{
public:
    MeterBase();
    ~MeterBase() override;

    /** Audio thread: level = newLevel; above 0.98 the clip indication comes on
        and is held for 200 ticks; the peak rises to the level. */
    void setLevel (float newLevel) override;

    /** Message thread, each tick: repaints the meter if its clip, its peak or
        (the segment of) its level changed since the last check. */
    virtual void repaintIfChanged();

    /** Message thread, each tick: counts the clip hold down; an unlatched clip
        goes out when the count reaches 1. */
    virtual void tickHold();

    /** The area to repaint when only the level changed, from what was
        painted last to newLevel. */
    virtual juce::Rectangle<int> getDirtyAreaFor (float newLevel) = 0;
    /** The same for the level now. */
    juce::Rectangle<int> getDirtyArea() { return getDirtyAreaFor (getLevel()); }

    /** Where a level puts the top of the lit part, in pixels from the top. */
    virtual int levelToPixel (float level) = 0;
    virtual int levelToSegmentPixel (float level);

    /** Message thread, each tick: level × decay factor, and 0 once below 0.0001. */
    void decay();

    //==============================================================================
    int getChannel() const noexcept override { return channel.load (std::memory_order_relaxed); }
    void setChannel (int newChannel) noexcept { channel.store (newChannel, std::memory_order_relaxed); }

    float getLevel() const noexcept override { return level.load (std::memory_order_relaxed); }
    float getPeak() const noexcept { return peak.load (std::memory_order_relaxed); }
    bool isClipping() const noexcept { return clip.load (std::memory_order_relaxed); }

    void setShowPeak (bool shouldShow) noexcept { showPeak = shouldShow; }
    void setClipLatched (bool shouldLatch) noexcept { clipLatched = shouldLatch; }
    void setDecayFactor (float factor) noexcept { decayFactor = factor; }
    void setRepaintOnlyOnChange (bool onlyOnChange) noexcept { repaintOnlyOnChange = onlyOnChange; }
    /** These three take effect at once (a meter that pre-renders redraws its pictures). */
    void setSegmentCount (int count);
    void setBarColour (juce::Colour colour);
    void setBackgroundColour (juce::Colour colour);
    int getSegmentCount() const noexcept { return segmentCount; }
    juce::Colour getBarColour() const noexcept { return barColour; }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }

    //==============================================================================
    /** Clears the clip indication and the peak, as a click on the meter does. */
    void resetClipAndPeak();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    /** Raises an atomic level to at least newLevel. */
    static void raiseTo (std::atomic<float>& value, float newLevel) noexcept;

    std::atomic<float> level { 0.0f };
    /** The level shown, or about to be once the repaints asked for are
        done: set by each check and by a paint of the whole meter (message
        thread).  A paint of part of the meter draws this level, not the
        one now, so the rows a check marked and the rows it left alone make
        one picture whatever the audio thread pushed since. */
    float lastLevel = 0.0f;
    std::atomic<bool> clip { false };
    bool lastClip = false;
    bool showPeak = true;
    bool clipLatched = true;
    float decayFactor = 0.85f;
    int lastPaintedEdge = 0;
    int height = 0, width = 0;
    std::atomic<int> channel { 0 };
    bool segmented = false;
    int segmentCount = 20;
    std::atomic<float> peak { 0.0f };
    float lastPeak = 0.0f;
    bool repaintOnlyOnChange = true;
    juce::Colour barColour { 0xff8fe954 };
    juce::Colour backgroundColour { 0xff1f1f1f };
    std::atomic<int> clipHoldCounter { 0 };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MeterBase)
    JUCE_DECLARE_NON_COPYABLE (MeterBase)
};
